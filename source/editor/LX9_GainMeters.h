#pragma once
// A gain fader drawn over a two-bar level meter. The owner raises levelA and
// levelB (meter scale 0 to 1, peak hold); every paint lets them fall.

#include "LX9_LookAndFeel.h"

class LX9_GainMeters : public juce::Component
{
public:
    LX9_GainMeters();
    ~LX9_GainMeters() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Meter position of a linear peak: -60 dB (and below) at 0, 0 dB (and above) at 1.
    static float meterPosition (float peak) noexcept;
    // Raises the displayed levels to these positions if they are higher.
    void hold (float a, float b) noexcept;

    LevelSlider lookAndFeel;
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    float levelA = 0.0f;
    float levelB = 0.0f;
    bool vertical = true;

    // The bar colour: the level colour's hue, saturation 0.6, full brightness.
    static juce::Colour barColour();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_GainMeters)
};
