// The output mix meters and the limiter's gain-reduction view.
#include "EditorTestHelpers.h"

#include "LX9_GainMeters.h"
#include "LX9_LimiterView.h"

#include <cmath>

using namespace edtest;

namespace
{
struct MeterTest : ::testing::Test
{
    LX9_GainMeters meter;
    MeterTest() { meter.setSize (31, 180); }

    // The meter's own drawing (the fader thumb is a child and left out).
    juce::Image draw() { return paintOnly (meter); }

    // Pixel rows of bar A (x = 7) and bar B (x = 23) between the dark gaps.
    static constexpr int kBarAx = 7, kBarBx = 23;
};
} // namespace

TEST_F (MeterTest, VerticalLayoutAndFader)
{
    EXPECT_TRUE (meter.vertical);
    EXPECT_EQ (meter.fader.getBounds(), juce::Rectangle<int> (0, -5, 31, 190));
    EXPECT_EQ (meter.fader.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (meter.fader.getTextBoxPosition(), juce::Slider::NoTextBox);

    LX9_GainMeters wide;
    wide.setSize (180, 31);
    EXPECT_FALSE (wide.vertical);
    EXPECT_EQ (wide.fader.getBounds(), juce::Rectangle<int> (-4, -3, 188, 37));
    EXPECT_EQ (wide.fader.getSliderStyle(), juce::Slider::LinearHorizontal);
}

TEST_F (MeterTest, LevelsFallWhilePainting)
{
    meter.levelA = 0.5f;
    meter.levelB = 0.2f;
    draw();
    EXPECT_FLOAT_EQ (meter.levelA, 0.485f);
    EXPECT_FLOAT_EQ (meter.levelB, 0.185f);
    for (int paint = 0; paint < 40; ++paint)
        draw();
    EXPECT_EQ (meter.levelA, 0.0f) << "a level never goes below zero";
    EXPECT_EQ (meter.levelB, 0.0f);
}

TEST_F (MeterTest, BarHeightFollowsTheArcsineScale)
{
    meter.levelA = 0.5f; // shown at 0.485: 0.7 asin (0.485) of the height, top at y = 116.2
    const auto image = draw();
    const auto bar = LX9_GainMeters::barColour();
    EXPECT_EQ (bar, juce::Colour (0xff669dff));
    EXPECT_TRUE (pixelIs (image, kBarAx, 118, bar));
    EXPECT_TRUE (pixelIs (image, kBarAx, 178, bar));
    EXPECT_TRUE (pixelIs (image, kBarAx, 112, vm_sectioncolour)) << "above the bar";
    EXPECT_TRUE (pixelIs (image, kBarAx, 115, juce::Colour (0xff050505))) << "a gap between segments";
    EXPECT_TRUE (pixelIs (image, kBarBx, 178, vm_sectioncolour)) << "bar B at 0 is empty";
    EXPECT_TRUE (pixelIs (image, 15, 100, vm_sectioncolour)) << "between the bars";
}

TEST_F (MeterTest, FullLevelFillsToTheTopAndTinyLevelsShowNothing)
{
    meter.levelA = 1.0f;    // after the fall step 0.985: 0.7 asin (0.985) = 97.8 % of the height
    meter.levelB = 0.0009f; // after the fall step below 0.001: shown as 0
    const auto image = draw();
    const auto bar = LX9_GainMeters::barColour();
    EXPECT_TRUE (pixelIs (image, kBarAx, 4, bar)) << "the top segment is lit";
    EXPECT_TRUE (pixelIs (image, kBarAx, 0, juce::Colour (0xff050505)));
    EXPECT_EQ (meter.levelB, 0.0f);
    EXPECT_TRUE (pixelIs (image, kBarBx, 178, vm_sectioncolour));
    EXPECT_TRUE (pixelIs (image, kBarBx, 4, vm_sectioncolour));
}

TEST_F (MeterTest, LevelsPastFullScaleAreDrawnFullNotBroken)
{
    meter.levelA = 1.5f; // beyond what the editor ever holds: drawn as a full, clipped bar
    meter.levelB = std::numeric_limits<float>::quiet_NaN();
    const auto image = draw();
    EXPECT_TRUE (pixelIs (image, kBarAx, 4, LX9_GainMeters::barColour()));
    EXPECT_TRUE (pixelIs (image, kBarBx, 178, vm_sectioncolour));
}

TEST_F (MeterTest, PeaksMapToTheSixtyDecibelScale)
{
    EXPECT_NEAR (LX9_GainMeters::meterPosition (0.0f), 0.0f, 1e-5f) << "-60 dB and below at the bottom";
    EXPECT_NEAR (LX9_GainMeters::meterPosition (0.001f), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ (LX9_GainMeters::meterPosition (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (LX9_GainMeters::meterPosition (4.0f), 1.0f);
    EXPECT_NEAR (LX9_GainMeters::meterPosition (0.1f), 1.0f - 0.33333397f, 1e-6f);
    EXPECT_NEAR (LX9_GainMeters::meterPosition (std::numeric_limits<float>::quiet_NaN()), 0.0f, 1e-5f);

    meter.hold (0.6f, 0.2f);
    meter.hold (0.3f, 0.4f);
    EXPECT_EQ (meter.levelA, 0.6f) << "peak hold: only upwards";
    EXPECT_EQ (meter.levelB, 0.4f);
}

TEST_F (MeterTest, FaderThumbOverTheMeter)
{
    meter.fader.setRange (0.0, 100.0);
    meter.fader.setValue (100.0, juce::dontSendNotification);
    const auto image = snapshot (meter);
    // At the top of its travel the thumb sits over the top of the meter.
    EXPECT_TRUE (areaHasDetail (image, { 0, 0, 31, 12 }, 8));
}

//==============================================================================
namespace
{
// Left edge of the grey marker: first fully covered pixel in the middle of the view.
int markerLeft (const juce::Image& image)
{
    for (int x = 0; x < image.getWidth(); ++x)
        if (colourDistance (image.getPixelAt (x, 5), juce::Colour (0xff808080)) <= 2)
            return x;
    return -1;
}
} // namespace

TEST (LimiterView, MarkerMovesRightWithTheReduction)
{
    LX9_LimiterView view;
    view.setSize (180, 17);

    view.reduction = 0.0f;
    auto image = snapshot (view);
    EXPECT_EQ (markerLeft (image), 5) << "no reduction: marker at x = 5";
    EXPECT_EQ (view.reduction, 0.0f);
    EXPECT_TRUE (pixelIs (image, 0, 0, vm_sectioncolour));

    view.reduction = 1.0f;
    image = snapshot (view);
    // The paint's fall step comes first: 0.99 is drawn, 5 + 0.93 * 180 * 0.99 = 170.7.
    EXPECT_FLOAT_EQ (view.reduction, 0.99f);
    EXPECT_EQ (markerLeft (image), 171);

    view.reduction = 0.005f;
    snapshot (view);
    EXPECT_EQ (view.reduction, 0.0f) << "the fall stops at zero";
}

//==============================================================================
// The editor's tick asks a meter for a paint only when the drawing would move by a
// pixel or more; without a paint the level falls all the same.
TEST_F (MeterTest, RepaintsOnlyWhenABarWouldMoveAPixel)
{
    draw(); // silence drawn
    EXPECT_FALSE (meter.repaintIfMoved()) << "silence stays silent without a paint";

    meter.hold (0.5f, 0.0f);
    EXPECT_TRUE (meter.repaintIfMoved()) << "a new peak";
    draw();
    // The same peak held again and again: the drawing stands still.
    for (int tick = 0; tick < 10; ++tick)
    {
        meter.hold (0.5f, 0.0f);
        EXPECT_FALSE (meter.repaintIfMoved()) << "tick " << tick;
    }
    // Peaks that move the bar's top by less than a pixel (180 px high) are not drawn.
    meter.hold (0.5005f, 0.0f);
    EXPECT_FALSE (meter.repaintIfMoved());
    meter.hold (0.52f, 0.0f);
    EXPECT_TRUE (meter.repaintIfMoved()) << "about 3 pixels higher";
    draw();

    // After the peak the bars fall, each step drawn, down to an empty meter and no more.
    int paints = 0;
    while (meter.repaintIfMoved() && paints < 100)
    {
        draw();
        ++paints;
    }
    EXPECT_EQ (meter.levelA, 0.0f);
    EXPECT_GT (paints, 30);
    EXPECT_LT (paints, 40) << "one paint per fall step of 0.015";
    EXPECT_FALSE (meter.repaintIfMoved());
}

TEST (GainMeterFall, ALevelFallsAtThePaintsPaceWhenNothingIsDrawn)
{
    // A meter too short for a fall step to move its bar by a pixel (here 20 pixels
    // wide, lying down): the tick takes the fall step itself, and the level still
    // reaches zero.
    LX9_GainMeters meter;
    meter.setSize (20, 8);
    meter.levelA = 0.1f;
    for (int tick = 0; tick < 20; ++tick)
        if (meter.repaintIfMoved())
            paintOnly (meter);
    EXPECT_EQ (meter.levelA, 0.0f);
    EXPECT_EQ (meter.drawnA, 0.0f) << "the empty bar was drawn";
}

TEST (LimiterView, RepaintsOnlyWhenTheMarkerMoves)
{
    LX9_LimiterView view;
    view.setSize (180, 17);
    snapshot (view);
    EXPECT_FALSE (view.show (0.0f)) << "no reduction, nothing to draw";
    EXPECT_TRUE (view.show (0.2f));
    snapshot (view);
    EXPECT_FALSE (view.show (0.2f)) << "the same reduction: the marker stands";
    EXPECT_FALSE (view.show (0.2f + 0.003f)) << "half a pixel";
    EXPECT_TRUE (view.show (0.25f));
    snapshot (view);
    EXPECT_TRUE (view.show (0.0f)) << "back to rest";
    snapshot (view);
    EXPECT_EQ (markerLeft (snapshot (view)), 5);
    EXPECT_FALSE (view.show (0.0f));
}
