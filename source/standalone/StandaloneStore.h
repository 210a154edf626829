#pragma once
// The Standalone application's own files, under $XDG_CONFIG_HOME/Velmora/Quorvane/
// (default ~/.config/...):
//   Standalone.settings  the audio device setup, the window's position, the input mute
//                        and the last state file chosen, in the framework's
//                        PropertiesFile layout;
//   Standalone.state     the instrument's state saved at quit, the same bytes a host
//                        stores and "Save current state..." writes.
// Both come from outside the program. Only regular files of bounded size are read,
// never by the framework's XML parser; a file that cannot be read or fails its checks
// is moved aside as NAME.corrupt with one line on stderr, and what it held starts
// fresh. The framework's stand-alone holder gets a PropertySet that holds only checked
// values and never the audio device setup (it would parse that with the framework's
// parser): the application restores the device from the checked copy instead.

#include "UntrustedXml.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace quorvane
{
class StandaloneStore
{
public:
    // The keys the framework's stand-alone holder and window read and write.
    static constexpr const char* kAudioSetupKey = "audioSetup";
    static constexpr const char* kStateKey = "filterState";
    static constexpr const char* kMuteInputKey = "shouldMuteInput";
    static constexpr const char* kWindowXKey = "windowX";
    static constexpr const char* kWindowYKey = "windowY";
    static constexpr const char* kLastStateFileKey = "lastStateFile";

    // Largest saved state read: the largest text a state may have, and its header.
    static constexpr std::size_t kMaxStateBytes = kMaxUntrustedXmlBytes + 16;

    // `previousSettings` is the single file earlier builds kept everything in
    // (~/.config/Quorvane.settings); it is read only while the folder holds no settings.
    explicit StandaloneStore (juce::File folder = defaultFolder(),
                              juce::File previousSettings = previousSettingsFile());

    static juce::File defaultFolder();
    static juce::File previousSettingsFile();

    juce::File settingsFile() const { return folder.getChildFile ("Standalone.settings"); }
    juce::File stateFile() const { return folder.getChildFile ("Standalone.state"); }

    // Reads both files, moving aside each that fails. Returns the lines written to
    // stderr, one per file moved aside.
    juce::StringArray load();

    // What the holder reads: window position, input mute, last state file and the saved
    // state (base64 under kStateKey), all checked. At quit the holder writes its values
    // here, and save() stores them.
    juce::PropertySet& holderSettings() noexcept { return settings; }

    // The checked audio device setup (a DEVICESETUP element), or null when none is saved.
    const juce::XmlElement* audioDeviceSetup() const noexcept { return audioSetup.get(); }

    // Writes the settings and the state the holder left in holderSettings().
    bool save();

private:
    // Checks the values of a settings document; on success moves the usable ones into
    // `settings` and `audioSetup`. Returns the reason for a refusal, or empty.
    juce::String takeSettings (juce::PropertySet& read);
    static juce::String checkState (const juce::MemoryBlock& state);
    void moveAside (const juce::File& file, const juce::String& reason, juce::StringArray& lines) const;

    juce::File folder, previous;
    juce::PropertySet settings;
    std::unique_ptr<juce::XmlElement> audioSetup;
};
} // namespace quorvane
