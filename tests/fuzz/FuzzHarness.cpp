#include "FuzzHarness.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace fuzz
{
namespace
{
struct SilentLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

juce::File& scratch()
{
    static juce::File folder;
    return folder;
}

// A number written as text (as a document carries it) or as a number, read strictly:
// the whole text must be one finite number.
bool numberOf (const juce::var& v, double& out)
{
    if (v.isInt() || v.isInt64() || v.isDouble() || v.isBool())
    {
        out = (double) v;
        return std::isfinite (out);
    }
    if (! v.isString())
        return false;
    const std::string text = v.toString().trim().toStdString();
    if (text.empty())
        return false;
    char* end = nullptr;
    out = std::strtod (text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite (out);
}

// The range a property's value must lie in; `whole` when it must be a whole number.
struct PropRange
{
    double min, max;
    bool whole;
};

PropRange rangeOf (int index)
{
    using namespace quorvane;
    if (index == prCurrentPreset)
        return { 0.0, 1.0e9, true };
    if (index == prEType)
        return { 1.0, 5.0, true };
    if (index == prGDType)
        return { 1.0, 2.0, true };
    if (index >= prBar0Stiffness && index <= prBar4Stiffness)
        return { 0.0, 100.0, false };
    if (index >= prSpring0Pos1 && index <= prSpring9Pos2)
        return { 0.0, 1.0, false };
    return { 0.0, 1.0, true }; // the switches
}
} // namespace

void initialise()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // Kept for the whole process (never destroyed: the fuzzer leaves through exit()).
    static auto* framework = new juce::ScopedJuceInitialiser_GUI();
    static auto* logger = new SilentLogger();
    juce::ignoreUnused (framework);
    juce::Logger::setCurrentLogger (logger);

    // Private folders in place of the user's: the processor prepares a preset folder
    // under the data folder, the settings readers look under the configuration folder.
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory);
    // A run that failed left its folder behind (it aborts without clean-up): folders of
    // processes that are gone are removed.
    for (const auto& stale : temp.findChildFiles (juce::File::findDirectories, false, "quorvane-fuzz-*"))
    {
        const int pid = stale.getFileName().fromLastOccurrenceOf ("-", false, false).getIntValue();
        if (pid > 0 && ::kill (pid, 0) != 0 && errno == ESRCH)
            stale.deleteRecursively();
    }
    const auto base = temp.getChildFile ("quorvane-fuzz-" + juce::String ((int) ::getpid()));
    base.deleteRecursively();
    base.createDirectory();
    scratch() = base;
    for (const char* variable : { "XDG_CONFIG_HOME", "XDG_DATA_HOME" })
    {
        const auto folder = base.getChildFile (juce::String (variable).toLowerCase());
        folder.createDirectory();
        ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }
    // No factory presets are copied: an empty list of system folders and no bundle.
    ::setenv ("XDG_DATA_DIRS", base.getChildFile ("no-system-data").getFullPathName().toRawUTF8(), 1);
    std::atexit ([] { scratch().deleteRecursively(); });
}

juce::File scratchFolder()
{
    return scratch();
}

static juce::ValueTree& storedDefaultState()
{
    static juce::ValueTree state;
    return state;
}

const juce::ValueTree& defaultState()
{
    return storedDefaultState();
}

QuorvaneAudioProcessor& freshInstrument()
{
    static std::unique_ptr<QuorvaneAudioProcessor> processor;
    if (processor == nullptr)
    {
        initialise();
        processor = std::make_unique<QuorvaneAudioProcessor>();
        processor->setPlayConfigDetails (0, 2, 48000.0, kBlock);
        storedDefaultState() = processor->copyCurrentState();
    }
    auto& p = *processor;
    p.runPendingMidiRolls(); // none may survive from an earlier input
    {
        const QuorvaneAudioProcessor::ScopedResyncHold hold (p);
        p.replaceState (storedDefaultState().createCopy());
    }
    p.random.setSeed (1);
    p.prepareToPlay (48000.0, kBlock);
    if (p.isEngineHalted() || p.isResyncPending())
        fail ("the default instrument did not start");
    return p;
}

void fail (const char* what, const juce::String& detail)
{
    std::fprintf (stderr, "\n==quorvane-fuzz== FAILURE: %s%s%s\n", what, detail.isEmpty() ? "" : ": ",
                  detail.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

float play (QuorvaneAudioProcessor& p, juce::MidiBuffer midi, int blocks)
{
    juce::AudioBuffer<float> buffer (2, kBlock);
    float peak = 0.0f;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < kBlock; ++i)
            {
                if (! std::isfinite (samples[i]))
                    fail ("a sample that is not a finite number", "block " + juce::String (b) + ", channel "
                                                                      + juce::String (ch) + ", sample " + juce::String (i));
                peak = std::max (peak, std::abs (samples[i]));
            }
        }
    }
    return peak;
}

bool settle (QuorvaneAudioProcessor& p, int maxBlocks)
{
    for (int b = 0; b < maxBlocks && p.isResyncPending(); ++b)
        play (p, {}, 1);
    return ! p.isResyncPending();
}

juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    for (int note : { 36, 48, 60, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    return midi;
}

bool valuesInRange (const juce::ValueTree& state)
{
    using namespace quorvane;
    for (int i = 0; i < kNumProps; ++i)
    {
        const auto& spec = kPropCatalogue[i];
        if (spec.kind == PropKind::Text)
            continue;
        const auto* v = state.getPropertyPointer (*spec.id);
        double value = 0.0;
        if (v != nullptr && ! numberOf (*v, value))
            return false;
        const auto range = rangeOf (i);
        if (value < range.min || value > range.max || (range.whole && value != std::floor (value)))
            return false;
    }

    static const juce::Identifier paramType { "PARAM" }, idKey { "id" }, valueKey { "value" };
    for (const auto& child : state)
    {
        if (! child.hasType (paramType))
            continue;
        const auto id = child[idKey].toString();
        for (const auto& spec : kParamCatalogue)
        {
            if (id != spec.id)
                continue;
            double value = 0.0;
            if (! numberOf (child[valueKey], value) || value < spec.min || value > spec.max)
                return false;
        }
    }
    return true;
}

void checkParameters (QuorvaneAudioProcessor& p, const char* target)
{
    for (const auto& spec : quorvane::kParamCatalogue)
    {
        const float value = p.getValueTreeState().getRawParameterValue (spec.id)->load();
        if (! std::isfinite (value) || value < spec.min || value > spec.max)
            fail (target, juce::String ("parameter ") + spec.id + " holds " + juce::String (value)
                              + ", outside its range " + juce::String (spec.min) + " to " + juce::String (spec.max));
    }
}

void playAcceptedState (QuorvaneAudioProcessor& p, const char* target, bool inRange)
{
    // A few blocks are enough: a model that a state makes unstable grows without bound
    // within a few hundred samples, and every sample costs much under the sanitizers.
    constexpr int kBlocks = 4;
    checkParameters (p, target);
    if (! settle (p))
        fail (target, "the restored state was never mapped");
    play (p, chord(), kBlocks);
    if (inRange && p.isEngineHalted())
        fail (target, "the engine halted on an accepted state whose values are all in range");

    // A roll of the randomiser chooses values in range too; mapped at once by preparing
    // again (a fade would play thousands of samples more).
    if (! p.isEngineHalted())
    {
        p.randomise (true, true, true, true, true);
        checkParameters (p, target);
        p.prepareToPlay (48000.0, kBlock);
        play (p, chord(), kBlocks);
        if (inRange && p.isEngineHalted())
            fail (target, "the engine halted on a randomised state whose values are all in range");
    }
}
} // namespace fuzz
