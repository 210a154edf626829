// The built VST3 and LV2 bundles, loaded the way a host loads them.
#include "ParameterIDs.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>

namespace juce
{
// The framework's own step of its message loop on Linux.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace
{
// A host's format manager with the formats a Linux host offers.
juce::AudioPluginFormatManager& formatManager()
{
    static juce::AudioPluginFormatManager manager;
    if (manager.getNumFormats() == 0)
        manager.addDefaultFormats();
    return manager;
}

juce::AudioPluginFormat* formatNamed (const juce::String& name)
{
    auto& manager = formatManager();
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == name)
            return manager.getFormat (i);
    return nullptr;
}

// The files of the instrument's products this process has mapped: this build's
// binaries only, whatever copies the user has installed.
juce::StringArray mappedProductBinaries()
{
    juce::StringArray paths;
    for (const auto& line : juce::StringArray::fromLines (juce::File ("/proc/self/maps").loadFileAsString()))
    {
        // The VST3 module is Quorvane.so, the LV2 binary libQuorvane.so.
        const juce::File file (line.fromFirstOccurrenceOf ("/", true, false).trim());
        if (file.getFileName() == "Quorvane.so" || file.getFileName() == "libQuorvane.so")
            paths.addIfNotAlreadyThere (file.getFullPathName());
    }
    return paths;
}

bool isThisBuildsBinary (const juce::String& path)
{
    return path == juce::File (QUORVANE_VST3_BINARY).getFullPathName()
        || path == juce::File (QUORVANE_LV2_BINARY).getFullPathName();
}

void expectOnlyThisBuildsBinariesMapped()
{
    for (const auto& path : mappedProductBinaries())
        EXPECT_TRUE (isThisBuildsBinary (path)) << "the host loaded a copy from outside this build: " << path;
}

std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
        return {};
    juce::String error;
    auto instance = formatManager().createPluginInstance (*found[0], 48000.0, 512, error);
    expectOnlyThisBuildsBinariesMapped();
    return instance;
}

std::unique_ptr<juce::AudioPluginInstance> loadVST3()
{
    auto* format = formatNamed ("VST3");
    if (format == nullptr)
        return {};
    return instantiate (*format, juce::File (QUORVANE_VST3_BUNDLE).getFullPathName());
}

std::unique_ptr<juce::AudioPluginInstance> loadLV2()
{
    // The framework's LV2 host looks only in the standard folders: show it the build's.
    auto* format = dynamic_cast<juce::LV2PluginFormat*> (formatNamed ("LV2"));
    if (format == nullptr)
        return {};
    const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (QUORVANE_LV2_DIR), true, false);
    if (! uris.contains (QUORVANE_LV2_URI))
        return {};
    return instantiate (*format, QUORVANE_LV2_URI);
}

// Delivers the framework's pending messages (window events, repaints) for a while;
// returns how many it handled.
int pumpMessages (int milliseconds)
{
    int handled = 0;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (juce::dispatchNextMessageOnSystemQueue (true))
            ++handled;
        else
            juce::Thread::sleep (5);
    }
    return handled;
}

// How many pixels of the window (its children included) have this RGB colour.
int countWindowPixels (void* windowHandle, juce::uint32 rgb)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr || windowHandle == nullptr)
        return 0;
    const auto window = (::Window) (juce::pointer_sized_uint) windowHandle;
    XWindowAttributes attributes {};
    int count = 0;
    if (XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable)
    {
        // The root window holds what the server shows, child windows included.
        ::Window child {};
        int x = 0, y = 0;
        XTranslateCoordinates (display, window, attributes.root, 0, 0, &x, &y, &child);
        if (auto* image = XGetImage (display, attributes.root, x, y, (unsigned) attributes.width,
                                     (unsigned) attributes.height, AllPlanes, ZPixmap))
        {
            for (int py = 0; py < attributes.height; ++py)
                for (int px = 0; px < attributes.width; ++px)
                    if ((XGetPixel (image, px, py) & 0xffffff) == rgb)
                        ++count;
            XDestroyImage (image);
        }
    }
    XCloseDisplay (display);
    return count;
}

// How many pixels of the editor's background the window shows once the plug-in has drawn
// it, delivering the framework's messages meanwhile. A loaded machine may take seconds for
// the first frame (the software OpenGL of a virtual display): wait up to ten.
constexpr juce::uint32 kEditorBackground = 0x242626;

int backgroundPixelsOnceDrawn (juce::AudioProcessorEditor& editor)
{
    int drawn = 0;
    for (int wait = 0; wait < 100 && drawn <= 1000; ++wait)
    {
        pumpMessages (100);
        drawn = countWindowPixels (editor.getWindowHandle(), kEditorBackground);
    }
    return drawn;
}

void runOneBlock (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (buffer, midi);
}

// Plays a note for up to a quarter of a second; returns the loudest sample, or a
// negative number once a sample is not finite.
float playANote (juce::AudioPluginInstance& plugin)
{
    juce::AudioBuffer<float> buffer (2, 512);
    float peak = 0.0f;
    for (int block = 0; block < 24; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        plugin.processBlock (buffer, midi);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto x = buffer.getSample (ch, i);
                if (! std::isfinite (x))
                    return -1.0f;
                peak = std::max (peak, std::abs (x));
            }
    }
    return peak;
}

// Puts an editor on screen at the given place and lets it draw.
std::unique_ptr<juce::AudioProcessorEditor> showEditor (juce::AudioPluginInstance& plugin, int x)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return {};
    editor->setTopLeftPosition (x, 0);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    return editor;
}

void closeEditor (juce::AudioPluginInstance& plugin, std::unique_ptr<juce::AudioProcessorEditor>& editor)
{
    editor->removeFromDesktop();
    plugin.editorBeingDeleted (editor.get());
    editor.reset();
}

juce::AudioProcessorParameter* byName (juce::AudioPluginInstance& plugin, const char* name)
{
    for (auto* p : plugin.getParameters())
        if (p->getName (100) == name)
            return p;
    ADD_FAILURE() << "no parameter named " << name;
    static juce::AudioParameterFloat dummy ("dummy", "dummy", 0.0f, 1.0f, 0.0f);
    return &dummy;
}

struct Format
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load)();
    bool listsInCatalogueOrder; // LV2 leaves the order of parameters to the host
};

void PrintTo (const Format& f, std::ostream* os) { *os << f.name; }

class HostedPlugin : public ::testing::TestWithParam<Format> {};

TEST_P (HostedPlugin, ShowsAllParameters)
{
    auto plugin = GetParam().load();
    ASSERT_NE (plugin, nullptr) << "could not load the " << GetParam().name << " build";
    EXPECT_EQ (plugin->getName(), "Quorvane");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), quorvane::kNumParams);

    juce::StringArray hosted, expected;
    for (int i = 0; i < quorvane::kNumParams; ++i)
        expected.add (quorvane::kParamCatalogue[i].name);

    if (GetParam().listsInCatalogueOrder)
    {
        for (int i = 0; i < quorvane::kNumParams; ++i)
            hosted.add (params[i]->getName (100));
    }
    else
    {
        // The LV2 host adds its own bypass control among ours.
        for (auto* p : params)
            if (p->getName (100) != "Bypass")
                hosted.add (p->getName (100));
        hosted.sort (false);
        expected.sort (false);
    }
    EXPECT_EQ (hosted.joinIntoString (","), expected.joinIntoString (","));
}

// The LV2 bundle declares its parameters in host order; hosts that keep the
// declared order show them as the VST3 does.
TEST (HostedPluginLV2, BundleDeclaresParametersInHostOrder)
{
    const auto ttl = juce::File (QUORVANE_LV2_DIR).getChildFile ("Quorvane.lv2/dsp.ttl").loadFileAsString();
    const auto list = ttl.fromFirstOccurrenceOf ("patch:writable", false, false).upToFirstOccurrenceOf (";", false, false);
    juce::StringArray declared;
    for (auto token : juce::StringArray::fromTokens (list, ", \t\n", ""))
        if (token.startsWith ("plug:"))
            declared.add (token.fromFirstOccurrenceOf ("plug:", false, false));
    ASSERT_EQ (declared.size(), quorvane::kNumParams);
    for (int i = 0; i < quorvane::kNumParams; ++i)
        EXPECT_EQ (declared[i], quorvane::kParamCatalogue[i].id) << "index " << i;
}

TEST_P (HostedPlugin, StateRoundTrip)
{
    auto a = GetParam().load();
    ASSERT_NE (a, nullptr);
    a->prepareToPlay (48000.0, 512);
    byName (*a, "Drive")->setValueNotifyingHost (0.75f);
    byName (*a, "Cutoff")->setValueNotifyingHost (0.25f);
    byName (*a, "InputBar")->setValueNotifyingHost (1.0f);
    runOneBlock (*a);

    juce::MemoryBlock state;
    a->getStateInformation (state);
    ASSERT_GT (state.getSize(), 8u);

    auto b = GetParam().load();
    ASSERT_NE (b, nullptr);
    b->prepareToPlay (48000.0, 512);
    b->setStateInformation (state.getData(), (int) state.getSize());
    runOneBlock (*b);

    EXPECT_NEAR (byName (*b, "Drive")->getValue(), 0.75f, 1e-4f);
    EXPECT_NEAR (byName (*b, "Cutoff")->getValue(), 0.25f, 1e-4f);
    EXPECT_NEAR (byName (*b, "InputBar")->getValue(), 1.0f, 1e-4f);
    EXPECT_NEAR (byName (*b, "Bar0Gain")->getValue(), 0.3f, 1e-4f);
}

// A first start of the installed plug-in fills the empty user folder with the factory
// presets that travel inside its bundle.
TEST_P (HostedPlugin, FirstStartCopiesTheFactoryPresetsFromItsBundle)
{
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorvane-first-start-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {}, false);
    const auto oldHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto oldDirs = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_DIRS", {});
    ::setenv ("XDG_DATA_HOME", root.getChildFile ("home").getFullPathName().toRawUTF8(), 1);
    ::setenv ("XDG_DATA_DIRS", root.getChildFile ("no-system-install").getFullPathName().toRawUTF8(), 1);

    auto plugin = GetParam().load();

    ::setenv ("XDG_DATA_HOME", oldHome.toRawUTF8(), 1);
    ::setenv ("XDG_DATA_DIRS", oldDirs.toRawUTF8(), 1);
    ASSERT_NE (plugin, nullptr);
    const auto copied = root.getChildFile ("home/Velmora/Quorvane/Presets")
                            .findChildFiles (juce::File::findFiles, false, "*.vmpreset");
    EXPECT_GE (copied.size(), 28);
    plugin.reset();
    root.deleteRecursively();
}

// The host opens the plug-in's window on screen, lets it draw, and closes it again;
// the framework reports any assertion of the plug-in's side as a test failure.
TEST_P (HostedPlugin, OpensItsEditorDrawsAndClosesIt)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display";

    auto plugin = GetParam().load();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);
    runOneBlock (*plugin);
    ASSERT_TRUE (plugin->hasEditor());

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 950);
        EXPECT_GE (editor->getHeight(), 700);

        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        const auto shown = pumpMessages (1500);
        EXPECT_GT (shown, 0);

        // The window's pixels: the plug-in painted its dark background into it.
        const auto drawn = backgroundPixelsOnceDrawn (*editor);
        EXPECT_GT (drawn, 1000) << "the editor drew no frame, opening " << round + 1;

        runOneBlock (*plugin);
        editor->removeFromDesktop();
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        pumpMessages (200);
    }
    plugin->releaseResources();
}

// A host that offers both formats in one session loads this build's VST3 and LV2 side
// by side: each binary keeps its own code and statics, plays and shows its own window.
TEST (HostedPluginBothFormats, PlayAndShowTheirEditorsInOneProcess)
{
    auto vst3 = loadVST3();
    auto lv2 = loadLV2();
    ASSERT_NE (vst3, nullptr);
    ASSERT_NE (lv2, nullptr);
    const auto mapped = mappedProductBinaries();
    EXPECT_EQ (mapped.size(), 2) << mapped.joinIntoString (", ").toStdString();
    expectOnlyThisBuildsBinariesMapped();

    for (auto* plugin : { vst3.get(), lv2.get() })
    {
        plugin->prepareToPlay (48000.0, 512);
        const auto peak = playANote (*plugin);
        EXPECT_GT (peak, 0.01f) << plugin->getPluginDescription().pluginFormatName;
        EXPECT_LT (peak, 1.0f) << plugin->getPluginDescription().pluginFormatName;
    }

    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "the editors need a display";

    auto vst3Editor = showEditor (*vst3, 0);
    auto lv2Editor = showEditor (*lv2, 300);
    ASSERT_NE (vst3Editor, nullptr);
    ASSERT_NE (lv2Editor, nullptr);
    EXPECT_GT (pumpMessages (500), 0);

    // The windows overlap on the display: each is counted when it is on top.
    vst3Editor->toFront (false);
    EXPECT_GT (backgroundPixelsOnceDrawn (*vst3Editor), 1000) << "the VST3 editor drew no frame";
    lv2Editor->toFront (false);
    EXPECT_GT (backgroundPixelsOnceDrawn (*lv2Editor), 1000) << "the LV2 editor drew no frame";

    runOneBlock (*vst3);
    runOneBlock (*lv2);
    closeEditor (*vst3, vst3Editor);
    pumpMessages (200);
    runOneBlock (*lv2);
    closeEditor (*lv2, lv2Editor);
    pumpMessages (200);
    vst3->releaseResources();
    lv2->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Format { "VST3", loadVST3, true }, Format { "LV2", loadLV2, false }),
                          [] (const ::testing::TestParamInfo<Format>& p) { return std::string (p.param.name); });
} // namespace
