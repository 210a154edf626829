#pragma once
// What every fuzz target shares: one instrument, started afresh for every input so
// that an input's outcome never depends on the inputs before it, and the checks that
// turn a wrong outcome into a failure the fuzzer reports (it aborts the process):
// a sample that is not finite, and an engine that halts on a state whose values are
// all in their ranges.

#include "PluginProcessor.h"

#include <cstddef>
#include <cstdint>

namespace fuzz
{
// Once per process: the framework, a silent logger, and private configuration, data
// and temporary folders in place of the user's, so that a run never reads or writes
// the user's settings or presets.
void initialise();

// The folder this process may write into (created by initialise()).
juce::File scratchFolder();

// The instrument in its default state, prepared at 48 kHz with blocks of kBlock
// samples and a fixed random seed. Every call restores exactly that.
QuorvaneAudioProcessor& freshInstrument();
constexpr int kBlock = 256;

// The state freshInstrument() restores.
const juce::ValueTree& defaultState();

// Reports a failure and aborts, which the fuzzer records as a crash with its input.
[[noreturn]] void fail (const char* what, const juce::String& detail = {});

// Plays `blocks` blocks, the first carrying `midi`; fails on a sample that is not finite.
// Returns the largest magnitude played (an observable result of the input).
float play (QuorvaneAudioProcessor& p, juce::MidiBuffer midi, int blocks);

// Plays silent blocks until the processor has carried out every re-map asked of it
// (it fades out first), at most `maxBlocks`; returns whether it got there.
bool settle (QuorvaneAudioProcessor& p, int maxBlocks = 40);

// Four notes over the instrument's range at full velocity.
juce::MidiBuffer chord();

// True when every property the instrument defines and every known PARAM of the state
// holds a number in its range (a missing property reads 0, as the processor reads it).
bool valuesInRange (const juce::ValueTree& state);

// Fails unless every parameter the processor plays with is a finite number in its range,
// whatever state it was given.
void checkParameters (QuorvaneAudioProcessor& p, const char* target);

// After a state was accepted (`inRange`: every value of the accepted document was in
// range): checks the parameters, plays the state, and fails when the engine halts on an
// in-range state. Then rolls the randomiser, whose values are in range too, and plays again.
void playAcceptedState (QuorvaneAudioProcessor& p, const char* target, bool inRange);
} // namespace fuzz
