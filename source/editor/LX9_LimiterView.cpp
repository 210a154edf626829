/*
 * Moves a marker along a track to show the limiter's reduction, which falls by 0.01 per paint.
 * show sets the reduction and repaints only when the fallen value would move the marker a pixel or
 * cross zero. Otherwise it keeps the fallen value itself, so each tick takes one fall step either
 * way.
 */
#include "LX9_LimiterView.h"

#include <cmath>

float LX9_LimiterView::fallen (float r) noexcept
{
    if (r > 0.0f)
    {
        r -= 0.01f;
        if (r < 0.0f)
            r = 0.0f;
    }
    return r;
}

float LX9_LimiterView::markerLeft (float r) const noexcept
{
    return 5.0f + 0.93f * (float) getWidth() * r;
}

bool LX9_LimiterView::show (float newReduction)
{
    reduction = newReduction;
    const float next = fallen (reduction);
    // At width 100, one 0.01 fall moves the marker 0.93 px, which is under a pixel, so it needs no
    // repaint.
    if (std::abs (markerLeft (next) - markerLeft (drawnReduction)) >= 1.0f || ((next == 0.0f) != (drawnReduction == 0.0f)))
    {
        repaint();
        return true;
    }
    reduction = next;
    return false;
}

void LX9_LimiterView::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    g.fillAll (vm_sectioncolour);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 7.0f, 1.0f);
    g.setColour (juce::Colour (0xff333333));
    g.drawRoundedRectangle (3.0f, 3.0f, w - 6.0f, h - 6.0f, 5.0f, 1.0f);

    const auto c = lx9::brightened (vm_levelcolour);
    g.setGradientFill (juce::ColourGradient (c.withBrightness (0.1f), 0.0f, 0.0f, c, w + 5.0f, 0.0f, true));
    g.fillRect (6.0f, (float) (getHeight() / 2) - 0.7f, w - 12.0f, 1.4f);

    reduction = fallen (reduction);
    drawnReduction = reduction;

    g.setColour (juce::Colour (0xff808080));
    g.fillRoundedRectangle (5.0f + 0.93f * w * reduction, 3.0f, 3.0f, h - 6.0f, 1.0f);
}
