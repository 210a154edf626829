// The stencil version a prepared instrument computes with: AVX2+FMA where the
// processor has it (AVX-512 only when forced), and every version sounds the same
// to rounding.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace harness;
using namespace quorvane;
using vm::InstructionSet;

namespace
{
// The versions the tests try, with the baseline first. Each is checked with vm::isAvailable at run
// time before it is expected to run.
const InstructionSet kAllSets[] = { InstructionSet::baseline, InstructionSet::avx2, InstructionSet::avx512 };

// Signal-to-difference ratio in dB over both channels, with the reference's energy as the signal.
// It iterates over a.left.size(), so callers assert equal lengths first. Identical renders return
// 400 instead of dividing by zero; a difference energy 1e-13 of the signal gives 130 dB.
double signalToDifference (const Render& a, const Render& reference)
{
    double signal = 0.0, difference = 0.0;
    for (size_t i = 0; i < a.left.size(); ++i)
    {
        signal += (double) reference.left[i] * reference.left[i] + (double) reference.right[i] * reference.right[i];
        const double dl = (double) a.left[i] - reference.left[i];
        const double dr = (double) a.right[i] - reference.right[i];
        difference += dl * dl + dr * dr;
    }
    if (difference == 0.0)
        return 400.0;
    return 10.0 * std::log10 (signal / difference);
}

struct ExciterCase
{
    const char* name;
    int type;
    std::initializer_list<int> notes;
};

// Exciter types 1 to 5, each with notes spread across the range; the strikers case plays six
// notes.
const ExciterCase kExciters[] = {
    { "sawtooth", 1, { 48, 55, 64 } },
    { "plucked string", 2, { 24, 43, 67 } },
    { "bowed string", 3, { 40, 52 } },
    { "pitched bar", 4, { 60, 72 } },
    { "strikers", 5, { 36, 41, 47, 53, 59, 65 } },
};

// The set is forced before prepareToPlay, and the expectation checks that the prepared processor
// took it; callers pass only available sets. Notes start one sample apart from 0, and 0.3 s gives
// 13230 samples at 44.1 kHz.
Render playExciter (const ExciterCase& c, InstructionSet set, double rate)
{
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_EType_ID, c.type);
    p.forceInstructionSet (set);
    p.prepareToPlay (rate, 256);
    EXPECT_EQ (p.getInstructionSet(), set);
    juce::MidiBuffer midi;
    int position = 0;
    for (int n : c.notes)
        midi.addEvent (on (n, 100), position++);
    return play (p, (int) (0.3 * rate), 256, midi);
}
} // namespace

// A fresh processor must pick AVX2 where available, and never AVX-512. The loop then re-prepares
// the same processor forced to each set, expecting the baseline wherever a set is unavailable. The
// bar network and every string voice must follow the processor's choice.
TEST (Dispatch, PreparedInstrumentUsesTheDefaultVersionUnlessForced)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    const InstructionSet preferred = vm::isAvailable (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::baseline;
    EXPECT_EQ (p.getInstructionSet(), preferred);
    EXPECT_NE (p.getInstructionSet(), InstructionSet::avx512);
    EXPECT_EQ (p.getInstructionSet(), vm::defaultInstructionSet());
    EXPECT_EQ (p.barNet.instructionSet(), vm::defaultInstructionSet());
    for (const auto& voice : p.stringVoices)
        EXPECT_EQ (voice.instructionSet(), vm::defaultInstructionSet());

    for (InstructionSet s : kAllSets)
    {
        SCOPED_TRACE (vm::instructionSetName (s));
        p.forceInstructionSet (s);
        p.prepareToPlay (44100.0, 512);
        const InstructionSet expected = vm::isAvailable (s) ? s : InstructionSet::baseline;
        EXPECT_EQ (p.getInstructionSet(), expected);
        EXPECT_EQ (p.barNet.instructionSet(), expected);
        for (const auto& voice : p.stringVoices)
            EXPECT_EQ (voice.instructionSet(), expected);
    }
}

// A short render of every exciter type, forced onto each version this processor
// runs, against the baseline: the difference stays at the rounding level (more
// than 120 dB below the signal) at both engine rates.
TEST (Dispatch, EveryVersionPlaysEveryExciterLikeTheBaseline)
{
    // any records whether a non-baseline set ran; without one the test is skipped rather than
    // passing without comparing anything.
    bool any = false;
    for (InstructionSet s : kAllSets)
    {
        if (s == InstructionSet::baseline || ! vm::isAvailable (s))
            continue;
        any = true;
        for (const auto& c : kExciters)
            for (double rate : { 44100.0, 48000.0 })
            {
                SCOPED_TRACE (std::string (vm::instructionSetName (s)) + " " + c.name + " " + std::to_string ((int) rate));
                const auto reference = playExciter (c, InstructionSet::baseline, rate);
                const auto x = playExciter (c, s, rate);
                ASSERT_EQ (x.left.size(), reference.left.size());
                EXPECT_TRUE (x.finite());
                EXPECT_GT (reference.peak(), 0.005f);
                const double sdr = signalToDifference (x, reference);
                // Prints each ratio so the margin over 120 dB shows in the log.
                std::printf ("%-10s %-15s %6.0f Hz  %6.1f dB\n", vm::instructionSetName (s), c.name, rate, sdr);
                EXPECT_GT (sdr, 120.0);
            }
    }
    if (! any)
        GTEST_SKIP() << "this processor runs only the baseline stencil";
}
