#pragma once
// The Standalone's on-screen keyboard: plays the instrument with the mouse and the
// computer keyboard. It offers the instrument's range, notes 24 to 84, named as the
// editor's captions name them (note 36 is C1). Every key pressed or released is queued
// for the processor's next audio block (lock-free); nothing else reaches the audio
// thread. A key is redrawn when it goes down or up, and at no other time. Keys still
// held when the keyboard goes (the window closes) or leaves the screen are released,
// so that no note hangs.

#include "PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

class LX9_StandaloneKeyboard : public juce::Component,
                               private juce::MidiKeyboardState::Listener
{
public:
    explicit LX9_StandaloneKeyboard (QuorvaneAudioProcessor& processor);
    ~LX9_StandaloneKeyboard() override;

    void resized() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    static constexpr int kHeight = 70;
    static constexpr int kLowestNote = 24, kHighestNote = 84;
    // The captions' octave numbering: middle C (note 60) is C3, so note 36 is C1.
    static constexpr int kOctaveOfMiddleC = 3;

    // Releases every key still held (a note-off for each).
    void releaseHeldKeys();

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

    // Where played notes go: the processor's keyboard queue (a test may listen instead).
    std::function<void (const juce::MidiMessage&)> send;

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void redrawKey (int note);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_StandaloneKeyboard)
};
