/*
 * Fades a strike light by 0.04 per paint. paint takes the step and records what it drew, while
 * repaintIfChanged, the owner's tick, asks for a paint only if the stepped value differs from the
 * drawn one and otherwise takes the step itself.
 */
#include "LX9_IntensityLight.h"

float LX9_IntensityLight::faded (float i) noexcept
{
    if (i > 0.001f)
    {
        i -= 0.04f;
        if (i < 0.001f)
            i = 0.0f;
    }
    return i;
}

bool LX9_IntensityLight::repaintIfChanged()
{
    const float next = faded (intensity);
    if (next != drawnIntensity)
    {
        repaint();
        return true;
    }
    // No paint is coming, so the fade step happens here; once dark, 0 stays 0 and nothing
    // repaints.
    intensity = next;
    return false;
}

void LX9_IntensityLight::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0a0a0a));

    // A full flash fades out over 25 repaints.
    intensity = faded (intensity);
    drawnIntensity = intensity;

    const auto c = lx9::brightened (vm_levelcolour);
    const float glow = intensity * intensity;
    g.setColour (c.withBrightness (glow));
    g.fillEllipse (3.0f, 3.0f, 10.0f, 10.0f);
    g.setColour (juce::Colour (0xff080808));
    g.drawEllipse (1.0f, 1.0f, 14.0f, 14.0f, 1.0f);
    g.setColour (c.withBrightness (0.2f));
    g.drawEllipse (2.0f, 2.0f, 12.0f, 12.0f, 2.0f);
    g.setColour (c.withBrightness (0.3f + 0.2f * glow));
    g.drawEllipse (7.0f, 7.0f, 2.0f, 2.0f, 0.8f);
}
