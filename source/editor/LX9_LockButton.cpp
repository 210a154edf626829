/*
 * Flips the padlock on each mouse press and redraws it: open shows a raised shackle, and locked
 * strikes a line through the body.
 */
#include "LX9_LockButton.h"

void LX9_LockButton::mouseDown (const juce::MouseEvent&)
{
    unlocked = ! unlocked;
    repaint();
}

void LX9_LockButton::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff999999));
    g.drawRoundedRectangle (1.0f, 11.0f, 12.0f, 12.0f, 4.0f, 1.0f);
    if (unlocked)
    {
        // Shackle swung open.
        g.drawLine (3.0f, 11.0f, 8.0f, 5.0f);
        g.drawLine (8.0f, 5.0f, 11.0f, 7.0f);
    }
    else
    {
        // Body struck through.
        g.drawLine (2.0f, 12.0f, 12.0f, 22.0f);
    }
}
