#pragma once
// The output limiter's gain reduction: a grey marker that moves right along a
// track as the limiter turns the output down.

#include "LX9_LookAndFeel.h"

class LX9_LimiterView : public juce::Component
{
public:
    LX9_LimiterView() = default;

    void paint (juce::Graphics&) override;

    float reduction = 0.0f; // 0 = none, 1 = full

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_LimiterView)
};
