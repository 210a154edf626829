#pragma once
// Look of the preset bar's drop-down: no box of its own (the bar paints the
// background), text of height 18 centred across the whole box (it draws no arrow, so
// it keeps no room for one), and a menu of 255 x 25 entries in text 16.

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
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
};
