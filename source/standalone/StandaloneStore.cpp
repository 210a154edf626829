/*
 * Loads and saves the stand-alone application's settings and saved state, two files in one folder,
 * and checks every value before it reaches the holder. load() clears the in-memory settings and
 * device setup. It then reads the settings file, using the earlier single file only when the
 * folder's own file is missing, and hands a readable document to takeSettings. Last it reads the
 * state file, whose state, when the file exists, replaces any state the settings carried. Anything
 * refused is renamed aside by moveAside, which also reports one line. save() writes the settings
 * without the state key, then the state bytes to their own file.
 */
#include "StandaloneStore.h"

#include "ParameterIDs.h"
#include "SettingsFile.h"
#include "UntrustedXml.h"

#include <cstdio>

namespace quorvane
{
namespace
{
    // The audio device setup as the framework's device manager writes it (JUCE 7): these
    // attributes and MIDIINPUT children naming the enabled MIDI inputs.
    const char* const kDeviceSetupAttributes[] = { "deviceType",        "audioOutputDeviceName", "audioInputDeviceName",
                                                   "audioDeviceName",   "audioDeviceRate",       "audioDeviceBufferSize",
                                                   "audioDeviceInChans", "audioDeviceOutChans",  "defaultMidiOutput",
                                                   "defaultMidiOutputDevice" };
    // Limit in characters for each copied attribute value and for each MIDI input's name and
    // identifier. Going over it refuses the whole setup; nothing is truncated.
    constexpr int kMaxDeviceSetupValueLength = 1024;
    // Counted before the lengths are checked, so 256 inputs pass and the 257th refuses the setup.
    constexpr int kMaxMidiInputs = 256;

    // A copy holding only what the device manager reads, or the reason it is refused.
    std::unique_ptr<juce::XmlElement> copyDeviceSetup (const juce::XmlElement& saved, juce::String& why)
    {
        if (! saved.hasTagName ("DEVICESETUP"))
        {
            why = "its audio device setup is not one";
            return nullptr;
        }
        // A fresh element, so only the listed attributes and the two MIDIINPUT attributes survive.
        // Any other attribute or child of the saved element is dropped.
        auto copy = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        for (const char* name : kDeviceSetupAttributes)
            if (saved.hasAttribute (name))
            {
                // Attributes absent from the saved element are not added to the copy.
                const auto& value = saved.getStringAttribute (name);
                if (value.length() > kMaxDeviceSetupValueLength)
                {
                    why = "its audio device setup holds a value that is too long";
                    return nullptr;
                }
                copy->setAttribute (name, value);
            }
        int inputs = 0;
        for (auto* input : saved.getChildWithTagNameIterator ("MIDIINPUT"))
        {
            // A missing attribute reads as an empty string, so each copied MIDIINPUT child gets
            // both attributes, possibly empty.
            const auto& name = input->getStringAttribute ("name");
            const auto& identifier = input->getStringAttribute ("identifier");
            if (++inputs > kMaxMidiInputs || name.length() > kMaxDeviceSetupValueLength
                || identifier.length() > kMaxDeviceSetupValueLength)
            {
                why = "its audio device setup lists too many or too long MIDI inputs";
                return nullptr;
            }
            auto* child = copy->createNewChildElement ("MIDIINPUT");
            child->setAttribute ("name", name);
            child->setAttribute ("identifier", identifier);
        }
        return copy;
    }

    // One line of plain text: control characters become spaces, and it stays short.
    juce::String printable (const juce::String& text, int maxLength)
    {
        // The length is checked before each character is appended, so the result keeps at most
        // maxLength characters plus "...". With maxLength 3, "abcd" gives "abc...", while "abc"
        // stays "abc".
        juce::String out;
        for (auto c : text)
        {
            if (out.length() >= maxLength)
            {
                out << "...";
                break;
            }
            // Tabs, newlines and DEL become spaces, so the reported text cannot span several
            // lines.
            out += (c < 0x20 || c == 0x7f) ? juce::juce_wchar (' ') : c;
        }
        return out;
    }

    juce::File configHome()
    {
        const auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        // An empty or relative XDG_CONFIG_HOME falls back to ~/.config.
        return juce::File::isAbsolutePath (config) ? juce::File (config) : juce::File ("~/.config");
    }
} // namespace

// Only stores the two paths; nothing is read until load().
StandaloneStore::StandaloneStore (juce::File folderToUse, juce::File previousSettings)
    : folder (std::move (folderToUse)), previous (std::move (previousSettings))
{
}

juce::File StandaloneStore::defaultFolder()
{
    return configHome().getChildFile ("Velmora").getChildFile ("Quorvane");
}

juce::File StandaloneStore::previousSettingsFile()
{
    // Where the framework's own stand-alone application kept its settings, whatever
    // XDG_CONFIG_HOME said.
    return juce::File ("~/.config").getChildFile ("Quorvane.settings");
}

juce::StringArray StandaloneStore::load()
{
    juce::StringArray lines;
    // Clearing first means values from an earlier load() cannot survive a later refused one.
    settings.clear();
    audioSetup.reset();

    // The settings: this folder's file, or else the single file of earlier builds.
    auto source = settingsFile();
    juce::PropertySet read;
    juce::String why;
    auto result = loadUntrustedSettingsFile (source, read, &why);
    // Falls back only when the folder's file is missing and a previous file was given. A folder
    // file that exists but is refused is moved aside, and the previous file is not consulted.
    if (result == FileRead::missing && previous != juce::File())
    {
        source = previous;
        // Drops any reason from the first attempt, so it cannot cause the previous file to be
        // moved aside.
        why.clear();
        result = loadUntrustedSettingsFile (source, read, &why);
    }
    if (result == FileRead::ok)
        why = takeSettings (read);
    // source is whichever file was actually read, so a refused previous file is the one renamed.
    if (result != FileRead::missing && why.isNotEmpty())
        moveAside (source, why, lines);

    // The saved state: its own file, or else the one an earlier build's settings held.
    juce::MemoryBlock state;
    juce::String readWhy;
    const auto stateRead = readRegularFile (stateFile(), kMaxStateBytes, state, &readWhy);
    // With no state file, any state taken from the settings stays.
    if (stateRead == FileRead::missing)
        return lines;
    // Once a state file exists, the settings' state is dropped even if that file is then refused.
    // A refused file therefore leaves no state rather than an older one.
    settings.removeValue (kStateKey);
    const auto refusal = stateRead == FileRead::ok ? checkState (state) : readWhy;
    if (refusal.isEmpty())
        settings.setValue (kStateKey, state.toBase64Encoding());
    else
        moveAside (stateFile(), refusal, lines);
    return lines;
}

juce::String StandaloneStore::takeSettings (juce::PropertySet& read)
{
    // Kept local and moved into audioSetup only at the end, so a later refusal leaves audioSetup
    // null.
    std::unique_ptr<juce::XmlElement> setup;
    const auto setupText = read.getValue (kAudioSetupKey);
    if (setupText.isNotEmpty())
    {
        juce::String why;
        const auto saved = parseUntrustedXml (setupText, &why);
        if (saved == nullptr)
            return "its audio device setup is refused: " + why;
        setup = copyDeviceSetup (*saved, why);
        if (setup == nullptr)
            return why;
    }

    // Both the setup and the state are checked before any value is copied, so a refusal of either
    // leaves settings empty.
    juce::MemoryBlock state;
    const auto stateText = read.getValue (kStateKey);
    if (stateText.isNotEmpty())
    {
        if (! state.fromBase64Encoding (stateText))
            return "its saved state is not encoded as one";
        const auto why = checkState (state);
        if (why.isNotEmpty())
            return "its saved state is refused: " + why;
    }

    // Only what the holder and its window use, in the form they use it.
    for (const char* key : { kWindowXKey, kWindowYKey })
        if (read.containsKey (key))
            settings.setValue (key, read.getIntValue (key));
    if (read.containsKey (kMuteInputKey))
        settings.setValue (kMuteInputKey, read.getBoolValue (kMuteInputKey));
    const auto lastStateFile = read.getValue (kLastStateFileKey);
    // Relative or empty paths are dropped.
    if (juce::File::isAbsolutePath (lastStateFile))
        settings.setValue (kLastStateFileKey, lastStateFile);
    if (state.getSize() > 0)
        settings.setValue (kStateKey, state.toBase64Encoding());
    audioSetup = std::move (setup);
    return {};
}

juce::String StandaloneStore::checkState (const juce::MemoryBlock& state)
{
    juce::String why;
    const auto xml = xmlFromUntrustedStateBlob (state.getData(), (int) state.getSize(), &why);
    if (xml == nullptr)
        return why.isNotEmpty() ? why : juce::String ("it is not a saved state");
    // The root tag must match the value tree's type name, compared ignoring case.
    if (! xml->getTagName().equalsIgnoreCase (statevts.toString()))
        return "it is not this instrument's state";
    return whyUntrustedStateIsRefused (*xml);
}

void StandaloneStore::moveAside (const juce::File& file, const juce::String& reason, juce::StringArray& lines) const
{
    // A rename moves whatever is there (a fifo, a link, a folder) without opening it.
    const auto aside = file.getSiblingFile (file.getFileName() + ".corrupt");
    const bool moved = std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0;
    // The reason is cut to 160 characters and the whole line to 1024, and control characters are
    // replaced, so a path with newlines still gives one line.
    const auto line = printable ("Quorvane: " + file.getFullPathName() + " is not used (" + printable (reason, 160) + "); "
                                     + (moved ? "moved aside as " + aside.getFileName() : juce::String ("it could not be moved aside"))
                                     + "; starting fresh",
                                 1024);
    std::fprintf (stderr, "%s\n", line.toRawUTF8());
    std::fflush (stderr);
    lines.add (line);
}

bool StandaloneStore::save()
{
    auto values = settings.getAllProperties();
    // The state goes to its own file, not into the settings.
    values.remove (kStateKey);
    bool written = writeSettingsFile (settingsFile(), values);

    juce::MemoryBlock state;
    const auto stateText = settings.getValue (kStateKey);
    // An empty or undecodable state leaves the existing state file untouched rather than deleting
    // it.
    if (stateText.isNotEmpty() && state.fromBase64Encoding (stateText) && state.getSize() > 0)
        written = stateFile().replaceWithData (state.getData(), state.getSize()) && written;
    return written;
}
} // namespace quorvane
