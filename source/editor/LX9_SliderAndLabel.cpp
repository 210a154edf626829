/*
 * Builds a knob with its label: the constructor adds both children and gives the slider the member
 * look-and-feel, setUp sets how the value reads, setActive enables or dims it, and resized lays
 * them side by side.
 */
#include "LX9_SliderAndLabel.h"

LX9_SliderAndLabel::LX9_SliderAndLabel()
{
    addAndMakeVisible (slider);
    addAndMakeVisible (label);
    slider.setLookAndFeel (&lookAndFeel);
    slider.setColour (juce::Slider::trackColourId, vm_backgradcentre.withBrightness (0.45f));
    label.setJustificationType (juce::Justification::left);
}

LX9_SliderAndLabel::~LX9_SliderAndLabel()
{
    // Detaches the slider from the member look-and-feel while both still exist.
    slider.setLookAndFeel (nullptr);
}

void LX9_SliderAndLabel::setUp (const juce::String& suffix, int decimals, int valueFontHeight, float labelFontHeight)
{
    // With no textFromValueFunction, the suffix and decimal count set below format the value box.
    slider.textFromValueFunction = nullptr;
    slider.setTextBoxIsEditable (false);
    lookAndFeel.valueFontHeight = (float) valueFontHeight;
    slider.setTextValueSuffix (suffix);
    slider.setNumDecimalPlacesToDisplay (decimals);
    label.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, labelFontHeight), juce::Font::plain));
    label.setColour (juce::Label::textColourId, vm_textcolour);
}

void LX9_SliderAndLabel::setActive (bool active)
{
    slider.setEnabled (active);
    label.setColour (juce::Label::textColourId, active ? vm_textcolour : lx9::dimmedTextColour());
}

void LX9_SliderAndLabel::resized()
{
    const int w = getWidth(), h = getHeight();
    // E.g. w 200 and h 40: the slider gets 125 by 40 at (1, 1), and the label starts at x 46, 145
    // wide and 30 high.
    slider.setBounds (1, 1, h + 85, h);
    label.setBounds (h + 6, 1, w - h - 15, 30);
}
