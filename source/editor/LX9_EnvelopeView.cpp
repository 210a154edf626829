/*
 * Draws the filter envelope as a dark rounded box with a gradient-filled area under its outline;
 * envelopePath turns the four public fields into that outline, and paint() both fills and strokes
 * it.
 */
#include "LX9_EnvelopeView.h"

#include "LX9_Palette.h"

juce::Path LX9_EnvelopeView::envelopePath (float attack, float decay, float sustain, float release, float w, float h)
{
    // Ten time units span the width between 3-pixel margins, so the longest
    // envelope (1 + 6 + 1 + 2) ends 3 pixels before the right edge.
    const float baseline = h - 3.0f;
    // Example for the panel's 190 by 90 view: unit is 18.4 and height 84, so attack 1, decay 5,
    // sustain 1 and release 1 put the corners at x 21.4, 113.4, 131.8 and 150.2.
    const float unit = 0.1f * (w - 6.0f);
    const float height = h - 6.0f;
    const float x1 = 3.0f + attack * unit;
    const float x2 = x1 + decay * unit;
    const float level = baseline - sustain * height;

    juce::Path p;
    p.startNewSubPath (3.0f, baseline);
    p.lineTo (x1, 3.0f);
    p.lineTo (x2, level);
    p.lineTo (x2 + unit, level);
    p.lineTo (x2 + unit + release * unit, baseline);
    return p;
}

void LX9_EnvelopeView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (vm_sectioncolour);
    g.setColour (juce::Colour (0xff050505));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    const auto path = envelopePath (attack, decay, sustain, release, w, h);
    auto area = path;
    // Closing runs back along the baseline, so the fill covers only the area under the outline.
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x4c6680cc), 0.0f, h - 3.0f,
                                             juce::Colour (0x4ccc3380), 0.0f, 0.0f, false));
    g.fillPath (area);

    g.setColour (juce::Colour (enabled ? 0xcc9999b2 : 0xcc33334c));
    g.strokePath (path.createPathWithRoundedCorners (3.0f),
                  juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
