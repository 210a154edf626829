#pragma once
// Command line of quorvane-render.

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace render
{
struct Options
{
    juce::String inputArg;          // the MIDI file as the user typed it
    juce::String outputArg;         // empty: the input's name with .wav
    juce::String presetArg;         // an XML preset file
    juce::String stateArg;          // a saved state blob as a host stores it
    juce::String savePresetArg;     // write the starting state as a preset, render nothing
    juce::String scaleArg;          // a scale file (.scl): the tuning, after the preset or state
    juce::String keyboardMapArg;    // a keyboard mapping file (.kbm) for the tuning
    juce::String renderPresetsDir;  // audition: every preset of this folder ...
    juce::String renderPresetsOut;  // ... into one WAV file each in this folder
    int rate = 48000;
    int bits = 24;
    int block = 512;
    double tailSeconds = 2.0;
    std::optional<double> lengthSeconds;
    std::optional<double> tempo;
    juce::uint32 seed = 1;          // the randomiser's seed (controller 104 rolls)
    // --set ID=VALUE, in the order given: applied after the preset or state is loaded.
    std::vector<std::pair<juce::String, juce::String>> settings;
    bool quiet = false;
    bool help = false;
};

// Parses argv. On failure returns nothing and sets `error` to a one-line reason.
std::optional<Options> parseOptions (int argc, const char* const* argv, juce::String& error);

juce::String usageText();

// Resolves a path the user typed against the current working directory.
juce::File fileFromArgument (const juce::String& path);

// Most characters of a value (an option's argument, a property from a file, an element
// name) that a message repeats.
constexpr int kMaxShownValueLength = 40;

// A value as a message repeats it: control characters become '?', and a value longer
// than kMaxShownValueLength characters is cut there and marked with "...".
juce::String shownValue (const juce::String& value);
} // namespace render
