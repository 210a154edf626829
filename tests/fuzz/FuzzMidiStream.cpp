// Fuzz target: MIDI bytes as a host hands them to processBlock.
//
// The first byte sets the instrument up (exciter type, MPE, polyphony, filter, gate or
// delay), so that the messages reach every voice mode. The rest is cut into messages
// of one to three bytes at the offsets it gives, over up to eight blocks: hosts pass
// what they receive, running status and broken messages included.
#include "FuzzHarness.h"

namespace
{
void setUp (QuorvaneAudioProcessor& p, uint8_t b)
{
    using namespace quorvane;
    const QuorvaneAudioProcessor::ScopedResyncHold hold (p);
    p.setProperty (kProp_EType_ID, 1 + (b & 7) % 5);
    p.setProperty (kProp_MPEModeOn_ID, (b >> 3) & 1);
    p.setProperty (kProp_PolyOn_ID, (b >> 4) & 1);
    p.setProperty (kProp_VCFOn_ID, (b >> 5) & 1);
    p.setProperty (kProp_GDOn_ID, (b >> 6) & 1);
    p.setProperty (kProp_GDType_ID, 1 + ((b >> 7) & 1));
    p.requestResync();
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    constexpr int kBlocks = 8;
    auto& p = fuzz::freshInstrument();
    if (size == 0)
        return 0;
    setUp (p, data[0]);
    if (! fuzz::settle (p))
        fuzz::fail ("midi-stream", "the set-up was never mapped");

    juce::MidiBuffer blocks[kBlocks];
    size_t i = 1;
    int block = 0, position = 0;
    while (i < size)
    {
        // Each message: one byte of length and timing, then the message's bytes.
        const int length = 1 + (data[i] & 3) % 3;
        position += data[i] >> 2;
        ++i;
        if (position >= fuzz::kBlock)
        {
            block = std::min (kBlocks - 1, block + position / fuzz::kBlock);
            position %= fuzz::kBlock;
        }
        const int available = (int) std::min<size_t> ((size_t) length, size - i);
        if (available <= 0)
            break;
        blocks[block].addEvent (data + i, available, position);
        i += (size_t) available;
    }

    for (auto& midi : blocks)
    {
        fuzz::play (p, midi, 1);
        // Between blocks, as the message thread would: the rolls controller 104 asked for.
        p.runPendingMidiRolls();
        fuzz::checkParameters (p, "midi-stream");
    }
    // Messages move parameters and properties only within their ranges, so no stream
    // may stop the engine.
    if (p.isEngineHalted() && fuzz::valuesInRange (p.getValueTreeState().state))
        fuzz::fail ("midi-stream", "the engine halted on MIDI input with every value in range");
    // The same instrument takes a plain chord afterwards without failing.
    fuzz::play (p, fuzz::chord(), 2);
    return 0;
}
