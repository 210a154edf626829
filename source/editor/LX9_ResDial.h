#pragma once
// The stiffness ("Rigidity") of the shown bar, 0 to 100 %: dragged up or down by
// 0.2 per pixel and written to the bar's property when the mouse is released.

#include "LX9_LookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

class LX9_ResDial : public juce::Component
{
public:
    explicit LX9_ResDial (juce::AudioProcessorValueTreeState& state);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // The shown value: one decimal place and "%", as stored (no clamping).
    juce::String valueText() const { return juce::String (value, 1) + "%"; }

    // The property of a bar's stiffness; bar clamped to 0 to 4.
    static const juce::Identifier& stiffnessProperty (int bar);

    juce::AudioProcessorValueTreeState& state;
    float value = 0.0f; // percent
    float lastY = 0.0f;
    int bar = 0;        // which bar's stiffness it edits, 0 to 4
    bool dragging = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_ResDial)
};
