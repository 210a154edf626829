#pragma once
// The animated on/off switch. It writes its bool property into the state tree
// when clicked or dragged across its middle; its owner reacts to the property
// change by setting isOn and starting the 33 ms animation.

#include "LX9_LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class LX9_SlideOnOff : public juce::Component,
                       public juce::Timer
{
public:
    explicit LX9_SlideOnOff (juce::AudioProcessorValueTreeState& state);

    // Shows the given state: sets isOn and starts the animation towards it.
    void setOn (bool on);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void timerCallback() override;
    void paint (juce::Graphics&) override;

    static constexpr int kAnimationMs = 33;
    static constexpr float kOffPos = 1.0f, kOnPos = 20.0f, kStep = 3.1f;

    juce::AudioProcessorValueTreeState& state;
    juce::Identifier propertyID;
    float knobPos = kOffPos;  // x of the knob's left edge
    float lastMouseX = 0.0f;
    bool isOn = false;        // the state shown
    bool isEnabled = true;    // whether the switch reacts to the mouse
    // What the last paint showed (a knob position no switch reaches before its first paint).
    float drawnKnobPos = -1.0f;
    bool drawnOn = false;
    bool drawnEnabled = true;

private:
    void positionCheck (float x);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_SlideOnOff)
};
