#pragma once
// The tuning as the instrument keeps it: the text of a scale file and of an optional
// keyboard mapping file, read by the engine's own reader into a table of note
// frequencies. Message-thread helpers; the audio thread only ever sees the table.

#include "VM_Tuning.h"

#include <juce_core/juce_core.h>

namespace quorvane
{
// What a pair of tuning texts amounts to.
struct TuningReading
{
    bool standard = true;    // no text at all: the instrument's own equal temperament
    bool refused = false;    // a text the reader refused (the instrument then plays standard)
    juce::String reason;     // why, with the file and line ("scale, line 4: a negative ratio")
    juce::String description; // the scale's description line
    int notes = 0;           // pitches in the scale
    bool hasMap = false;
};

// Reads both texts (either may be empty; a mapping alone applies to 12 equal steps).
// table, when given, receives the note frequencies, left inactive for the standard
// tuning and for a refused text.
TuningReading readTuning (const juce::String& scaleText, const juce::String& mapText,
                          vm::TuningTable* table = nullptr);

// One line for the information window: the description and note count, or
// "Standard tuning".
juce::String describeTuning (const TuningReading& reading);

// A file's bytes as the property holds them: UTF-8 when they are, otherwise each
// byte as its Latin-1 character (old scale files are often not UTF-8).
juce::String tuningTextFromBytes (const void* data, std::size_t size);

// Reads a scale (isMap false) or keyboard mapping file: a regular file of at most
// vm::kMaxTuningTextBytes that the reader accepts. On refusal returns false with the
// reason in why and leaves text untouched.
bool loadTuningFile (const juce::File& file, bool isMap, juce::String& text, juce::String& why);
} // namespace quorvane
