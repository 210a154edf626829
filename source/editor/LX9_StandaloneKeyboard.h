#pragma once
// The Standalone's on-screen keyboard: plays the instrument with the mouse and the
// computer keyboard. Every key pressed or released is queued for the processor's
// next audio block (lock-free); nothing else reaches the audio thread.

#include "PluginProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>

class LX9_StandaloneKeyboard : public juce::Component,
                               private juce::MidiKeyboardState::Listener
{
public:
    explicit LX9_StandaloneKeyboard (QuorvaneAudioProcessor& processor);
    ~LX9_StandaloneKeyboard() override;

    void resized() override;

    static constexpr int kHeight = 70;

    juce::MidiKeyboardState keyboardState;
    juce::MidiKeyboardComponent keyboard { keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard };

private:
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;

    QuorvaneAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_StandaloneKeyboard)
};
