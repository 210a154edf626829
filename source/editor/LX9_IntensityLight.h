#pragma once
// A bar's strike light: its owner raises the intensity, and every paint lets it fade.

#include "LX9_LookAndFeel.h"

class LX9_IntensityLight : public juce::Component
{
public:
    LX9_IntensityLight() = default;

    void paint (juce::Graphics&) override;

    float intensity = 0.0f; // 0 to 1

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_IntensityLight)
};
