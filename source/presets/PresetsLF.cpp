/*
 * Sizes the preset drop-down: menu items 255 by 25 in text of height 16, an empty box painter, and
 * text of height 18 filling the box less one pixel on each side.
 */
#include "PresetsLF.h"

juce::Font PresetsLF::getPopupMenuFont()
{
    return juce::Font (16.0f);
}

void PresetsLF::getIdealPopupMenuItemSize (const juce::String&, bool, int, int& idealWidth, int& idealHeight)
{
    idealWidth = 255;
    idealHeight = 25;
}

void PresetsLF::drawComboBox (juce::Graphics&, int, int, bool, int, int, int, int, juce::ComboBox&)
{
}

juce::Font PresetsLF::getComboBoxFont (juce::ComboBox&)
{
    return juce::Font (18.0f);
}

void PresetsLF::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    label.setBounds (1, 1, box.getWidth() - 2, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
