// The re-map protocol under interleavings: writers on the message and host threads,
// the audio thread's block loop in between their steps. The block loop is driven by
// hand from inside the writers' own writes, so every interleaving here is exact.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harness;
using namespace quorvane;

namespace
{
// What syncUp maps into the engine from the state: exciter, switches, bar geometry,
// spring places and constants.
struct EngineMap
{
    int exciter = 0;
    bool eq = false, vcf = false, gateDelay = false;
    std::vector<double> values;
    bool operator== (const EngineMap& o) const
    {
        return exciter == o.exciter && eq == o.eq && vcf == o.vcf && gateDelay == o.gateDelay && values == o.values;
    }
};

EngineMap mapOf (const QuorvaneAudioProcessor& p)
{
    EngineMap m;
    m.exciter = p.exciterType;
    m.eq = p.eqOn;
    m.vcf = p.vcfOn;
    m.gateDelay = p.gateDelayOn;
    for (int b = 0; b < 5; ++b)
        m.values.push_back (p.barNet.barN (b));
    for (int i = 0; i < 10; ++i)
    {
        const auto s = p.barNet.springScheme (i);
        m.values.insert (m.values.end(), { (double) p.barNet.springIndexA (i), (double) p.barNet.springIndexB (i),
                                           p.barNet.springOn (i) ? 1.0 : 0.0, s.alphaMinus, s.alphaPlus, s.eta,
                                           s.cA, s.cB });
    }
    return m;
}

// The engine a freshly prepared instrument builds from p's present state.
EngineMap mapOfState (QuorvaneAudioProcessor& p)
{
    juce::MemoryBlock blob;
    p.getStateInformation (blob);
    QuorvaneAudioProcessor q;
    q.setStateInformation (blob.getData(), (int) blob.getSize());
    q.prepareToPlay (48000.0, 512);
    return mapOf (q);
}

// Calls `step` from inside the writes of whoever writes the state tree next: on the
// first `skip` writes nothing happens, then `step` runs once.
struct OnTreeWrite : juce::ValueTree::Listener
{
    OnTreeWrite (QuorvaneAudioProcessor& p, int skipIn, std::function<void()> stepIn)
        : tree (p.getValueTreeState().state), skip (skipIn), step (std::move (stepIn))
    {
        tree.addListener (this);
    }
    ~OnTreeWrite() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        if (skip-- == 0)
            step();
    }
    juce::ValueTree tree;
    int skip;
    std::function<void()> step;
};

class Resync : public ::testing::Test
{
protected:
    void SetUp() override
    {
        p.prepareToPlay (48000.0, 512);
        p.random.setSeed (11);
        play (p, 512, 512, notes ({ on (48), on (60) }));
    }
    // Enough blocks for a fade and the re-map after it.
    void playThroughAFade() { play (p, 8192, 512); }

    QuorvaneAudioProcessor p;
};

// One writer's hold does not end when another writer, running meanwhile, ends its own.
// Here the editor changes the exciter while a roll is half written and the audio
// thread runs between the roll's writes; the roll's later values still reach the engine.
TEST_F (Resync, AWriterInsideAnotherKeepsTheOuterHold)
{
    OnTreeWrite midRoll (p, 3, [this]
    {
        p.holdResync();
        p.setProperty (kProp_EType_ID, 2);
        p.requestResync();
        p.releaseResync();
        EXPECT_TRUE (p.isResyncHeld()) << "the roll still holds";
        playThroughAFade();
        EXPECT_NE (p.exciterType, 2) << "nothing is mapped while the roll writes";
    });
    p.randomise (true, true, true, true, true);
    EXPECT_FALSE (p.isResyncHeld());
    EXPECT_TRUE (p.isResyncPending());
    playThroughAFade();
    EXPECT_FALSE (p.isResyncPending());
    EXPECT_EQ (p.exciterType, 2);
    EXPECT_TRUE (mapOf (p) == mapOfState (p));
}

// Two rolls about one fade apart, and a roll then Undo: the audio thread finishes the
// first re-map while the second writer is at every possible step of its writes.
TEST_F (Resync, WritersOneFadeApartAreAllMapped)
{
    const std::function<void()> second[] = {
        [this] { p.randomise (true, true, true, true, true); },
        [this] { p.undoRandomise(); },
        [this] { p.loadDefaultPreset(); },
    };
    for (int which = 0; which < 3; ++which)
        for (int skip : { 0, 1, 12, 30, 40, 1000 })
        {
            SCOPED_TRACE (testing::Message() << "second writer " << which << ", audio after write " << skip);
            p.randomise (true, true, true, true, true);
            play (p, 3072, 512); // most of the first fade
            {
                OnTreeWrite audioRuns (p, skip, [this] { playThroughAFade(); });
                second[which]();
            }
            EXPECT_TRUE (p.isResyncPending()) << "the second writer's request is pending";
            playThroughAFade();
            EXPECT_FALSE (p.isResyncPending());
            EXPECT_TRUE (mapOf (p) == mapOfState (p));
        }
}

// The framework's reset may come from any thread: it only asks, and the audio thread
// resets at its next block without dropping a pending re-map.
TEST_F (Resync, FrameworkResetOnlyAsksTheAudioThread)
{
    play (p, 2048, 512);
    ASSERT_TRUE (p.engineActive);
    p.setProperty (kProp_EType_ID, 5);
    p.requestResync();
    play (p, 512, 512); // the fade has begun
    const float fade = p.outputFade;
    ASSERT_LT (fade, 1.0f);

    p.reset();
    EXPECT_TRUE (p.engineActive) << "nothing is touched outside the audio thread";
    EXPECT_TRUE (p.stringVoices[0].active);
    EXPECT_EQ (p.outputFade.load(), fade);
    EXPECT_TRUE (p.isResyncPending());

    play (p, 512, 512);
    EXPECT_FALSE (p.stringVoices[0].active) << "the next block reset the engine";
    EXPECT_TRUE (p.isResyncPending()) << "and kept the pending re-map";
    playThroughAFade();
    EXPECT_FALSE (p.isResyncPending());
    EXPECT_EQ (p.exciterType, 5);
}

// A halted engine plays silence even when the host hands it a buffer holding its input.
TEST (HaltedEngine, ClearsTheBufferInsteadOfPassingTheInput)
{
    for (double rate : { 22050.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        QuorvaneAudioProcessor p;
        p.prepareToPlay (rate, 256);
        if (rate == 48000.0)
            p.engineHalted = true; // as after a runaway
        juce::AudioBuffer<float> buffer (2, 256);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) i));
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    }
}
} // namespace
