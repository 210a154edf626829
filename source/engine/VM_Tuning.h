#pragma once
// Tunings from Scala files: a scale (.scl) and an optional keyboard mapping (.kbm),
// read from text by a reader that allocates nothing, keeps everything in fixed-size
// arrays, bounds every count and number, and takes time linear in the text. A file
// it cannot read is refused with a reason and the number of the line at fault.
//
// A tuning becomes a table of frequencies for the MIDI notes of the note table
// (24 to 99), computed away from the audio thread and handed to it whole.
//
// Scale: lines starting with "!" are comments. The first other line is the
// description (it may be empty); the next is the number of pitches; then one pitch
// per line, in cents when it contains a "." ("701.955") or as a ratio ("3/2", or a
// bare integer "2"). Anything after the pitch and a space is a label and ignored.
// Degree 0 is the unison 1/1 and is not listed; the last pitch is the interval at
// which the scale repeats.
//
// Keyboard mapping: after comments, the map size, the first and last MIDI notes
// retuned, the middle note (where the mapping's first entry lies), the reference
// note and its frequency in Hz, the scale degree taken as the mapping's octave,
// then map-size entries, each a scale degree or "x" for a key that plays nothing.
// A map size of 0 maps every key to the degree of its distance from the middle note.
// Without a mapping, note 60 is degree 0 at 261.625565 Hz.

#include "VM_NoteTable.h"

#include <cstddef>
#include <cstdint>

namespace vm
{
// Bounds of what the reader accepts.
constexpr std::size_t kMaxTuningTextBytes = 65536;
constexpr int kMaxTuningLines = 5000;
constexpr int kMaxScaleDegrees = 1200;
constexpr int kMaxMapSize = 1024;
constexpr int kMaxMappedDegree = 100000; // largest |degree| in a mapping or as its octave
constexpr double kMaxCents = 100000.0;   // largest |cents| of a pitch
constexpr int64_t kMaxRatioTerm = 2147483647;
constexpr double kMaxReferenceHz = 100000.0;
constexpr double kStandardMiddleHz = 261.625565; // note 60 without a keyboard mapping

// Why a text was refused: the line (1 for the first; 0 when the text as a whole is
// at fault) and a sentence.
struct TuningError
{
    int line = 0;
    char message[112] = {};
};

struct ScalaScale
{
    char description[128] = {}; // the description line, cut at a character boundary
    int count = 0;              // pitches listed (degrees 1 .. count)
    double cents[kMaxScaleDegrees] = {}; // cents[i] is degree i + 1; cents[count - 1] is the period

    // Pitch of any scale degree in cents above degree 0 (the period repeats it).
    double degreeCents(int64_t degree) const noexcept;
};

struct KeyboardMap
{
    static constexpr int32_t kUnmapped = INT32_MIN;

    int size = 0;
    int firstNote = 0, lastNote = 127;
    int middleNote = 60;
    int referenceNote = 60;
    double referenceHz = kStandardMiddleHz;
    int octaveDegree = 0;
    int32_t entries[kMaxMapSize] = {};

    // The mapping used when a scale comes alone: every key retuned, the keys
    // following the scale's degrees in order from degree 0 on note 60 at 261.625565 Hz.
    static KeyboardMap linear() noexcept { return KeyboardMap{}; }

    // The scale degree key plays, or false when it plays nothing.
    bool degreeOf(int key, int64_t& degree) const noexcept;
};

// Both return false and fill error (leaving out untouched or partly written, never
// to be used) when the text is refused.
bool parseScalaScale(const char* text, std::size_t size, ScalaScale& out, TuningError& error) noexcept;
bool parseKeyboardMap(const char* text, std::size_t size, KeyboardMap& out, TuningError& error) noexcept;

// The 12-tone equal scale (100-cent steps), for a keyboard mapping given alone.
void makeEqualScale(ScalaScale& out, int steps, double periodCents) noexcept;

// Frequencies of the MIDI notes 24 to 99 under a tuning; 0 marks a key that plays
// nothing. An inactive table stands for the instrument's own equal temperament.
struct TuningTable
{
    bool active = false;
    double hz[kNoteTableSize] = {};

    // The frequency of note (0 when unmapped); only meaningful when active.
    double frequency(int note) const noexcept
    {
        if (note < kNoteTableFirst || note > kNoteTableLast)
            return 0.0;
        return hz[note - kNoteTableFirst];
    }
};

// The table of scale under map. Refused (false, with the reason) when the
// reference note falls on an unmapped key, since nothing then fixes the pitch.
bool buildTuningTable(const ScalaScale& scale, const KeyboardMap& map, TuningTable& out,
                      TuningError& error) noexcept;
} // namespace vm
