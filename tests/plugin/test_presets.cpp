// The preset library: folders, naming, the menu, the file operations and the gestures
// of the preset bar, each against a temporary user and system data folder.
#include "PluginProcessor.h"
#include "PresetFolders.h"
#include "PresetLibrary.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace quorvane;

namespace
{
using Request = PresetLibrary::Request;

// A scratch XDG layout: data home and one system data folder, both under a temporary
// folder that is removed afterwards. The previous environment comes back at the end.
class PresetTest : public ::testing::Test
{
protected:
    // Points both XDG variables at folders under a new temporary root. Each old value is saved
    // first, so TearDown can restore or remove it.
    void SetUp() override
    {
        // A random 64-bit suffix keeps roots of different runs apart; getNonexistentChildFile
        // finds another name if this one is taken.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("quorvane-presets-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {}, false);
        ASSERT_TRUE (root.createDirectory());
        saveEnv ("XDG_DATA_HOME", oldDataHome);
        saveEnv ("XDG_DATA_DIRS", oldDataDirs);
        ::setenv ("XDG_DATA_HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_DIRS", root.getChildFile ("system").getFullPathName().toRawUTF8(), 1);
    }

    // The environment is restored before the root is deleted. A variable that was unset at SetUp
    // is unset again.
    void TearDown() override
    {
        restoreEnv ("XDG_DATA_HOME", oldDataHome);
        restoreEnv ("XDG_DATA_DIRS", oldDataDirs);
        root.deleteRecursively();
    }

    // The preset folders expected under the scratch data home and under the scratch system data
    // folder.
    juce::File userFolder() const { return root.getChildFile ("home/Velmora/Quorvane/Presets"); }
    juce::File factoryFolder() const { return root.getChildFile ("system/Velmora/Quorvane/Presets"); }

    // A preset file made from a fresh instrument's state, with a few changes.
    void writePreset (const juce::File& file, int etype = 2, const juce::String& notes = "Play it",
                      float cutoff = 1234.0f)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        // The instance that makes the file has folders of its own, so that it copies
        // nothing into the folders under test.
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        const auto dataDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
        ::setenv ("XDG_DATA_HOME", root.getChildFile ("maker").getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_DATA_DIRS", root.getChildFile ("maker-system").getFullPathName().toRawUTF8(), 1);
        QuorvaneAudioProcessor source;
        ::setenv ("XDG_DATA_HOME", dataHome.toRawUTF8(), 1);
        ::setenv ("XDG_DATA_DIRS", dataDirs.toRawUTF8(), 1);
        source.setProperty (kProp_EType_ID, etype);
        source.setProperty (kProp_PresetNotes_ID, notes);
        harness::setParam (source, kParam_Cutoff_ID, cutoff);
        // The XML of the current state tree is written as the preset file.
        const auto xml = source.copyCurrentState().createXml();
        ASSERT_TRUE (xml->writeTo (file));
    }

    void writeUserPresets (std::initializer_list<const char*> fileNames)
    {
        // Successive files get exciter types 2, 3, 4, 5, 1 (etype++ % 5 + 1 from 1). Each file's
        // notes name the file, so a test can tell which file was loaded.
        int etype = 1;
        for (const auto* name : fileNames)
            writePreset (userFolder().getChildFile (name), etype++ % 5 + 1, juce::String ("notes of ") + name);
    }

    // File names only, so listings can be compared as plain string arrays.
    static juce::StringArray namesOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names;
    }

    static juce::var prop (QuorvaneAudioProcessor& p, const juce::Identifier& id)
    {
        return p.getValueTreeState().state[id];
    }

    juce::File root;

private:
    static void saveEnv (const char* name, std::optional<std::string>& slot)
    {
        // Leaves the slot empty when the variable is unset; restoreEnv turns that into unsetenv.
        if (const char* v = std::getenv (name))
            slot = v;
    }
    static void restoreEnv (const char* name, const std::optional<std::string>& slot)
    {
        if (slot)
            ::setenv (name, slot->c_str(), 1);
        else
            ::unsetenv (name);
    }
    std::optional<std::string> oldDataHome, oldDataDirs;
};

//==============================================================================
// Folders and the first start

TEST_F (PresetTest, DataFolderFollowsXdgDataHome)
{
    QuorvaneAudioProcessor p;
    // dataFolder follows the scratch XDG_DATA_HOME, and the constructor creates the preset folder
    // beneath it.
    EXPECT_EQ (juce::File (p.dataFolder), root.getChildFile ("home/Velmora/Quorvane"));
    EXPECT_TRUE (userFolder().isDirectory()) << "the constructor creates the preset folder";
}

TEST_F (PresetTest, RelativeXdgPathsAreIgnored)
{
    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME is ignored, and the data folder falls back to .local/share in the
    // home directory.
    EXPECT_EQ (PresetFolders::dataFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Velmora/Quorvane"));

    writePreset (factoryFolder().getChildFile ("Pads.A.vmpreset"));
    ::setenv ("XDG_DATA_DIRS", ("relative:" + root.getChildFile ("nothing").getFullPathName() + ":"
                                + root.getChildFile ("system").getFullPathName()).toRawUTF8(), 1);
    // Of the three entries in XDG_DATA_DIRS, the relative one is skipped and the "nothing" folder
    // holds no presets, so the scratch system folder is chosen.
    EXPECT_EQ (PresetFolders::factoryPresetFolder(), factoryFolder()) << "the first system folder that holds presets";
}

TEST_F (PresetTest, FirstStartCopiesTheFactoryPresetsAndLaterStartsDoNot)
{
    writePreset (factoryFolder().getChildFile ("Pads.Slow Glass.vmpreset"));
    writePreset (factoryFolder().getChildFile ("Bass.Deep.vmpreset"));

    { QuorvaneAudioProcessor first; }
    // The first construction copies both factory files into the empty user folder, and the listing
    // comes back sorted.
    EXPECT_EQ (namesOf (PresetFolders::listPresets (userFolder())),
               juce::StringArray ("Bass.Deep.vmpreset", "Pads.Slow Glass.vmpreset"));

    // The user deletes one and the factory gains one: a later start copies nothing.
    ASSERT_TRUE (userFolder().getChildFile ("Bass.Deep.vmpreset").deleteFile());
    writePreset (factoryFolder().getChildFile ("Leads.New.vmpreset"));
    { QuorvaneAudioProcessor second; }
    // The user folder already holds a preset, so the second construction neither restores the
    // deleted file nor adds the new factory one.
    EXPECT_EQ (namesOf (PresetFolders::listPresets (userFolder())), juce::StringArray ("Pads.Slow Glass.vmpreset"));
}

TEST_F (PresetTest, AFolderHoldingOnlyTheBareExtensionCountsAsEmpty)
{
    writePreset (factoryFolder().getChildFile ("Pads.A.vmpreset"));
    ASSERT_TRUE (userFolder().createDirectory());
    // A file named only by the extension is not counted as a preset, so the folder still counts as
    // empty and the factory copy runs.
    ASSERT_TRUE (userFolder().getChildFile (".vmpreset").replaceWithText ("x"));

    QuorvaneAudioProcessor p;
    EXPECT_TRUE (userFolder().getChildFile ("Pads.A.vmpreset").existsAsFile());
}

TEST_F (PresetTest, NoFactoryFolderCopiesNothing)
{
    QuorvaneAudioProcessor p;
    // Without a factory folder, construction copies nothing and leaves the user folder empty.
    EXPECT_TRUE (PresetFolders::listPresets (userFolder()).isEmpty());
}

//==============================================================================
// Names, listing and menu

TEST (PresetNames, DerivedFromTheFileName)
{
    struct Case { const char* file; const char* stem; const char* category; const char* name; };
    // The category is the text before the first dot and the display name is the rest, so
    // "Bass.Deep.2" gives "Bass" and "Deep.2". A stem with no dot, or an empty stem, has neither.
    const Case cases[] = {
        { "Pads.Slow Glass.vmpreset", "Pads.Slow Glass", "Pads", "Slow Glass" },
        { "Bass.Deep.2.vmpreset", "Bass.Deep.2", "Bass", "Deep.2" },
        { "Lonely.vmpreset", "Lonely", "", "" },
        { ".vmpreset", "", "", "" },
        { "x.vmpreset", "x", "", "" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (PresetFolders::stemOf (c.file), c.stem) << c.file;
        EXPECT_EQ (PresetLibrary::getPresetCategory (c.file), c.category) << c.file;
        EXPECT_EQ (PresetFolders::displayNameOf (c.file), c.name) << c.file;
    }
}

// A file system may put any bytes in a name; what is not well-formed UTF-8 (a broken,
// overlong or cut sequence, a surrogate) comes out of the names as U+FFFD, and every
// derived name is well-formed.
TEST (PresetNames, NamesThatAreNotUtf8ComeOutWellFormed)
{
    struct Case { const char* file; const char* stem; const char* category; const char* name; };
    const Case cases[] = {
        { "Pads.Bad\xe0x.vmpreset", "Pads.Bad\xef\xbf\xbdx", "Pads", "Bad\xef\xbf\xbdx" },
        { "Keys.\xc1\x81.vmpreset", "Keys.\xef\xbf\xbd\xef\xbf\xbd", "Keys", "\xef\xbf\xbd\xef\xbf\xbd" },
        { "Keys.\xed\xa0\x80.vmpreset", "Keys.\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd", "Keys",
          "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "B\xffss.Cut\xe2\x82.vmpreset", "B\xef\xbf\xbdss.Cut\xef\xbf\xbd\xef\xbf\xbd", "B\xef\xbf\xbdss",
          "Cut\xef\xbf\xbd\xef\xbf\xbd" },
        { "Pads.Caf\xc3\xa9.vmpreset", "Pads.Caf\xc3\xa9", "Pads", "Caf\xc3\xa9" },
    };
    // High-resolution ticks keep the folder name apart from earlier runs.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quorvane-names-" + juce::String (juce::Time::getHighResolutionTicks()));
    ASSERT_TRUE (folder.createDirectory());
    // The names as the file system gives them back, raw bytes and all.
    for (const auto& c : cases)
    {
        // The files are created with fopen on a byte path, so their names reach the file system as
        // raw bytes without going through a framework string.
        const std::string path = folder.getFullPathName().toStdString() + "/" + c.file;
        auto* f = std::fopen (path.c_str(), "w");
        ASSERT_NE (f, nullptr) << c.name;
        std::fputs ("<x/>", f);
        std::fclose (f);
    }
    const auto files = PresetFolders::listPresets (folder);
    // Every file must be listed; none may be dropped because of its name.
    EXPECT_EQ (files.size(), (int) std::size (cases));
    for (const auto& file : files)
    {
        const auto fileName = file.getFileName();
        // Each listed file is matched back to its case by comparing raw UTF-8 name bytes. The
        // expected strings are then built through CharPointer_UTF8.
        const auto* c = std::find_if (std::begin (cases), std::end (cases), [&] (const Case& x)
                                      { return std::strcmp (x.file, fileName.toRawUTF8()) == 0; });
        ASSERT_NE (c, std::end (cases)) << fileName;
        EXPECT_EQ (PresetFolders::stemOf (fileName), juce::String (juce::CharPointer_UTF8 (c->stem)));
        EXPECT_EQ (PresetLibrary::getPresetCategory (fileName), juce::String (juce::CharPointer_UTF8 (c->category)));
        EXPECT_EQ (PresetFolders::displayNameOf (fileName), juce::String (juce::CharPointer_UTF8 (c->name)));
        // Both derived names must pass isValidString, with 1 << 20 bytes as the length limit.
        for (const auto& derived : { PresetFolders::stemOf (fileName), PresetFolders::displayNameOf (fileName) })
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (derived.toRawUTF8(), 1 << 20));
    }
    folder.deleteRecursively();
}

TEST (PresetNames, TypedNamesStayInsideTheFolder)
{
    // Slashes become '-'. The dots stay, but with no separator left the name cannot leave the
    // folder.
    EXPECT_EQ (PresetLibrary::cleanName ("../../etc/passwd"), "..-..-etc-passwd");
    // Backslashes and colons become '-' as well.
    EXPECT_EQ (PresetLibrary::cleanName ("a\\b:c"), "a-b-c");
    // Longer names are cut to 28 characters.
    EXPECT_EQ (PresetLibrary::cleanName (juce::String::repeatedString ("x", 40)).length(), 28);
}

TEST_F (PresetTest, ListingIsNaturalOrderAndCategoriesFormSubmenus)
{
    writeUserPresets ({ "Bass.Deep 2.vmpreset", "Bass.Deep 10.vmpreset", "bass.Aa.vmpreset",
                        "Pads.Glass.vmpreset", "Bars.Zinc.vmpreset" });
    // A preset inside a subfolder and a file with another extension must not appear in the menu.
    writePreset (userFolder().getChildFile ("Bass.Sub").getChildFile ("Bass.Hidden.vmpreset"));
    ASSERT_TRUE (userFolder().getChildFile ("Bass.NotAPreset.xml").replaceWithText ("x"));

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    const auto& menus = library.getSubmenus();
    // Categories are matched without regard to letter case, so the three Bass/bass files form one
    // submenu.
    ASSERT_EQ (menus.size(), 3u);
    EXPECT_EQ (menus[0].name, "Bars");
    EXPECT_EQ (menus[1].name, "bass") << "named with the letter case of its first file";
    EXPECT_EQ (menus[2].name, "Pads");
    ASSERT_EQ (menus[1].entries.size(), 3u);
    // Natural order puts "Deep 2" before "Deep 10", and "Aa" sorts first.
    const char* names[] = { "Aa", "Deep 2", "Deep 10" };
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (menus[1].entries[(size_t) i].name, names[i]);
        // Ids 1 to 4 are the fixed items and presets follow in menu order: Bars.Zinc is 5, the
        // bass entries are 6 to 8 and Pads.Glass is 9.
        EXPECT_EQ (menus[1].entries[(size_t) i].id, 6 + i);
    }
    EXPECT_EQ (menus[0].entries[0].id, 5);
    EXPECT_EQ (menus[2].entries[0].id, 9);
    EXPECT_EQ (library.getNumItems(), 9);
    EXPECT_EQ (library.getItemText (1), "Save");
    EXPECT_EQ (library.getItemText (2), "Save As...");
    EXPECT_EQ (library.getItemText (3), "Delete...");
    EXPECT_EQ (library.getItemText (4), "Default Instrument");
    // With no preset loaded, the default instrument entry (id 4) is selected.
    EXPECT_EQ (library.getSelectedId(), 4);
}

TEST_F (PresetTest, AnEmptyFolderGivesOneEmptyUnnamedSubmenu)
{
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    // Even with no presets, the menu keeps one submenu, unnamed and empty, beside the four fixed
    // items.
    ASSERT_EQ (library.getSubmenus().size(), 1u);
    EXPECT_TRUE (library.getSubmenus()[0].name.isEmpty());
    EXPECT_TRUE (library.getSubmenus()[0].entries.empty());
    EXPECT_EQ (library.getNumItems(), 4);
}

TEST_F (PresetTest, FilesWithoutCategoryMoveToUncategorizedUnlessThatWouldReplaceAFile)
{
    writeUserPresets ({ "Lonely.vmpreset", "Twin.vmpreset", "Uncategorized.Twin.vmpreset" });
    // The existing Uncategorized.Twin is read first, to show later that it was not overwritten.
    const auto twinBefore = userFolder().getChildFile ("Uncategorized.Twin.vmpreset").loadFileAsString();

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    // Lonely has no category, so open() renames it to Uncategorized.Lonely.
    EXPECT_FALSE (userFolder().getChildFile ("Lonely.vmpreset").exists());
    EXPECT_TRUE (userFolder().getChildFile ("Uncategorized.Lonely.vmpreset").existsAsFile());
    // Twin stays where it is, because moving it would replace a file.
    EXPECT_TRUE (userFolder().getChildFile ("Twin.vmpreset").existsAsFile()) << "the target exists: the file stays";
    EXPECT_EQ (userFolder().getChildFile ("Uncategorized.Twin.vmpreset").loadFileAsString(), twinBefore);

    bool listed = false;
    for (const auto& menu : library.getSubmenus())
        for (const auto& entry : menu.entries)
            listed = listed || (menu.name == "Uncategorized" && entry.name == "Lonely");
    EXPECT_TRUE (listed);
}

//==============================================================================
// Loading

TEST_F (PresetTest, ALoadKeepsMpeModeAndSetsTheCurrentPreset)
{
    writeUserPresets ({ "Bass.A.vmpreset", "Bass.B.vmpreset" });
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_MPEModeOn_ID, 1);
    PresetLibrary library (p, userFolder());
    library.open();

    // The file says mpemode 0; the instrument keeps 1.
    EXPECT_EQ (library.select (6), Request::none);
    EXPECT_EQ ((int) prop (p, kProp_MPEModeOn_ID), 1);
    // Id 6 is the second file, and the current-preset property counts from 1, so it reads 2.
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 2);
    EXPECT_EQ (library.getSelectedId(), 6);
    EXPECT_EQ (library.getNotes(), "notes of Bass.B.vmpreset");
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Cutoff_ID), 1234.0f);
    // A successful load leaves a resync pending and not held.
    EXPECT_TRUE (p.isResyncPending());
    EXPECT_FALSE (p.isResyncHeld());
}

TEST_F (PresetTest, RefusedFilesChangeNothing)
{
    writeUserPresets ({ "Bass.Good.vmpreset" });
    const auto folder = userFolder();
    ASSERT_TRUE (folder.getChildFile ("Bass.Text.vmpreset").replaceWithText ("this is not XML"));
    ASSERT_TRUE (folder.getChildFile ("Bass.Empty.vmpreset").replaceWithText (""));
    ASSERT_TRUE (folder.getChildFile ("Bass.NoRoot.vmpreset").replaceWithText ("<?xml version=\"1.0\"?>\n<!-- only a comment -->\n"));
    // A root element cut off in the middle.
    ASSERT_TRUE (folder.getChildFile ("Bass.Broken.vmpreset").replaceWithText ("<APVTSQuorvanepluginin etype=\"2\"><PARAM"));
    // Refused before the parser sees them: an entity chain that would never finish
    // expanding, and nesting that would exhaust the stack.
    ASSERT_TRUE (folder.getChildFile ("Bass.Entities.vmpreset").replaceWithText (
        "<!DOCTYPE x [<!ENTITY a \"&b;&b;&b;&b;\"><!ENTITY b \"&a;\">]><APVTSQuorvanepluginin etype=\"&a;\"/>"));
    ASSERT_TRUE (folder.getChildFile ("Bass.Deep.vmpreset").replaceWithText (
        "<APVTSQuorvanepluginin>" + juce::String::repeatedString ("<a>", 100000)
        + juce::String::repeatedString ("</a>", 100000) + "</APVTSQuorvanepluginin>"));
    // Special files named like presets: reading /dev/zero never ends, and a fifo with
    // no writer blocks for ever. Both are refused before they are opened.
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("Bass.Zero.vmpreset"), true));
    // mkfifo with mode 0600 makes a fifo; with no writer, opening it for reading would block.
    ASSERT_EQ (::mkfifo (folder.getChildFile ("Bass.Fifo.vmpreset").getFullPathName().toRawUTF8(), 0600), 0);

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, folder);
    library.open();
    // Snapshot taken after open(), so any change made by a refused load shows up.
    const auto before = p.copyCurrentState();

    // Ids 5 to getNumItems cover every listed preset; Good is skipped because it is the one file
    // that does load.
    for (int id = 5; id < library.getNumItems() + 1; ++id)
    {
        if (library.getItemText (id) == "Good")
            continue;
        library.select (id);
        EXPECT_TRUE (p.copyCurrentState().isEquivalentTo (before)) << library.getItemText (id).toRawUTF8();
        EXPECT_FALSE (p.isResyncHeld());
        EXPECT_FALSE (p.isResyncPending()) << "a refused file raises no resync";
        EXPECT_EQ (library.getSelectedId(), 4) << "the menu goes back to what is playing";
    }

    // A file that vanished after the menu was built.
    ASSERT_TRUE (folder.getChildFile ("Bass.Good.vmpreset").deleteFile());
    // loadPreset returns false once the file is gone, even though open() listed it.
    EXPECT_FALSE (library.loadPreset (2));
    EXPECT_TRUE (p.copyCurrentState().isEquivalentTo (before));
}

TEST_F (PresetTest, AnotherRootTagLoadsButTheStateKeepsItsType)
{
    writeUserPresets ({ "Bass.A.vmpreset" });
    const auto file = userFolder().getChildFile ("Bass.A.vmpreset");
    // Only the root tag is renamed; attributes and PARAM children stay.
    ASSERT_TRUE (file.replaceWithText (file.loadFileAsString().replace ("APVTSQuorvanepluginin", "SomethingElse")));

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);

    // The loaded values are taken in, but the state tree keeps its type statevts.
    EXPECT_EQ (p.getValueTreeState().state.getType(), statevts);
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Cutoff_ID), 1234.0f);

    // The next host save restores into a fresh instance.
    juce::MemoryBlock blob;
    // Because the type is kept, the state that the host saves loads into a new processor with the
    // preset's cutoff.
    p.getStateInformation (blob);
    QuorvaneAudioProcessor q;
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_FLOAT_EQ (harness::paramValue (q, kParam_Cutoff_ID), 1234.0f);
}

TEST_F (PresetTest, MissingValuesComeFromTheDefaultInstrumentSoThePresetStillSounds)
{
    ASSERT_TRUE (userFolder().createDirectory());
    // A hand-written preset: no etype, no bar gains, a cutoff that is not a number.
    ASSERT_TRUE (userFolder().getChildFile ("Pads.Hand.vmpreset").replaceWithText (
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<APVTSQuorvanepluginin drivergain=\"1\">\n"
        "  <PARAM id=\"cutoff\" value=\"nan\"/>\n"
        "  <PARAM id=\"drive\" value=\"12\"/>\n"
        "</APVTSQuorvanepluginin>\n"));

    QuorvaneAudioProcessor p;
    // The current state is changed before loading, so the test shows that missing values come from
    // the default instrument, not from what was playing: etype ends at 4 and bar 2 gain at 30.
    harness::setParam (p, kParam_Bar2Gain_ID, 0.0f);
    p.setProperty (kProp_EType_ID, 1);
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);

    EXPECT_EQ ((int) prop (p, kProp_EType_ID), 4);
    EXPECT_EQ ((int) prop (p, kProp_Spring3On_ID), 1);
    EXPECT_EQ (prop (p, kProp_PresetNotes_ID).toString(), "Preset notes");
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Bar2Gain_ID), 30.0f);
    // The cutoff "nan" is replaced by the default 3000, while drive takes its 12 from the file.
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Cutoff_ID), 3000.0f);
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Drive_ID), 12.0f);

    p.prepareToPlay (48000.0, 512);
    // Half a second at 48 kHz with one note must give finite, audible output.
    const auto out = harness::play (p, 24000, 512, harness::notes ({ harness::on (60) }));
    EXPECT_TRUE (out.finite());
    EXPECT_GT (out.peak(), 0.001f) << "the pitched bar plays";
}

TEST_F (PresetTest, EachEntryKeepsTheFileItWasBuiltWith)
{
    writeUserPresets ({ "Pads.M.vmpreset", "Pads.N.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    // Another program adds a file that sorts first; the menu is not rebuilt.
    writePreset (userFolder().getChildFile ("Pads.A.vmpreset"), 5, "intruder");
    // Id 5 was bound to Pads.M when the menu was built, so M loads even though Pads.A now sorts
    // first.
    library.select (5);
    EXPECT_EQ (library.getNotes(), "notes of Pads.M.vmpreset");
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 1);

    // Deleting it removes that file, not the one that now sorts first in the folder.
    library.deletePreset();
    // deletePreset removes the file behind the current entry, not the file found by its position
    // in the folder.
    EXPECT_FALSE (userFolder().getChildFile ("Pads.M.vmpreset").exists());
    EXPECT_TRUE (userFolder().getChildFile ("Pads.A.vmpreset").existsAsFile());
    EXPECT_TRUE (userFolder().getChildFile ("Pads.N.vmpreset").existsAsFile());
}

//==============================================================================
// Saving

TEST_F (PresetTest, SaveAsNames)
{
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    // Names that are empty or only spaces are refused, and no file is written.
    EXPECT_FALSE (library.saveAs ("   ", "Pads"));
    EXPECT_FALSE (library.saveAs ("", "Pads"));
    EXPECT_TRUE (PresetFolders::listPresets (userFolder()).isEmpty());

    const auto forty = juce::String::repeatedString ("n", 40);
    EXPECT_TRUE (library.saveAs (forty, "Pads"));
    // Forty characters are cut to 28, with the category and a dot in front.
    EXPECT_TRUE (userFolder().getChildFile ("Pads." + forty.substring (0, 28) + ".vmpreset").existsAsFile());

    EXPECT_TRUE (library.saveAs ("../up:and\\out", "Bass"));
    // The cleaned name keeps its leading dots, so "Bass." plus "..-up-and-out" gives this file
    // name.
    EXPECT_TRUE (userFolder().getChildFile ("Bass...-up-and-out.vmpreset").existsAsFile());
    EXPECT_EQ (PresetFolders::listPresets (userFolder()).size(), 2);
    // The recursive search over the whole scratch root finds exactly the two saved files.
    EXPECT_EQ (root.findChildFiles (juce::File::findFiles, true, "*.vmpreset").size(), 2)
        << "nothing written outside the preset folder";

    // The saved file is selected and current.
    EXPECT_EQ (library.getSelectedText(), "..-up-and-out");
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 1);
    EXPECT_EQ (library.getSelectedId(), 5);
}

TEST_F (PresetTest, SaveAsOverAnExistingPresetReplacesAndSelectsIt)
{
    writeUserPresets ({ "Bars.A.vmpreset", "Bars.B.vmpreset", "Bars.C.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);

    harness::setParam (p, kParam_Drive_ID, 42.0f);
    // An edit to the notes alone sets the modified mark.
    library.notesEdited ("new notes");
    EXPECT_TRUE (library.isModified());
    EXPECT_TRUE (library.saveAs ("B", "Bars"));

    EXPECT_EQ (PresetFolders::listPresets (userFolder()).size(), 3) << "replaced, not added";
    // Bars.B is the second file, so it keeps id 6 and current-preset number 2, and saving clears
    // the mark.
    EXPECT_EQ (library.getSelectedId(), 6);
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 2);
    EXPECT_FALSE (library.isModified());

    const auto saved = readPresetFile (userFolder().getChildFile ("Bars.B.vmpreset"));
    EXPECT_EQ (saved[kProp_PresetNotes_ID].toString(), "new notes");
    // The drive value set through the parameter is written to the file as 42.
    EXPECT_DOUBLE_EQ ((double) saved.getChildWithProperty ("id", kParam_Drive_ID)["value"], 42.0)
        << "parameter values are flushed into the file";
}

TEST_F (PresetTest, SaveWritesTheCurrentPresetsOwnFileInTheFrameworksLayout)
{
    writeUserPresets ({ "Leads.A.vmpreset", "Leads.B.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (6);
    harness::setParam (p, kParam_SawTone_ID, 12.5f);
    // stateChanged is called by hand with the parameter id, as a state listener would call it, so
    // the library sees the edit.
    library.stateChanged (juce::Identifier (kParam_SawTone_ID));
    EXPECT_TRUE (library.isModified());

    // Save (id 1) with a current preset writes its file and asks for no dialog. The menu stays on
    // id 6 and the mark clears.
    EXPECT_EQ (library.select (1), Request::none);
    EXPECT_EQ (library.getSelectedId(), 6);
    EXPECT_FALSE (library.isModified());

    const auto file = userFolder().getChildFile ("Leads.B.vmpreset");
    const auto text = file.loadFileAsString();
    // An XML declaration, CRLF line ends and a blank line come before the root tag.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<APVTSQuorvanepluginin "));
    // Child elements are indented by two spaces.
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id=\"bar0gain\""));
    EXPECT_DOUBLE_EQ ((double) readPresetFile (file).getChildWithProperty ("id", kParam_SawTone_ID)["value"], 12.5);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 2) << "no temporary file left";
}

TEST_F (PresetTest, AFailedWriteLeavesTheOldFileWhole)
{
    writeUserPresets ({ "Leads.A.vmpreset" });
    const auto file = userFolder().getChildFile ("Leads.A.vmpreset");
    const auto before = file.loadFileAsString();

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);
    harness::setParam (p, kParam_Drive_ID, 77.0f);
    library.stateChanged (juce::Identifier (kParam_Drive_ID));
    ASSERT_TRUE (library.isModified());

    // Files may grow to 100 bytes only: the write fails part-way (also for root).
    auto* previous = std::signal (SIGXFSZ, SIG_IGN);
    rlimit old {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // Only the soft limit is lowered, so setrlimit can raise it again afterwards.
    tight.rlim_cur = 100;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tight), 0);
    // Both Save and Save As run under the limit.
    library.select (1);
    const bool savedAs = library.saveAs ("A", "Leads");
    ::setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, previous);

    EXPECT_FALSE (savedAs);
    EXPECT_EQ (file.loadFileAsString(), before);
    // The failed save leaves the modified mark set.
    EXPECT_TRUE (library.isModified()) << "nothing was saved";
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 1) << "no temporary file left";
}

//==============================================================================
// Deleting

TEST_F (PresetTest, DeletingTheFirstPresetLoadsTheDefaultInstrument)
{
    writeUserPresets ({ "Bass.A.vmpreset", "Bass.B.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);
    // Delete with a current preset asks for a dialog, and the title carries the preset's display
    // name.
    EXPECT_EQ (library.select (3), Request::deleteDialog);
    EXPECT_EQ (library.deleteDialogTitle(), "Delete: A ?");

    // deletePreset carries out what the dialog would confirm.
    library.deletePreset();
    EXPECT_FALSE (userFolder().getChildFile ("Bass.A.vmpreset").exists());
    // Removing the first preset loads the default instrument: id 4, current preset 0, exciter 4
    // and cutoff 3000, with one preset left.
    EXPECT_EQ (library.getSelectedId(), 4);
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 0);
    EXPECT_EQ ((int) prop (p, kProp_EType_ID), 4);
    EXPECT_FLOAT_EQ (harness::paramValue (p, kParam_Cutoff_ID), 3000.0f);
    EXPECT_EQ (library.getNumPresets(), 1);
}

TEST_F (PresetTest, DeletingPresetThreeLoadsPresetTwo)
{
    writeUserPresets ({ "Bass.A.vmpreset", "Bass.B.vmpreset", "Bass.C.vmpreset", "Bass.D.vmpreset", "Bass.E.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    // A to E take ids 5 to 9, so id 8 is D.
    library.select (8); // preset 3, "D"
    library.deletePreset();

    EXPECT_FALSE (userFolder().getChildFile ("Bass.D.vmpreset").exists());
    // After D is removed, the file before it (C, id 7) is loaded with its notes, its
    // current-preset number is 3 and the mark is clear.
    EXPECT_EQ (library.getSelectedId(), 7);
    EXPECT_EQ (library.getSelectedText(), "C");
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 3);
    EXPECT_EQ (library.getNotes(), "notes of Bass.C.vmpreset");
    EXPECT_FALSE (library.isModified());
}

TEST_F (PresetTest, SaveAndDeleteWithTheDefaultInstrumentOnlyReselectIt)
{
    writeUserPresets ({ "Bass.A.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    const auto before = userFolder().getChildFile ("Bass.A.vmpreset").loadFileAsString();

    // With the default instrument current, Save and Delete only reselect id 4 and ask for nothing.
    EXPECT_EQ (library.select (1), Request::none);
    EXPECT_EQ (library.getSelectedId(), 4);
    EXPECT_EQ (library.select (3), Request::none);
    EXPECT_EQ (library.getSelectedId(), 4);
    // Save As still asks for its dialog.
    EXPECT_EQ (library.select (2), Request::saveDialog);
    EXPECT_EQ (library.getSelectedId(), 4);
    library.deletePreset();
    // deletePreset with no current file removes nothing.
    EXPECT_EQ (userFolder().getChildFile ("Bass.A.vmpreset").loadFileAsString(), before);
}

TEST_F (PresetTest, ACurrentPresetBeyondTheListMeansNoFileIsCurrent)
{
    writeUserPresets ({ "Bass.A.vmpreset", "Bass.B.vmpreset" });
    const auto before = userFolder().getChildFile ("Bass.B.vmpreset").loadFileAsString();
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_CurrentPreset_ID, 7); // a project saved before presets were deleted
    PresetLibrary library (p, userFolder());
    library.open();

    // A stored current preset of 7 with only two files is read as 0, so the library behaves as for
    // the default instrument.
    EXPECT_EQ (library.getCurrentPreset(), 0);
    EXPECT_EQ (library.getSelectedId(), 4);
    EXPECT_EQ (library.getNotes(), "Preset notes");
    EXPECT_EQ (library.select (1), Request::none);
    EXPECT_EQ (library.select (3), Request::none);
    library.deletePreset();
    // Save and Delete write and remove nothing, and both files stay as they were.
    EXPECT_EQ (PresetFolders::listPresets (userFolder()).size(), 2);
    EXPECT_EQ (userFolder().getChildFile ("Bass.B.vmpreset").loadFileAsString(), before);
    EXPECT_EQ (library.leftArrowTarget(), 0);
    EXPECT_EQ (library.rightArrowTarget(), 5) << "the arrows start from the default instrument";
}

//==============================================================================
// Arrows, fades, notes and the modified mark

TEST_F (PresetTest, ArrowsStopAtBothEnds)
{
    writeUserPresets ({ "Pads.A.vmpreset", "Pads.B.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    // A target of 0 means the arrow does nothing.
    EXPECT_EQ (library.leftArrowTarget(), 0) << "nothing left of the default instrument";
    EXPECT_EQ (library.rightArrowTarget(), 5);
    library.select (library.rightArrowTarget());
    EXPECT_EQ (library.leftArrowTarget(), 4) << "the first preset steps back to the default instrument";
    library.select (library.rightArrowTarget());
    EXPECT_EQ (library.getSelectedId(), 6);
    EXPECT_EQ (library.rightArrowTarget(), 0) << "nothing right of the last preset";
    // Two steps left lead back from the last preset to the default instrument, with current preset
    // 0.
    library.select (library.leftArrowTarget());
    library.select (library.leftArrowTarget());
    EXPECT_EQ (library.getSelectedId(), 4);
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 0);
}

TEST_F (PresetTest, NothingHappensWhileAnEarlierChangeIsFading)
{
    writeUserPresets ({ "Pads.A.vmpreset", "Pads.B.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    library.select (5);

    // An output fade below 1 counts as an earlier change that is still fading.
    p.outputFade = 0.5f;
    EXPECT_EQ (library.leftArrowTarget(), 0);
    EXPECT_EQ (library.rightArrowTarget(), 0);
    EXPECT_EQ (library.select (6), Request::none);
    EXPECT_EQ (library.getSelectedId(), 5) << "the ignored pick re-selects the current entry";
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 1);
    // Save As asks for no dialog while the fade runs.
    EXPECT_EQ (library.select (2), Request::none);

    // At 1 the fade is over, and the same pick now loads preset 2.
    p.outputFade = 1.0f;
    EXPECT_EQ (library.select (6), Request::none);
    EXPECT_EQ ((int) prop (p, kProp_CurrentPreset_ID), 2);
}

TEST_F (PresetTest, TheModifiedMark)
{
    writeUserPresets ({ "Pads.A.vmpreset" });
    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();

    // With the default instrument nothing is marked.
    library.notesEdited ("typing");
    library.stateChanged (kProp_EType_ID);
    // With the default instrument, neither an edit to the notes nor a property change sets the
    // mark.
    EXPECT_FALSE (library.isModified());

    library.select (5);
    EXPECT_FALSE (library.isModified());
    library.stateChanged (kProp_CurrentPreset_ID);
    library.stateChanged (kProp_MPEModeOn_ID);
    EXPECT_FALSE (library.isModified()) << "the current preset and MPE mode are not edits";
    // A property that is a real edit sets the mark.
    library.stateChanged (kProp_VCFOn_ID);
    EXPECT_TRUE (library.isModified());

    library.select (5); // loading again clears it
    EXPECT_FALSE (library.isModified());
    library.notesEdited ("more");
    EXPECT_TRUE (library.isModified());
    // Picking the default instrument clears the mark and resets the notes to "Preset notes".
    library.select (4);
    EXPECT_FALSE (library.isModified());
    EXPECT_EQ (library.getNotes(), "Preset notes");
}

TEST_F (PresetTest, OpeningWithAPresetCurrentShowsItsNotes)
{
    writeUserPresets ({ "Pads.A.vmpreset" });
    QuorvaneAudioProcessor p;
    {
        PresetLibrary first (p, userFolder());
        first.open();
        // The selection is kept in the processor's state, so a second library built on the same
        // processor reopens on id 5.
        first.select (5);
    }
    // The editor closes and opens again.
    PresetLibrary library (p, userFolder());
    library.open();
    EXPECT_EQ (library.getSelectedId(), 5);
    EXPECT_EQ (library.getNotes(), "notes of Pads.A.vmpreset");

    // Save with the preset current rewrites its file, and the notes come back unchanged.
    library.select (1);
    EXPECT_EQ (readPresetFile (userFolder().getChildFile ("Pads.A.vmpreset"))[kProp_PresetNotes_ID].toString(),
               "notes of Pads.A.vmpreset") << "Save keeps the notes";
}
//==============================================================================
// The factory library

// Every factory preset loads through the bar and, saved again, gives the same file (the
// current-preset number aside, which a load always sets).
TEST_F (PresetTest, EveryFactoryPresetSurvivesALoadAndASaveUnchanged)
{
    // The factory folder comes from the QUORVANE_FACTORY_PRESETS macro.
    const juce::File factory (QUORVANE_FACTORY_PRESETS);
    const auto files = PresetFolders::listPresets (factory);
    ASSERT_GE (files.size(), 28);
    // The library is copied into the user folder, so saving overwrites the copies and never the
    // originals.
    ASSERT_TRUE (factory.copyDirectoryTo (userFolder()));

    QuorvaneAudioProcessor p;
    PresetLibrary library (p, userFolder());
    library.open();
    ASSERT_EQ (library.getNumPresets(), files.size());

    auto withoutCurrentPreset = [] (juce::String text)
    {
        // The offset 15 is the length of `currentpreset="`, so end is the closing quote, and the
        // attribute with its value is cut out.
        const auto at = text.indexOf ("currentpreset=\"");
        const auto end = text.indexOfChar (at + 15, '"');
        return text.substring (0, at) + text.substring (end + 1);
    };

    for (int k = 0; k < files.size(); ++k)
    {
        const auto& file = files.getReference (k);
        SCOPED_TRACE (file.getFileName().toStdString());
        // Ids start at firstPresetId, so k is preset number k + 1.
        EXPECT_EQ (library.select (PresetLibrary::firstPresetId + k), Request::none);
        ASSERT_EQ (library.getCurrentPreset(), k + 1);
        EXPECT_EQ (library.getNotes(), readPresetFile (file)[kProp_PresetNotes_ID].toString());
        EXPECT_GT (library.getNotes().length(), 20) << "every factory preset says how to play it";
        // Save is run through select with saveId, as the menu would run it.
        EXPECT_EQ (library.select (PresetLibrary::saveId), Request::none);

        const auto saved = userFolder().getChildFile (file.getFileName());
        // Apart from the current-preset attribute, the saved text must match the factory file byte
        // for byte.
        EXPECT_EQ (withoutCurrentPreset (saved.loadFileAsString()), withoutCurrentPreset (file.loadFileAsString()));
    }
}
// A user who already has a copy of an earlier factory library, under its earlier
// category names, keeps it as it is when the instrument now carries the library under
// new names: the copy is made only into a folder that holds no preset, so nothing is
// renamed, replaced or added beside the user's files.
TEST_F (PresetTest, AnEarlierFactoryCopyIsKeptWhenTheLibraryIsRenamed)
{
    // Fill the scratch system folder with the whole factory library.
    ASSERT_TRUE (juce::File (QUORVANE_FACTORY_PRESETS).copyDirectoryTo (factoryFolder()));
    // The user's earlier copies, under other category names.
    writeUserPresets ({ "Plucks.Nylon Pluck.vmpreset", "Textures.Glass Drone.vmpreset", "Bass.Plucked Sub.vmpreset" });
    const auto before = namesOf (PresetFolders::listPresets (userFolder()));
    juce::StringArray contents;
    for (const auto& f : PresetFolders::listPresets (userFolder()))
        contents.add (f.loadFileAsString());

    { QuorvaneAudioProcessor p; }

    // The user folder already holds presets, so construction renames, replaces and adds nothing,
    // and every file keeps its contents.
    EXPECT_EQ (namesOf (PresetFolders::listPresets (userFolder())), before);
    for (int i = 0; i < before.size(); ++i)
        EXPECT_EQ (userFolder().getChildFile (before[i]).loadFileAsString(), contents[i]) << before[i];

    // The same library copied into an empty folder arrives under its present names.
    ASSERT_TRUE (userFolder().deleteRecursively());
    { QuorvaneAudioProcessor p; }
    // With the folder removed, the next construction copies the library under its present names.
    EXPECT_EQ (namesOf (PresetFolders::listPresets (userFolder())),
               namesOf (PresetFolders::listPresets (juce::File (QUORVANE_FACTORY_PRESETS))));
}
//==============================================================================
// Preset loads from the message thread while the audio thread plays (run under
// ThreadSanitizer with the other threading tests).
using PresetThreads = PresetTest;

TEST_F (PresetThreads, LoadsWhileTheAudioThreadPlays)
{
    writeUserPresets ({ "Bass.A.vmpreset", "Pads.B.vmpreset", "Strikes.C.vmpreset" });
    QuorvaneAudioProcessor p;
    // Prepared before the audio thread starts, so that thread only calls processBlock.
    p.prepareToPlay (48000.0, 256);
    PresetLibrary library (p, userFolder());
    library.open();

    std::atomic<bool> stop { false };
    std::atomic<bool> badOutput { false };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int b = 0; ! stop.load(); ++b)
        {
            juce::MidiBuffer midi;
            // Each block starts note 36 + (b × 7) % 30, which stays within 36 to 65.
            midi.addEvent (juce::MidiMessage::noteOn (1, 36 + (b * 7) % 30, (juce::uint8) 100), 0);
            // From block 4 onward, each block stops the note started three blocks earlier.
            if (b > 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 36 + ((b - 3) * 7) % 30), 1);
            p.processBlock (buffer, midi);
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    badOutput = true;
            // Written last, after the block is checked, so the count covers finished blocks only.
            blocks = b;
        }
    });

    // Every pick waits for the fade of the one before, as a player's would.
    int loads = 0;
    // A 30-second deadline keeps the loop from hanging if a fade never ends.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    while (loads < 8 && std::chrono::steady_clock::now() < giveUp)
    {
        if (! library.isFading())
        {
            // For loads 0 to 7 this picks ids 5, 6, 7, default, 6, 7, 5, default, so the default
            // instrument is loaded between presets as well as presets from one another.
            library.select (loads % 4 == 3 ? PresetLibrary::defaultInstrumentId : PresetLibrary::firstPresetId + loads % 3);
            ++loads;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    stop = true;
    // The thread is joined before the counters are read, so they hold their final values.
    audio.join();

    EXPECT_EQ (loads, 8);
    // More than 10 blocks shows the audio thread kept playing while presets were loaded.
    EXPECT_GT (blocks.load(), 10);
    EXPECT_FALSE (badOutput.load());
}
} // namespace
