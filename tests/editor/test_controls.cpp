// The shared controls: on/off switch, knob with label, bar light, padlock, the
// palette's derived colours, the panel background and the typefaces.
#include "EditorTestHelpers.h"

#include "LX9_IntensityLight.h"
#include "LX9_LockButton.h"
#include "LX9_SliderAndLabel.h"
#include "LX9_SlideOnOff.h"
#include "LX9_Typefaces.h"

using namespace edtest;

namespace
{
// The property the fixture's switch writes; each test resets it to kUntouched first.
const juce::Identifier kSwitchProperty { "gdon" };
constexpr int kUntouched = 7; // a value no switch ever writes

// Counts writes of one property on the state tree.
struct PropertyWrites : juce::ValueTree::Listener
{
    // Counts only changes of the given property, made on the tree or on any of its children.
    PropertyWrites (juce::ValueTree t, juce::Identifier id) : tree (t), property (id) { tree.addListener (this); }
    ~PropertyWrites() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        if (id == property)
            ++count;
    }
    juce::ValueTree tree;
    juce::Identifier property;
    int count = 0;
};

// A 37 by 20 switch bound to the processor's state tree. kUntouched is written before each test so
// that any write by the switch shows.
struct SwitchTest : ProcessorFixture
{
    LX9_SlideOnOff sw { state };
    SwitchTest()
    {
        sw.propertyID = kSwitchProperty;
        sw.setBounds (0, 0, 37, 20);
        state.state.setProperty (kSwitchProperty, kUntouched, nullptr);
    }
    int written() const { return intProperty (kSwitchProperty); }
    // Sets the shown state and knob position directly, with no animation, so each test starts from
    // a settled switch.
    void show (bool on)
    {
        sw.isOn = on;
        sw.knobPos = on ? LX9_SlideOnOff::kOnPos : LX9_SlideOnOff::kOffPos;
    }
};
} // namespace

//==============================================================================
struct SwitchClick
{
    bool on;
    float x;
    int expected; // property afterwards
};

// Gives readable names to the parameter cases in test failure output.
std::ostream& operator<< (std::ostream& os, const SwitchClick& c)
{
    return os << (c.on ? "on" : "off") << " switch clicked at x = " << c.x;
}

class SwitchClicks : public SwitchTest, public ::testing::WithParamInterface<SwitchClick> {};

// The middle is x = 20. An off switch flips only when clicked strictly right of it, an on switch
// only strictly left of it, and a click at exactly 20 writes nothing in either state. The switch
// writes only the property and never changes isOn itself.
TEST_P (SwitchClicks, OnlyTheFarSideOfTheMiddleFlipsTheSwitch)
{
    const auto c = GetParam();
    show (c.on);
    click (sw, c.x, 10.0f);
    EXPECT_EQ (written(), c.expected) << (c.on ? "on" : "off") << " switch clicked at x = " << c.x;
    EXPECT_EQ (sw.isOn, c.on) << "the switch never changes its own state";
    EXPECT_EQ (sw.lastMouseX, 0.0f) << "mouse up forgets the last x";
}

INSTANTIATE_TEST_SUITE_P (Switch, SwitchClicks,
                          ::testing::Values (SwitchClick { false, 19.9f, kUntouched },
                                             SwitchClick { false, 20.0f, kUntouched },
                                             SwitchClick { false, 20.1f, 1 },
                                             SwitchClick { true, 19.9f, 0 },
                                             SwitchClick { true, 20.0f, kUntouched },
                                             SwitchClick { true, 20.1f, kUntouched }));

// The value must be an int variant, so a click at x = 30 on an off switch stores 1, not true or
// 1.0.
TEST_F (SwitchTest, WritesAnIntegerOnTheTreeWithoutUndo)
{
    show (false);
    click (sw, 30.0f, 10.0f);
    const auto v = state.state.getProperty (kSwitchProperty);
    EXPECT_TRUE (v.isInt());
    EXPECT_EQ ((int) v, 1);
}

// Pressing at x = 25 on an off switch already writes 1, since 25 is past the middle. After the
// reset, drags that change only y write nothing, and a one-point step in x writes 1 again.
TEST_F (SwitchTest, DragWithoutHorizontalMovementSendsNothing)
{
    show (false);
    PropertyWrites writes (state.state, kSwitchProperty);
    mouseDown (sw, 25.0f, 10.0f);
    EXPECT_EQ (writes.count, 1);
    state.state.setProperty (kSwitchProperty, kUntouched, nullptr);
    writes.count = 0;

    mouseDrag (sw, 25.0f, 10.0f, 25.0f, 15.0f);
    mouseDrag (sw, 25.0f, 10.0f, 25.0f, 2.0f);
    EXPECT_EQ (writes.count, 0) << "vertical movement only";
    EXPECT_EQ (written(), kUntouched);

    mouseDrag (sw, 25.0f, 10.0f, 26.0f, 2.0f);
    EXPECT_EQ (written(), 1) << "a horizontal step runs the position check again";
}

// Pressing at 30 on an on switch is on its own side and writes nothing. Dragging to 10 crosses the
// middle and writes 0. The mouse up ends the gesture.
TEST_F (SwitchTest, DraggingAcrossTheMiddleFlips)
{
    show (true);
    mouseDown (sw, 30.0f, 10.0f);
    EXPECT_EQ (written(), kUntouched);
    mouseDrag (sw, 30.0f, 10.0f, 10.0f, 10.0f);
    EXPECT_EQ (written(), 0);
    mouseUp (sw, 30.0f, 10.0f, 10.0f, 10.0f);
}

// For each state, the press, drag and release all land on the side that would flip an enabled
// switch. Nothing is written, and lastMouseX is still cleared.
TEST_F (SwitchTest, DisabledSwitchIgnoresTheMouseButShowsItsState)
{
    for (const bool on : { false, true })
    {
        show (on);
        sw.isEnabled = false;
        mouseDown (sw, on ? 2.0f : 35.0f, 10.0f);
        mouseDrag (sw, 2.0f, 10.0f, on ? 1.0f : 36.0f, 10.0f);
        mouseUp (sw, 2.0f, 10.0f, 36.0f, 10.0f);
        EXPECT_EQ (written(), kUntouched);
        EXPECT_EQ (sw.lastMouseX, 0.0f);

        // Outline in the on or off colour, half covering the top row; the knob grey.
        const auto image = renderOver (sw);
        // The outline colour still follows on or off. With half of the top row covered, pixel (18,
        // 0) is expected halfway between the black background and the outline.
        const auto outline = on ? juce::Colour (0xff4c4c4c) : juce::Colour (0xff242828);
        EXPECT_TRUE (pixelIs (image, 18, 0, juce::Colours::black.interpolatedWith (outline, 0.5f), 3));
        const auto body = juce::Colour (0xff333838);
        // The knob sits at x = 28 when on and x = 9 when off; the body is probed on the opposite
        // side.
        const int knobCentre = on ? 28 : 9;
        const int bodyProbe = on ? 8 : 28;
        EXPECT_TRUE (pixelIs (image, knobCentre, 10, body.overlaidWith (juce::Colour (0xcc808080))));
        EXPECT_TRUE (pixelIs (image, bodyProbe, 10, body)) << "no blue tint while disabled";
    }
}

TEST_F (SwitchTest, EnabledSwitchShowsKnobAndTint)
{
    for (const bool on : { false, true })
    {
        show (on);
        const auto image = renderOver (sw);
        // Tint alpha is (knobPos - 1) / 30, so it is 0 at position 1 and 19/30, about 0.63, at 20.
        const auto body = juce::Colour (0xff333838)
                              .overlaidWith (juce::Colour (0x004c4c99).withAlpha ((sw.knobPos - 1.0f) / 30.0f));
        const int knobCentre = on ? 28 : 9;
        const int bodyProbe = on ? 8 : 28;
        EXPECT_TRUE (pixelIs (image, knobCentre, 10, body.overlaidWith (juce::Colour (0xcccccccc))));
        EXPECT_TRUE (pixelIs (image, bodyProbe, 10, body));
    }
}

// Each 33 ms tick adds 3.1, starting from position 1. After six ticks the knob is at 19.6, and the
// seventh lands exactly on 20 and stops the timer. The way back also takes seven ticks, ending at
// 1.
TEST_F (SwitchTest, AnimationTakesSevenTicksEachWay)
{
    sw.setOn (true);
    EXPECT_TRUE (sw.isTimerRunning());
    EXPECT_EQ (sw.getTimerInterval(), 33);
    for (int tick = 1; tick <= 6; ++tick)
    {
        sw.timerCallback();
        EXPECT_NEAR (sw.knobPos, 1.0f + 3.1f * (float) tick, 1e-4f);
        EXPECT_TRUE (sw.isTimerRunning()) << "tick " << tick;
    }
    sw.timerCallback();
    EXPECT_EQ (sw.knobPos, 20.0f);
    EXPECT_FALSE (sw.isTimerRunning());

    sw.setOn (false);
    for (int tick = 1; tick <= 6; ++tick)
    {
        sw.timerCallback();
        EXPECT_TRUE (sw.isTimerRunning()) << "tick " << tick;
    }
    sw.timerCallback();
    EXPECT_EQ (sw.knobPos, 1.0f);
    EXPECT_FALSE (sw.isTimerRunning());
}

// Two ticks take the knob from 1 to 4.1 to 7.2. Reversing then gives 4.1 after one tick, so the
// animation continues from the current position instead of restarting at an end.
TEST_F (SwitchTest, AnimationReversesFromWhereItIs)
{
    sw.setOn (true);
    sw.timerCallback();
    sw.timerCallback();
    const float midway = sw.knobPos;
    sw.setOn (false);
    sw.timerCallback();
    EXPECT_NEAR (sw.knobPos, midway - 3.1f, 1e-4f);
}

// Disabling affects only the mouse; seven ticks still bring the knob to 20.
TEST_F (SwitchTest, DisabledSwitchStillAnimates)
{
    sw.isEnabled = false;
    sw.setOn (true);
    for (int tick = 0; tick < 7; ++tick)
        sw.timerCallback();
    EXPECT_EQ (sw.knobPos, 20.0f);
}

//==============================================================================
TEST (IntensityLight, FadesByFourHundredthsPerPaintAndNeverBelowZero)
{
    // Each paint subtracts 0.04, and a result below 0.001 becomes 0. So 0.03 goes straight to 0.
    // From 1.0, 24 paints leave about 0.04, and the 25th reaches 0.
    LX9_IntensityLight light;
    light.setSize (16, 16);

    light.intensity = 0.03f;
    renderOver (light);
    EXPECT_EQ (light.intensity, 0.0f) << "0.03 - 0.04 is below 0.001: dark at once";
    renderOver (light);
    EXPECT_EQ (light.intensity, 0.0f);

    light.intensity = 1.0f;
    renderOver (light);
    EXPECT_NEAR (light.intensity, 0.96f, 1e-6f);
    for (int paint = 2; paint <= 24; ++paint)
        renderOver (light);
    EXPECT_GT (light.intensity, 0.001f) << "still glowing after 24 paints";
    renderOver (light);
    EXPECT_EQ (light.intensity, 0.0f) << "a full flash is gone after 25 paints";
}

TEST (IntensityLight, GlowsWithTheSquareOfItsIntensity)
{
    LX9_IntensityLight light;
    light.setSize (16, 16);
    // The expected colour uses the intensity after this paint's decay. Starting at 1.0 gives 0.96,
    // brightness 0.9216; 0.5 gives 0.46, brightness 0.2116; 0 stays 0. Pixel (0, 0) has the same
    // fixed colour every time.
    const auto c = lx9::brightened (vm_levelcolour);
    for (const float start : { 1.0f, 0.5f, 0.0f })
    {
        light.intensity = start;
        const auto image = renderOver (light);
        const float shown = light.intensity; // the value after this paint's decay step
        EXPECT_TRUE (pixelIs (image, 5, 8, c.withBrightness (shown * shown))) << "intensity " << start;
        EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colour (0xff0a0a0a)));
    }
}

//==============================================================================
TEST (LockButton, ClickFlipsAndBothStatesAreDrawn)
{
    // Open state: the area above the body has detail, and pixels (6, 16) and (9, 19) inside the
    // body stay black. Locked state: the whole top 14 by 10 area is uniform, and those two pixels
    // become bright. The body outline pixel (7, 22) matches exactly in both states.
    LX9_LockButton lock;
    lock.setSize (14, 24);
    ASSERT_TRUE (lock.unlocked);

    const auto open = renderOver (lock);
    // Open: the shackle above the body, nothing across it.
    EXPECT_TRUE (areaHasDetail (open, { 3, 4, 9, 6 }));
    EXPECT_TRUE (pixelIs (open, 6, 16, juce::Colours::black));
    EXPECT_TRUE (pixelIs (open, 9, 19, juce::Colours::black));

    click (lock, 7.0f, 12.0f);
    EXPECT_FALSE (lock.unlocked);
    const auto locked = renderOver (lock);
    // Locked: no shackle, the body struck through from top left to bottom right.
    EXPECT_FALSE (areaHasDetail (locked, { 0, 0, 14, 10 }));
    const auto grey = juce::Colour (0xff999999);
    EXPECT_GT (locked.getPixelAt (6, 16).getBrightness(), 0.5f * grey.getBrightness());
    EXPECT_GT (locked.getPixelAt (9, 19).getBrightness(), 0.5f * grey.getBrightness());
    // The body outline is there in both states.
    EXPECT_TRUE (pixelIs (open, 7, 22, locked.getPixelAt (7, 22), 0));
    EXPECT_GT (open.getPixelAt (7, 22).getBrightness(), 0.2f);

    // A second click returns the lock to unlocked.
    click (lock, 7.0f, 12.0f);
    EXPECT_TRUE (lock.unlocked);
}

//==============================================================================
namespace
{
// The knob's pointer, straight up at mid value, in the knob's parent's coordinates.
juce::Point<int> pointerProbe (LX9_SliderAndLabel& knob)
{
    // Reproduces the knob's drawing geometry: the layout's slider bounds shrunk by 2, diameter
    // equal to the smaller side, and the probe 0.19 of the diameter above the centre. It is then
    // moved into the panel's coordinates and floored to a whole pixel.
    const auto layout = knob.lookAndFeel.getSliderLayout (knob.slider);
    const auto area = layout.sliderBounds.reduced (2).toFloat();
    const float d = juce::jmin (area.getWidth(), area.getHeight());
    const auto centre = area.getCentre();
    return knob.slider.getBounds().getPosition() + knob.getPosition()
           + juce::Point<int> ((int) std::floor (centre.x), (int) std::floor (centre.y - 0.19f * d));
}
} // namespace

TEST (SliderAndLabel, PointerGreysWhenAParentIsDisabled)
{
    juce::Component panel;
    LX9_SliderAndLabel knob;
    panel.setSize (300, 120);
    panel.addAndMakeVisible (knob);
    knob.setBounds (0, 0, 300, 100);
    knob.slider.setRange (0.0, 1.0);
    knob.slider.setValue (0.5, juce::dontSendNotification);

    const auto probe = pointerProbe (knob);
    EXPECT_TRUE (pixelIs (renderOver (panel), probe.x, probe.y, juce::Colour (0xff999999), 3));

    // A slider reports itself disabled when a parent is disabled, so the pointer must turn the
    // same grey as when the slider itself is disabled, which is checked next.
    panel.setEnabled (false);
    ASSERT_TRUE (knob.slider.isEnabled() == false);
    EXPECT_TRUE (pixelIs (renderOver (panel), probe.x, probe.y, juce::Colour (0xff4c4c4c), 3))
        << "the slider itself is not disabled, only its panel";

    panel.setEnabled (true);
    knob.slider.setEnabled (false);
    EXPECT_TRUE (pixelIs (renderOver (panel), probe.x, probe.y, juce::Colour (0xff4c4c4c), 3));
}

struct FontHeightCase
{
    float asked, got;
};

std::ostream& operator<< (std::ostream& os, const FontHeightCase& c)
{
    return os << "label height " << c.asked;
}

class SetUpLabelFont : public ::testing::TestWithParam<FontHeightCase> {};

// Heights of 0 and -5 become 0.1, 16 and 10000 are kept, and 20000 is clamped to 10000. The style
// is plain every time.
TEST_P (SetUpLabelFont, HeightIsClampedToTheFrameworkRange)
{
    LX9_SliderAndLabel knob;
    knob.setUp ("sec", 1, 17, GetParam().asked);
    EXPECT_FLOAT_EQ (knob.label.getFont().getHeight(), GetParam().got);
    EXPECT_EQ (knob.label.getFont().getStyleFlags(), juce::Font::plain);
}

INSTANTIATE_TEST_SUITE_P (SliderAndLabel, SetUpLabelFont,
                          ::testing::Values (FontHeightCase { 0.0f, 0.1f }, FontHeightCase { -5.0f, 0.1f },
                                             FontHeightCase { 16.0f, 16.0f }, FontHeightCase { 10000.0f, 10000.0f },
                                             FontHeightCase { 20000.0f, 10000.0f }));

TEST (SliderAndLabel, SetUpFormatsTheValueBox)
{
    LX9_SliderAndLabel knob;
    // setUp replaces this function: 2.34 shown with 1 decimal and the suffix, with no space, reads
    // "2.3sec".
    knob.slider.textFromValueFunction = [] (double) { return juce::String ("custom"); };
    knob.setUp ("sec", 1, 17, 16.0f);
    EXPECT_EQ (knob.slider.getTextFromValue (2.34), "2.3sec");
    EXPECT_FALSE (knob.slider.isTextBoxEditable());
    EXPECT_EQ (knob.lookAndFeel.valueFontHeight, 17.0f);
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId), vm_textcolour);

    juce::Label box;
    box.setFont (juce::Font (12.0f));
    // The box's own 12-point font is ignored in favour of valueFontHeight. The call also leaves
    // the box justified left.
    const auto valueFont = knob.lookAndFeel.getLabelFont (box);
    EXPECT_EQ (valueFont.getHeight(), 17.0f);
    EXPECT_EQ (valueFont.getTypefaceName(), "Monaco");
    EXPECT_EQ (box.getJustificationType(), juce::Justification (juce::Justification::left));
}

TEST (SliderAndLabel, LayoutPutsTheLabelAboveTheValueBox)
{
    LX9_SliderAndLabel knob;
    // In a 200 by 50 knob, the slider takes x 1 to 136 at full height, and the 30-high label
    // starts at x 56 over its right part.
    knob.setBounds (0, 0, 200, 50);
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (1, 1, 135, 50));
    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (56, 1, 135, 30));
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
    EXPECT_EQ (knob.slider.getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (knob.slider.findColour (juce::Slider::trackColourId), vm_backgradcentre.withBrightness (0.45f));
}

//==============================================================================
TEST (Palette, DerivedColours)
{
    // Exact values pin down the palette's derived colours, so any change to brightened or darkened
    // shows here.
    EXPECT_EQ (lx9::brightened (vm_sectioncolour), juce::Colour (0xff525252));
    EXPECT_EQ (lx9::brightened (vm_levelcolour), juce::Colour (0xff6d9bed));
    EXPECT_EQ (lx9::darkened (vm_textcolour), juce::Colour (0xff888888));
    EXPECT_EQ (lx9::darkened (lx9::darkened (vm_textcolour)), juce::Colour (0xff616161));
    EXPECT_EQ (juce::Colour (vm_levelcolour.getHue(), 0.6f, 1.0f, 1.0f), juce::Colour (0xff669dff));
    EXPECT_EQ (juce::Colour (vm_levelcolour.getHue(), 0.3f, 0.4f, (juce::uint8) 0x80), juce::Colour (0x80475266));
}

// Both control styles must return the same shared colours. For a 24-high button, the text font is
// 18 high.
TEST (LookAndFeel, SharedColoursOfEveryControlStyle)
{
    LX9_RotarySlider rotary;
    LX9_SelectionButtonsLookFeel buttons;
    for (juce::LookAndFeel* laf : std::initializer_list<juce::LookAndFeel*> { &rotary, &buttons })
    {
        EXPECT_EQ (laf->findColour (juce::Slider::textBoxTextColourId), vm_textcolour);
        EXPECT_EQ (laf->findColour (juce::TextButton::textColourOnId), juce::Colour (0xffd9d9d9));
        EXPECT_EQ (laf->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff121212));
        EXPECT_EQ (laf->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xff525252));
        EXPECT_EQ (laf->findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff141417));
    }
    juce::TextButton b ("x");
    EXPECT_EQ (buttons.getTextButtonFont (b, 24).getHeight(), 18.0f);
}

TEST (LookAndFeel, DefaultCarriesTheGlobalSettings)
{
    auto& laf = juce::LookAndFeel::getDefaultLookAndFeel();
    // Relies on the process's default look-and-feel already being an LX9_DefaultLookAndFeel by the
    // time this test runs.
    EXPECT_NE (dynamic_cast<LX9_DefaultLookAndFeel*> (&laf), nullptr);
    EXPECT_EQ (laf.findColour (juce::AlertWindow::backgroundColourId), juce::Colour (0xff1a1a1a));
    EXPECT_EQ (laf.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff38383b));
    EXPECT_EQ (laf.findColour (juce::TextButton::buttonColourId), juce::Colour (0xff1f1f21));
}

TEST (PanelBackground, RoundedBoxLitFromAbove)
{
    // The two outer corners must keep the background colour exactly, which shows the box is
    // rounded. The top middle is near the gradient centre, and the lower right near the section
    // colour.
    juce::Image image (juce::Image::ARGB, 448, 318, true);
    juce::Graphics g (image);
    lx9::paintPanelBackground (g, 448, 318);
    EXPECT_TRUE (pixelIs (image, 0, 0, vm_backcolour, 0)) << "square corner outside the rounded box";
    EXPECT_TRUE (pixelIs (image, 447, 317, vm_backcolour, 0));
    EXPECT_TRUE (pixelIs (image, 224, 1, vm_backgradcentre, 3)) << "near the light";
    EXPECT_TRUE (pixelIs (image, 440, 300, vm_sectioncolour, 2)) << "far from the light";
}

//==============================================================================
TEST (Typefaces, EmbeddedFacesStandInForMissingSystemFaces)
{
    // When either named face is installed, fonts resolve to the system face, so the substitution
    // cannot be observed.
    if (LX9_Typefaces::systemHas ("Gill Sans") || LX9_Typefaces::systemHas ("Monaco"))
        GTEST_SKIP() << "this system has the named faces";

    EXPECT_EQ (juce::Font ("Gill Sans", 16.0f, juce::Font::plain).getTypefacePtr()->getName(), "Cabin");
    EXPECT_EQ (juce::Font (16.0f).getTypefacePtr()->getName(), "Cabin") << "default sans-serif is Gill Sans";
    EXPECT_EQ (juce::Font ("Monaco", 15.0f, juce::Font::plain).getTypefacePtr()->getName(), "DejaVu Sans Mono");
    EXPECT_EQ (juce::Font ("Gill Sans", 16.0f, juce::Font::bold).getTypefacePtr()->getStyle(), "Bold");
}

TEST (Typefaces, TextIsDrawnInTheEmbeddedFace)
{
    if (LX9_Typefaces::systemHas ("Gill Sans") || LX9_Typefaces::systemHas ("Monaco"))
        GTEST_SKIP() << "this system has the named faces";

    auto draw = [] (const juce::Font& font)
    {
        // White text on black, so the pixel comparisons below are exact.
        juce::Image image (juce::Image::ARGB, 200, 30, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText ("Rigidity 50.0%", 0, 0, 200, 30, juce::Justification::left);
        return image;
    };
    const auto area = juce::Rectangle<int> (0, 0, 200, 30);
    const auto sans = draw (juce::Font (LX9_Typefaces::embeddedSans (false)).withHeight (16.0f));
    const auto mono = draw (juce::Font (LX9_Typefaces::embeddedMono (false)).withHeight (16.0f));
    EXPECT_TRUE (areaHasDetail (sans, area));
    // The default font and a font named Monaco must draw pixel for pixel like the embedded faces.
    // Because the sans and mono drawings differ, a wrong substitution would be caught.
    EXPECT_TRUE (sameArea (draw (juce::Font (16.0f)), sans, area));
    EXPECT_TRUE (sameArea (draw (juce::Font ("Monaco", 16.0f, juce::Font::plain)), mono, area));
    EXPECT_FALSE (sameArea (sans, mono, area));
}

//==============================================================================
TEST (LinearSliders, ThumbOutlineGreysWhenAParentIsDisabled)
{
    juce::Component panel;
    LX9_HorizSlider look;
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 1.0);
    slider.setValue (0.5, juce::dontSendNotification);
    panel.setSize (150, 30);
    panel.addAndMakeVisible (slider);
    slider.setBounds (20, 10, 110, 15);

    // The thumb's centre comes from the value's position. A 14 by 14 box around it, at the
    // slider's top, is searched for its brightest pixel, taken as the outline colour.
    const int s = juce::roundToInt (slider.getPositionOfValue (0.5));
    const juce::Rectangle<int> thumb (20 + s - 7, 10, 14, 14);
    const auto enabled = brightestPixel (renderOver (panel), thumb);
    panel.setEnabled (false);
    const auto disabled = brightestPixel (renderOver (panel), thumb);
    slider.setLookAndFeel (nullptr);

    EXPECT_GT (enabled.getRed(), 0x60) << "outline 0xff808080";
    EXPECT_LE (disabled.getRed(), 0x34) << "outline 0xff333333 under a disabled panel";
}

TEST (SelectionButtons, ChosenOptionReadsBrightTheOthersDim)
{
    LX9_SelectionButtonsLookFeel look;
    juce::TextButton chosen ("Gate"), other ("Delay");
    for (auto* b : { &chosen, &other })
        lx9::setUpSelectionButton (*b, look, 1006);
    chosen.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (chosen.getClickingTogglesState());
    EXPECT_EQ (chosen.getRadioGroupId(), 1006);
    EXPECT_EQ (other.findColour (juce::TextButton::textColourOffId), vm_textcolour.withMultipliedBrightness (0.4f));
    EXPECT_EQ (chosen.findColour (juce::TextButton::textColourOnId), juce::Colour (0xffd9d9d9));

    chosen.setSize (90, 24);
    const auto image = renderOver (chosen);
    // A corner that stays exactly black shows that no background is painted. The brightest pixel
    // must lie within 12 of the on-state text colour.
    EXPECT_TRUE (pixelIs (image, 2, 2, juce::Colours::black, 0)) << "no background";
    EXPECT_TRUE (colourIs (brightestPixel (image, image.getBounds()), juce::Colour (0xffd9d9d9), 12));
    for (auto* b : { &chosen, &other })
        b->setLookAndFeel (nullptr);
}

//==============================================================================
TEST (IntensityLight, RepaintsWhileItFadesAndNeverWhileDark)
{
    LX9_IntensityLight light;
    light.setSize (16, 16);
    // After one paint at rest, a dark light reports nothing to repaint.
    renderOver (light);
    EXPECT_FALSE (light.repaintIfChanged()) << "dark stays dark without a paint";

    // From 0.998545, 24 decay steps leave 0.038545 and the 25th drops below 0.001 to 0. So
    // repaintIfChanged returns true exactly 25 times, and the cap of 100 only guards against an
    // endless loop.
    light.intensity = 0.998545f; // a strike
    int paints = 0;
    while (light.repaintIfChanged() && paints < 100)
    {
        renderOver (light);
        ++paints;
    }
    EXPECT_EQ (paints, 25) << "every step of the fade is drawn, then nothing";
    EXPECT_EQ (light.intensity, 0.0f);
    EXPECT_FALSE (light.repaintIfChanged());
}

TEST_F (SwitchTest, ASwitchToldWhatItShowsAsksForNoPaint)
{
    sw.setOn (true);
    for (int tick = 0; tick < 7; ++tick)
        sw.timerCallback();
    // This paint records what was drawn: position 20 and on.
    renderOver (sw);
    EXPECT_EQ (sw.drawnKnobPos, 20.0f);
    EXPECT_TRUE (sw.drawnOn);

    // Told again (a preset load re-applies every switch): one tick, no change to draw.
    sw.setOn (true);
    // A repeated setOn(true) needs only one tick to stop the timer. Afterwards the knob position
    // and state equal the drawn ones.
    sw.timerCallback();
    EXPECT_FALSE (sw.isTimerRunning());
    EXPECT_EQ (sw.knobPos, sw.drawnKnobPos);
    EXPECT_EQ (sw.isOn, sw.drawnOn);
}
