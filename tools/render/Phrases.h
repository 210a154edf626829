#pragma once
// Short musical phrases for auditioning presets, one per preset category.

#include <juce_audio_basics/juce_audio_basics.h>

namespace render
{
// A phrase of a few seconds that plays a preset of this category as a musician would
// (mallet runs for "Bars", a bass line for "Bass", held chords for "Pads", a rhythm on
// the striker keys for "Strikes", ...). Other categories get a melody with a chord.
// Time stamps are in seconds; the last event is a note-off.
juce::MidiMessageSequence phraseFor (const juce::String& category);
} // namespace render
