// The processor as the host binding sees it: buses, programs, tail and the halted state.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Each case builds a layout with one input and one output, or with the output only when hasInput
// is false. Only the first case expects true, so any layout other than stereo in and stereo out is
// refused, including a hosted instance with no input bus at all.
TEST (ProcessorShell, OnlyStereoInWithStereoOutIsSupported)
{
    struct Case { const char* what; Set in; Set out; bool hasInput; bool expected; };
    const Case cases[] = {
        { "stereo/stereo", Set::stereo(), Set::stereo(), true, true },
        { "mono/mono", Set::mono(), Set::mono(), true, false },
        { "mono/stereo", Set::mono(), Set::stereo(), true, false },
        { "stereo/mono", Set::stereo(), Set::mono(), true, false },
        { "disabled/stereo", Set::disabled(), Set::stereo(), true, false },
        { "stereo/disabled", Set::stereo(), Set::disabled(), true, false },
        { "5.1/5.1", Set::create5point1(), Set::create5point1(), true, false },
        { "no input bus", Set::disabled(), Set::stereo(), false, false },
    };

    // One instance is reused for every case, so the layout check must judge each layout on its
    // own, carrying nothing over between calls.
    QuorvaneAudioProcessor p;
    for (const auto& c : cases)
    {
        // A default BusesLayout has no buses, so the "no input bus" case leaves inputBuses empty
        // instead of adding a disabled set.
        juce::AudioProcessor::BusesLayout layout;
        if (c.hasInput)
            layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.expected) << c.what;
    }
}

// The Standalone application has no input bus (so it opens no capture device);
// every host keeps the stereo input.
TEST (ProcessorShell, StandaloneHasNoInputBusAndHostsKeepTheirs)
{
    // The wrapper type is a global that the processor reads when it is constructed. It is set
    // before each instance is made, and the previous value is saved so it can be put back at the
    // end for the tests that follow.
    auto& wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    const auto previous = wrapper;

    wrapper = juce::AudioProcessor::wrapperType_Standalone;
    {
        // This instance lives in its own scope, so it is destroyed before the global is changed
        // again.
        QuorvaneAudioProcessor standalone;
        EXPECT_TRUE (standalone.isStandaloneInstance());
        EXPECT_EQ (standalone.getBusCount (true), 0);
        EXPECT_EQ (standalone.getMainBusNumOutputChannels(), 2);
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (Set::stereo());
        EXPECT_TRUE (standalone.checkBusesLayoutSupported (layout));
        // With no input bus, only the output decides the result, and a mono output is still
        // refused.
        layout.outputBuses.getReference (0) = Set::mono();
        EXPECT_FALSE (standalone.checkBusesLayoutSupported (layout));
    }

    // Undefined counts as hosted: only the Standalone wrapper type removes the input bus.
    for (auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_LV2,
                       juce::AudioProcessor::wrapperType_Undefined })
    {
        wrapper = type;
        QuorvaneAudioProcessor hosted;
        EXPECT_FALSE (hosted.isStandaloneInstance());
        EXPECT_EQ (hosted.getBusCount (true), 1);
        EXPECT_EQ (hosted.getMainBusNumInputChannels(), 2);
    }
    wrapper = previous;
}

// Notes from the on-screen keyboard: short channel messages only, queued without
// locks and played at the next block; a full queue refuses more and changes nothing.
TEST (ProcessorShell, KeyboardQueueTakesChannelMessagesUntilFull)
{
    QuorvaneAudioProcessor p;
    // A sysex message and a lone one-byte system message are both refused, so the counting below
    // starts from an empty queue.
    EXPECT_FALSE (p.queueKeyboardMessage (juce::MidiMessage::createSysExMessage ("ab", 2)));
    EXPECT_FALSE (p.queueKeyboardMessage (juce::MidiMessage (0xf8)));
    int accepted = 0;
    // The loop stops at the first refused note or at 1000. The bounds below accept any capacity
    // from 200 to 999, so a limit must exist without its exact size being fixed.
    while (accepted < 1000 && p.queueKeyboardMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)))
        ++accepted;
    EXPECT_GE (accepted, 200);
    EXPECT_LT (accepted, 1000);

    // A halted instance drops what was queued, so the queue is free again.
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // The instance was never prepared, so it is halted; this block empties the queue, and that is
    // what lets the next note-off in.
    p.processBlock (buffer, midi);
    EXPECT_TRUE (p.queueKeyboardMessage (juce::MidiMessage::noteOff (1, 60)));
}

// There is one fixed program with an empty name. Renaming it and selecting it are accepted but
// change nothing, as the last checks show.
TEST (ProcessorShell, IdentityProgramsAndTail)
{
    QuorvaneAudioProcessor p;
    EXPECT_EQ (p.getName(), "Quorvane");
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getTailLengthSeconds(), 1.0);
    EXPECT_EQ (p.getBusCount (true), 1);
    EXPECT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_FALSE (p.canAddBus (true));
    EXPECT_FALSE (p.canRemoveBus (false));

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    p.changeProgramName (0, "Renamed");
    p.setCurrentProgram (0);
    EXPECT_TRUE (p.getProgramName (0).isEmpty());
    EXPECT_EQ (p.getCurrentProgram(), 0);
}

// A note-on at sample 0 and a note-off at sample 10, the two events counted after the block.
juce::MidiBuffer someMidi()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 10);
    return midi;
}

// Channel 0 is filled with 0.25 and channel 1 with 0.5, so a buffer left untouched fails the zero
// check. ASSERT_EQ stops at the first nonzero sample rather than reporting all 128.
void expectSilentWithMidiKept (QuorvaneAudioProcessor& p)
{
    juce::AudioBuffer<float> buffer (2, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.25f * (float) (ch + 1));
    auto midi = someMidi();

    p.processBlock (buffer, midi);

    // The MIDI stays for the host; the buffer, which may hold the host's input, is silenced.
    EXPECT_EQ (midi.getNumEvents(), 2);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f);
}

TEST (ProcessorShell, HaltedUntilPreparedAtASupportedRate)
{
    QuorvaneAudioProcessor p;
    EXPECT_TRUE (p.isEngineHalted());
    expectSilentWithMidiKept (p);

    // Rates below and above the supported set, and 44000, which is 100 Hz off 44100, all leave the
    // instance halted.
    for (double rate : { 22050.0, 32000.0, 192000.0, 44000.0 })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_TRUE (p.isEngineHalted()) << rate;
        expectSilentWithMidiKept (p);
    }

    // 48000.4 is accepted, so a rate a fraction of a hertz off a supported one still counts,
    // unlike 44000 above.
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 48000.4 })
    {
        p.prepareToPlay (rate, 512);
        EXPECT_FALSE (p.isEngineHalted()) << rate;
    }
}
} // namespace
