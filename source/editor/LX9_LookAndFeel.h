#pragma once
// Every look-and-feel of the editor: the shared colours, one class per slider
// style, the selection buttons, and the process-wide default that carries the
// typefaces and the global button and alert colours.

#include "LX9_Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// JUCE's default look-and-feel for the editor's lifetime: default sans-serif
// "Gill Sans", three global colours, and the embedded stand-ins for "Gill Sans" and
// "Monaco" where the system has neither. The framework resolves every font through
// the default look-and-feel, so installing this one is what makes the typefaces
// reach all text. Hold it through a juce::SharedResourcePointer: the first holder
// installs it, the last one to go uninstalls it.
class LX9_DefaultLookAndFeel : public juce::LookAndFeel_V4
{
public:
    LX9_DefaultLookAndFeel();
    ~LX9_DefaultLookAndFeel() override;

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;
};

// Colours shared by every control style.
class LX9_LAFColours : public juce::LookAndFeel_V4
{
public:
    LX9_LAFColours();
};

// Rotary knob with its value box (every LX9_SliderAndLabel).
class LX9_RotarySlider : public LX9_LAFColours
{
public:
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    float valueFontHeight = 15.0f;
};

// Thin horizontal track with a round thumb.
class LX9_HorizSlider : public LX9_LAFColours
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

// Vertical fader with a value bar (the drive fader).
class LX9_VertSlider : public LX9_LAFColours
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;
};

// Gain fader thumb drawn over a level meter; no track, the meter shows through.
class LevelSlider : public LX9_LAFColours
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

// Pickup-position thumb, no track.
class LX9_PickupSlider : public LX9_LAFColours
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

// Pluck-position thumb, no track.
class LX9_PluckSlider : public LX9_LAFColours
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

// Text-only choice buttons: no background, text of height 18.
class LX9_SelectionButtonsLookFeel : public LX9_LAFColours
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    juce::Font getTextButtonFont (juce::TextButton&, int) override;
};

namespace lx9
{
// Makes a text button one of a radio group of selection buttons: toggles on
// click, chosen option bright, the others dim.
void setUpSelectionButton (juce::TextButton& button, LX9_SelectionButtonsLookFeel& lookAndFeel, int radioGroup);
} // namespace lx9
