#pragma once
// The output limiter's gain reduction: a grey marker that moves right along a
// track as the limiter turns the output down.

#include "LX9_LookAndFeel.h"

class LX9_LimiterView : public juce::Component
{
public:
    // Every paint covers the whole view: a repaint never needs the panel behind it.
    LX9_LimiterView() { setOpaque (true); }

    void paint (juce::Graphics&) override;

    // The owner's tick: shows this reduction (0 to 1), repainting only when the marker
    // would move by a pixel or more, or come to rest at zero or leave it. Without a
    // paint the paint's fall step is taken here. Returns whether it repainted.
    bool show (float newReduction);

    // One paint's fall of the reduction.
    static float fallen (float reduction) noexcept;
    // Left edge of the marker for a reduction.
    float markerLeft (float reduction) const noexcept;

    float reduction = 0.0f; // 0 = none, 1 = full
    float drawnReduction = 0.0f; // what the last paint showed

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_LimiterView)
};
