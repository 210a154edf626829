// Concurrency: the audio thread plays while a host thread saves and restores the
// state and the message thread rolls, undoes, loads the default instrument and
// writes properties. Run under ThreadSanitizer by the test script.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <thread>

using namespace harness;
using namespace quorvane;

namespace
{
TEST (Threads, AudioHostAndMessageThreadsShareTheStateSafely)
{
    // The processor is prepared before any thread starts, so the audio thread's first processBlock
    // already runs on a prepared instance, with exciter type 2 set beforehand.
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 2);
    p.prepareToPlay (48000.0, 256);

    // otherState comes from a second processor that is destroyed at the end of the inner block.
    // Its exciter type and bar stiffness differ from p's, so restoring it on the host thread
    // really changes p.
    juce::MemoryBlock otherState;
    {
        QuorvaneAudioProcessor other;
        other.setProperty (kProp_EType_ID, 5);
        other.setProperty (kProp_Bar0Stiffness_ID, 55.0);
        other.getStateInformation (otherState);
    }

    // These are atomics because one thread writes them while another reads them. The lambdas
    // capture them by reference, so they must outlive both joins below.
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> badOutput { false };

    // Plays 256-sample stereo blocks until stop is set. Each block carries a note-on, a controller
    // change and, from block 5 on, the note-off of the note begun four blocks before. At b = 7 it
    // starts 40 + 35 % 40 = 75 and stops 40 + 15 % 40 = 55.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        int b = 0;
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b * 5) % 40, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 25 + b % 5, b % 128), 1);
            // Every fiftieth block, from block 0 on, also sends controller 104 with value 1.
            if (b % 50 == 0)
                midi.addEvent (juce::MidiMessage::controllerEvent (1, 104, 1), 2);
            if (b > 4)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((b - 4) * 5) % 40), 3);
            p.processBlock (buffer, midi);
            // A non-finite sample on either channel sets badOutput, and nothing clears it, so one
            // bad block anywhere fails the test.
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    badOutput = true;
            ++b;
            // Published only after the block is checked, so the main thread counts whole blocks.
            blocks = b;
        }
    });

    // Forty rounds that restore otherState on even rounds and the state just saved on odd ones.
    // Each round ends with reset from this thread, so reset overlaps processBlock.
    std::thread host ([&]
    {
        for (int i = 0; i < 40; ++i)
        {
            juce::MemoryBlock saved;
            p.getStateInformation (saved);
            p.setStateInformation (i % 2 == 0 ? otherState.getData() : saved.getData(),
                                   (int) (i % 2 == 0 ? otherState.getSize() : saved.getSize()));
            p.reset(); // a host stopping: the framework's reset from this thread
        }
    });

    // This thread plays the message thread.
    for (int i = 0; i < 40; ++i)
    {
        // Randomises and at once undoes it, then writes properties and serves MIDI rolls, all
        // overlapping the host's restores and the audio blocks.
        p.randomise (i % 2 == 0, true, false, true, i % 3 == 0);
        p.undoRandomise();
        // 1 + i % 5 cycles the exciter type through 1 to 5.
        p.setProperty (kProp_EType_ID, 1 + i % 5);
        p.setProperty (kProp_VCFOn_ID, i % 2);
        p.setProperty (kProp_GDOn_ID, 1);
        p.runPendingMidiRolls();
        // Loads the default preset on rounds 0, 10, 20 and 30.
        if (i % 10 == 0)
            p.loadDefaultPreset();
    }

    host.join();
    // The audio thread keeps playing until it has made 200 blocks, so it also plays on whatever
    // state the other two threads left.
    while (blocks.load() < 200)
        std::this_thread::yield();
    // stop is set only after that wait, and audio is joined before badOutput is read.
    stop = true;
    audio.join();

    EXPECT_FALSE (badOutput.load());
}

// Tunings change from a host restoring states and from the message thread loading
// files while the audio thread plays: the table is handed over whole, and the last
// tuning written is the one played once the re-maps are served.
TEST (Threads, TuningsChangeWhileTheAudioThreadPlays)
{
    // A scale text of 19 steps of 1200 * i / 19 cents; the nineteenth is 1200 cents, one octave.
    juce::String nineteen = "19 equal\n19\n";
    for (int i = 1; i <= 19; ++i)
        nineteen << juce::String (1200.0 * i / 19, 6) << "\n";
    const juce::String whiteKeys = "12\n0\n127\n60\n69\n440\n12\n0\nx\n2\nx\n4\n5\nx\n7\nx\n9\nx\n11\n";

    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, 1);
    p.prepareToPlay (48000.0, 256);

    // Made on another processor with both the scale and the white-key map, so every host restore
    // brings in both texts.
    juce::MemoryBlock tunedState;
    {
        QuorvaneAudioProcessor other;
        other.setProperty (kProp_EType_ID, 2);
        other.setTuningTexts (nineteen, whiteKeys);
        other.getStateInformation (tunedState);
    }

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> badOutput { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        for (int b = 0; ! stop.load(); ++b)
        {
            juce::MidiBuffer midi;
            // Notes run over 48 to 83, and the wheel walks the whole 14-bit range in uneven steps
            // of 997.
            midi.addEvent (juce::MidiMessage::noteOn (1, 48 + (b * 7) % 36, (juce::uint8) 100), 0);
            midi.addEvent (juce::MidiMessage::pitchWheel (1, (b * 997) % 16384), 1);
            if (b > 3)
                midi.addEvent (juce::MidiMessage::noteOff (1, 48 + ((b - 3) * 7) % 36), 2);
            p.processBlock (buffer, midi);
            for (int i = 0; i < 256; ++i)
                if (! std::isfinite (buffer.getSample (0, i)) || ! std::isfinite (buffer.getSample (1, i)))
                    badOutput = true;
            // Written before ++b, so the count lags by one; the wait below only compares counts.
            blocks = b;
        }
    });
    std::thread host ([&]
    {
        for (int i = 0; i < 30; ++i)
            p.setStateInformation (tunedState.getData(), (int) tunedState.getSize());
    });
    for (int i = 0; i < 30; ++i)
    {
        // i % 3 == 0 clears the scale and odd i clears the map, so the four text combinations
        // interleave with the host's restores.
        p.setTuningTexts (i % 3 == 0 ? juce::String() : nineteen, i % 2 == 0 ? whiteKeys : juce::String());
        p.setProperty (kProp_EType_ID, 1 + i % 4);
    }
    host.join();
    // Written after the host thread has ended, so this scale with no map is the last tuning
    // written and must be the one played.
    p.setTuningTexts (nineteen, {});
    const int seen = blocks.load();
    // Fifty further blocks give the audio thread time to serve the re-map this last write asked
    // for.
    while (blocks.load() < seen + 50)
        std::this_thread::yield();
    stop = true;
    audio.join();

    EXPECT_FALSE (badOutput.load());
    ASSERT_FALSE (p.isResyncPending());
    ASSERT_TRUE (p.activeTuningTable().active);
    // Each key is one nineteenth of an octave from note 60 at 261.625565 Hz; note 79 must sound at
    // twice that, 523.25113 Hz.
    for (int note = 24; note <= 99; ++note)
        EXPECT_NEAR (p.activeTuningTable().frequency (note), 261.625565 * std::exp2 ((note - 60) / 19.0), 1e-3) << note;
}
} // namespace
