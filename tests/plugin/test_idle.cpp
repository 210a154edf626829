// A resting instrument: silent blocks cost next to nothing, yet leave the
// instrument exactly where computing every sample would have left it.
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace harness;
using namespace quorvane;

namespace
{
// Idle stretches cut into blocks of different sizes, with a gain and an equaliser
// move that the smoothers follow while nothing sounds; then the same note.
Render idleThenNote (double rate, int idleBlockSize)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (rate, 512);
    play (p, 3001, idleBlockSize);
    setParam (p, kParam_Bar2Gain_ID, 20.0f);
    setParam (p, kParam_EQMidGain_ID, 6.0f);
    play (p, 24007, idleBlockSize);
    setParam (p, kParam_Bar2Gain_ID, 90.0f);
    play (p, 977, idleBlockSize);
    return play (p, 9000, 300, notes ({ on (60) }));
}

bool sameSamples (const Render& a, const Render& b)
{
    return a.left == b.left && a.right == b.right;
}
} // namespace

// However the idle time is cut into blocks (single samples, odd sizes, whole
// blocks), the note that follows sounds the same to the last bit, at the engine
// rates and at the doubled rates where frames fall on every other sample.
TEST (Idle, SilentBlocksLeaveTheInstrumentAsEverySampleWould)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        const auto reference = idleThenNote (rate, 1);
        EXPECT_GT (reference.peak(), 0.001f);
        for (int blockSize : { 7, 333, 512, 4096 })
        {
            SCOPED_TRACE (blockSize);
            EXPECT_TRUE (sameSamples (idleThenNote (rate, blockSize), reference));
        }
    }
}

TEST (Idle, ARestingInstrumentIsExactlySilent)
{
    QuorvaneAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    play (p, 48000, 512, notes ({ on (60), off (60) }));
    auto r = play (p, 4800, 480);
    for (int i = 0; i < 200; ++i)
        r = play (p, 4800, 480); // long enough for the silence detector to reset the engine
    ASSERT_FALSE (p.engineActive);
    EXPECT_EQ (r.peak(), 0.0f);
}
