/*
 * Implements the editor's look-and-feels. The default one installs itself process-wide and sends
 * font lookups through LX9_Typefaces, and LX9_LAFColours holds the colours every control style
 * inherits. Each slider class draws from the sliderPos the framework passes, which is in pixels
 * for linear sliders and 0 to 1 for the rotary. Two free helpers set up selection buttons and
 * paint panel backgrounds.
 */
#include "LX9_LookAndFeel.h"

#include "LX9_Typefaces.h"

//==============================================================================
LX9_DefaultLookAndFeel::LX9_DefaultLookAndFeel()
{
    setDefaultSansSerifTypefaceName (LX9_Typefaces::sansName);
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xff1a1a1a));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff38383b));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1f1f21));
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

LX9_DefaultLookAndFeel::~LX9_DefaultLookAndFeel()
{
    // Uninstalls only if this is still the default, so any look-and-feel installed since is left
    // in place.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // The framework's typeface cache may still hold faces found through this object; clearing it
    // makes later fonts resolve afresh.
    juce::Typeface::clearTypefaceCache();
}

juce::Typeface::Ptr LX9_DefaultLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    juce::Font named (font);
    // The generic sans placeholder is swapped for the editor's sans name so resolve can match it;
    // any other name passes through unchanged.
    if (named.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        named.setTypefaceName (LX9_Typefaces::sansName);
    if (auto face = LX9_Typefaces::resolve (named))
        return face;
    // Nothing resolved, so the base lookup gets the font as it arrived, not the renamed copy.
    return LookAndFeel_V4::getTypefaceForFont (font);
}

//==============================================================================
LX9_LAFColours::LX9_LAFColours()
{
    setColour (juce::Slider::textBoxTextColourId, vm_textcolour);
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffd9d9d9));
    setColour (juce::TextButton::textColourOffId, vm_textcolour.withMultipliedBrightness (0.9f));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff242424));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff121212));
    setColour (juce::BubbleComponent::backgroundColourId, juce::Colour (0xff4c4c4c));
    setColour (juce::CaretComponent::caretColourId, juce::Colour (0xffb2b2b2));
    setColour (juce::TextEditor::textColourId, vm_textcolour);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff1a1a1a));
    setColour (juce::ComboBox::textColourId, vm_textcolour);
    setColour (juce::PopupMenu::textColourId, vm_textcolour);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff141417));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, lx9::brightened (vm_sectioncolour));
}

//==============================================================================
void LX9_RotarySlider::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // The knob fills the given box inset by 2 px. d is the shorter side, clamped at 0, and r
    // leaves 1 px for the stroke: a 50 by 40 box gives d = 36 and r = 17.
    const auto area = juce::Rectangle<int> (x, y, width, height).reduced (2).toFloat();
    const float d = juce::jmin (juce::jmax (0.0f, area.getWidth()), juce::jmax (0.0f, area.getHeight()));
    const float r = d / 2.0f - 1.0f;
    const auto centre = area.getCentre();
    // sliderPos runs 0 to 1 over the rotary range, so 0.25 lands a quarter of the way from the
    // start angle to the end angle.
    const float angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);

    juce::Path background;
    background.addCentredArc (centre.x, centre.y, r, r, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff0d0d0d));
    g.strokePath (background, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto track = slider.findColour (juce::Slider::trackColourId);
    juce::Path value;
    value.addCentredArc (centre.x, centre.y, r, r, 0.0f, rotaryStartAngle, angle, true);
    // Radial about the fixed point (20, 50) with a 40 px radius, dim at the centre and full track
    // colour at the edge; the points do not follow the knob's box.
    g.setGradientFill (juce::ColourGradient (track.withBrightness (0.1f), 20.0f, 50.0f, track, 60.0f, 50.0f, true));
    g.strokePath (value, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const float ringDiameter = 0.65f * area.getWidth();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff4c4c4c), 0.5f * area.getWidth(), 0.3f * area.getWidth(),
                                             juce::Colour (0xff050505), 0.5f * area.getWidth(), 0.99f * area.getHeight(), false));
    g.drawEllipse (juce::Rectangle<float> (ringDiameter, ringDiameter).withCentre (centre), 1.0f);

    juce::Path pointer;
    // The pointer is built pointing up from the origin, then rotated by the angle and moved to the
    // centre. With d = 36 it is 0.9 px wide and spans 10.8 px to 2.7 px above the centre.
    pointer.addRoundedRectangle (-0.0125f * d, -0.3f * d, 0.025f * d, 0.225f * d, 2.5f);
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (centre));
    g.setColour (slider.isEnabled() ? juce::Colour (0xff999999) : juce::Colour (0xff4c4c4c));
    g.fillPath (pointer);
}

juce::Font LX9_RotarySlider::getLabelFont (juce::Label& label)
{
    // Setting the justification here changes the label itself, not only the returned font.
    label.setJustificationType (juce::Justification::left);
    auto font = label.getFont().withHeight (valueFontHeight);
    font.setTypefaceName (LX9_Typefaces::monoName);
    return font;
}

juce::Label* LX9_RotarySlider::createSliderTextBox (juce::Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    return box;
}

juce::Slider::SliderLayout LX9_RotarySlider::getSliderLayout (juce::Slider& slider)
{
    auto layout = LookAndFeel_V4::getSliderLayout (slider);
    // The text box is stretched to 10 px past the slider's height and keeps its top unless that
    // lies lower. Height 50 with a box at y 30 gives 30 to 60, and a top past 60 gives height 0.
    const int bottom = slider.getHeight() + 10;
    const int top = juce::jmin (layout.textBoxBounds.getY(), bottom);
    layout.textBoxBounds.setY (top);
    layout.textBoxBounds.setHeight (bottom - top);
    return layout;
}

//==============================================================================
void LX9_HorizSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawRoundedRectangle (fx - 8.0f, fy + 0.5f, fw + 14.0f, fh - 1.5f, 7.0f, 1.0f);
    g.setColour (juce::Colour (0xff333333));
    g.drawRoundedRectangle (fx - 6.0f, fy + 2.0f, fw + 10.0f, fh - 4.5f, 5.0f, 1.0f);

    const auto level = lx9::brightened (vm_levelcolour);
    // The level line starts at x 6 and is sliderPos px long. Its radial gradient, centred at the
    // top-left corner, reaches full level colour width + 5 px away.
    g.setGradientFill (juce::ColourGradient (level.withBrightness (0.1f), 0.0f, 0.0f, level, fw + 5.0f, 0.0f, true));
    g.fillRect (6.0f, (float) (height / 2) - 0.7f, sliderPos, 1.4f);

    const juce::Rectangle<float> thumb (sliderPos - 6.0f, 1.0f, 12.0f, 12.0f);
    g.setColour (juce::Colour (0x99333333));
    g.fillEllipse (thumb);
    g.setColour (slider.isEnabled() ? juce::Colour (0xff808080) : juce::Colour (0xff333333));
    g.drawEllipse (thumb, 1.0f);
}

//==============================================================================
void LX9_VertSlider::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                       float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;
    g.setColour (juce::Colour (0xff0a0a0a));
    g.drawRoundedRectangle (fx + 10.0f, fy - 4.0f, fw - 20.0f, fh + 2.0f, 7.0f, 1.0f);
    g.setColour (juce::Colour (0xff242424));
    g.drawRoundedRectangle (fx + 12.0f, fy - 2.0f, fw - 24.0f, fh - 2.0f, 5.0f, 1.0f);

    // m is half the value bar's width: 2.5 % of the width but at least 0.7 px, so width 20 gives
    // 0.7 and width 40 gives 1.0.
    const float m = juce::jmax (0.025f * fw, 0.7f);
    const auto track = slider.findColour (juce::Slider::trackColourId);
    g.setGradientFill (juce::ColourGradient (track, 0.0f, 0.0f, track.withBrightness (0.12f), fh, 0.0f, true));
    // The bar fills from the thumb position down to 5 px past the height, so it grows as the thumb
    // rises.
    g.fillRect (0.5f * fw - m, sliderPos, 2.0f * m, fh + 5.0f - sliderPos);

    // Sliders narrower than 26 px get a 3 px thumb inset 6 px, and wider ones a 5 px thumb inset 3
    // px. Either way the thumb's top is 6 px above sliderPos.
    const auto thumb = width < 26 ? juce::Rectangle<float> (6.0f, sliderPos - 6.0f, fw - 12.0f, 3.0f)
                                  : juce::Rectangle<float> (3.0f, sliderPos - 6.0f, fw - 6.0f, 5.0f);
    g.setColour (juce::Colour (0x80333333));
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (slider.isEnabled() ? juce::Colour (0xff4c4c4c) : juce::Colour (0xff1a1a1a));
    g.drawRoundedRectangle (thumb, 3.0f, 1.0f);
}

juce::Font LX9_VertSlider::getLabelFont (juce::Label& label)
{
    label.setJustificationType (juce::Justification::centred);
    // The label's own font is ignored: value text is always mono at 15.
    return juce::Font (LX9_Typefaces::monoName, 15.0f, juce::Font::plain);
}

juce::Label* LX9_VertSlider::createSliderTextBox (juce::Slider& slider)
{
    auto* box = LookAndFeel_V4::createSliderTextBox (slider);
    box->setColour (juce::Label::outlineColourId, vm_sectioncolour);
    return box;
}

//==============================================================================
void LevelSlider::drawLinearSlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The thumb lies across the slider. Horizontal: 8 px wide from sliderPos - 5 and inset 6 px
    // top and bottom. Vertical: the full width less 1 px each side.
    const auto thumb = slider.isHorizontal()
                           ? juce::Rectangle<float> (sliderPos - 5.0f, 6.0f, 8.0f, (float) height - 12.0f)
                           : juce::Rectangle<float> (1.0f, sliderPos - 5.0f, (float) width - 2.0f, 8.0f);
    // Only the level colour's hue is kept, at saturation 0.3, brightness 0.4 and half opacity, so
    // the meter beneath stays visible.
    g.setColour (juce::Colour (vm_levelcolour.getHue(), 0.3f, 0.4f, (juce::uint8) 0x80));
    g.fillRoundedRectangle (thumb, 4.0f);
    g.setColour (juce::Colour (0xff666666));
    g.drawRoundedRectangle (thumb, 4.0f, 0.8f);
}

//==============================================================================
void LX9_PickupSlider::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos,
                                         float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    // An 18 by 7 px thumb centred on sliderPos, with a dark 3 px dot at its top edge.
    const juce::Rectangle<float> thumb (sliderPos - 9.0f, 3.0f, 18.0f, 7.0f);
    g.setColour (juce::Colour (0xff4c4c4c));
    g.fillRoundedRectangle (thumb, 3.0f);
    g.setColour (juce::Colour (0xff999999));
    g.drawRoundedRectangle (thumb, 3.0f, 0.6f);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.drawEllipse (sliderPos - 1.0f, 1.0f, 3.0f, 3.0f, 2.0f);
}

//==============================================================================
void LX9_PluckSlider::drawLinearSlider (juce::Graphics& g, int, int, int, int, float sliderPos,
                                        float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const juce::Rectangle<float> thumb (sliderPos - 4.0f, 1.0f, 8.0f, 16.0f);
    g.setColour (juce::Colour (0xff333333));
    g.fillRoundedRectangle (thumb, 5.0f);
    g.setColour (juce::Colour (0xb2999999));
    g.drawRoundedRectangle (thumb, 5.0f, 0.8f);
}

//==============================================================================
juce::Font LX9_SelectionButtonsLookFeel::getTextButtonFont (juce::TextButton&, int)
{
    return juce::Font (18.0f, juce::Font::plain);
}

namespace lx9
{
void setUpSelectionButton (juce::TextButton& button, LX9_SelectionButtonsLookFeel& lookAndFeel, int radioGroup)
{
    // The button keeps a pointer to lookAndFeel, which must outlive the button or be cleared from
    // it first.
    button.setLookAndFeel (&lookAndFeel);
    button.setClickingTogglesState (true);
    button.setRadioGroupId (radioGroup, juce::dontSendNotification);
    // Unchosen text is the shared text colour at 40 % brightness; chosen text keeps the inherited
    // textColourOnId.
    button.setColour (juce::TextButton::textColourOffId, vm_textcolour.withMultipliedBrightness (0.4f));
}

void paintPanelBackground (juce::Graphics& g, int width, int height, float centreAbove)
{
    const float w = (float) width, h = (float) height;
    // The flat back colour shows only at the corners outside the 10 px rounding.
    g.fillAll (vm_backcolour);
    // Radial gradient centred mid-width, centreAbove px above the top, reaching the section colour
    // at (w, 0.9 h). For 440 by 320 with 50, the centre is (220, -50) and the radius is about 403
    // px.
    g.setGradientFill (juce::ColourGradient (vm_backgradcentre, w / 2.0f, -centreAbove, vm_sectioncolour, w, 0.9f * h, true));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);
}
} // namespace lx9
