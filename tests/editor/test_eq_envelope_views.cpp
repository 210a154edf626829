// The equaliser graph (band choice, drags, change gestures, drawing) and the
// filter envelope picture.
#include "LX9_EQView.h"
#include "LX9_EnvelopeView.h"
#include "PanelTestKit.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane;
using paneltest::mouse;

namespace
{
// What a host hears of the parameters: values and change gestures, in order.
struct HostEar : juce::AudioProcessorListener
{
    // Only gesture begins and ends are recorded, as "begin id" or "end id" in arrival order; value
    // changes are ignored.
    std::vector<std::string> gestures;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor* p, int index) override
    {
        gestures.push_back ("begin " + name (p, index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor* p, int index) override
    {
        gestures.push_back ("end " + name (p, index));
    }
    static std::string name (juce::AudioProcessor* p, int index)
    {
        // Looks the parameter up by index and returns its ID string.
        auto* param = dynamic_cast<juce::AudioProcessorParameterWithID*> (p->getParameters()[index]);
        return param->paramID.toStdString();
    }
};

struct EQViewTest : ::testing::Test
{
    QuorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    LX9_EQView view { state };
    HostEar host;

    void SetUp() override
    {
        view.setBounds (0, 0, 400, 200);
        // The listener is removed in TearDown because host is destroyed before processor.
        processor.addListener (&host);
        // Keep the points where the parameters put them, as the editor does.
        for (auto id : { kParam_EQLowFreq_ID, kParam_EQLowGain_ID, kParam_EQMidFreq_ID, kParam_EQMidGain_ID,
                         kParam_EQHighFreq_ID, kParam_EQHighGain_ID })
            view.mirrorParameter (id, value (id));
    }
    void TearDown() override { processor.removeListener (&host); }

    // Reads the parameter's raw value from its atomic.
    float value (const char* id) { return state.getRawParameterValue (id)->load(); }

    void press (juce::Point<float> p) { view.mouseDown (mouse (view, p, p, false)); }
    void drag (juce::Point<float> from, juce::Point<float> to)
    {
        // Each drag is followed by mirroring all six parameters back into the view, so the points
        // match what was written.
        view.mouseDrag (mouse (view, to, from, true));
        // The editor's parameter listener brings the values back as coordinates.
        for (auto id : { kParam_EQLowFreq_ID, kParam_EQLowGain_ID, kParam_EQMidFreq_ID, kParam_EQMidGain_ID,
                         kParam_EQHighFreq_ID, kParam_EQHighGain_ID })
            view.mirrorParameter (id, value (id));
    }
    void release (juce::Point<float> from, juce::Point<float> to) { view.mouseUp (mouse (view, to, from, true)); }
    // A full press, drag and release with one drag step.
    void gesture (juce::Point<float> from, juce::Point<float> to)
    {
        press (from);
        drag (from, to);
        release (from, to);
    }
};
} // namespace

TEST_F (EQViewTest, APressChoosesTheBandByItsXAlone)
{
    struct Case
    {
        float x;
        LX9_EQView::Band band;
    };
    // The band depends on x alone: below 122 is low, 122 to 270 is mid, and above 270 is high.
    // Each x is tried near the top and the bottom.
    const Case cases[] = { { 0.0f, LX9_EQView::low }, { 121.9f, LX9_EQView::low }, { 122.0f, LX9_EQView::mid },
                           { 200.0f, LX9_EQView::mid }, { 270.0f, LX9_EQView::mid }, { 270.1f, LX9_EQView::high },
                           { 399.0f, LX9_EQView::high } };
    for (const auto& c : cases)
    {
        for (float y : { 5.0f, 190.0f })
        {
            press ({ c.x, y });
            EXPECT_EQ (view.getBand(), c.band) << "x = " << c.x;
            release ({ c.x, y }, { c.x, y });
        }
    }
}

TEST_F (EQViewTest, PressesAt122And270DragTheMidPeak)
{
    const float lowFreq = value (kParam_EQLowFreq_ID), highFreq = value (kParam_EQHighFreq_ID);
    // A press and release at one point put the mid peak there. x 122 gives 500 Hz and x 270 gives
    // 5000 Hz, while the low and high frequencies stay put.
    gesture ({ 122.0f, 100.0f }, { 122.0f, 100.0f });
    EXPECT_NEAR (value (kParam_EQMidFreq_ID), 500.0f, 0.01f);
    gesture ({ 270.0f, 100.0f }, { 270.0f, 100.0f });
    EXPECT_NEAR (value (kParam_EQMidFreq_ID), 5000.0f, 0.01f);
    EXPECT_EQ (value (kParam_EQLowFreq_ID), lowFreq);
    EXPECT_EQ (value (kParam_EQHighFreq_ID), highFreq);
}

TEST_F (EQViewTest, TheLowCornerStopsAtItsLimits)
{
    // Dragging far up-left clamps the low corner at 20 Hz and 10 dB, drawn at (14, 8). Far
    // down-right clamps it at 500 Hz and -20 dB, drawn at (118, 196).
    gesture ({ 40.0f, 150.0f }, { -300.0f, -300.0f });
    EXPECT_NEAR (value (kParam_EQLowFreq_ID), 20.0f, 1e-3f);
    EXPECT_NEAR (value (kParam_EQLowGain_ID), 10.0f, 1e-3f);
    EXPECT_NEAR (view.getLowPoint().x, 14.0f, 1e-3f);
    EXPECT_NEAR (view.getLowPoint().y, 8.0f, 1e-3f);

    gesture ({ 40.0f, 150.0f }, { 1000.0f, 1000.0f });
    EXPECT_NEAR (value (kParam_EQLowFreq_ID), 500.0f, 1e-3f);
    EXPECT_NEAR (value (kParam_EQLowGain_ID), -20.0f, 1e-3f);
    EXPECT_NEAR (view.getLowPoint().x, 118.0f, 1e-3f);
    EXPECT_NEAR (view.getLowPoint().y, 196.0f, 1e-3f);
}

TEST_F (EQViewTest, EachPointFollowsTheMouseInsideItsBand)
{
    struct Case
    {
        juce::Point<float> press, to;
        int band;
    };
    // Each case presses and drags inside one band and then reads that band's point.
    const Case cases[] = { { { 40, 150 }, { 60, 120 }, 0 }, { { 200, 30 }, { 170, 80 }, 1 },
                           { { 350, 171 }, { 300, 40 }, 2 } };
    for (const auto& c : cases)
    {
        gesture (c.press, c.to);
        const auto p = c.band == 0 ? view.getLowPoint() : (c.band == 1 ? view.getMidPoint() : view.getHighPoint());
        // Parameters keep two decimals (a step is at most 0.07 pixels).
        EXPECT_NEAR (p.x, c.to.x, 0.04f) << "band " << c.band;
        EXPECT_NEAR (p.y, c.to.y, 0.04f) << "band " << c.band;
    }
}

TEST_F (EQViewTest, TheMidTipRisesAboveTheViewAndIsClippedThere)
{
    // Dragging far up clamps the mid gain at 10 dB, which puts the point at y = -10, above the
    // view.
    gesture ({ 200.0f, 30.0f }, { 195.0f, -400.0f });
    EXPECT_NEAR (value (kParam_EQMidGain_ID), 10.0f, 1e-3f);
    EXPECT_NEAR (view.getMidPoint().y, -10.0f, 1e-3f);

    const auto image = paneltest::snapshot (view);
    // The rounded tip runs out at the very top rows of the graph.
    int top = 200;
    const int x = juce::roundToInt (view.getMidPoint().x);
    for (int y = 0; y < 200; ++y)
        if (image.getPixelAt (x, y).getBrightness() > 0.25f)
        {
            top = y;
            break;
        }
    EXPECT_LT (top, 8);
}

TEST_F (EQViewTest, AHostSeesOneClosedGesturePerBandForEveryDrag)
{
    // One press, two drags and one release must give one begin and one end for each of the low
    // band's two parameters.
    press ({ 40.0f, 150.0f });
    drag ({ 40.0f, 150.0f }, { 50.0f, 140.0f });
    drag ({ 40.0f, 150.0f }, { 60.0f, 130.0f });
    release ({ 40.0f, 150.0f }, { 60.0f, 130.0f });
    const std::vector<std::string> expected { "begin eqlowfreq", "begin eqlowgain", "end eqlowfreq", "end eqlowgain" };
    EXPECT_EQ (host.gestures, expected);
}

TEST_F (EQViewTest, GesturesAreClosedEvenWhenTheEqualiserIsSwitchedOffMidDrag)
{
    press ({ 300.0f, 171.0f });
    drag ({ 300.0f, 171.0f }, { 320.0f, 150.0f });
    // Switching off after the first drag: the next drag writes nothing, but the release still
    // closes both open gestures.
    view.setEQEnabled (false);
    const float freq = value (kParam_EQHighFreq_ID);
    drag ({ 300.0f, 171.0f }, { 380.0f, 20.0f });
    EXPECT_EQ (value (kParam_EQHighFreq_ID), freq) << "a switched-off graph ignores the drag";
    release ({ 300.0f, 171.0f }, { 380.0f, 20.0f });
    const std::vector<std::string> expected { "begin eqhighfreq", "begin eqhighgain", "end eqhighfreq",
                                              "end eqhighgain" };
    EXPECT_EQ (host.gestures, expected);

    // Switched back on, a release without a press ends nothing.
    view.setEQEnabled (true);
    // With no press before it, this release must leave the four recorded gestures unchanged.
    release ({ 0, 0 }, { 0, 0 });
    EXPECT_EQ (host.gestures.size(), 4u);
}

TEST_F (EQViewTest, AGraphClosedMidDragLeavesNoGestureOpen)
{
    {
        // The inner block destroys this second view while its drag is open, so its destruction has
        // to end the mid band's gestures.
        LX9_EQView other (state);
        other.setBounds (0, 0, 400, 200);
        other.mouseDown (mouse (other, { 200, 30 }, { 200, 30 }, false));
        other.mouseDrag (mouse (other, { 210, 40 }, { 200, 30 }, true));
    }
    const std::vector<std::string> expected { "begin eqmidfreq", "begin eqmidgain", "end eqmidfreq", "end eqmidgain" };
    EXPECT_EQ (host.gestures, expected);
}

TEST_F (EQViewTest, ASwitchedOffGraphIgnoresTheMouse)
{
    view.setEQEnabled (false);
    const float before[] = { value (kParam_EQLowFreq_ID), value (kParam_EQLowGain_ID) };
    gesture ({ 40.0f, 150.0f }, { 100.0f, 20.0f });
    EXPECT_EQ (value (kParam_EQLowFreq_ID), before[0]);
    EXPECT_EQ (value (kParam_EQLowGain_ID), before[1]);
    EXPECT_TRUE (host.gestures.empty());

    // Pressed while off and switched on mid-drag: the press opened no gesture, so the
    // drag writes nothing the host could not attribute.
    press ({ 40.0f, 150.0f });
    view.setEQEnabled (true);
    drag ({ 40.0f, 150.0f }, { 100.0f, 20.0f });
    release ({ 40.0f, 150.0f }, { 100.0f, 20.0f });
    EXPECT_EQ (value (kParam_EQLowFreq_ID), before[0]);
    EXPECT_EQ (value (kParam_EQLowGain_ID), before[1]);
    EXPECT_TRUE (host.gestures.empty());
}

TEST_F (EQViewTest, OutlinesDimWhenOffWhileTheFillStays)
{
    // Default: low shelf at -5 dB, its fill spans from 0 dB down to the shelf.
    const auto on = paneltest::snapshot (view);
    view.setEQEnabled (false);
    const auto off = paneltest::snapshot (view);

    // Fill inside the low shelf, left of its corner.
    const int fy = juce::roundToInt ((70.0f + view.getLowPoint().y) / 2.0f);
    EXPECT_EQ (on.getPixelAt (8, fy), off.getPixelAt (8, fy));
    EXPECT_NE (on.getPixelAt (8, fy), juce::Colour (0xff080808)) << "the band's area is tinted";

    // The shelf's flat outline at its gain level.
    const int ly = juce::roundToInt (view.getLowPoint().y);
    float brightOn = 0, brightOff = 0;
    // The outline is searched one row above and below the shelf's rounded row.
    for (int y = ly - 1; y <= ly + 1; ++y)
    {
        brightOn = std::max (brightOn, on.getPixelAt (8, y).getBrightness());
        brightOff = std::max (brightOff, off.getPixelAt (8, y).getBrightness());
    }
    EXPECT_GT (brightOn, 0.38f);
    EXPECT_LT (brightOff, 0.3f);
    EXPECT_GT (brightOn, brightOff + 0.12f);
}

TEST_F (EQViewTest, TheGraphSitsInARoundedDarkBoxWithItsGrid)
{
    const auto image = paneltest::snapshot (view);
    // The corner outside the rounding, the graph's background and a band border are each checked
    // for their exact colour.
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff0d0d0d)) << "the corner outside the rounding";
    EXPECT_EQ (image.getPixelAt (60, 190), juce::Colour (0xff080808));
    EXPECT_EQ (image.getPixelAt (120, 190), juce::Colour (0xff1a1a1a)) << "a band border";
}

//==============================================================================
namespace
{
struct EnvelopeCase
{
    juce::Image image;
    LX9_EnvelopeView view;
    // Sets 190 by 90 bounds and the four stage values and the enabled flag, then returns a
    // snapshot.
    juce::Image paint (float a, float d, float s, float r, bool enabled = true)
    {
        view.setBounds (0, 0, 190, 90);
        view.attack = a;
        view.decay = d;
        view.sustain = s;
        view.release = r;
        view.enabled = enabled;
        return paneltest::snapshot (view);
    }
};

// Returns the highest brightness in column x for rows y0 to y1 inclusive.
float brightestInColumn (const juce::Image& image, int x, int y0, int y1)
{
    float b = 0.0f;
    for (int y = y0; y <= y1; ++y)
        b = std::max (b, image.getPixelAt (x, y).getBrightness());
    return b;
}
} // namespace

TEST (EnvelopeView, SustainZeroLiesOnTheBaselineAndOneLevelWithThePeak)
{
    EnvelopeCase c;
    // Attack 1, decay 1: the sustain stretch runs from x = 3 + 2 * 18.4 to 3 + 3 * 18.4.
    const int x = juce::roundToInt (3.0f + 2.5f * 18.4f);
    auto image = c.paint (1.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_GT (brightestInColumn (image, x, 85, 88), 0.25f) << "on the baseline";
    EXPECT_LT (brightestInColumn (image, x, 3, 80), 0.1f) << "nothing above it";

    image = c.paint (1.0f, 1.0f, 1.0f, 1.0f);
    EXPECT_GT (brightestInColumn (image, x, 2, 4), 0.25f) << "level with the attack peak at y = 3";
    const int peak = juce::roundToInt (3.0f + 18.4f);
    EXPECT_GT (brightestInColumn (image, peak, 2, 4), 0.25f);
}

TEST (EnvelopeView, TheLongestEnvelopeEndsThreePixelsBeforeTheEdge)
{
    // Attack 1, decay 6, a one-unit sustain stretch and release 2 make 10 units. At 18.4 pixels
    // each that is 184 pixels, from x 3 to 187.
    const auto path = LX9_EnvelopeView::envelopePath (1.0f, 6.0f, 0.5f, 2.0f, 190.0f, 90.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getRight(), 187.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getX(), 3.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getY(), 3.0f);
    EXPECT_FLOAT_EQ (path.getBounds().getBottom(), 87.0f);

    EnvelopeCase c;
    const auto image = c.paint (1.0f, 6.0f, 0.5f, 2.0f);
    EXPECT_GT (brightestInColumn (image, 185, 60, 88), 0.3f) << "the release still falls here";
    // Rows 40 to 79 of column 188 must stay the background colour 0xff050505.
    for (int y = 40; y < 80; ++y) // above the rounded corner
        EXPECT_EQ (image.getPixelAt (188, y), juce::Colour (0xff050505)) << "ended before x = 188, y = " << y;
}

TEST (EnvelopeView, TheOutlineIsBrightOnlyWhileTheEnvelopeActs)
{
    EnvelopeCase c;
    // With attack 0 the peak is at x 3. Decay 1 at level 1 runs flat to 21.4, and the sustain runs
    // to 39.8, so x = 31 falls inside the flat line at y 3.
    const int x = juce::roundToInt (3.0f + 1.5f * 18.4f); // middle of a flat sustain at level 1 after decay 1
    const float bright = brightestInColumn (c.paint (0.0f, 1.0f, 1.0f, 1.0f, true), x, 2, 4);
    const float dim = brightestInColumn (c.paint (0.0f, 1.0f, 1.0f, 1.0f, false), x, 2, 4);
    EXPECT_GT (bright, 0.35f);
    EXPECT_LT (dim, 0.25f);
    EXPECT_GT (bright, dim + 0.15f);
}
