// Tunings played through the whole processor: pitches measured from its output,
// unmapped keys, the standard tuning unchanged, and the tuning kept by host state
// and presets.
#include "PluginProcessor.h"
#include "PresetLibrary.h"
#include "ProcessorHarness.h"
#include "../engine/test_signal_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace quorvane;
using namespace harness;

namespace
{
constexpr double kRate = 48000.0;
constexpr double kMiddleC = 261.625565;

juce::String equalScale (int steps)
{
    juce::String text = "! " + juce::String (steps) + "-edo.scl\n!\n" + juce::String (steps)
                        + " equal steps of the octave\n " + juce::String (steps) + "\n";
    for (int i = 1; i <= steps; ++i)
        text << juce::String (1200.0 * i / steps, 10) << "\n";
    return text;
}

const juce::String kJustScale = "! just12.scl\nTwelve-note just intonation\n12\n"
                                "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n2/1\n";
const double kJustRatios[12] = { 1.0,       16.0 / 15, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3,
                                 45.0 / 32, 3.0 / 2,   8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8 };

// White keys only, A (69) at 440 Hz.
const juce::String kWhiteKeys = "! white.kbm\n12\n0\n127\n60\n69\n440.0\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

// An instrument that sounds only its exciter: every bar silent, the exciter straight out.
void exciterOnly (QuorvaneAudioProcessor& p, int exciterType)
{
    p.setProperty (kProp_EType_ID, exciterType);
    for (const char* id : { kParam_Bar0Gain_ID, kParam_Bar1Gain_ID, kParam_Bar2Gain_ID, kParam_Bar3Gain_ID, kParam_Bar4Gain_ID })
        setParam (p, id, 0.0f);
    setParam (p, kParam_DriverGain_ID, 100.0f);
}

// Plays one note for `samples` and returns the left channel; then lets it go and
// renders on until it has died away.
std::vector<double> playNote (QuorvaneAudioProcessor& p, int note, int samples)
{
    const auto r = play (p, samples, 512, notes ({ on (note) }));
    play (p, 12000, 512, notes ({ off (note) }));
    return { r.left.begin(), r.left.end() };
}

// Plays silent blocks until the processor has served every re-map asked for.
void serveRemap (QuorvaneAudioProcessor& p)
{
    for (int i = 0; i < 200 && p.isResyncPending(); ++i)
        play (p, 512);
    ASSERT_FALSE (p.isResyncPending());
}

double measured (const std::vector<double>& x, double guess)
{
    return testsig::peakFrequency (x, 4800, x.size(), guess, kRate);
}
} // namespace

//==============================================================================
// Under 19 equal steps, the sawtooth's notes 60 to 79 sound at 261.625565 * 2^(k/19) Hz.
TEST (Tuning, SawtoothFollowsNineteenEqualSteps)
{
    QuorvaneAudioProcessor p;
    exciterOnly (p, 1);
    p.setTuningTexts (equalScale (19), {});
    p.prepareToPlay (kRate, 512);
    ASSERT_TRUE (p.activeTuningTable().active);

    std::printf ("note  target Hz  measured Hz  error cents\n");
    double worst = 0.0;
    for (int k = 0; k <= 19; ++k)
    {
        const double target = kMiddleC * std::exp2 (k / 19.0);
        const auto x = playNote (p, 60 + k, 4800 + 16384);
        const double f = measured (x, target);
        const double error = testsig::cents (f, target);
        worst = std::max (worst, std::abs (error));
        std::printf ("%4d  %9.3f  %11.3f  %+6.3f\n", 60 + k, target, f, error);
        EXPECT_LT (std::abs (error), 1.0) << "note " << 60 + k;
    }
    std::printf ("largest error %.3f cents\n", worst);
}

// Full pitch bend multiplies a tuned sawtooth note by two equal-tempered semitones.
TEST (Tuning, PitchBendMultipliesTheTunedFrequency)
{
    QuorvaneAudioProcessor p;
    exciterOnly (p, 1);
    p.setTuningTexts (equalScale (19), {});
    p.prepareToPlay (kRate, 512);

    const double target = kMiddleC * std::exp2 (5 / 19.0) * std::exp2 (2.0 / 12.0);
    const auto r = play (p, 4800 + 16384, 512,
                         notes ({ juce::MidiMessage::pitchWheel (1, 16383), on (65) }));
    const std::vector<double> x (r.left.begin(), r.left.end());
    EXPECT_LT (std::abs (testsig::cents (measured (x, target), target)), 1.0);
}

// A plucked string under just intonation lands as close to its target as the same
// notes do under the instrument's own tuning.
TEST (Tuning, PluckedStringLandsOnJustIntonation)
{
    QuorvaneAudioProcessor standard, just;
    exciterOnly (standard, 2);
    exciterOnly (just, 2);
    just.setTuningTexts (kJustScale, {});
    standard.prepareToPlay (kRate, 512);
    just.prepareToPlay (kRate, 512);

    std::printf ("note  12-tone error  just target Hz  just error (cents)\n");
    for (int note = 60; note <= 72; ++note)
    {
        const int step = ((note - 60) % 12 + 12) % 12;
        const double target = kMiddleC * kJustRatios[step] * std::exp2 (std::floor ((note - 60) / 12.0));
        const double equal = 440.0 * std::exp2 ((note - 69) / 12.0);
        const double equalError = testsig::cents (measured (playNote (standard, note, 4800 + 16384), equal), equal);
        const double justError = testsig::cents (measured (playNote (just, note, 4800 + 16384), target), target);
        std::printf ("%4d  %+13.3f  %14.3f  %+8.3f\n", note, equalError, target, justError);
        EXPECT_LT (std::abs (justError), std::max (1.0, std::abs (equalError) + 0.5)) << "note " << note;
    }
}

// A key the mapping leaves out plays nothing, with every pitched exciter; a mapped
// key next to it sounds.
TEST (Tuning, UnmappedKeysPlayNothing)
{
    for (int exciter : { 1, 2, 3, 4 })
    {
        SCOPED_TRACE (exciter);
        QuorvaneAudioProcessor p;
        exciterOnly (p, exciter);
        p.setTuningTexts ({}, kWhiteKeys);
        p.prepareToPlay (kRate, 512);
        EXPECT_EQ (play (p, 9600, 512, notes ({ on (61) })).peak(), 0.0f);
        play (p, 512, 512, notes ({ off (61) }));
        EXPECT_GT (play (p, 9600, 512, notes ({ on (62) })).peak(), 0.001f);
    }
}

// A tuning loaded and taken away again leaves the instrument exactly as it was.
TEST (Tuning, StandardTuningAfterATuningIsBitIdentical)
{
    for (int exciter : { 1, 2, 4 })
    {
        SCOPED_TRACE (exciter);
        QuorvaneAudioProcessor fresh, cleared;
        exciterOnly (fresh, exciter);
        exciterOnly (cleared, exciter);
        cleared.setTuningTexts (kJustScale, kWhiteKeys);
        cleared.prepareToPlay (kRate, 512);
        EXPECT_TRUE (cleared.activeTuningTable().active);
        cleared.setTuningTexts ({}, {});
        fresh.prepareToPlay (kRate, 512);
        serveRemap (cleared);
        EXPECT_FALSE (cleared.activeTuningTable().active);
        cleared.reset();
        play (cleared, 512);
        play (fresh, 512);

        const auto midi = notes ({ on (60), on (64), juce::MidiMessage::pitchWheel (1, 12000), on (67) });
        const auto a = play (fresh, 24000, 512, midi);
        const auto b = play (cleared, 24000, 512, midi);
        ASSERT_GT (a.peak(), 0.001f);
        EXPECT_EQ (a.left, b.left);
        EXPECT_EQ (a.right, b.right);
    }
}

//==============================================================================
// The host's state keeps the tuning; a state without it (an older one) plays standard.
TEST (Tuning, HostStateRoundTripKeepsTheTuning)
{
    QuorvaneAudioProcessor a;
    a.setTuningTexts (kJustScale, kWhiteKeys);
    juce::MemoryBlock blob;
    a.getStateInformation (blob);

    QuorvaneAudioProcessor b;
    b.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (b.getValueTreeState().state[kProp_TuningScale_ID].toString(), kJustScale);
    EXPECT_EQ (b.getValueTreeState().state[kProp_TuningMap_ID].toString(), kWhiteKeys);
    b.prepareToPlay (kRate, 512);
    ASSERT_TRUE (b.activeTuningTable().active);
    EXPECT_NEAR (b.activeTuningTable().frequency (69), 440.0, 1e-9);
    EXPECT_NEAR (b.activeTuningTable().frequency (76), 440.0 * 2.0 * (5.0 / 4.0) / (5.0 / 3.0), 1e-9); // E5 = 660 Hz
    EXPECT_EQ (b.activeTuningTable().frequency (70), 0.0);
    EXPECT_EQ (b.readCurrentTuning().description, "Twelve-note just intonation");
    EXPECT_EQ (b.readCurrentTuning().notes, 12);

    // The same state without the two properties, restored over the tuned instrument.
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    xml->removeAttribute (kProp_TuningScale_ID.toString());
    xml->removeAttribute (kProp_TuningMap_ID.toString());
    juce::MemoryBlock older;
    juce::AudioProcessor::copyXmlToBinary (*xml, older);
    b.setStateInformation (older.getData(), (int) older.getSize());
    serveRemap (b);
    EXPECT_FALSE (b.activeTuningTable().active);
    EXPECT_TRUE (b.readCurrentTuning().standard);
}

// Tuning text in a state is untrusted: text beyond the reader's bound is dropped,
// and text the reader refuses is kept but plays the standard tuning.
TEST (Tuning, StateWithBadTuningTextPlaysStandard)
{
    QuorvaneAudioProcessor source;
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);

    struct Case
    {
        const char* name;
        juce::String scale;
        bool kept;
    };
    const Case cases[] = {
        { "too long", "Long\n1\n2/1\n" + juce::String::repeatedString ("!", (int) vm::kMaxTuningTextBytes), false },
        { "malformed", "Broken\n2\n-3/2\n2/1\n", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        QuorvaneAudioProcessor p;
        p.setTuningTexts (equalScale (19), {});
        p.prepareToPlay (kRate, 512);
        ASSERT_TRUE (p.activeTuningTable().active);

        xml->setAttribute (kProp_TuningScale_ID.toString(), c.scale);
        juce::MemoryBlock bad;
        juce::AudioProcessor::copyXmlToBinary (*xml, bad);
        p.setStateInformation (bad.getData(), (int) bad.getSize());
        serveRemap (p);
        EXPECT_FALSE (p.activeTuningTable().active);
        EXPECT_EQ (p.getValueTreeState().state.hasProperty (kProp_TuningScale_ID), c.kept);
        const auto reading = p.readCurrentTuning();
        EXPECT_EQ (reading.refused, c.kept);
        if (c.kept)
        {
            EXPECT_TRUE (reading.reason.contains ("line 3")) << reading.reason;
        }
    }
}

// A preset saved with a tuning brings it back when loaded into another instrument.
TEST (Tuning, PresetRoundTripKeepsTheTuning)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quorvane-tuning-presets", {}, false);
    ASSERT_TRUE (folder.createDirectory());

    {
        QuorvaneAudioProcessor a;
        a.setTuningTexts (equalScale (19), kWhiteKeys);
        PresetLibrary library (a, folder);
        library.open();
        ASSERT_TRUE (library.saveAs ("Nineteen", "Bells"));
    }

    QuorvaneAudioProcessor b;
    PresetLibrary library (b, folder);
    library.open();
    ASSERT_EQ (library.getNumPresets(), 1);
    ASSERT_TRUE (library.loadPreset (0));
    EXPECT_EQ (b.getValueTreeState().state[kProp_TuningScale_ID].toString(), equalScale (19));
    EXPECT_EQ (b.getValueTreeState().state[kProp_TuningMap_ID].toString(), kWhiteKeys);
    b.prepareToPlay (kRate, 512);
    ASSERT_TRUE (b.activeTuningTable().active);
    EXPECT_NEAR (b.activeTuningTable().frequency (69), 440.0, 1e-9);
    EXPECT_EQ (b.activeTuningTable().frequency (61), 0.0);

    // A preset file without the tuning (one from before tunings) loads as standard.
    const auto file = folder.getChildFile ("Bells.Nineteen.vmpreset");
    auto text = file.loadFileAsString();
    ASSERT_TRUE (text.contains ("tuningscale="));
    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    xml->removeAttribute (kProp_TuningScale_ID.toString());
    xml->removeAttribute (kProp_TuningMap_ID.toString());
    ASSERT_TRUE (xml->writeTo (file));
    ASSERT_TRUE (library.loadPreset (0));
    serveRemap (b);
    EXPECT_FALSE (b.activeTuningTable().active);
    EXPECT_EQ (b.getValueTreeState().state[kProp_TuningScale_ID].toString(), juce::String());

    folder.deleteRecursively();
}
