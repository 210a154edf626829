/*
 * Paints a rounded "i" button; a press shows the information window it was given and brings it to
 * the front without taking keyboard focus.
 */
#include "LX9_InfoButton.h"
#include "LX9_Palette.h"

void LX9_InfoButton::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    g.fillAll (vm_backcolour);
    g.setColour (vm_sectioncolour);
    g.fillRoundedRectangle (1.0f, 1.0f, (float) (w - 2), (float) (h - 2), 8.0f);
    g.setColour (vm_textcolour);
    g.setFont (juce::Font (26.0f).italicised());
    g.drawText ("i", 1, 1, 28, 28, juce::Justification::centred, false);
}

void LX9_InfoButton::mouseDown (const juce::MouseEvent&)
{
    if (infoWindow != nullptr)
    {
        infoWindow->setVisible (true);
        infoWindow->toFront (false);
    }
}
