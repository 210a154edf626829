#pragma once
// Look of the preset bar's drop-down: no box of its own (the bar paints the
// background), centred text of height 18, and a menu of 255 x 25 entries in text 16.

#include "LX9_LookAndFeel.h"

class PresetsLF : public LX9_LAFColours
{
public:
    juce::Font getPopupMenuFont() override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
};
