// The resonator set-up panel (steppers, shown bar and spring, padlocks), the
// stiffness dial, and the resonator control panel (captions, meters).
#include "EditorTestHelpers.h"

#include "LX9_ResControlView.h"
#include "LX9_ResSetupView.h"

using namespace edtest;

namespace
{
// A set-up view bound to the fixture's state. press and release default to y = 20, the row the
// steppers sit on.
struct SetupTest : ProcessorFixture
{
    LX9_ResSetupView view { state };
    SetupTest() { view.setSize (488, 331); }

    void press (float x, float y = 20.0f) { mouseDown (view, x, y); }
    void release (float x, float y = 20.0f) { mouseUp (view, x, y, x, y); }
    // True while any of the four steppers is drawn as held.
    bool anyPressed() const
    {
        return view.pressedBarPlus || view.pressedBarMinus || view.pressedSpringPlus || view.pressedSpringMinus;
    }
};

// One x inside each stepper zone. The edge cases below put "+" for bars in (150, 170) and "-" from
// about 174 to below 190. For springs "+" covers 401 but not 422, and "-" covers 427 but not 450.
constexpr float kBarPlus = 160.0f, kBarMinus = 180.0f, kSpringPlus = 410.0f, kSpringMinus = 440.0f;
} // namespace

//==============================================================================
TEST_F (SetupTest, StartsOnTheFirstBarAndSpringWithOpenPadlocks)
{
    EXPECT_EQ (view.selectedBar, 0);
    EXPECT_EQ (view.selectedSpring, 0);
    // unlockedBars gives one flag per bar. true means unlocked, which is the state every bar
    // starts in.
    for (bool open : view.unlockedBars())
        EXPECT_TRUE (open);
    // The dial shows bar index 0's stiffness, whose default is 20.
    EXPECT_EQ (view.rigidityDial.value, 20.0f) << "bar 1's default stiffness";
}

TEST_F (SetupTest, BarSteppersStopAtBothEnds)
{
    press (kBarMinus);
    EXPECT_EQ (view.selectedBar, 0);
    EXPECT_FALSE (anyPressed()) << "'-' at bar 1 leaves no highlight";
    EXPECT_FALSE (view.barChanged);
    release (kBarMinus);

    // Four presses step from bar index 0 to 4, the last of the five bars. Each press sets
    // barChanged, and each release clears the highlight.
    for (int expected = 1; expected <= 4; ++expected)
    {
        press (kBarPlus);
        EXPECT_EQ (view.selectedBar, expected);
        EXPECT_TRUE (view.pressedBarPlus);
        EXPECT_TRUE (view.barChanged);
        release (kBarPlus);
        EXPECT_FALSE (anyPressed());
    }
    // barChanged stays set until cleared, so it is cleared by hand before checking that a press at
    // the end sets nothing.
    view.barChanged = false;
    press (kBarPlus);
    EXPECT_EQ (view.selectedBar, 4);
    EXPECT_FALSE (anyPressed()) << "'+' at bar 5 leaves no highlight";
    EXPECT_FALSE (view.barChanged);
    release (kBarPlus);

    press (kBarMinus);
    EXPECT_EQ (view.selectedBar, 3);
    EXPECT_TRUE (view.pressedBarMinus);
    release (kBarMinus);
}

TEST_F (SetupTest, SpringSteppersStopAtBothEnds)
{
    press (kSpringMinus);
    EXPECT_EQ (view.selectedSpring, 0);
    EXPECT_FALSE (anyPressed());
    EXPECT_FALSE (view.springChanged);
    release (kSpringMinus);

    // Nine presses reach spring index 9, the last of ten springs.
    for (int expected = 1; expected <= 9; ++expected)
    {
        press (kSpringPlus);
        EXPECT_EQ (view.selectedSpring, expected);
        EXPECT_TRUE (view.pressedSpringPlus);
        release (kSpringPlus);
    }
    EXPECT_TRUE (view.springChanged);
    view.springChanged = false;
    press (kSpringPlus);
    EXPECT_EQ (view.selectedSpring, 9);
    EXPECT_FALSE (anyPressed()) << "'+' at spring 10 leaves no highlight";
    EXPECT_FALSE (view.springChanged);
    release (kSpringPlus);

    press (kSpringMinus);
    EXPECT_EQ (view.selectedSpring, 8);
    EXPECT_TRUE (view.pressedSpringMinus);
}

struct StepperPress
{
    float x, y;
    int bar, spring; // selection afterwards, starting from bar 3 and spring 5 (indices 2 and 4)
};

std::ostream& operator<< (std::ostream& os, const StepperPress& p)
{
    return os << "press at (" << p.x << ", " << p.y << ")";
}

class StepperEdges : public SetupTest, public ::testing::WithParamInterface<StepperPress> {};

TEST_P (StepperEdges, OnlyPressesInsideTheStepperZonesCount)
{
    const auto p = GetParam();
    // Starting in the middle (bar index 2, spring index 4) makes a step in either direction
    // visible in p.bar and p.spring.
    view.setSelectedBar (2);
    view.setSelectedSpring (4);
    press (p.x, p.y);
    EXPECT_EQ (view.selectedBar, p.bar) << "x = " << p.x << ", y = " << p.y;
    EXPECT_EQ (view.selectedSpring, p.spring) << "x = " << p.x << ", y = " << p.y;
}

// A "+" press raises the index by one and a "-" press lowers it. A press outside a zone leaves
// both at 2 and 4. The zones end below y = 40 and are exclusive at their x edges (150, 170, 190,
// 400, 450).
INSTANTIATE_TEST_SUITE_P (
    ResSetupView, StepperEdges,
    ::testing::Values (StepperPress { 150.0f, 20.0f, 2, 4 }, StepperPress { 150.5f, 20.0f, 3, 4 }, StepperPress { 169.5f, 20.0f, 3, 4 },
                       StepperPress { 170.0f, 20.0f, 2, 4 }, StepperPress { 173.0f, 20.0f, 2, 4 }, StepperPress { 174.0f, 20.0f, 1, 4 },
                       StepperPress { 189.5f, 20.0f, 1, 4 }, StepperPress { 190.0f, 20.0f, 2, 4 }, StepperPress { 400.0f, 20.0f, 2, 4 },
                       StepperPress { 401.0f, 20.0f, 2, 5 }, StepperPress { 422.0f, 20.0f, 2, 4 }, StepperPress { 427.0f, 20.0f, 2, 3 },
                       StepperPress { 450.0f, 20.0f, 2, 4 }, StepperPress { 160.0f, 39.5f, 3, 4 }, StepperPress { 160.0f, 40.0f, 2, 4 },
                       StepperPress { 410.0f, 45.0f, 2, 4 }));

TEST_F (SetupTest, PressedStepperDrawsDarker)
{
    // A pressed stepper draws its glyph in 0xff616161 and goes back to the text colour on release.
    const juce::Rectangle<int> plus (151, 14, 18, 17); // the "+" glyph, left of the divider
    EXPECT_TRUE (colourIs (brightestPixel (paintOnly (view), plus), vm_textcolour, 12));
    press (kBarPlus);
    EXPECT_TRUE (colourIs (brightestPixel (paintOnly (view), plus), juce::Colour (0xff616161), 12));
    release (kBarPlus);
    EXPECT_TRUE (colourIs (brightestPixel (paintOnly (view), plus), vm_textcolour, 12));
}

TEST_F (SetupTest, OnlyTheShownBarAndSpringHaveVisibleControls)
{
    view.setSelectedBar (3);
    view.setSelectedSpring (7);
    for (int b = 0; b < 5; ++b)
    {
        EXPECT_EQ (view.knobs[LX9_ResSetupView::sustainKnob (b)].isVisible(), b == 3);
        EXPECT_EQ (view.knobs[LX9_ResSetupView::toneKnob (b)].isVisible(), b == 3);
        EXPECT_EQ (view.knobs[LX9_ResSetupView::massKnob (b)].isVisible(), b == 3);
        EXPECT_EQ (view.lockButtons[b].isVisible(), b == 3);
    }
    for (int s = 0; s < 10; ++s)
    {
        EXPECT_EQ (view.knobs[LX9_ResSetupView::stiffnessKnob (s)].isVisible(), s == 7);
        EXPECT_EQ (view.knobs[LX9_ResSetupView::nonlinearKnob (s)].isVisible(), s == 7);
        EXPECT_EQ (view.knobs[LX9_ResSetupView::decayKnob (s)].isVisible(), s == 7);
        EXPECT_EQ (view.springSwitches[s].isVisible(), s == 7);
    }
    EXPECT_EQ (view.rigidityDial.bar, 3);

    // Out-of-range selections are clamped: 12 gives the last bar (4), and -3 gives spring 0.
    view.setSelectedBar (12);
    EXPECT_EQ (view.selectedBar, 4) << "clamped";
    view.setSelectedSpring (-3);
    EXPECT_EQ (view.selectedSpring, 0);
}

TEST_F (SetupTest, KnobsAreBoundAndFormatted)
{
    // "bar2sustain" is the parameter behind sustainKnob(2), and "spr6t60" the one behind
    // decayKnob(6). Sustain shows one decimal with "sec" (4.25 gives "4.2sec"), and decay shows a
    // whole percentage.
    setParameter ("bar2sustain", 4.25f);
    setParameter ("spr6t60", 33.0f);
    auto& sustain = view.knobs[LX9_ResSetupView::sustainKnob (2)];
    EXPECT_EQ (sustain.label.getText(), "Sustain");
    EXPECT_EQ (sustain.slider.getTextFromValue (sustain.slider.getValue()), "4.2sec");
    auto& decay = view.knobs[LX9_ResSetupView::decayKnob (6)];
    EXPECT_EQ (decay.label.getText(), "Decay");
    EXPECT_EQ (decay.slider.getTextFromValue (decay.slider.getValue()), "33%");
    EXPECT_EQ (view.knobs[LX9_ResSetupView::massKnob (0)].label.getText(), "Mass");
    EXPECT_EQ (view.knobs[LX9_ResSetupView::nonlinearKnob (9)].label.getText(), "Nonlinear");
    // The switch's property id uses the same zero-based index as the array.
    EXPECT_EQ (view.springSwitches[9].propertyID, juce::Identifier ("spring9on"));
}

TEST_F (SetupTest, SpringOffDimsItsKnobs)
{
    // Turning spring 3 off clears its switch and starts the switch's timer. It disables that
    // spring's three knobs and greys their labels, while spring 4's knobs stay enabled.
    view.setSpringOn (3, false);
    EXPECT_FALSE (view.springSwitches[3].isOn);
    EXPECT_TRUE (view.springSwitches[3].isTimerRunning());
    for (int k : { LX9_ResSetupView::stiffnessKnob (3), LX9_ResSetupView::nonlinearKnob (3), LX9_ResSetupView::decayKnob (3) })
    {
        EXPECT_FALSE (view.knobs[k].slider.isEnabled());
        EXPECT_EQ (view.knobs[k].label.findColour (juce::Label::textColourId), juce::Colour (0xff888888));
    }
    EXPECT_TRUE (view.knobs[LX9_ResSetupView::stiffnessKnob (4)].slider.isEnabled());

    // The view does not watch the tree by itself here: propertyChanged is called by hand. It
    // returns true for a property the view handles and enables the knobs again.
    setProperty (juce::Identifier ("spring3on"), 1);
    EXPECT_TRUE (view.propertyChanged (juce::Identifier ("spring3on")));
    EXPECT_TRUE (view.springSwitches[3].isOn);
    EXPECT_TRUE (view.knobs[LX9_ResSetupView::decayKnob (3)].slider.isEnabled());
}

TEST_F (SetupTest, PadlockClicksReachTheRandomiserFlags)
{
    view.setSelectedBar (2);
    // A click on the shown bar's padlock locks that bar alone, so only flag 2 turns false.
    click (view.lockButtons[2], 7.0f, 15.0f);
    const auto flags = view.unlockedBars();
    EXPECT_TRUE (flags[0] && flags[1] && flags[3] && flags[4]);
    EXPECT_FALSE (flags[2]);
}

TEST_F (SetupTest, CaptionsNameTheShownBarAndSpring)
{
    // The bar caption changes with the shown bar, while the spring caption stays pixel for pixel
    // the same.
    const juce::Rectangle<int> barCaption (82, 13, 65, 20), springCaption (314, 13, 80, 20);
    const auto before = paintOnly (view);
    view.setSelectedBar (1);
    const auto after = paintOnly (view);
    EXPECT_FALSE (sameArea (before, after, barCaption));
    EXPECT_TRUE (sameArea (before, after, springCaption));
    EXPECT_TRUE (colourIs (brightestPixel (after, barCaption), vm_headtextcolour, 12));
    EXPECT_TRUE (areaHasDetail (after, { 126, 56, 100, 30 })) << "Rigidity";
    EXPECT_TRUE (pixelIs (after, 243, 200, juce::Colours::black, 0)) << "the divider between bar and spring";
}

//==============================================================================
namespace
{
// `dial` refers to the view's own rigidity dial, so a drag moves the value the view shows and
// writes to the tree.
struct DialTest : ProcessorFixture
{
    LX9_ResDial& dial;
    LX9_ResSetupView view { state };
    DialTest() : dial (view.rigidityDial) { view.setSize (488, 331); }

    // Reads the stiffness stored in the tree for the given bar, converted to double.
    double stored (int bar) const { return (double) state.state.getProperty (LX9_ResDial::stiffnessProperty (bar)); }
};
} // namespace

TEST_F (DialTest, DragsByAFifthPerPixelAndStopsAtTheLimits)
{
    dial.value = 50.0f;
    mouseDown (dial, 20.0f, 20.0f);
    // 10 pixels up at a fifth per pixel adds 2: 50 gives 52. A drag down 300 pixels from the press
    // at y = 20 would take 50 below 0, so the value stops at 0.
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 10.0f);
    EXPECT_FLOAT_EQ (dial.value, 52.0f);
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, -300.0f);
    EXPECT_EQ (dial.value, 100.0f) << "stops at 100";
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, -310.0f);
    EXPECT_EQ (dial.value, 100.0f);
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 300.0f);
    EXPECT_EQ (dial.value, 0.0f) << "stops at 0";
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 320.0f);
    EXPECT_EQ (dial.value, 0.0f);
    mouseUp (dial, 20.0f, 20.0f, 20.0f, 320.0f);
    // Only the release writes to the tree, and it writes the clamped 0.
    EXPECT_EQ (stored (0), 0.0);
}

TEST_F (DialTest, WritesOnlyAtMouseUp)
{
    view.setSelectedBar (2);
    setProperty (LX9_ResDial::stiffnessProperty (2), 30.0);
    // After a tree change, propertyChanged is what loads the stored value into the dial.
    view.propertyChanged (LX9_ResDial::stiffnessProperty (2));
    ASSERT_EQ (dial.value, 30.0f);

    mouseDown (dial, 20.0f, 20.0f);
    EXPECT_TRUE (dial.dragging);
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 15.0f);
    // The value at the release is measured from the press at y = 20. Ten pixels up takes 30 to 32,
    // however many drag events came in between.
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 10.0f);
    EXPECT_EQ (stored (2), 30.0) << "nothing written while dragging";
    mouseUp (dial, 20.0f, 20.0f, 20.0f, 10.0f);
    EXPECT_FALSE (dial.dragging);
    // The release clears the drag's remembered y back to 0.
    EXPECT_EQ (dial.lastY, 0.0f);
    EXPECT_NEAR (stored (2), 32.0, 1e-5);
    // The value is written as a double, not as an integer or a string.
    EXPECT_TRUE (state.state.getProperty (LX9_ResDial::stiffnessProperty (2)).isDouble());
    // Bar 0 keeps its default of 20.
    EXPECT_EQ (stored (0), 20.0) << "other bars untouched";
}

TEST_F (DialTest, PlainClickWritesTheShownValue)
{
    dial.value = 42.0f;
    // A click with no drag still writes the shown value, even when it was never stored.
    click (dial, 20.0f, 20.0f);
    EXPECT_EQ (stored (0), 42.0);
}

TEST_F (DialTest, DragUpFromTheTopChangesNothingAndWritesTheTopAgain)
{
    dial.value = 100.0f;
    setProperty (LX9_ResDial::stiffnessProperty (0), 77.0);
    // At 100 an upward drag cannot raise the value. The release writes 100 anyway, over the 77
    // stored.
    mouseDown (dial, 20.0f, 30.0f);
    mouseDrag (dial, 20.0f, 30.0f, 20.0f, 5.0f);
    EXPECT_EQ (dial.value, 100.0f);
    mouseUp (dial, 20.0f, 30.0f, 20.0f, 5.0f);
    EXPECT_EQ (stored (0), 100.0);
}

TEST_F (DialTest, StoredValueOutsideTheRangeIsShownAsStored)
{
    // A stored value outside 0 to 100 is shown unclamped, with one decimal and a "%".
    setProperty (LX9_ResDial::stiffnessProperty (0), 150.0);
    view.setSelectedBar (0);
    EXPECT_EQ (dial.value, 150.0f);
    EXPECT_EQ (dial.valueText(), "150.0%");
    setProperty (LX9_ResDial::stiffnessProperty (0), -20.0);
    view.setSelectedBar (0);
    EXPECT_EQ (dial.valueText(), "-20.0%");

    // A drag from outside the range moves only back towards it.
    dial.value = 150.0f;
    mouseDown (dial, 20.0f, 20.0f);
    // Above 100 an upward drag changes nothing. A drag 5 pixels down from the press lowers the
    // value by 1, from 150 to 149.
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 10.0f);
    EXPECT_EQ (dial.value, 150.0f) << "above 100 an upward drag does nothing";
    mouseDrag (dial, 20.0f, 20.0f, 20.0f, 15.0f);
    EXPECT_FLOAT_EQ (dial.value, 149.0f);
    mouseUp (dial, 20.0f, 20.0f, 20.0f, 15.0f);

    // The wide text runs out at the dial's left edge rather than being shortened.
    dial.value = 150.0f;
    const auto wide = renderOver (dial);
    dial.value = 5.0f;
    const auto narrow = renderOver (dial);
    // Only the wide "150.0%" reaches x = 0 to 7, so the text overflows to the left rather than
    // being cut short.
    EXPECT_TRUE (areaHasDetail (wide, { 0, 8, 8, 24 }));
    EXPECT_FALSE (areaHasDetail (narrow, { 0, 8, 8, 24 }));
}

TEST_F (DialTest, TextDimsWhileDragging)
{
    dial.value = 55.0f;
    const juce::Rectangle<int> text (0, 8, 48, 24);
    // The value text is drawn in the text colour at rest and in 0xff888888 while the mouse is
    // down.
    EXPECT_TRUE (colourIs (brightestPixel (renderOver (dial), text), vm_textcolour, 12));
    mouseDown (dial, 20.0f, 20.0f);
    EXPECT_TRUE (colourIs (brightestPixel (renderOver (dial), text), juce::Colour (0xff888888), 12));
    mouseUp (dial, 20.0f, 20.0f, 20.0f, 20.0f);
    const auto image = renderOver (dial);
    // The up and down arrows, drawn above and below the value text.
    EXPECT_TRUE (pixelIs (image, 24, 2, juce::Colour (0xff666666), 8)) << "the up arrow";
    EXPECT_TRUE (pixelIs (image, 24, 37, juce::Colour (0xff666666), 8)) << "the down arrow";
}

//==============================================================================
namespace
{
// A control view on the fixture's state, at the panel's size.
struct ControlTest : ProcessorFixture
{
    LX9_ResControlView view { state };
    ControlTest() { view.setSize (488, 318); }
};

struct Caption
{
    juce::String text;
    juce::Rectangle<int> area;
    float height;
    juce::Colour colour;
    juce::Justification justification;
};

// The control panel's own painting, drawn from the captions it must show.
juce::Image expectedControlPanel (int inputBar)
{
    // Draws the panel the way the view must: the shared background, a one-pixel black divider at x
    // = 193, then each caption in its area, font size, colour and alignment.
    const auto text = vm_textcolour, head = vm_headtextcolour;
    const auto left = juce::Justification (juce::Justification::left), centred = juce::Justification (juce::Justification::centred);
    std::vector<Caption> captions {
        { "Bar " + juce::String (inputBar + 1), { 135, 247, 60, 20 }, 14.0f, text, left },
        { "Sweep", { 135, 276, 60, 20 }, 14.0f, text, left },
        { "rate", { 135, 289, 60, 20 }, 14.0f, text, left },
        { "Limiter", { 222, 286, 50, 20 }, 14.0f, text, left },
        { "Global springs", { 0, 10, 190, 20 }, 18.0f, head, centred },
        { "Output mix", { 190, 10, 298, 20 }, 18.0f, head, centred },
        { "Resonator input", { 40, 207, 120, 20 }, 18.0f, head, left },
    };
    const char* meterNames[] = { "Driver", "Bar1", "Bar2", "Bar3", "Bar4", "Bar5" };
    const int meterX[] = { 222, 263, 304, 345, 386, 427 };
    // Meter x positions step by 41 pixels. Each caption box starts 2 pixels left and is 35 wide,
    // so its centre matches that of a 31-wide meter: 222 + 15.5 = 220 + 17.5.
    for (int i = 0; i < 6; ++i)
        captions.push_back ({ meterNames[i], { meterX[i] - 2, 53, 35, 20 }, 14.0f, text, centred });

    juce::Image image (juce::Image::ARGB, 488, 318, true);
    juce::Graphics g (image);
    lx9::paintPanelBackground (g, 488, 318, 100.0f);
    g.setColour (juce::Colours::black);
    g.fillRect (193, 0, 1, 318);
    for (const auto& c : captions)
    {
        g.setColour (c.colour);
        g.setFont (c.height);
        g.drawText (c.text, c.area, c.justification, true);
    }
    return image;
}
} // namespace

TEST_F (ControlTest, Captions)
{
    for (int bar : { 0, 3 })
    {
        // The input bar parameter is zero-based: 0 is captioned "Bar 1" and 3 is "Bar 4".
        setParameter (quorvane::kParam_InputBar_ID, (float) bar);
        const auto image = paintOnly (view);
        // A tolerance of 0: the view's painting must match the expected image pixel for pixel.
        EXPECT_TRUE (sameArea (image, expectedControlPanel (bar), image.getBounds(), 0)) << "input bar " << bar;
    }
    EXPECT_EQ (view.stiffnessKnob.label.getText(), "Stiffness");
    EXPECT_EQ (view.nonlinearKnob.label.getText(), "Nonlinear");
    EXPECT_EQ (view.stiffnessKnob.slider.getTextFromValue (1.0), "1.00x");
}

TEST_F (ControlTest, LayoutOfMetersAndSliders)
{
    EXPECT_EQ (view.meters[0].getBounds(), juce::Rectangle<int> (222, 85, 31, 180));
    EXPECT_EQ (view.meters[5].getBounds(), juce::Rectangle<int> (427, 85, 31, 180));
    EXPECT_EQ (view.limiterView.getBounds(), juce::Rectangle<int> (280, 288, 180, 17));
    EXPECT_EQ (view.inputBarSlider.getBounds(), juce::Rectangle<int> (20, 250, 110, 15));
    EXPECT_EQ (view.inputMovSlider.getBounds(), juce::Rectangle<int> (20, 284, 110, 15));

    // Meter 0 is the driver and meters 1 to 5 are bars 1 to 5. The zero-based parameter "bar2gain"
    // is therefore meter 3's fader.
    view.meters[3].fader.setValue (12.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameter ("bar2gain"), 12.0f) << "meter 3 is the third bar's gain fader";
}

TEST_F (ControlTest, MetersFollowThePublishedPeaks)
{
    // Meter 0 shows the exciter peak on both of its levels. Meter 2 shows barPeakA[1] and
    // barPeakB[1]: a peak of 0.1 reads as about two thirds and 0 reads as 0. The limiter's
    // reduction is 1 minus its gain, so 0.25 gives 0.75.
    processor.exciterPeak.store (1.0f);
    processor.barPeakA[1].store (0.1f);
    processor.barPeakB[1].store (0.0f);
    processor.limiterGain.store (0.25f);
    view.pollMeters (processor);
    EXPECT_FLOAT_EQ (view.meters[0].levelA, 1.0f);
    EXPECT_FLOAT_EQ (view.meters[0].levelB, 1.0f);
    EXPECT_NEAR (view.meters[2].levelA, 1.0f - 0.33333397f, 1e-6f);
    EXPECT_EQ (view.meters[2].levelB, 0.0f);
    EXPECT_FLOAT_EQ (view.limiterView.reduction, 0.75f);

    processor.exciterPeak.store (0.0f);
    view.pollMeters (processor);
    // A lower peak does not pull the level down at the next poll. The meter falls on its own.
    EXPECT_FLOAT_EQ (view.meters[0].levelA, 1.0f) << "the meter falls by itself, not by the poll";
}

TEST_F (ControlTest, StrikersDisableTheInputBarSlider)
{
    // Only EType 5 disables the input bar slider. The repeated 5 checks that it is disabled again
    // after other types have enabled it.
    for (int etype : { 5, 1, 4, 9, 5, 0 })
    {
        setProperty (quorvane::kProp_EType_ID, etype);
        EXPECT_TRUE (view.propertyChanged (quorvane::kProp_EType_ID));
        EXPECT_EQ (view.inputBarSlider.isEnabled(), etype != 5) << "etype " << etype;
    }
    // propertyChanged returns false for a property the view does not handle.
    EXPECT_FALSE (view.propertyChanged (quorvane::kProp_GDOn_ID));
}
