// The system-wide install, loaded the way a host loads it: the VST3 bundle from its
// installed path and the LV2 bundle from the installed plug-in folder, each playing a
// note. The installed prefix comes from QUORVANE_INSTALLED_PREFIX (for example /usr);
// without it the tests are skipped, since the build tree has no system-wide install.
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Read fresh on each call; it is empty when the variable is unset, and SetUp then skips every case
// before either loader builds a path from it.
juce::String installedPrefix()
{
    return juce::SystemStats::getEnvironmentVariable ("QUORVANE_INSTALLED_PREFIX", {});
}

// One manager serves both loaders and instantiate for the whole run. The function-local static is
// built on first use, and the zero-count check adds the default formats only once, so repeated
// calls never register a format twice.
juce::AudioPluginFormatManager& formatManager()
{
    static juce::AudioPluginFormatManager manager;
    if (manager.getNumFormats() == 0)
        manager.addDefaultFormats();
    return manager;
}

// Linear search by the format's own name. It returns null when the build's default formats lack
// that host, and the loaders turn that into an error message instead of dereferencing it.
juce::AudioPluginFormat* formatNamed (const juce::String& name)
{
    auto& manager = formatManager();
    for (int i = 0; i < manager.getNumFormats(); ++i)
        if (manager.getFormat (i)->getName() == name)
            return manager.getFormat (i);
    return nullptr;
}

// Scans the path or URI and instantiates only the first description found, at 48 kHz with
// 512-sample blocks, the rate and block size PlaysANote later prepares with. On any failure the
// result is null and error holds the reason.
std::unique_ptr<juce::AudioPluginInstance> instantiate (juce::AudioPluginFormat& format, const juce::String& identifier,
                                                        juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, identifier);
    if (found.isEmpty())
    {
        error = "no plug-in found at " + identifier;
        return {};
    }
    return formatManager().createPluginInstance (*found[0], 48000.0, 512, error);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstalledVST3 (juce::String& error)
{
    auto* format = formatNamed ("VST3");
    if (format == nullptr)
    {
        error = "no VST3 host";
        return {};
    }
    // For a prefix of /usr this gives /usr/lib/vst3/Quorvane.vst3. Checking that the directory
    // exists first gives a clearer message than an empty scan would.
    const auto bundle = juce::File (installedPrefix()).getChildFile ("lib/vst3/Quorvane.vst3");
    if (! bundle.isDirectory())
    {
        error = bundle.getFullPathName() + " is not installed";
        return {};
    }
    return instantiate (*format, bundle.getFullPathName(), error);
}

std::unique_ptr<juce::AudioPluginInstance> loadInstalledLV2 (juce::String& error)
{
    // The cast is needed because searchPathsForPlugins is called on the LV2 type. It yields null
    // both when no format has that name and when the found format is of another type.
    auto* format = dynamic_cast<juce::LV2PluginFormat*> (formatNamed ("LV2"));
    if (format == nullptr)
    {
        error = "no LV2 host";
        return {};
    }
    const auto folder = juce::File (installedPrefix()).getChildFile ("lib/lv2");
    // Only the installed folder is searched, so the URI check proves the plug-in is present there
    // before it is instantiated by URI.
    const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);
    if (! uris.contains (QUORVANE_LV2_URI))
    {
        error = juce::String (QUORVANE_LV2_URI) + " not found in " + folder.getFullPathName();
        return {};
    }
    return instantiate (*format, QUORVANE_LV2_URI, error);
}

// A named loader, so one parameterised test covers both formats; the name also labels each case
// and its failure message.
struct Installed
{
    const char* name;
    std::unique_ptr<juce::AudioPluginInstance> (*load) (juce::String&);
};

// Lets gtest print the parameter by its name instead of as raw bytes.
void PrintTo (const Installed& i, std::ostream* os) { *os << i.name; }

class InstalledPlugin : public ::testing::TestWithParam<Installed>
{
protected:
    void SetUp() override
    {
        if (installedPrefix().isEmpty())
            GTEST_SKIP() << "QUORVANE_INSTALLED_PREFIX is not set";
    }
};

// A second of the default instrument with one note held for half of it: the output is
// finite throughout and clearly heard.
TEST_P (InstalledPlugin, PlaysANote)
{
    juce::String error;
    auto plugin = GetParam().load (error);
    ASSERT_NE (plugin, nullptr) << "could not load the installed " << GetParam().name << ": " << error;
    EXPECT_EQ (plugin->getName(), "Quorvane");
    ASSERT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    constexpr int blockSize = 512;
    // 94 × 512 = 48128 samples, the smallest whole number of blocks reaching 48000.
    constexpr int blocks = 94; // one second at 48 kHz
    plugin->prepareToPlay (48000.0, blockSize);

    // One buffer serves as both input and output, so it is sized to the larger channel count. It
    // is cleared each block so any input channels carry silence.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()),
                                     blockSize);
    float peak = 0.0f;
    bool finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        // The note starts at block 2 (sample 1024) and stops at block 94 / 2 = 47 (sample 24064).
        if (b == 2)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        if (b == blocks / 2)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 0);
        plugin->processBlock (buffer, midi);
        // Only the first two channels are scanned, which is the stereo main output asserted above.
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < blockSize; ++i)
            {
                finite = finite && std::isfinite (samples[i]);
                peak = juce::jmax (peak, std::abs (samples[i]));
            }
        }
    }
    plugin->releaseResources();

    // finite turns false for good at the first NaN or infinity; the peak must be above 0.01 yet no
    // higher than full scale.
    EXPECT_TRUE (finite);
    EXPECT_GT (peak, 0.01f) << "the note was not heard";
    EXPECT_LE (peak, 1.0f);
}

// The name generator gives cases such as Formats/InstalledPlugin.PlaysANote/VST3; gtest requires
// these names to be valid identifiers, which the plain format names are.
INSTANTIATE_TEST_SUITE_P (Formats, InstalledPlugin,
                          ::testing::Values (Installed { "VST3", loadInstalledVST3 },
                                             Installed { "LV2", loadInstalledLV2 }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    // Created after InitGoogleTest has taken gtest's own flags out of argv, and it keeps the
    // framework initialised until every test has run.
    juce::ScopedJuceInitialiser_GUI framework;
    return RUN_ALL_TESTS();
}
