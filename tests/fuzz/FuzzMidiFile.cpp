// Fuzz target: a standard MIDI file, read by the renderer's own reader, then its first
// blocks of events played through the instrument as the renderer plays them.
//
// The renderer's source is compiled into this file (its entry point renamed), so the
// reader is exactly the one quorvane-render runs; it takes a path, so it gets a
// scratch file that holds the input.
#include "FuzzHarness.h"

// Everything the renderer's source includes comes first, so the renaming below
// touches nothing but its entry point.
#include "Phrases.h"
#include "PresetLibrary.h"
#include "RenderOptions.h"
#include "UntrustedXml.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <vector>

#define main quorvaneRenderMain
#include "Main.cpp"
#undef main

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
        fuzz::fail ("midi-file", what);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = fuzz::scratchFolder().getChildFile ("input.mid");
    if (! file.replaceWithData (data, size))
        fuzz::fail ("midi-file", "cannot write the scratch file");

    Song song;
    try
    {
        song = loadSong (file.getFullPathName());
    }
    catch (const Failure&)
    {
        return 0; // refused, with a reason for the user
    }

    // What the reader promises the renderer.
    check (song.events.getNumEvents() > 0, "an accepted file without events");
    check (std::isfinite (song.lastEventSeconds) && song.lastEventSeconds >= 0.0, "an end time that cannot be played");
    check (song.firstTempo == 0.0 || (song.firstTempo >= 20.0 && song.firstTempo <= 999.0), "a tempo outside 20 to 999 bpm");
    check (song.timeSigNumerator >= 1 && song.timeSigDenominator >= 1 && song.timeSigDenominator <= 64,
           "a time signature that cannot be played");
    double previous = 0.0;
    for (const auto* holder : song.events)
    {
        const double t = holder->message.getTimeStamp();
        check (std::isfinite (t) && t >= previous, "events out of order or at times that cannot be played");
        check (! holder->message.isMetaEvent(), "a meta event among the events to play");
        previous = t;
    }

    // The first blocks, each with the events that fall into it.
    constexpr int kBlocks = 8;
    auto& p = fuzz::freshInstrument();
    int next = 0;
    for (int b = 0; b < kBlocks; ++b)
    {
        juce::MidiBuffer midi;
        const auto blockEnd = (juce::int64) (b + 1) * fuzz::kBlock;
        for (; next < song.events.getNumEvents(); ++next)
        {
            const auto& message = song.events.getEventPointer (next)->message;
            const auto sample = (juce::int64) std::llround (message.getTimeStamp() * 48000.0);
            if (sample >= blockEnd)
                break;
            midi.addEvent (message, (int) std::max<juce::int64> (0, sample - b * fuzz::kBlock));
        }
        fuzz::play (p, midi, 1);
        p.runPendingMidiRolls();
    }
    fuzz::checkParameters (p, "midi-file");
    if (p.isEngineHalted() && fuzz::valuesInRange (p.getValueTreeState().state))
        fuzz::fail ("midi-file", "the engine halted on a file's MIDI with every value in range");
    return 0;
}
