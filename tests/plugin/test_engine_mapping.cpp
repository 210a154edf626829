// The processor's engine operations: preparation, mapping, frame, limiter, reset.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace harness;
using namespace quorvane;

namespace
{
TEST (Preparation, EachSupportedRateSetsTheEngine)
{
    struct Case { double hostRate; double engineRate; bool doubleRate; };
    // Host rates within rounding of 44.1 or 48 kHz, or their doubles, are accepted. For example,
    // 88199.6 must run the engine at 44100 in double rate, and the time step must be one engine
    // sample.
    const Case cases[] = { { 44100, 44100, false }, { 48000, 48000, false }, { 88200, 44100, true },
                           { 96000, 48000, true }, { 48000.4, 48000, false }, { 88199.6, 44100, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostRate);
        QuorvaneAudioProcessor p;
        p.prepareToPlay (c.hostRate, 512);
        EXPECT_FALSE (p.isEngineHalted());
        EXPECT_EQ (p.getEngineRate(), c.engineRate);
        EXPECT_EQ (p.doubleRate, c.doubleRate);
        EXPECT_DOUBLE_EQ (p.barNet.timeStep(), 1.0 / c.engineRate);
        // Steps follow the host rate, not the engine rate.
        const float h = (float) std::round (c.hostRate);
        // Steps are per-second amounts divided by the rounded host rate; for bar 2's gain at 48
        // kHz, 1333.3333 / 48000 ≈ 0.0278 per sample.
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smBar2Gain].step, 1333.3333f / h);
        EXPECT_EQ (p.smoothers[QuorvaneAudioProcessor::smBar2Gain].period, 4);
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smStringOutpos].step, 116.666664f / h);
        EXPECT_EQ (p.smoothers[QuorvaneAudioProcessor::smStringOutpos].period, 1);
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smEQHighFreq].step, 266666.66f / h);
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smResonance].step, 2640.0f / h);
        EXPECT_EQ (p.smoothers[QuorvaneAudioProcessor::smResonance].period, 8);
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smGateDepth].step, 933.3333f / h);
        EXPECT_FLOAT_EQ (p.smoothers[QuorvaneAudioProcessor::smDrive].step, 333.3333f / h);
        // The expected length is the number of blocks in about 1/23 s plus 5, capped at 99. At 48
        // kHz with 512-sample blocks: 48000 / 23 = 2086, then 2086 / 512 = 4, plus 5 gives 9.
        EXPECT_EQ (p.meterRings[0].length, std::min (((int) h / 23) / 512 + 5, 99));
    }

    // Each rate is prepared after a valid one, so the halt must come from the bad rate itself.
    // 44099 is refused while 48000.4 is accepted above, which bounds the tolerance below one
    // hertz.
    for (double rate : { 22050.0, 32000.0, 192000.0, 44099.0 })
    {
        QuorvaneAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        p.prepareToPlay (rate, 512);
        EXPECT_TRUE (p.isEngineHalted()) << rate;
    }
}

TEST (Preparation, TinyBlockSizeCountsAsOne)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 0);
    EXPECT_FALSE (p.isEngineHalted());
    EXPECT_EQ (p.preparedBlockSize, 1.0f);
    // A block size of 0 counts as 1, so the ring reaches the cap: 2086 / 1 + 5 = 2091 becomes 99.
    EXPECT_EQ (p.meterRings[0].length, 99);
}

// A property change that the editor or a preset makes reaches the engine after the fade.
TEST (Mapping, SyncUpCarriesPropertiesIntoTheEngine)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (44100.0, 512);
    // At 44.1 kHz the defaults must give bar 0 1167 points and exciter 4. The properties below are
    // only written, and calling syncUp directly applies them.
    EXPECT_EQ (p.barNet.barN (0), 1167);
    EXPECT_EQ (p.exciterType, 4);
    const int springIndexBefore = p.barNet.springIndexA (3);

    p.setProperty (kProp_Bar0Stiffness_ID, 60.0);
    p.setProperty (kProp_Spring3Pos1_ID, 0.1);
    p.setProperty (kProp_EType_ID, 2);
    p.syncUp();

    // A stiffness of 60 must give bar 0 fewer points, and the new spring position must move spring
    // 3's index.
    EXPECT_LT (p.barNet.barN (0), 1167);
    EXPECT_NE (p.barNet.springIndexA (3), springIndexBefore);
    // Odd springs sit in the second half of their bars.
    EXPECT_EQ (p.barNet.springIndexA (3), (int) std::floor (p.barNet.barN (1) * (0.48 * 0.1 + 0.51)));
    EXPECT_EQ (p.exciterType, 2);
    // Exciter 2 must clear both the bowed and the pitched-bar mode on every string voice.
    for (const auto& voice : p.stringVoices)
    {
        EXPECT_FALSE (voice.bowedMode);
        EXPECT_FALSE (voice.pitchedBarMode);
    }
}

TEST (Mapping, MpeForcesPolyphonicSawtooth)
{
    // With MPE on and the sawtooth exciter, the sawtooth must become polyphonic, so notes on
    // channels 2 and 3 sound on two voices.
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 1);
    p.setProperty (kProp_MPEModeOn_ID, 1);
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (p.sawtooth.poly, 1);
    EXPECT_TRUE (p.mpeMode);

    play (p, 4096, 512, notes ({ on (48, 100, 2), on (55, 100, 3) }));
    EXPECT_TRUE (p.sawtooth.voices[0].active);
    EXPECT_TRUE (p.sawtooth.voices[1].active);
}

TEST (Frame, FirstTenFramesAfterResetAreSilent)
{
    // Even with a note at sample 0, the first 10 output samples after preparation must be exactly
    // zero. Some later sample in the 256-sample block must sound.
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 2);
    p.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi = notes ({ on (60, 127) });
    juce::AudioBuffer<float> buffer (2, 256);
    p.processBlock (buffer, midi);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ (buffer.getSample (0, i), 0.0f) << i;
    float later = 0.0f;
    for (int i = 10; i < 256; ++i)
        later = std::max (later, std::abs (buffer.getSample (0, i)));
    EXPECT_GT (later, 0.0f);
}

TEST (Frame, ZeroGainsGiveExactSilenceWhileTheBarsRing)
{
    QuorvaneAudioProcessor p;
    for (const char* id : { kParam_Bar0Gain_ID, kParam_Bar1Gain_ID, kParam_Bar2Gain_ID, kParam_Bar3Gain_ID,
                            kParam_Bar4Gain_ID, kParam_DriverGain_ID })
        setParam (p, id, 0.0f);
    p.prepareToPlay (48000.0, 512);
    // All output gains are zero, so the output must be exactly silent. The bar state summed over
    // points 0 to barN must still be non-zero; the bound is inclusive, so each bar has barN + 1
    // values.
    auto r = play (p, 9600, 512, notes ({ on (60, 127) }));
    EXPECT_EQ (r.peak(), 0.0f);
    double energy = 0.0;
    for (int b = 0; b < 5; ++b)
        for (int j = 0; j <= p.barNet.barN (b); ++j)
            energy += std::abs (p.barNet.barState (b)[j]);
    EXPECT_GT (energy, 0.0);
}

TEST (Limiter, SustainedFullScaleSettlesAt098)
{
    // A full-scale 441 Hz sine, inverted on the right channel, runs for 200000 samples (about 4.5
    // s at 44.1 kHz). Only the last 9999 samples count towards the settled peak.
    LookAheadLimiter limiter;
    float l = 0.0f, r = 0.0f, lastPeak = 0.0f;
    for (int i = 0; i < 200000; ++i)
    {
        const float x = (float) std::sin (2.0 * 3.14159265358979 * 441.0 * i / 44100.0);
        limiter.process (x, -x, 1.0f, l, r);
        if (i > 190000)
            lastPeak = std::max (lastPeak, std::abs (l));
    }
    EXPECT_NEAR (limiter.envelope, 1.0f, 0.01f);
    EXPECT_NEAR (limiter.gain, 0.98f, 0.01f);
    EXPECT_LE (lastPeak, 0.99f);
}

TEST (Frame, BrokenModelHaltsWithoutPoisoningTheOutput)
{
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 2);
    p.prepareToPlay (44100.0, 256);
    auto first = play (p, 256, 256, notes ({ on (60, 100) }));
    ASSERT_TRUE (p.stringVoices[0].active);
    // NaN written into the first string voice's g must halt the engine, while every sample after
    // it stays finite.
    p.stringVoices[0].g = std::numeric_limits<double>::quiet_NaN();
    auto after = play (p, 1024, 256);
    EXPECT_TRUE (after.finite());
    EXPECT_TRUE (p.isEngineHalted());
}

TEST (Reset, ClearsVoicesMetersAndFlags)
{
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 2);
    p.prepareToPlay (48000.0, 512);
    // The pitch wheel and CC 74 leave more state for the reset to clear.
    play (p, 4096, 512, notes ({ on (60), on (64), juce::MidiMessage::pitchWheel (1, 12000),
                                 juce::MidiMessage::controllerEvent (1, 74, 40) }));
    ASSERT_TRUE (p.engineActive);
    ASSERT_GT (p.exciterPeak.load() + p.barPeakA[0].load(), 0.0f);
    p.requestResync();
    // The request and the half fade show that a reset keeps the pending remap but puts the fade
    // back to 1.
    p.outputFade = 0.5f;

    p.resetEngine();

    for (const auto& voice : p.stringVoices)
        EXPECT_FALSE (voice.active);
    for (int j = 0; j < 7; ++j)
    {
        EXPECT_EQ (p.stringVoiceKey[(size_t) j], -1);
        EXPECT_EQ (p.stringVoiceNote[(size_t) j], 0);
    }
    EXPECT_FALSE (p.engineActive);
    EXPECT_TRUE (p.isResyncPending()) << "a reset never drops a pending re-map";
    EXPECT_FALSE (p.isResyncHeld());
    EXPECT_EQ (p.outputFade.load(), 1.0f);
    EXPECT_EQ (p.levelFollower, 0.0f);
    EXPECT_EQ (p.notesDown, 0);
    EXPECT_EQ (p.pitchBend, 0.0);
    EXPECT_EQ (p.exciterPeak.load(), 0.0f);
    EXPECT_EQ (p.limiterGain.load(), 1.0f);
    EXPECT_EQ (p.limiter.gain, 1.0f);
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_EQ (p.barPeakA[(size_t) b].load(), 0.0f);
        EXPECT_FALSE (p.barStruck[(size_t) b].load());
        for (int j = 0; j <= p.barNet.barN (b); ++j)
            ASSERT_EQ (p.barNet.barState (b)[j], 0.0);
    }
    for (double s : p.channelSlide)
        EXPECT_EQ (s, 0.0);
    for (const auto& ring : p.meterRings)
        EXPECT_EQ (ring.reading(), 0.0f);
    // After the reset, a further 512 samples must be silent.
    EXPECT_EQ (play (p, 512).peak(), 0.0f);
}

//==============================================================================
TEST (DefaultInstrument, RestoresEveryValueButNotesAndMpe)
{
    // fresh is never prepared and holds the constructor's values, which the loaded defaults are
    // compared against.
    QuorvaneAudioProcessor fresh;
    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    // Every parameter is set to normalised 0.77 and each non-text property to 0.5 plus its index,
    // so every value starts away from its default.
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (0.77f);
    for (int i = 0; i < kNumProps; ++i)
        if (kPropCatalogue[i].kind != PropKind::Text)
            p.setProperty (*kPropCatalogue[i].id, 0.5 + i);
    p.setProperty (kProp_PresetNotes_ID, "my notes");
    p.setProperty (kProp_MPEModeOn_ID, 1);

    p.loadDefaultPreset();

    // Loading the defaults must request a resync without holding it; the notes and the MPE mode
    // must survive the load.
    EXPECT_TRUE (p.isResyncPending());
    EXPECT_FALSE (p.isResyncHeld());
    for (int i = 0; i < kNumParams; ++i)
    {
        const char* id = kParamCatalogue[i].id;
        EXPECT_EQ (paramValue (p, id), paramValue (fresh, id)) << id;
    }
    for (int i = 0; i < kNumProps; ++i)
    {
        const auto& id = *kPropCatalogue[i].id;
        if (id == kProp_PresetNotes_ID || id == kProp_MPEModeOn_ID)
            continue;
        EXPECT_EQ (p.getValueTreeState().state[id], fresh.getValueTreeState().state[id]) << id.toString();
    }
    EXPECT_EQ (p.getValueTreeState().state[kProp_PresetNotes_ID].toString(), "my notes");
    EXPECT_EQ ((int) p.getValueTreeState().state[kProp_MPEModeOn_ID], 1);
}

//==============================================================================
struct Randomiser : ::testing::Test
{
    QuorvaneAudioProcessor p;
    void SetUp() override { p.prepareToPlay (48000.0, 512); }

    // Five values per bar (stiffness, sustain, tone, mass, gain), 25 in all, in bar order.
    std::vector<double> barValues()
    {
        std::vector<double> v;
        for (int b = 0; b < 5; ++b)
        {
            v.push_back (p.getValueTreeState().state[*kPropCatalogue[prBar0Stiffness + b].id]);
            v.push_back (paramValue (p, kParamPointerIDs[ppBar0Sustain + b]));
            v.push_back (paramValue (p, kParamPointerIDs[ppBar0Tone + b]));
            v.push_back (paramValue (p, kParamPointerIDs[ppBar0Mass + b]));
            v.push_back (paramValue (p, kParamPointerIDs[ppBar0Gain + b]));
        }
        return v;
    }
    // 20 spring position properties, then 30 spring parameters, 50 in all. Both are indexed from
    // the first of each run, so each run must stay contiguous in its catalogue.
    std::vector<double> springValues()
    {
        std::vector<double> v;
        for (int i = 0; i < 20; ++i)
            v.push_back (p.getValueTreeState().state[*kPropCatalogue[prSpring0Pos1 + i].id]);
        for (int i = 0; i < 30; ++i)
            v.push_back (paramValue (p, kParamPointerIDs[ppSpr0Afreq + i]));
        return v;
    }
};

TEST_F (Randomiser, NoBarFlagsRollsOnlyTheSprings)
{
    const auto bars = barValues();
    const auto springs = springValues();
    // With every flag false the 25 bar values must stay untouched, while at least 45 of the 50
    // spring values must change.
    p.randomise (false, false, false, false, false);
    EXPECT_EQ (barValues(), bars);
    const auto rolled = springValues();
    int changed = 0;
    for (size_t i = 0; i < rolled.size(); ++i)
        changed += rolled[i] != springs[i];
    EXPECT_GE (changed, 45);
    EXPECT_TRUE (p.isResyncPending());
    EXPECT_FALSE (p.isResyncHeld());
}

TEST_F (Randomiser, RolledValuesStayInTheirRanges)
{
    // Each of 200 rolls must keep stiffness in [0, 100), positions in [0, 1) and switches at 0 or
    // 1. Bar 0's mass must lie in [1, 12] on a 0.01 grid.
    for (int roll = 0; roll < 200; ++roll)
    {
        p.randomise (true, true, true, true, true);
        for (int b = 0; b < 5; ++b)
        {
            const double s = p.getValueTreeState().state[*kPropCatalogue[prBar0Stiffness + b].id];
            ASSERT_GE (s, 0.0);
            ASSERT_LT (s, 100.0);
        }
        for (int i = 0; i < 20; ++i)
        {
            const double pos = p.getValueTreeState().state[*kPropCatalogue[prSpring0Pos1 + i].id];
            ASSERT_GE (pos, 0.0);
            ASSERT_LT (pos, 1.0);
        }
        for (int i = 0; i < 10; ++i)
        {
            const int on = p.getValueTreeState().state[*kPropCatalogue[prSpring0On + i].id];
            ASSERT_TRUE (on == 0 || on == 1);
        }
        const float mass = paramValue (p, kParam_Bar0Mass_ID);
        ASSERT_GE (mass, 1.0f);
        ASSERT_LE (mass, 12.0f);
        ASSERT_NEAR (mass * 100.0f, std::round (mass * 100.0f), 1e-2f);
    }
}

TEST_F (Randomiser, UndoRestoresTheSnapshotAlsoAfterHandEdits)
{
    const auto bars = barValues();
    const auto springs = springValues();
    p.randomise (true, false, true, false, true);
    // Hand edits made after the roll must be undone as well, back to the snapshot taken before it.
    setParam (p, kParam_Bar1Tone_ID, 12.0f);
    p.setProperty (kProp_Bar3Stiffness_ID, 77.0);
    p.setProperty (kProp_Spring2Pos2_ID, 0.999);

    p.undoRandomise();
    EXPECT_EQ (barValues(), bars);
    EXPECT_EQ (springValues(), springs);
    // A second undo writes the same snapshot again.
    p.undoRandomise();
    EXPECT_EQ (barValues(), bars);
}

TEST_F (Randomiser, SameSeedSameRoll)
{
    auto rollWithSeed = [this] (juce::int64 seed)
    {
        // Each roll starts from the default preset, so the seed alone decides the result: seed
        // 1234 twice must match, and 99 must differ.
        p.loadDefaultPreset();
        p.random.setSeed (seed);
        p.randomise (true, true, true, true, true);
        auto v = barValues();
        auto s = springValues();
        v.insert (v.end(), s.begin(), s.end());
        return v;
    };
    const auto a = rollWithSeed (1234);
    const auto b = rollWithSeed (1234);
    const auto c = rollWithSeed (99);
    EXPECT_EQ (a, b);
    EXPECT_NE (a, c);
}

TEST_F (Randomiser, ResyncRebuildsTheResonatorAfterTheFade)
{
    play (p, 512, 512, notes ({ on (60) }));
    const int before = p.barNet.barN (0);
    p.random.setSeed (7);
    p.randomise (true, true, true, true, true);
    // 4800 samples are 0.1 s at 48 kHz; by then the resync must be done and bar 0 rebuilt with a
    // new point count.
    play (p, 48000 / 10, 512);
    EXPECT_FALSE (p.isResyncPending());
    EXPECT_NE (p.barNet.barN (0), before);
}

//==============================================================================
TEST (RestoredState, NonFiniteParameterValuesAreSkipped)
{
    QuorvaneAudioProcessor source;
    setParam (source, kParam_Drive_ID, 40.0f);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    // copyXmlToBinary output has 8 header bytes and a trailing null, hence the offset of 8 and the
    // size minus 9.
    auto text = juce::String::fromUTF8 ((const char*) blob.getData() + 8, (int) blob.getSize() - 9);
    auto xml = juce::parseXML (text);
    xml->getChildByAttribute ("id", "drive")->setAttribute ("value", "nan");
    xml->getChildByAttribute ("id", "cutoff")->setAttribute ("value", "inf");
    xml->setAttribute ("bar0stiffness", "nan");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);

    QuorvaneAudioProcessor p;
    setParam (p, kParam_Drive_ID, 12.0f);
    p.setStateInformation (edited.getData(), (int) edited.getSize());
    // Drive set to nan and cutoff to inf must be skipped, leaving drive at its earlier 12 and
    // cutoff at 3000.
    EXPECT_EQ (paramValue (p, kParam_Drive_ID), 12.0f);
    EXPECT_EQ (paramValue (p, kParam_Cutoff_ID), 3000.0f);

    // A broken bar stiffness plays as the default bar.
    p.prepareToPlay (44100.0, 512);
    // A nan bar0stiffness must leave bar 0 at 1167 points, and a note over 22050 samples must
    // sound and stay finite.
    EXPECT_EQ (p.barNet.barN (0), 1167);
    auto r = play (p, 22050, 512, notes ({ on (50) }));
    EXPECT_TRUE (r.finite());
    EXPECT_GT (r.peak(), 0.0f);
}

TEST (RestoredState, ReachesTheEngineThroughTheFade)
{
    QuorvaneAudioProcessor source;
    source.setProperty (kProp_EType_ID, 5);
    juce::MemoryBlock blob;
    source.getStateInformation (blob);

    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    play (p, 1024, 512, notes ({ on (60) }));
    // The restore must only mark the remap pending; 4800 samples later the exciter must be 5 and
    // nothing left pending.
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.exciterType, 4); // not yet: the audio thread maps it between blocks
    EXPECT_TRUE (p.isResyncPending());
    play (p, 48000 / 10, 512);
    EXPECT_EQ (p.exciterType, 5);
    EXPECT_FALSE (p.isResyncPending());
}
} // namespace
