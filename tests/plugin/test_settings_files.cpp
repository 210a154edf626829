// The per-user settings files: the editor's (its zoom) and the Standalone's settings and
// saved state. They come from outside the program: hostile documents and special files
// in their place are ignored (the editor) or moved aside (the Standalone) and change
// nothing else, and files in the layout the framework's PropertiesFile writes and reads
// stay readable both ways.
#include "LX9_EditorSettings.h"
#include "ParameterIDs.h"
#include "SettingsFile.h"
#include "StandaloneStore.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace quorvane;

namespace
{
// Wraps inner in levels copies of open and close, outermost first: nested ("<a>", "</a>", 2, "x")
// gives "<a><a>x</a></a>". At 30000 levels each level adds seven characters, so the
// nested-elements document carries about 210 000 characters of markup.
std::string nested (const std::string& open, const std::string& close, int levels, const std::string& inner = {})
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += open;
    s += inner;
    for (int i = 0; i < levels; ++i)
        s += close;
    return s;
}

// The documents that hung or crashed the framework's parser, and a fifo (nullopt):
// opening it would wait for a writer for ever.
struct Hostile
{
    // Shown through SCOPED_TRACE, so a failing assertion names the document that was in place.
    const char* name;
    // nullopt makes place() create a fifo at the path instead of writing any bytes.
    std::optional<std::string> text;
};

// The framework's compressed settings layout: a magic number, then gzip data that grows
// a thousandfold (this build reads XML only).
std::string compressedSettings()
{
    // The magic number is written raw, before the gzip stream wraps the same output, so only what
    // follows it is compressed.
    juce::MemoryOutputStream out;
    out.write ("CPRP", 4);
    {
        // The inner scope destroys the gzip stream before out is read, which finishes the
        // compressed data; level 9 is the strongest compression.
        juce::GZIPCompressorOutputStream gzip (out, 9);
        gzip.writeInt (1);
        gzip.writeString ("zoomPercent");
        // 8 MiB of one repeated byte shrinks to a small file, so a reader that inflated it would
        // allocate far more than the file's size.
        gzip.writeRepeatedByte ('1', 8 * 1024 * 1024);
    }
    // The length is passed explicitly, so bytes after any zero byte in the compressed data are
    // kept.
    return std::string (static_cast<const char*> (out.getData()), out.getDataSize());
}

// Both hostile-file tests loop over every entry, so a new entry is checked against the editor and
// the Standalone alike. In the entity document, a is 16 characters, b is 16 copies of a (256) and
// c is 16 copies of b (4096), all packed into one attribute.
const Hostile kHostile[] = {
    { "eight bytes that loop the framework's parser", std::string ("<n><?\?>M") },
    { "30 000 nested elements",
      "<PROPERTIES><VALUE name=\"zoomPercent\">" + nested ("<a>", "</a>", 30000) + "</VALUE></PROPERTIES>" },
    { "an internal entity",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
      "<PROPERTIES><VALUE name=\"zoomPercent\" val=\"&c;\"/></PROPERTIES>" },
    { "a fifo", std::nullopt },
    { "a compressed settings file", compressedSettings() },
};

// Wraps text the way place() writes a hostile saved state: a fixed int, the byte count including a
// trailing zero ("abc" gives 4), the bytes, then that zero.
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// A saved state as the instrument writes it (the store checks only that it is one).
juce::MemoryBlock instrumentState (int marker)
{
    // The marker attribute makes states built with different numbers differ, so a comparison shows
    // which one was read back.
    juce::XmlElement state (statevts);
    state.setAttribute ("marker", marker);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

// lstat inspects the directory entry without opening it, so checking a fifo never blocks.
bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// Puts a hostile document (or a fifo) at `file`; `asState` wraps the text in a state blob.
void place (const juce::File& file, const Hostile& hostile, bool asState)
{
    // Removes what the previous loop pass left, fifo or file, since mkfifo fails when the path
    // already exists.
    file.deleteFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    if (! hostile.text)
    {
        // A failed ASSERT here only returns from place(); the calling test goes on to its own
        // checks.
        ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        return;
    }
    // asState picks the binary wrapper for the Standalone's state file; settings files get the raw
    // text.
    const auto bytes = asState ? blobOf (*hostile.text) : juce::MemoryBlock (hostile.text->data(), hostile.text->size());
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// What a file is, to see that it did not change: a fifo, missing, or its bytes.
std::string contentsOf (const juce::File& file)
{
    // The fifo check must come first: existsAsFile() would accept a fifo and loading it would wait
    // for a writer.
    if (isFifo (file))
        return "(fifo)";
    if (! file.existsAsFile())
        return "(missing)";
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return std::string (static_cast<const char*> (data.getData()), data.getSize());
}

// A scratch configuration folder, pointed at by XDG_CONFIG_HOME for the test.
struct SettingsFiles : ::testing::Test
{
    // The process id in the name keeps test processes running in parallel out of each other's
    // folders.
    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("quorvane-settings-" + juce::String ((int) ::getpid()));
    // Kept so the destructor can put the variable back after the test changes it.
    juce::String savedConfigHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    SettingsFiles()
    {
        // Clears whatever an earlier run with the same process id left behind.
        home.deleteRecursively();
        home.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", home.getFullPathName().toRawUTF8(), 1);
    }
    ~SettingsFiles() override
    {
        ::setenv ("XDG_CONFIG_HOME", savedConfigHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    // folder() is where the Standalone keeps its two files; previous() is the single file of
    // earlier builds, placed under its own subfolder so the two locations never overlap.
    juce::File folder() const { return home.getChildFile ("Velmora").getChildFile ("Quorvane"); }
    juce::File previous() const { return home.getChildFile ("old").getChildFile ("Quorvane.settings"); }
    // Each call builds a new store over the same files, so a later call reads what an earlier
    // store saved.
    StandaloneStore store() const { return StandaloneStore (folder(), previous()); }

    // A settings file as the framework's PropertiesFile writes it (earlier builds).
    void writeWithFramework (const juce::File& file, const std::function<void (juce::PropertiesFile&)>& fill) const
    {
        file.getParentDirectory().createDirectory();
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // -1 turns off the timed background save, so only the explicit save() below writes the
        // file.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile properties (file, options);
        fill (properties);
        // Inside this member function a failed ASSERT only returns from it, not from the test.
        ASSERT_TRUE (properties.save());
    }
};
} // namespace

//==============================================================================
TEST_F (SettingsFiles, EditorIgnoresHostileSettingsAndLeavesThemAsTheyAre)
{
    const auto file = LX9_EditorSettings::settingsFile();
    // The editor's file follows XDG_CONFIG_HOME, which the fixture pointed at the scratch folder.
    ASSERT_EQ (file, home.getChildFile ("Velmora").getChildFile ("Quorvane.settings"));
    for (const auto& hostile : kHostile)
    {
        SCOPED_TRACE (hostile.name);
        place (file, hostile, false);
        const auto before = contentsOf (file);
        // 100 is the zoom reported whenever the file cannot be used.
        EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 100);
        EXPECT_EQ (contentsOf (file), before) << "reading changed the file";
        // The editor only ignores a bad file; unlike the Standalone it never moves it aside.
        EXPECT_FALSE (file.getSiblingFile (file.getFileName() + ".corrupt").exists());

        // Choosing a zoom replaces the file with a good one.
        EXPECT_TRUE (LX9_EditorSettings::saveZoomPercent (125));
        // Saving replaced the fifo with a regular file.
        EXPECT_FALSE (isFifo (file));
        EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 125);
    }
}

TEST_F (SettingsFiles, EditorSettingsStayReadableByAndFromEarlierBuilds)
{
    const auto file = LX9_EditorSettings::settingsFile();
    // Written by an earlier build, with an entry this build does not know.
    writeWithFramework (file, [] (juce::PropertiesFile& p)
    {
        p.setValue ("zoomPercent", 150);
        // The angle brackets and ampersand make the value need escaping, so its survival shows the
        // XML round trip keeps it intact.
        p.setValue ("somethingElse", "kept <as> it & was");
    });
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 150);

    // Written by this build, read as an earlier build reads it.
    ASSERT_TRUE (LX9_EditorSettings::saveZoomPercent (200));
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    // Read through the framework with default options, as an earlier build opens the file.
    juce::PropertiesFile earlier (file, options);
    EXPECT_EQ (earlier.getIntValue ("zoomPercent"), 200);
    // This build's save kept the entry it does not know.
    EXPECT_EQ (earlier.getValue ("somethingElse"), "kept <as> it & was");
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 200);
}

//==============================================================================
TEST_F (SettingsFiles, StandaloneFilesLiveUnderTheUsersConfigFolder)
{
    // An absolute XDG_CONFIG_HOME is used; a relative path or an unset variable falls back to
    // ~/.config.
    EXPECT_EQ (StandaloneStore::defaultFolder(), folder());
    ::setenv ("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ (StandaloneStore::defaultFolder(), juce::File ("~/.config/Velmora/Quorvane"));
    ::unsetenv ("XDG_CONFIG_HOME");
    EXPECT_EQ (StandaloneStore::defaultFolder(), juce::File ("~/.config/Velmora/Quorvane"));
    EXPECT_EQ (StandaloneStore::previousSettingsFile(), juce::File ("~/.config/Quorvane.settings"));
}

TEST_F (SettingsFiles, StandaloneMovesAsideAHostileFileAndKeepsTheOther)
{
    // A good pair of files, as a quit writes them.
    {
        // The scope ends before the raw bytes are read, so nothing still held by this store
        // touches the files.
        auto good = store();
        good.holderSettings().setValue (StandaloneStore::kWindowXKey, 120);
        good.holderSettings().setValue (StandaloneStore::kAudioSetupKey, "<DEVICESETUP deviceType=\"ALSA\"/>");
        good.holderSettings().setValue (StandaloneStore::kStateKey, instrumentState (7).toBase64Encoding());
        ASSERT_TRUE (good.save());
    }
    // These copies are written back at the start of every pass, so each hostile case starts from
    // the same good pair.
    juce::MemoryBlock goodSettings, goodState;
    ASSERT_TRUE (store().settingsFile().loadFileAsData (goodSettings));
    ASSERT_TRUE (store().stateFile().loadFileAsData (goodState));

    for (const bool hostileState : { false, true })
        for (const auto& hostile : kHostile)
        {
            SCOPED_TRACE (juce::String (hostile.name) + (hostileState ? " as the saved state" : " as the settings"));
            auto s = store();
            ASSERT_TRUE (s.settingsFile().replaceWithData (goodSettings.getData(), goodSettings.getSize()));
            ASSERT_TRUE (s.stateFile().replaceWithData (goodState.getData(), goodState.getSize()));
            const auto bad = hostileState ? s.stateFile() : s.settingsFile();
            const auto other = hostileState ? s.settingsFile() : s.stateFile();
            place (bad, hostile, hostileState);
            const auto badBefore = contentsOf (bad), otherBefore = contentsOf (other);

            // load() returns one message line per file it moved aside.
            const auto lines = s.load();
            ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines[0].contains (bad.getFileName() + ".corrupt")) << lines[0];
            // The message stays on one line so it can be logged as a single entry.
            EXPECT_FALSE (lines[0].containsAnyOf ("\n\r"));
            const auto aside = bad.getSiblingFile (bad.getFileName() + ".corrupt");
            EXPECT_EQ (contentsOf (aside), badBefore) << "NAME.corrupt holds the file as it was";
            // Neither a regular file nor a fifo is left at the bad path.
            EXPECT_FALSE (bad.exists() || isFifo (bad));
            EXPECT_EQ (contentsOf (other), otherBefore);

            // What the bad file held starts fresh; what the other held is used.
            auto& settings = s.holderSettings();
            // The saved state comes from the state file, while the window position and audio setup
            // come from the settings file; whichever of the two was hostile loses exactly its own
            // values.
            EXPECT_EQ (settings.containsKey (StandaloneStore::kStateKey), ! hostileState);
            EXPECT_EQ (settings.containsKey (StandaloneStore::kWindowXKey), hostileState);
            EXPECT_EQ (s.audioDeviceSetup() != nullptr, hostileState);
            // The audio setup is handed out through audioDeviceSetup(), so it is kept out of the
            // holder's settings.
            EXPECT_FALSE (settings.containsKey (StandaloneStore::kAudioSetupKey)) << "the holder never sees it";
            // Removed so the next pass's check of NAME.corrupt sees only its own file.
            aside.deleteFile();
        }
}

TEST_F (SettingsFiles, StandaloneRefusesValuesThatAreNotWhatTheyClaim)
{
    const std::pair<const char*, std::function<void (juce::PropertiesFile&)>> cases[] = {
        { "a foreign audio setup", [] (juce::PropertiesFile& p) { p.setValue ("audioSetup", "<NOTASETUP/>"); } },
        { "an audio setup that is not XML", [] (juce::PropertiesFile& p) { p.setValue ("audioSetup", "DEVICESETUP"); } },
        { "an audio setup with a huge value",
          [] (juce::PropertiesFile& p)
          {
              juce::XmlElement setup ("DEVICESETUP");
              setup.setAttribute ("audioOutputDeviceName", juce::String::repeatedString ("x", 5000));
              p.setValue ("audioSetup", &setup);
          } },
        { "a state that is not base64", [] (juce::PropertiesFile& p) { p.setValue ("filterState", "%%%"); } },
        { "a state that gives a parameter twice",
          [] (juce::PropertiesFile& p)
          {
              juce::XmlElement state (statevts);
              // The same parameter id appears twice, the second time with the value "nan".
              for (const char* value : { "0.5", "nan" })
              {
                  auto* param = state.createNewChildElement ("PARAM");
                  param->setAttribute ("id", kParam_Bar0Gain_ID);
                  param->setAttribute ("value", value);
              }
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (state, blob);
              p.setValue ("filterState", blob.toBase64Encoding());
          } },
        { "a state of another program",
          [] (juce::PropertiesFile& p)
          {
              juce::MemoryBlock blob;
              juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OTHER"), blob);
              p.setValue ("filterState", blob.toBase64Encoding());
          } },
    };
    for (const auto& [name, fill] : cases)
    {
        SCOPED_TRACE (name);
        auto s = store();
        // Removes the file a previous case moved aside, so the existence check below belongs to
        // this case.
        s.settingsFile().getSiblingFile ("Standalone.settings.corrupt").deleteFile();
        writeWithFramework (s.settingsFile(), [&] (juce::PropertiesFile& p)
        {
            // windowX is valid on its own, yet it is dropped below: one refused value makes the
            // whole file refused.
            p.setValue ("windowX", 5);
            fill (p);
        });
        // Exactly one file was moved aside: the settings file.
        EXPECT_EQ (s.load().size(), 1);
        EXPECT_TRUE (s.settingsFile().getSiblingFile ("Standalone.settings.corrupt").existsAsFile());
        EXPECT_FALSE (s.holderSettings().containsKey ("windowX"));
        EXPECT_EQ (s.audioDeviceSetup(), nullptr);
    }
}

TEST_F (SettingsFiles, StandaloneReadsTheFrameworksLayoutAndTheSingleFileOfEarlierBuilds)
{
    const auto state = instrumentState (3);
    const auto fill = [&] (juce::PropertiesFile& p)
    {
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "JACK");
        setup.setAttribute ("audioOutputDeviceName", "system");
        setup.createNewChildElement ("MIDIINPUT")->setAttribute ("name", "keys");
        p.setValue ("audioSetup", &setup);
        p.setValue ("shouldMuteInput", true);
        p.setValue ("windowX", 33);
        p.setValue ("windowY", 44);
        p.setValue ("lastStateFile", "/home/someone/tune.state");
        p.setValue ("filterState", state.toBase64Encoding());
        p.setValue ("unknownKey", "dropped");
    };

    // Earlier builds kept everything in one file, read while this folder has none.
    for (const bool inThisFolder : { false, true })
    {
        SCOPED_TRACE (inThisFolder ? "this folder's settings" : "the earlier single file");
        // Both locations are cleared each pass, so the store finds only the one file written for
        // that pass.
        folder().deleteRecursively();
        previous().deleteFile();
        auto s = store();
        writeWithFramework (inThisFolder ? s.settingsFile() : previous(), fill);

        // An empty list means nothing was moved aside.
        EXPECT_TRUE (s.load().isEmpty());
        ASSERT_NE (s.audioDeviceSetup(), nullptr);
        EXPECT_EQ (s.audioDeviceSetup()->getStringAttribute ("deviceType"), "JACK");
        EXPECT_EQ (s.audioDeviceSetup()->getStringAttribute ("audioOutputDeviceName"), "system");
        ASSERT_NE (s.audioDeviceSetup()->getChildByName ("MIDIINPUT"), nullptr);
        auto& settings = s.holderSettings();
        EXPECT_EQ (settings.getIntValue ("windowX"), 33);
        EXPECT_EQ (settings.getIntValue ("windowY"), 44);
        EXPECT_TRUE (settings.getBoolValue ("shouldMuteInput", false));
        EXPECT_EQ (settings.getValue ("lastStateFile"), "/home/someone/tune.state");
        juce::MemoryBlock restored;
        ASSERT_TRUE (restored.fromBase64Encoding (settings.getValue ("filterState")));
        EXPECT_EQ (restored, state);
        EXPECT_FALSE (settings.containsKey ("unknownKey"));
        // The audio setup leaves the holder's settings and is reached through audioDeviceSetup()
        // instead.
        EXPECT_FALSE (settings.containsKey ("audioSetup"));
        if (! inThisFolder)
        {
            // Reading the earlier single file neither moves nor deletes it.
            EXPECT_TRUE (previous().existsAsFile()) << "the earlier file is only read";
        }
    }
}

TEST_F (SettingsFiles, StandaloneWritesWhatEarlierBuildsAndItselfReadBack)
{
    const auto state = instrumentState (9);
    {
        auto s = store();
        // Loads from an empty folder first, as at a first launch, before the values a quit writes
        // are set.
        s.load();
        // What the holder and its window write at quit.
        juce::XmlElement setup ("DEVICESETUP");
        setup.setAttribute ("deviceType", "ALSA");
        setup.setAttribute ("audioOutputDeviceName", "Speakers \"front\" & <back>");
        s.holderSettings().setValue ("audioSetup", &setup);
        s.holderSettings().setValue ("shouldMuteInput", false);
        s.holderSettings().setValue ("windowX", 10);
        s.holderSettings().setValue ("filterState", state.toBase64Encoding());
        ASSERT_TRUE (s.save());
    }
    auto s = store();
    juce::MemoryBlock written;
    ASSERT_TRUE (s.stateFile().loadFileAsData (written));
    // The state file holds the raw bytes from copyXmlToBinary, not the base64 text the holder
    // stored.
    EXPECT_EQ (written, state) << "the state file holds the state as a host stores it";

    {
        // Read as the framework's PropertiesFile reads it (our own file, trusted here).
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        juce::PropertiesFile earlier (s.settingsFile(), options);
        const auto setup = earlier.getXmlValue ("audioSetup");
        ASSERT_NE (setup, nullptr);
        EXPECT_EQ (setup->getStringAttribute ("audioOutputDeviceName"), "Speakers \"front\" & <back>");
        EXPECT_EQ (earlier.getIntValue ("windowX"), 10);
        // Only the state file carries the saved state; the settings file does not repeat it.
        EXPECT_FALSE (earlier.containsKey ("filterState")) << "the state has its own file";
    }

    // A second store reading what this build wrote gets every value back and moves nothing aside.
    EXPECT_TRUE (s.load().isEmpty());
    ASSERT_NE (s.audioDeviceSetup(), nullptr);
    EXPECT_EQ (s.audioDeviceSetup()->getStringAttribute ("audioOutputDeviceName"), "Speakers \"front\" & <back>");
    EXPECT_EQ (s.holderSettings().getIntValue ("windowX"), 10);
    juce::MemoryBlock restored;
    ASSERT_TRUE (restored.fromBase64Encoding (s.holderSettings().getValue ("filterState")));
    EXPECT_EQ (restored, state);
}
