// MIDI in: notes, bends, controllers and pressure for each exciter and mode.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace harness;
using namespace quorvane;

namespace
{
// Fixture with one processor per test. start() sets the exciter type and the MPE flag as
// properties and only then calls prepareToPlay; every test here keeps that order.
struct Midi : ::testing::Test
{
    QuorvaneAudioProcessor p;

    void start (int exciterType, bool mpe = false, double rate = 48000.0)
    {
        p.setProperty (kProp_EType_ID, exciterType);
        p.setProperty (kProp_MPEModeOn_ID, mpe ? 1 : 0);
        p.prepareToPlay (rate, 512);
    }
    // Plays the messages in one block of `samples` samples (512 unless given). Passing 1 lets a
    // test read the voices almost at the moment of the event, before envelopes have moved on.
    void send (std::initializer_list<juce::MidiMessage> messages, int samples = 512)
    {
        play (p, samples, 512, notes (messages));
    }
    // Bytes as a careless sender may put them on the wire, data bytes above 127 included.
    void sendRaw (int status, int d1, int d2)
    {
        // The casts keep the byte values as given, so 0xFF reaches the processor as a data byte
        // outside 0..127; addEvent puts the three bytes at sample 0.
        const juce::uint8 bytes[3] = { (juce::uint8) status, (juce::uint8) d1, (juce::uint8) d2 };
        juce::MidiBuffer midi;
        midi.addEvent (bytes, 3, 0);
        play (p, 512, 512, midi);
    }
};

// 23 and 85 lie just outside the range and 24 and 84 are its ends. A refused note must leave the
// engine inactive, the held count at 0 and voice 0 idle.
TEST_F (Midi, OnlyNotes24To84AreAccepted)
{
    start (2);
    struct Case { int note; bool accepted; };
    for (auto c : { Case { 23, false }, Case { 85, false }, Case { 24, true }, Case { 84, true } })
    {
        SCOPED_TRACE (c.note);
        // Resetting before each case keeps the voice of one accepted note from carrying into the
        // next case.
        p.resetEngine();
        send ({ on (c.note) });
        EXPECT_EQ (p.engineActive, c.accepted);
        EXPECT_EQ (p.notesDown, c.accepted ? 1 : 0);
        EXPECT_EQ (p.stringVoices[0].active, c.accepted);
    }
}

TEST_F (Midi, PitchBendRangeInBothModes)
{
    struct Case { int raw; double normal; };
    // Raw 0 gives -1, 8192 gives 0, 16383 gives +1 and 4096 gives (4096 - 8192) / 8192 = -0.5. The
    // step is 1/8192 below the centre and 1/8191 above it, so both ends land exactly on ±1.
    const Case cases[] = { { 0, -1.0 }, { 8192, 0.0 }, { 16383, 1.0 }, { 4096, -0.5 } };
    for (bool mpe : { false, true })
    {
        // Each mode gets its own processor, so the MPE setting of one pass cannot carry into the
        // other.
        QuorvaneAudioProcessor q;
        q.setProperty (kProp_EType_ID, 2);
        q.setProperty (kProp_MPEModeOn_ID, mpe ? 1 : 0);
        q.prepareToPlay (48000.0, 512);
        for (const auto& c : cases)
        {
            play (q, 512, 512, notes ({ juce::MidiMessage::pitchWheel (1, c.raw) }));
            // The normalised value is scaled by 24 with MPE on and by 1 with it off.
            EXPECT_DOUBLE_EQ (q.pitchBend, (mpe ? 24.0 : 1.0) * c.normal) << "raw " << c.raw << " mpe " << mpe;
        }
    }
}

TEST_F (Midi, PitchBendMovesThePluckedPitchTwoSemitones)
{
    start (2);
    // The wheel is already at full before the note-on, so the new voice starts with bend 1.0.
    send ({ juce::MidiMessage::pitchWheel (1, 16383), on (57, 100) });
    EXPECT_DOUBLE_EQ (p.stringVoices[0].bend, 1.0);
    // A later wheel message also moves the voice that is already sounding.
    send ({ juce::MidiMessage::pitchWheel (1, 0) });
    EXPECT_DOUBLE_EQ (p.stringVoices[0].bend, -1.0);
}

// Seven voices: taking the last free one releases the highest held note fast,
// so that the eighth note finds a voice once that one has faded.
TEST_F (Midi, EightHeldPluckedNotesStealAhead)
{
    start (2);
    // Six notes fill voices 0 to 5 in order of arrival, not pitch, so note 62 sits in voice 3.
    send ({ on (40), on (50), on (45), on (62), on (48), on (44) });
    for (int j = 0; j < 6; ++j)
        EXPECT_TRUE (p.stringVoices[(size_t) j].active);
    EXPECT_FALSE (p.stringVoices[3].fading);

    // A one-sample block shows the steal before any of the fast release has run.
    send ({ on (41) }, 1);
    EXPECT_TRUE (p.stringVoices[6].active);
    EXPECT_TRUE (p.stringVoices[3].fading) << "note 62 is the highest held";
    // The released voice forgets its note (0) while it fades.
    EXPECT_EQ (p.stringVoiceNote[3], 0);
    EXPECT_EQ (p.currentStringVoice, 6);

    // Straight away the eighth note finds no voice and is lost, but it is counted.
    send ({ on (70) }, 1);
    // The lost note still raises the held count to 8, and the current voice stays at 6.
    EXPECT_EQ (p.notesDown, 8);
    EXPECT_EQ (p.currentStringVoice, 6);

    // After the fast release (1000 samples) the next note takes voice 3.
    play (p, 1100);
    // 1100 samples is more than the 1000-sample fast release, so voice 3 is free again.
    EXPECT_FALSE (p.stringVoices[3].active);
    send ({ on (72) }, 1);
    EXPECT_TRUE (p.stringVoices[3].active);
    EXPECT_EQ (p.currentStringVoice, 3);
    EXPECT_EQ (p.stringVoiceNote[3], 72);
}

TEST_F (Midi, NoteOffReleasesItsVoiceOnly)
{
    start (2);
    send ({ on (40), on (50) });
    send ({ off (50) });
    EXPECT_TRUE (p.stringVoices[1].fading);
    EXPECT_FALSE (p.stringVoices[0].fading);
    // A released voice loses its key (-1) while it fades, so a later note-off cannot find it.
    EXPECT_EQ (p.stringVoiceKey[1], -1);
    EXPECT_EQ (p.notesDown, 1);
    // A note-off nobody holds changes nothing.
    send ({ off (77) });
    // The stray note-off still lowers the count from 1 to 0, but voice 0 is not released.
    EXPECT_EQ (p.notesDown, 0);
    EXPECT_FALSE (p.stringVoices[0].fading);
}

TEST_F (Midi, Controller104RandomisesOncePerMessage)
{
    start (4);
    // Seeding the processor's generator makes the first roll repeatable, so the spring position
    // can be checked against a fixed 0.7.
    p.random.setSeed (42);
    // The controller only queues a roll, and runPendingMidiRolls carries it out. Any value counts,
    // 0 included.
    send ({ juce::MidiMessage::controllerEvent (1, 104, 0) });
    p.runPendingMidiRolls();
    EXPECT_EQ ((double) p.getValueTreeState().state[kProp_Spring0Pos1_ID], 0.7);

    // Two messages with values 1 and 127 in one block must give the same state as two randomise
    // calls on a second instance seeded with 42. The comparison uses a spring position and a bar
    // stiffness.
    send ({ juce::MidiMessage::controllerEvent (1, 104, 1), juce::MidiMessage::controllerEvent (1, 104, 127) });
    QuorvaneAudioProcessor twice;
    twice.prepareToPlay (48000.0, 512);
    twice.random.setSeed (42);
    twice.randomise (true, true, true, true, true);
    twice.randomise (true, true, true, true, true);

    p.runPendingMidiRolls();
    EXPECT_EQ ((double) p.getValueTreeState().state[kProp_Spring0Pos1_ID],
               (double) twice.getValueTreeState().state[kProp_Spring0Pos1_ID]);
    EXPECT_EQ ((double) p.getValueTreeState().state[kProp_Bar2Stiffness_ID],
               (double) twice.getValueTreeState().state[kProp_Bar2Stiffness_ID]);
}

TEST_F (Midi, MpeSlideStartsTheNextPluckAtItsPosition)
{
    start (2, true);
    send ({ juce::MidiMessage::controllerEvent (3, 74, 90), on (60, 100, 3) });
    // Controller 74 on channel 3 is stored as a slide of value / 127.
    EXPECT_FLOAT_EQ ((float) p.channelSlide[3], 90.0f / 127.0f);
    // The pluck lands where the slide put it, not at the stringpluckpos value.
    const int N = p.stringVoices[0].mainN();
    // The index is floor(0.3 × slide × N) + 3. With slide 90/127 ≈ 0.709, the pluck lands about
    // 21% of the way along N, plus 3.
    EXPECT_EQ (p.stringVoices[0].mainExcitationIndex(), (int) std::floor (0.3 * (90.0f / 127.0f) * N) + 3);
    EXPECT_EQ (p.stringVoiceKey[0], 3);
    // Note-off by channel.
    send ({ off (61, 3) });
    // With MPE on, the note-off finds its voice by channel 3, even though its note (61) differs
    // from the 60 that started it.
    EXPECT_TRUE (p.stringVoices[0].fading);
}

TEST_F (Midi, MpeIgnoresPressureAndVibratoController)
{
    start (2, true);
    send ({ on (60, 100, 2), juce::MidiMessage::channelPressureChange (2, 100),
            juce::MidiMessage::controllerEvent (2, 21, 100) });
    // With MPE on, channel pressure and controller 21 both leave the vibrato depth at zero.
    EXPECT_EQ (p.stringVoices[0].vibratoDepth, 0.0);
}

TEST_F (Midi, PressureAndVibratoClampToOne)
{
    start (2);
    send ({ on (60) });
    // Channel pressure on channel 1 with a data byte of 0xFF; the depth must still stay at or
    // below 1.
    sendRaw (0xD0, 0xFF, 0);
    EXPECT_LE (p.stringVoices[0].vibratoDepth, 1.0);
    // Controller 21 with 0xFF must also stay at or below 1.
    sendRaw (0xB0, 21, 0xFF);
    EXPECT_LE (p.stringVoices[0].vibratoDepth, 1.0);
    // A note-on with velocity 0xFF still starts a voice, the second one, since voice 0 holds note
    // 60.
    sendRaw (0x90, 62, 0xFF);
    EXPECT_TRUE (p.stringVoices[1].active);
}

TEST_F (Midi, MonoSawtoothHoldsTheLastNoteUntilAllAreReleased)
{
    start (1);
    send ({ on (57) });
    send ({ on (59) });
    // Releasing the newer note while 57 is still held keeps the single voice sounding and not
    // releasing.
    send ({ off (59) });
    EXPECT_TRUE (p.sawtooth.voices[0].active);
    EXPECT_FALSE (p.sawtooth.voices[0].envelope.releasing);
    // 440 × 2^((59 - 69) / 12) ≈ 246.9 Hz, checked within 0.5 Hz.
    EXPECT_NEAR (p.sawtooth.voices[0].targetFreq, 440.0 * std::pow (2.0, (59 - 69) / 12.0), 0.5);
    send ({ off (57) });
    // Only when the last held note goes does the envelope enter release.
    EXPECT_TRUE (p.sawtooth.voices[0].envelope.releasing);
}

TEST_F (Midi, FilterEnvelopeRetriggersPerNoteAndReleasesOnTheLast)
{
    // The filter and its envelope are switched on before start(), so prepareToPlay sees them.
    p.setProperty (kProp_VCFOn_ID, 1);
    p.setProperty (kProp_CutoffEnvOn_ID, 1);
    setParam (p, kParam_FilterSustain_ID, 0.5f);
    start (2);
    send ({ on (50) });
    EXPECT_TRUE (p.vcf.envelope.attacking || p.vcf.envelope.decaying);
    // One second at 48 kHz lets the envelope get past its attack and decay.
    play (p, 48000);
    const double levelBefore = p.vcf.envelope.level;
    send ({ on (55) }, 1);
    EXPECT_TRUE (p.vcf.envelope.attacking);
    // The second note restarts the attack from the level already reached (within 0.01), not from
    // zero.
    EXPECT_NEAR (p.vcf.envelope.level, levelBefore, 0.01);
    send ({ off (50) }, 1);
    // Releasing one of two held notes does not release the filter envelope.
    EXPECT_FALSE (p.vcf.envelope.releasing);
    send ({ off (55) }, 1);
    EXPECT_TRUE (p.vcf.envelope.releasing);
}

TEST_F (Midi, ControllersWriteTheirParameters)
{
    start (4);
    struct Case { int controller; const char* id; float expected; };
    const Case cases[] = {
        { 1, kParam_StringPluckpos_ID, 100.0f }, { 22, kParam_StrikeRate_ID, 55.0f },
        { 23, kParam_GStiffness_ID, 1.5f }, { 24, kParam_GNonlinear_ID, 2.0f },
        { 25, kParam_Bar0Gain_ID, 100.0f }, { 29, kParam_Bar4Gain_ID, 100.0f },
    };
    for (const auto& c : cases)
    {
        // Each controller is sent at 127, its top value, and its parameter must read the value
        // listed.
        send ({ juce::MidiMessage::controllerEvent (1, c.controller, 127) });
        EXPECT_FLOAT_EQ (paramValue (p, c.id), c.expected) << c.controller;
    }
    // Controllers outside the set do nothing.
    const float drive = paramValue (p, kParam_Drive_ID);
    // Controllers 7 and 30 lie outside the mapped set.
    send ({ juce::MidiMessage::controllerEvent (1, 7, 127), juce::MidiMessage::controllerEvent (1, 30, 127) });
    EXPECT_EQ (paramValue (p, kParam_Drive_ID), drive);
}

TEST_F (Midi, ModWheelDrivesTheCutoffOnlyWhenTheFilterIsOn)
{
    p.setProperty (kProp_FiltModWheelOn_ID, 1);
    start (1);
    send ({ juce::MidiMessage::controllerEvent (1, 1, 127) });
    // With the filter off, the wheel at 127 moves saw tone to 100 and leaves cutoff at 3000.
    EXPECT_FLOAT_EQ (paramValue (p, kParam_SawTone_ID), 100.0f);
    EXPECT_FLOAT_EQ (paramValue (p, kParam_Cutoff_ID), 3000.0f);

    QuorvaneAudioProcessor q;
    q.setProperty (kProp_FiltModWheelOn_ID, 1);
    q.setProperty (kProp_VCFOn_ID, 1);
    q.setProperty (kProp_EType_ID, 1);
    q.prepareToPlay (48000.0, 512);
    play (q, 512, 512, notes ({ juce::MidiMessage::controllerEvent (1, 1, 0) }));
    auto* cutoff = q.getValueTreeState().getParameter (kParam_Cutoff_ID);
    // With the filter on, the wheel at 0 moves the cutoff. It is checked on the normalised 0..1
    // scale through getValue, not in Hz.
    EXPECT_NEAR (cutoff->getValue(), 0.12f, 1e-4f);
    EXPECT_FLOAT_EQ (paramValue (q, kParam_SawTone_ID), 70.0f);
}

TEST_F (Midi, StrikerIntervalsFollowTheRate)
{
    struct Case { float rate; double hostRate; int interval; };
    // The expected intervals are the rate divided by the strike rate, truncated: 44100 / 55 =
    // 801.8 gives 801, and 44100 / 1 gives 44100. At 96000, 872 matches 48000 / 55 = 872.7.
    const Case cases[] = { { 55.0f, 44100.0, 801 }, { 1.0f, 44100.0, 44100 }, { 55.0f, 96000.0, 872 } };
    for (const auto& c : cases)
    {
        QuorvaneAudioProcessor q;
        q.setProperty (kProp_EType_ID, 5);
        // The strike rate is set before prepareToPlay, and one note starts the strikers.
        setParam (q, kParam_StrikeRate_ID, c.rate);
        q.prepareToPlay (c.hostRate, 512);
        play (q, 1024, 512, notes ({ on (40) }));
        EXPECT_EQ (q.strikers.strikers[4].strikeInterval, c.interval) << c.rate << " at " << c.hostRate;
    }
}

TEST_F (Midi, StrikersSetTheirBarLights)
{
    start (5);
    // Note 49, written as 36 + 6·2 + 1, is played at velocity 120 for 2048 samples; bar 2 must
    // light and bar 0 must not.
    send ({ on (36 + 6 * 2 + 1, 120) }, 2048);
    EXPECT_TRUE (p.barStruck[2].load());
    EXPECT_FALSE (p.barStruck[0].load());
}
} // namespace
