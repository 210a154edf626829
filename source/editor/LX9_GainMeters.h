#pragma once
// A gain fader drawn over a two-bar level meter. The owner raises levelA and
// levelB (meter scale 0 to 1, peak hold); every paint lets them fall. The owner's
// tick asks for a paint only when it would move a bar by a pixel or more.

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
    // The owner's tick, after hold(): repaints when the next paint would move the top
    // of a bar by a pixel or more (or empty a bar, or light an empty one). Otherwise
    // the paint's fall step is taken here, so that a level falls at the same pace
    // whether or not it is drawn. Returns whether it repainted.
    bool repaintIfMoved();

    // One paint's fall of a level.
    static float fallen (float level) noexcept;
    // Length in pixels of a bar showing this level.
    float barLength (float level) const noexcept;

    LevelSlider lookAndFeel;
    juce::Slider fader { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
    float levelA = 0.0f;
    float levelB = 0.0f;
    bool vertical = true;
    // The bar lengths in pixels of the last paint.
    float drawnA = 0.0f, drawnB = 0.0f;

    // The bar colour: the level colour's hue, saturation 0.6, full brightness.
    static juce::Colour barColour();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_GainMeters)
};
