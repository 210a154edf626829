#pragma once
// A bar's strike light: its owner raises the intensity, and every paint lets it fade.

#include "LX9_LookAndFeel.h"

class LX9_IntensityLight : public juce::Component
{
public:
    LX9_IntensityLight() = default;

    void paint (juce::Graphics&) override;

    // The owner's tick: repaints while the light would look different (a new strike or
    // a fade under way) and not at all while it stays dark. Returns whether it repainted.
    bool repaintIfChanged();

    // One paint's fade of an intensity.
    static float faded (float intensity) noexcept;

    float intensity = 0.0f; // 0 to 1
    float drawnIntensity = 0.0f; // what the last paint showed

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_IntensityLight)
};
