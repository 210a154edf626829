#pragma once
// A rotary knob with its value box to the right and its name above the box.

#include "LX9_LookAndFeel.h"

class LX9_SliderAndLabel : public juce::Component
{
public:
    LX9_SliderAndLabel();
    ~LX9_SliderAndLabel() override;

    // Value suffix and decimals, a read-only value box in a value font of
    // valueFontHeight, and a plain label font of labelFontHeight (0.1 to 10000).
    void setUp (const juce::String& suffix, int decimals, int valueFontHeight, float labelFontHeight);

    // Enables the knob and restores its label colour, or disables it and dims the label.
    void setActive (bool active);

    void resized() override;

    LX9_RotarySlider lookAndFeel;
    juce::Slider slider { juce::Slider::RotaryVerticalDrag, juce::Slider::TextBoxRight };
    juce::Label label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_SliderAndLabel)
};
