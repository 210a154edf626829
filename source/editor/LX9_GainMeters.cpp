/*
 * Draws two level bars behind a fader and lets their levels decay. hold() raises levelA and
 * levelB, and repaintIfMoved() decides on each tick whether a repaint is worth it. paint() then
 * takes one fall step, draws the bars and records their drawn lengths for the next check.
 */
#include "LX9_GainMeters.h"

#include <cmath>

LX9_GainMeters::LX9_GainMeters()
{
    // Every paint covers the whole meter: a repaint never needs the panel behind it.
    setOpaque (true);
    fader.setLookAndFeel (&lookAndFeel);
    addAndMakeVisible (fader);
}

LX9_GainMeters::~LX9_GainMeters()
{
    fader.setLookAndFeel (nullptr);
}

float LX9_GainMeters::meterPosition (float peak) noexcept
{
    // NaN reads as silence.
    const float v = peak >= 0.001f ? juce::jmin (peak, 1.0f) : 0.001f;
    // Example: peak 0.1 (-20 dB) gives -1 * 0.333 + 1, about 0.667; a peak of 0.001 or less gives
    // about 0.
    return std::log10 (v) * 0.33333397f + 1.0f;
}

void LX9_GainMeters::hold (float a, float b) noexcept
{
    levelA = juce::jmax (levelA, a);
    levelB = juce::jmax (levelB, b);
}

float LX9_GainMeters::fallen (float level) noexcept
{
    if (level > 0.00001f)
    {
        // Example: 0.01 falls to -0.005, which snaps to 0; levels at or below 0.00001 are returned
        // unchanged.
        level -= 0.015f;
        if (level < 0.001f)
            level = 0.0f;
    }
    return level;
}

namespace
{
// The arcsine stretches the top of the scale. Levels past full scale are drawn full
// (and clipped), anything not a number as empty.
float scaled (float level) noexcept
{
    // Level 0.5 gives about 0.37 of the bar's length and level 1 about 1.1, so levels from about
    // 0.99 up fill the bar.
    return 0.7f * std::asin (level >= 0.0f ? juce::jmin (level, 1.0f) : 0.0f);
}

bool movedByAPixel (float length, float drawn) noexcept
{
    return std::abs (length - drawn) >= 1.0f || ((length == 0.0f) != (drawn == 0.0f));
}
} // namespace

float LX9_GainMeters::barLength (float level) const noexcept
{
    return scaled (level) * (float) (vertical ? getHeight() : getWidth());
}

bool LX9_GainMeters::repaintIfMoved()
{
    // When repainting, the fall step is not stored, because paint takes the same step; storing it
    // here too would make the bar drop twice.
    const float nextA = fallen (levelA), nextB = fallen (levelB);
    if (movedByAPixel (barLength (nextA), drawnA) || movedByAPixel (barLength (nextB), drawnB))
    {
        repaint();
        return true;
    }
    levelA = nextA;
    levelB = nextB;
    return false;
}

juce::Colour LX9_GainMeters::barColour()
{
    return juce::Colour (vm_levelcolour.getHue(), 0.6f, 1.0f, 1.0f);
}

void LX9_GainMeters::resized()
{
    const int w = getWidth(), h = getHeight();
    // A square meter counts as vertical.
    vertical = h >= w;
    if (vertical)
        fader.setBounds (0, -5, w, h + 10);
    else
    {
        // The fader is built vertical, so only the horizontal case changes its style.
        fader.setSliderStyle (juce::Slider::LinearHorizontal);
        fader.setBounds (-4, -3, w + 8, h + 6);
    }
}

void LX9_GainMeters::paint (juce::Graphics& g)
{
    g.fillAll (vm_sectioncolour);

    // Fall of about 0.35 meter units per second at the editor's 43 ms tick.
    levelA = fallen (levelA);
    levelB = fallen (levelB);

    const float a = scaled (levelA);
    const float b = scaled (levelB);
    const float w = (float) getWidth(), h = (float) getHeight();
    // Recorded for repaintIfMoved's next comparison.
    drawnA = a * (vertical ? h : w);
    drawnB = b * (vertical ? h : w);

    g.setColour (barColour());
    if (vertical)
    {
        g.fillRect (2.0f, h - a * h, w / 2.0f - 4.0f, a * h);
        g.fillRect (w / 2.0f + 2.0f, h - b * h, w / 2.0f - 4.0f, b * h);
        g.setColour (juce::Colour (0xff050505));
        // Thirty dark 3-pixel strips across both bars split them into segments.
        for (int k = 29; k >= 0; --k)
        {
            g.fillRect (2.0f, (float) k * h / 30.0f, w / 2.0f - 4.0f, 3.0f);
            g.fillRect (w / 2.0f + 2.0f, (float) k * h / 30.0f, w / 2.0f - 4.0f, 3.0f);
        }
    }
    else
    {
        g.fillRect (0.0f, 2.0f, a * w, h / 2.0f - 4.0f);
        g.fillRect (0.0f, h / 2.0f + 2.0f, b * w, h / 2.0f - 4.0f);
        g.setColour (juce::Colour (0xff1a1a1a));
        for (int k = 29; k >= 0; --k)
        {
            g.fillRect ((float) k * w / 30.0f, 2.0f, 3.0f, h / 2.0f - 4.0f);
            g.fillRect ((float) k * w / 30.0f, h / 2.0f + 2.0f, 3.0f, h / 2.0f - 4.0f);
        }
    }
}
