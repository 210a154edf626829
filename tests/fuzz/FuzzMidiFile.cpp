// Fuzz target: a standard MIDI file's bytes, read by the renderer's reader, then its
// first blocks of events played through the instrument as the renderer plays them.
#include "FuzzHarness.h"
#include "MidiFileReader.h"

#include <cmath>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
        fuzz::fail ("midi-file", what);
}

// The renderer hands the instrument at most this many events a block.
constexpr int kMaxEventsPerBlock = 2048;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    quorvane::MidiFileSong song;
    song.firstTempo = -1.0; // a refusal must leave this as it was
    juce::String why;
    if (! quorvane::readMidiFileBytes (data, size, song, &why))
    {
        check (song.firstTempo == -1.0 && song.events.empty() && song.bytes.empty(), "a refused file changed the song");
        check (why.isNotEmpty(), "a file refused without a reason");
        return 0;
    }

    // What the reader promises the renderer.
    check (! song.events.empty() && song.events.size() <= quorvane::kMaxMidiFileEvents, "an accepted file with no or too many events");
    check (std::isfinite (song.lastEventSeconds) && song.lastEventSeconds >= 0.0, "an end time that cannot be played");
    check (song.firstTempo == 0.0 || (song.firstTempo >= 20.0 && song.firstTempo <= 999.0), "a tempo outside 20 to 999 bpm");
    check (song.timeSigNumerator >= 1 && song.timeSigDenominator >= 1 && song.timeSigDenominator <= 64,
           "a time signature that cannot be played");
    double previous = 0.0;
    for (const auto& event : song.events)
    {
        check (std::isfinite (event.seconds) && event.seconds >= previous && event.seconds <= song.lastEventSeconds,
               "events out of order or at times that cannot be played");
        check (event.size > 0 && (std::size_t) event.offset + event.size <= song.bytes.size(), "an event outside the song's bytes");
        const auto status = song.dataOf (event)[0];
        check (status >= 0x80 && status != 0xff, "an event that is not a channel or system-exclusive message");
        previous = event.seconds;
    }

    // The first blocks, each with the events that fall into it (a crowded block's rest
    // starts the next one, as in the renderer).
    constexpr int kBlocks = 8;
    auto& p = fuzz::freshInstrument();
    size_t next = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::MidiBuffer midi;
        const auto blockStart = (juce::int64) b * fuzz::kBlock;
        for (int inBlock = 0; inBlock < kMaxEventsPerBlock && next < song.events.size(); ++inBlock, ++next)
        {
            const auto& event = song.events[next];
            const auto sample = (juce::int64) std::llround (std::min (event.seconds, 1.0e6) * 48000.0);
            if (sample >= blockStart + fuzz::kBlock)
                break;
            midi.addEvent (song.dataOf (event), (int) event.size, (int) std::max<juce::int64> (0, sample - blockStart));
        }
        fuzz::play (p, midi, 1);
        p.runPendingMidiRolls();
    }
    fuzz::checkParameters (p, "midi-file");
    if (p.isEngineHalted() && fuzz::valuesInRange (p.getValueTreeState().state))
        fuzz::fail ("midi-file", "the engine halted on a file's MIDI with every value in range");
    return 0;
}
