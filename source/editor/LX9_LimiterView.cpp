#include "LX9_LimiterView.h"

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

    if (reduction > 0.0f)
    {
        reduction -= 0.01f;
        if (reduction < 0.0f)
            reduction = 0.0f;
    }

    g.setColour (juce::Colour (0xff808080));
    g.fillRoundedRectangle (5.0f + 0.93f * w * reduction, 3.0f, 3.0f, h - 6.0f, 1.0f);
}
