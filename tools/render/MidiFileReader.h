#pragma once
// The renderer's reader of standard MIDI files, from bytes in memory.
//
// Every step is linear in the file's size (or n log n where events are put in time
// order): tracks are read once, running status and meta, system-exclusive and escape
// events are taken as their lengths say, an unended note ends where its key strikes
// again (one table of open keys, not a search for each note), and ticks become seconds
// through the tempo map with one look-up per event. Nothing here needs a message loop
// or a processor, so a fuzz target can call it directly.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvane
{
// Largest file read: a long MIDI file is a few hundred kilobytes.
constexpr std::size_t kMaxMidiFileBytes = 64u * 1024u * 1024u;
// Most events (of all kinds, meta events included) one file may hold. A dense
// performance holds a few hundred thousand; ten million two-byte events would fill the
// largest file and cost far more memory than the file.
constexpr std::size_t kMaxMidiFileEvents = 2000000;

// One event to play: when, and the bytes of a channel message or a system-exclusive one.
struct MidiFileEvent
{
    double seconds = 0.0;
    std::uint32_t offset = 0; // first byte in MidiFileSong::bytes
    std::uint32_t size = 0;
};

// A MIDI file with all tracks merged and times in seconds.
struct MidiFileSong
{
    std::vector<MidiFileEvent> events; // in time order; no meta or escape events
    std::vector<std::uint8_t> bytes;   // the events' bytes, one event after another
    double firstTempo = 0.0;           // bpm; 0 when the file sets none
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double lastEventSeconds = 0.0;

    const std::uint8_t* dataOf (const MidiFileEvent& event) const noexcept { return bytes.data() + event.offset; }
};

// Reads a standard MIDI file (format 0, 1 or 2; a RIFF wrapper is accepted) into `out`.
// What the file says is checked before it is used: every tempo must lie within 20 to
// 999 bpm, every time signature must be one a musician could write, every event time
// must be a finite number of seconds, and there must be something to play. On refusal
// returns false, leaves `out` as it was and, when `why` is given, puts the reason there
// (a phrase such as "the file is empty").
bool readMidiFileBytes (const void* data, std::size_t size, MidiFileSong& out, juce::String* why = nullptr);
} // namespace quorvane
