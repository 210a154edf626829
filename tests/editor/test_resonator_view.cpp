// The resonator drawing: bar and spring geometry, clicks, drags and the
// "Rand"/"Undo" requests, checked as a user would see and use them.
#include "PanelTestKit.h"
#include "LX9_ResonatorView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quorvane;
using paneltest::mouse;

namespace
{
// Members are built in declaration order, so the processor must come first: the state reference
// and then the view are taken from it, and moving either above the processor would bind them to an
// object not yet constructed.
struct ResonatorViewTest : ::testing::Test
{
    QuorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    // The view works on the processor's own value tree, so every write the view makes can be read
    // back through state.state in the tests below.
    LX9_ResonatorView view { state };

    // The fixed pixel coordinates used below are read against these bounds. For example, the
    // centre (224, 270) has half of the 448-pixel width as its x.
    void SetUp() override { view.setBounds (0, 0, 448, 653); }

    // Painting rebuilds the hit areas, as it does on screen before any click.
    juce::Image paint() { return paneltest::snapshot (view); }

    // The mouse event gets the current point and then the press point; a press is its own origin
    // and is never marked as moved.
    void press (juce::Point<float> p) { view.mouseDown (mouse (view, p, p, false)); }
    // Each drag event carries the original press point, not the previous drag point, so the view
    // can measure the whole movement of the gesture.
    void drag (juce::Point<float> from, juce::Point<float> to) { view.mouseDrag (mouse (view, to, from, true)); }
    // A release counts as moved only when it ends away from where the press began, so releasing on
    // the press point is a plain click.
    void release (juce::Point<float> from, juce::Point<float> to) { view.mouseUp (mouse (view, to, from, from != to)); }

    // A whole gesture: press, move through the given points, release at the last.
    void gesture (juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        // With an empty path no drag is sent and the release lands on the press point, which is
        // how a click without movement is made.
        press (from);
        auto last = from;
        for (auto p : path)
        {
            drag (from, p);
            last = p;
        }
        release (from, last);
    }

    // Springs are scanned from 0 upward, so where dots overlap the lowest-numbered spring wins. A
    // point counts as a hit when it lies within 7 pixels of either end's dot; -1 means no dot was
    // hit.
    int hitSpringEnd (juce::Point<float> p)
    {
        for (int s = 0; s < 10; ++s)
            for (int end = 0; end < 2; ++end)
                if (view.getEndDot (s, end).getDistanceFrom (p) < 7.0f)
                    return s;
        return -1;
    }
};

// Identifies one end of a spring (end 0 or 1) and the segment its dot slides on, from (x1, y1) to
// (x2, y2).
struct SegmentCase
{
    int spring, end;
    float x1, y1, x2, y2;
};
// Where each end of each spring slides, to a tenth of a pixel.
const SegmentCase kSegments[] = {
    { 0, 0, 240.2f, 304.0f, 245.8f, 443.9f }, { 0, 1, 251.1f, 295.6f, 328.2f, 323.6f },
    { 1, 0, 246.2f, 455.9f, 251.9f, 596.8f }, { 1, 1, 340.5f, 328.0f, 412.8f, 354.2f },
    { 2, 0, 258.8f, 264.8f, 338.6f, 287.8f }, { 2, 1, 259.1f, 249.0f, 311.6f, 180.9f },
    { 3, 0, 350.1f, 291.1f, 428.0f, 313.6f }, { 3, 1, 320.4f, 169.2f, 379.0f, 93.2f },
    { 4, 0, 231.7f, 232.4f, 284.7f, 154.8f }, { 4, 1, 216.2f, 232.3f, 163.2f, 154.7f },
    { 5, 0, 292.6f, 143.3f, 344.6f, 67.3f }, { 5, 1, 156.4f, 144.8f, 103.3f, 67.2f },
    { 6, 0, 188.4f, 248.3f, 128.6f, 170.7f }, { 6, 1, 189.0f, 264.8f, 105.4f, 288.9f },
    { 7, 0, 121.2f, 161.2f, 68.1f, 92.3f }, { 7, 1, 92.9f, 292.5f, 21.8f, 313.1f },
    { 8, 0, 195.2f, 296.2f, 118.1f, 324.2f }, { 8, 1, 207.7f, 306.5f, 202.2f, 444.4f },
    { 9, 0, 104.9f, 328.9f, 35.3f, 354.1f }, { 9, 1, 201.7f, 456.4f, 196.2f, 596.2f },
};
} // namespace

TEST_F (ResonatorViewTest, EverySpringEndSlidesAlongItsSegmentToATenthOfAPixel)
{
    for (const auto& c : kSegments)
    {
        // The end is printed one-based to match the Pos1 and Pos2 property names, so getSpringPos
        // (7, 1) is Spring7Pos2.
        SCOPED_TRACE ("spring " + std::to_string (c.spring) + " end " + std::to_string (c.end + 1));
        const auto& seg = view.getSegment (c.spring, c.end);
        // The table is rounded to 0.1 px, so the true points lie within 0.05 of it.
        EXPECT_NEAR (seg.start.x, c.x1, 0.051f);
        EXPECT_NEAR (seg.start.y, c.y1, 0.051f);
        EXPECT_NEAR (seg.end.x, c.x2, 0.051f);
        EXPECT_NEAR (seg.end.y, c.y2, 0.051f);
    }
}

TEST_F (ResonatorViewTest, EachEndIsDraggedAlongTheCoordinateItsSegmentSpansMost)
{
    for (int s = 0; s < 10; ++s)
        for (int end = 0; end < 2; ++end)
        {
            const auto& seg = view.getSegment (s, end);
            // The comparison is strict. Spring 0 end 0 spans 5.6 in x and 139.9 in y, so it must
            // drag along y. Spring 2 end 0 spans 79.8 in x and 23.0 in y, so it drags along x.
            // Equal spans would require y.
            const bool wider = std::abs (seg.end.x - seg.start.x) > std::abs (seg.end.y - seg.start.y);
            EXPECT_EQ (seg.axis == LX9_ResonatorView::Axis::x, wider) << "spring " << s << " end " << end + 1;
        }
}

TEST_F (ResonatorViewTest, BarsAreTurnedRoundTheCentreInFifthsOfACircle)
{
    const juce::Point<float> centre { 224.0f, 270.0f };
    // A point 130 pixels straight below the centre, which the transform of each bar should swing
    // round.
    const juce::Point<float> below { 224.0f, 400.0f };
    for (int bar = 1; bar < 5; ++bar)
    {
        // Counter-clockwise on screen (y down) by 72 degrees per bar.
        const double angle = juce::degreesToRadians (72.0 * bar);
        // For bar 1 the angle is 72 degrees, with sin 0.951 and cos 0.309, so the expected point
        // is (224 + 123.6, 270 + 40.2) = (347.6, 310.2).
        const auto expected = juce::Point<float> (
            (float) (centre.x + 130.0 * std::sin (angle)), (float) (centre.y + 130.0 * std::cos (angle)));
        const auto moved = below.transformedBy (LX9_ResonatorView::barTransform (bar));
        EXPECT_NEAR (moved.x, expected.x, 0.01f) << "bar " << bar;
        EXPECT_NEAR (moved.y, expected.y, 0.01f) << "bar " << bar;
    }
    // Bar 1 points to the lower right, 2 to the upper right, 3 upper left, 4 lower left.
    EXPECT_TRUE (view.getBarPath (0).contains (224.0f, 590.0f));
    EXPECT_TRUE (view.getBarPath (1).contains (410.0f, 330.0f));
    EXPECT_TRUE (view.getBarPath (2).contains (330.0f, 120.0f));
    EXPECT_TRUE (view.getBarPath (3).contains (118.0f, 120.0f));
    EXPECT_TRUE (view.getBarPath (4).contains (38.0f, 330.0f));
}

// No sync from state has happened yet, so the values here come from the view's construction: even
// springs hold 0.7 at both ends and odd springs 0.4.
TEST_F (ResonatorViewTest, SpringsStartAtSevenTenthsAndFourTenthsBeforeAnySync)
{
    for (int s = 0; s < 10; ++s)
        for (int end = 0; end < 2; ++end)
            EXPECT_FLOAT_EQ (view.getSpringPos (s, end), s % 2 == 0 ? 0.7f : 0.4f);
}

TEST_F (ResonatorViewTest, DraggingAnEndBeyondItsSegmentPinsItAtTheEnds)
{
    // The hit areas exist only after a paint, so without this the first gesture would grab
    // nothing.
    paint();
    struct Case
    {
        int spring, end;
        float overshoot; // along the drag axis, in pixels past the segment's far end (+) or start (-)
        float expected;
    };
    const Case cases[] = { { 0, 0, 500.0f, 1.0f }, { 0, 0, -500.0f, 0.0f }, { 3, 1, 300.0f, 1.0f },
                           { 3, 1, -300.0f, 0.0f }, { 8, 0, 400.0f, 1.0f }, { 9, 1, -400.0f, 0.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("spring " + std::to_string (c.spring) + " end " + std::to_string (c.end + 1));
        const auto& seg = view.getSegment (c.spring, c.end);
        const auto from = view.getEndDot (c.spring, c.end);
        // This is the unit vector from the segment's start to its end. Scaling it by a negative
        // overshoot steps backwards past the start.
        const auto dir = (seg.end - seg.start) / seg.start.getDistanceFrom (seg.end);
        // With an overshoot of +500, the target is 500 pixels beyond the far end along the
        // segment. With -500, it is 500 pixels before the start. Either way it lies outside the
        // segment.
        const auto far = (c.overshoot > 0 ? seg.end : seg.start) + dir * c.overshoot;
        // The 1-pixel move comes first because, for a spring that is not yet selected, the first
        // drag event only selects it. The far point then does the moving.
        gesture (from, { from + juce::Point<float> (1.0f, 1.0f), far });
        EXPECT_FLOAT_EQ (view.getSpringPos (c.spring, c.end), c.expected);
        // The property stores the same clamped value as the view, not the raw overshoot.
        EXPECT_DOUBLE_EQ ((double) state.state[LX9_ResonatorView::positionProperty (c.spring, c.end)], c.expected);
        // The dot stays on its segment.
        const auto dot = view.getEndDot (c.spring, c.end);
        EXPECT_EQ (dot, c.expected == 1.0f ? seg.end : seg.start);
        // The dot has moved, so repainting rebuilds the hit areas before the next case grabs it.
        paint();
    }
}

TEST_F (ResonatorViewTest, ADragMovesTheDotWithTheMouseAndWritesOnceAtRelease)
{
    paint();
    // Counts writes to the value tree and remembers the last property written.
    paneltest::PropertyCounter writes (state.state);
    const auto& seg = view.getSegment (2, 0); // along x
    const auto from = view.getEndDot (2, 0);
    press (from);
    const float halfway = 0.5f * (seg.start.x + seg.end.x);
    drag (from, { halfway, 0.0f }); // only x counts for this end
    EXPECT_NEAR (view.getSpringPos (2, 0), 0.5f, 1e-5f);
    // A y of 600 is ignored; an x a quarter of the way along gives 0.25.
    drag (from, { seg.start.x + 0.25f * (seg.end.x - seg.start.x), 600.0f });
    EXPECT_NEAR (view.getSpringPos (2, 0), 0.25f, 1e-5f);
    EXPECT_EQ (writes.count, 0) << "nothing is written while dragging";
    // The release point (0, 0) is left of the segment's start at x 258.8. If it were applied, it
    // would pin the end at 0, yet 0.25 is expected, so the written value comes from the last drag.
    release (from, { 0.0f, 0.0f });
    EXPECT_EQ (writes.count, 1);
    EXPECT_EQ (writes.last, LX9_ResonatorView::positionProperty (2, 0));
    EXPECT_NEAR ((double) state.state[writes.last], 0.25, 1e-6);
}

TEST_F (ResonatorViewTest, AClickWithoutMovementWritesNothing)
{
    paint();
    paneltest::PropertyCounter writes (state.state);
    const auto dot = view.getEndDot (5, 1);
    gesture (dot, {});
    EXPECT_EQ (writes.count, 0);
    // The dot press moves the selection from spring 0 to spring 5 even though nothing is written.
    EXPECT_EQ (view.getSelectedSpring(), 5);
    // Spring 5 is odd, so it keeps its starting value of 0.4.
    EXPECT_FLOAT_EQ (view.getSpringPos (5, 1), 0.4f);
}

TEST_F (ResonatorViewTest, ABarClickSelectsOnlyTheBarAndGrabsNoEnd)
{
    // The dots sit 8 pixels off the bars' edges and their rings are 7 pixels
    // wide, so wherever an end slides its ring stays clear of every bar.
    for (int s = 0; s < 10; ++s)
        for (int end = 0; end < 2; ++end)
            for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            {
                const auto dot = view.getSegment (s, end).pointAt (t);
                for (float a = 0.0f; a < 6.283f; a += 0.05f)
                    for (int bar = 0; bar < 5; ++bar)
                        ASSERT_FALSE (view.getBarPath (bar).contains (dot + juce::Point<float> (6.99f * std::cos (a), 6.99f * std::sin (a))))
                            << "spring " << s << " end " << end + 1 << " at " << t << " reaches bar " << bar;
            }

    // A bar click takes the click for the bar alone: a drag after it moves nothing.
    paint();
    view.setSelectedSpring (0);
    for (int bar = 4; bar >= 0; --bar)
    {
        // The centre of a bar's bounding box need not lie inside a turned bar, hence the assertion
        // before it is used.
        const auto inside = view.getBarPath (bar).getBounds().getCentre();
        ASSERT_TRUE (view.getBarPath (bar).contains (inside));
        // The picked flags are cleared so each press is judged on its own.
        view.barPicked = view.springPicked = false;
        press (inside);
        EXPECT_EQ (view.getSelectedBar(), bar);
        EXPECT_TRUE (view.barPicked);
        EXPECT_FALSE (view.springPicked);
        drag (inside, { 0.0f, 0.0f });
        // The drags go to opposite corners of the view, so any grabbed end would have had to move.
        drag (inside, { 448.0f, 653.0f });
        release (inside, { 448.0f, 653.0f });
        EXPECT_EQ (view.getSelectedSpring(), 0);
    }
    // Only the first end of each spring is checked here, against the same starting values as at
    // construction.
    for (int s = 0; s < 10; ++s)
        EXPECT_FLOAT_EQ (view.getSpringPos (s, 0), s % 2 == 0 ? 0.7f : 0.4f);
}

TEST_F (ResonatorViewTest, ALineClickSelectsTheSpringAndAnEndClickAlsoGrabsTheEnd)
{
    paint();
    // The middle of spring 6's line is far from both of its ends.
    const auto middle = (view.getEndDot (6, 0) + view.getEndDot (6, 1)) / 2.0f;
    // This press goes from spring 0 to spring 6 and marks a spring as picked, not a bar.
    press (middle);
    EXPECT_EQ (view.getSelectedSpring(), 6);
    EXPECT_TRUE (view.springPicked);
    EXPECT_FALSE (view.barPicked);
    drag (middle, middle + juce::Point<float> (0.0f, -30.0f));
    release (middle, middle + juce::Point<float> (0.0f, -30.0f));
    EXPECT_FLOAT_EQ (view.getSpringPos (6, 0), 0.7f) << "a line click grabs no end";
    // Spring 6 is even, so both of its ends stay at their starting 0.7.
    EXPECT_FLOAT_EQ (view.getSpringPos (6, 1), 0.7f);

    // On an end's dot: the line selects the spring and the ring grabs the end.
    view.springPicked = false;
    const auto dot = view.getEndDot (7, 0);
    const auto& seg = view.getSegment (7, 0);
    // Just inside the dot's ring, towards the other end: on the line's band too.
    const auto onDot = dot + (view.getEndDot (7, 1) - dot) * (2.0f / dot.getDistanceFrom (view.getEndDot (7, 1)));
    press (onDot);
    EXPECT_EQ (view.getSelectedSpring(), 7);
    EXPECT_TRUE (view.springPicked);
    // Spring 7 is selected by the press itself, so this first drag already moves the end. Dragging
    // to the segment's start gives 0.
    drag (onDot, seg.start);
    release (onDot, seg.start);
    EXPECT_FLOAT_EQ (view.getSpringPos (7, 0), 0.0f);
}

TEST_F (ResonatorViewTest, GrabbingAnEndOfAnotherSpringSelectsItBeforeMovingIt)
{
    paint();
    // Spring 1's end 2 ring reaches beyond its own line band only around the dot;
    // press the ring just off the line band so only the end is grabbed.
    const auto dot = view.getEndDot (1, 1);
    juce::Point<float> ringOnly;
    bool found = false;
    // Points are tried 6 pixels from the dot, inside the 7-pixel ring, every 0.1 radian, stopping
    // at the first one that qualifies.
    for (float a = 0.0f; a < 6.3f && ! found; a += 0.1f)
    {
        const auto p = dot + juce::Point<float> (6.0f * std::cos (a), 6.0f * std::sin (a));
        bool onALine = false;
        for (int s = 0; s < 10; ++s)
        {
            // The line band is a 10-pixel square brush swept along the line.
            const auto e1 = view.getEndDot (s, 0), e2 = view.getEndDot (s, 1);
            juce::Path band;
            // Springs 0 to 7 and springs 8 to 9 use opposite corner pairs of the square to build
            // their band.
            if (s < 8)
                band.addQuadrilateral (e1.x - 5, e1.y - 5, e2.x - 5, e2.y - 5, e2.x + 5, e2.y + 5, e1.x + 5, e1.y + 5);
            else
                band.addQuadrilateral (e1.x - 5, e1.y + 5, e1.x + 5, e1.y - 5, e2.x + 5, e2.y - 5, e2.x - 5, e2.y + 5);
            onALine = onALine || band.contains (p);
        }
        bool onABar = false;
        for (int b = 0; b < 5; ++b)
            onABar = onABar || view.getBarPath (b).contains (p);
        // A point clear of every band and every bar can only hit the end's ring.
        if (! onALine && ! onABar)
        {
            ringOnly = p;
            found = true;
        }
    }
    ASSERT_TRUE (found);
    // No spring has been selected yet, so the selection starts at spring 0.
    ASSERT_EQ (view.getSelectedSpring(), 0);
    press (ringOnly);
    EXPECT_EQ (view.getSelectedSpring(), 0) << "the ring alone does not select";
    const auto& seg = view.getSegment (1, 1);
    drag (ringOnly, seg.end);
    EXPECT_EQ (view.getSelectedSpring(), 1);
    EXPECT_TRUE (view.springPicked);
    EXPECT_FLOAT_EQ (view.getSpringPos (1, 1), 0.4f) << "the first drag event only selects";
    drag (ringOnly, seg.end);
    EXPECT_FLOAT_EQ (view.getSpringPos (1, 1), 1.0f);
    release (ringOnly, seg.end);
    // End index 1 is stored under the one-based Pos2 property.
    EXPECT_DOUBLE_EQ ((double) state.state[kProp_Spring1Pos2_ID], 1.0);
}

TEST_F (ResonatorViewTest, TheRandAndUndoWordsAnswerOnlyStrictlyInsideTheirBoxes)
{
    struct Case
    {
        float x, y;
        bool rand, undo;
    };
    // The cases mark out Rand as strictly inside x 210 to 255 and y 246 to 270, and Undo as inside
    // x 210 to 255 and y 270 to 295. Every edge misses, including the shared y 270, while points
    // half a pixel inside the corners hit.
    const Case cases[] = {
        { 230, 258, true, false }, { 230, 282, false, true },
        { 210, 258, false, false }, { 255, 258, false, false }, { 210, 282, false, false }, { 255, 282, false, false },
        { 230, 246, false, false }, { 230, 270, false, false }, { 230, 295, false, false },
        { 210.5f, 246.5f, true, false }, { 254.5f, 294.5f, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("click at " + juce::String (c.x).toStdString() + ", " + juce::String (c.y).toStdString());
        view.randomiseRequested = view.undoRequested = false;
        // Undo is made available so that a miss on Undo can only mean the point missed its box.
        view.undoAvailable = true;
        // No paint is done in this test, so the words answer without the drawing having run first.
        press ({ c.x, c.y });
        release ({ c.x, c.y }, { c.x, c.y });
        EXPECT_EQ (view.randomiseRequested, c.rand);
        EXPECT_EQ (view.undoRequested, c.undo);
    }
}

TEST_F (ResonatorViewTest, UndoAnswersOnlyWhenAvailableAndRandTwiceIsOneRequest)
{
    paint();
    view.undoAvailable = false;
    // While undo is unavailable, a press inside the Undo box sets no request.
    press ({ 230, 282 });
    EXPECT_FALSE (view.undoRequested);
    press ({ 230, 258 });
    // The request is a flag, so a second press leaves a single pending request.
    press ({ 230, 258 });
    EXPECT_TRUE (view.randomiseRequested);
    // The editor's slow tick then rolls once and clears the request.
}

TEST_F (ResonatorViewTest, RandAndUndoRequestsReachTheRandomiser)
{
    paint();
    const double before = (double) state.state[kProp_Spring0Pos1_ID];
    press ({ 230, 258 });
    ASSERT_TRUE (view.randomiseRequested);
    // What the editor's slow tick does with the requests.
    processor.randomise (true, true, true, true, true);
    // Clearing the request and making undo available stands for the editor's tick, which lets the
    // Undo press below be answered.
    view.randomiseRequested = false;
    view.undoAvailable = true;
    const double rolled = (double) state.state[kProp_Spring0Pos1_ID];
    EXPECT_NE (rolled, before);

    press ({ 230, 282 });
    ASSERT_TRUE (view.undoRequested);
    // Undo brings back the exact value from before the roll, not just a nearby one.
    processor.undoRandomise();
    EXPECT_DOUBLE_EQ ((double) state.state[kProp_Spring0Pos1_ID], before);
}

TEST_F (ResonatorViewTest, ASwitchedOffSpringCannotBeClickedOrDraggedThroughItsOldHitAreas)
{
    paint(); // spring 4 drawn: its hit areas exist
    view.setSpringOn (4, false);
    const auto dot = view.getEndDot (4, 0);
    const auto& seg = view.getSegment (4, 0);
    press (dot);
    EXPECT_NE (view.getSelectedSpring(), 4);
    // Two drags are sent because a first drag may only select. Even so, the end must stay at 0.7.
    drag (dot, seg.end);
    drag (dot, seg.end);
    release (dot, seg.end);
    EXPECT_FLOAT_EQ (view.getSpringPos (4, 0), 0.7f);

    // Switched on again and drawn, it answers as before.
    view.setSpringOn (4, true);
    paint();
    // The first drag, to the dot itself, covers a drag that only selects. The second carries the
    // end to the segment's far end.
    gesture (dot, { dot, seg.end });
    EXPECT_EQ (view.getSelectedSpring(), 4);
    EXPECT_FLOAT_EQ (view.getSpringPos (4, 0), 1.0f);
}

TEST_F (ResonatorViewTest, PositionsFromTheStateAreShownClamped)
{
    view.setSpringPos (0, 0, 1.7);
    view.setSpringPos (0, 1, -0.3);
    // NaN is shown as 0, just like a value below the range.
    view.setSpringPos (1, 0, std::nan (""));
    EXPECT_EQ (view.getSpringPos (0, 0), 1.0f);
    EXPECT_EQ (view.getSpringPos (0, 1), 0.0f);
    EXPECT_EQ (view.getSpringPos (1, 0), 0.0f);
}

TEST_F (ResonatorViewTest, TheDrawingFollowsTheSpringProperties)
{
    // Undo is set here so the sync can be seen to clear it.
    view.undoAvailable = true;
    state.state.setProperty (kProp_Spring7Pos2_ID, 0.25, nullptr);
    // A stored value of 3.0 is shown clamped to 1.0.
    state.state.setProperty (kProp_Spring2Pos1_ID, 3.0, nullptr); // an edited preset
    state.state.setProperty (kProp_Spring3On_ID, 0, nullptr);
    view.syncFromState();
    EXPECT_FLOAT_EQ (view.getSpringPos (7, 1), 0.25f);
    EXPECT_FLOAT_EQ (view.getSpringPos (2, 0), 1.0f);
    EXPECT_FLOAT_EQ (view.getSpringPos (0, 1), (float) (double) state.state[kProp_Spring0Pos2_ID]);
    EXPECT_FALSE (view.isSpringOn (3));
    EXPECT_TRUE (view.isSpringOn (4));
    EXPECT_FALSE (view.undoAvailable) << "a freshly synchronised view has nothing to undo";

    // One position change reloads its group of five springs only.
    state.state.setProperty (kProp_Spring1Pos1_ID, 0.125, nullptr);
    state.state.setProperty (kProp_Spring6Pos1_ID, 0.5, nullptr);
    // A handled property returns true. Spring 1 belongs to the group of springs 0 to 4, so that
    // group is reloaded.
    EXPECT_TRUE (view.propertyChanged (kProp_Spring1Pos1_ID));
    EXPECT_FLOAT_EQ (view.getSpringPos (1, 0), 0.125f);
    EXPECT_NE (view.getSpringPos (6, 0), 0.5f) << "springs 5 to 9 wait for their own group's change";
    // A change to any property of springs 5 to 9 reloads that whole group, which brings in spring
    // 6's earlier write.
    EXPECT_TRUE (view.propertyChanged (kProp_Spring9Pos2_ID));
    EXPECT_FLOAT_EQ (view.getSpringPos (6, 0), 0.5f);
    EXPECT_TRUE (view.propertyChanged (kProp_Spring3On_ID));
    // A property the view does not draw returns false.
    EXPECT_FALSE (view.propertyChanged (kProp_EType_ID));
}

//==============================================================================
// What the eye sees

TEST_F (ResonatorViewTest, TheSelectedSpringsDotsShineAndTheOthersAreGrey)
{
    view.setSelectedSpring (3);
    const auto image = paint();
    // Taking the brightest of a 7-by-7 patch around the dot lets the check pass even when the
    // dot's point is a pixel or two off its brightest pixel.
    const auto brightestNear = [&] (juce::Point<float> p)
    {
        float b = 0.0f;
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx)
                b = std::max (b, image.getPixelAt ((int) p.x + dx, (int) p.y + dy).getBrightness());
        return b;
    };
    EXPECT_GT (brightestNear (view.getEndDot (3, 0)), 0.93f);
    EXPECT_GT (brightestNear (view.getEndDot (3, 1)), 0.93f);
    EXPECT_LT (brightestNear (view.getEndDot (2, 0)), 0.75f);
    EXPECT_LT (brightestNear (view.getEndDot (9, 1)), 0.75f);
}

TEST_F (ResonatorViewTest, ASwitchedOffSpringIsNotDrawn)
{
    // The pixel halfway along spring 6's line, which is drawn only while the spring is on.
    const auto middle = ((view.getEndDot (6, 0) + view.getEndDot (6, 1)) / 2.0f).toInt();
    const auto on = paint().getPixelAt (middle.x, middle.y);
    view.setSpringOn (6, false);
    const auto off = paint().getPixelAt (middle.x, middle.y);
    EXPECT_GT (on.getBrightness(), 0.3f);
    EXPECT_LT (off.getBrightness(), 0.1f);
}

TEST_F (ResonatorViewTest, TheDividerAndTheButtonWordsTakeTheirColours)
{
    auto image = paint();
    // (220, 270) lies on y 270, the shared edge of the Rand and Undo boxes.
    EXPECT_EQ (image.getPixelAt (220, 270), juce::Colour (0xff888888)) << "the rule between Rand and Undo";
    // The darkest pixel in each word's box is the background; the brightest is the text.
    // The words' left parts, clear of the bars' inner ends.
    const auto brightest = [&] (int top)
    {
        float b = 0.0f;
        // The box spans 24 by 23 pixels from x 210, starting at 246 for Rand and 272 for Undo.
        for (int y = top; y < top + 23; ++y)
            for (int x = 210; x < 234; ++x)
                b = std::max (b, image.getPixelAt (x, y).getBrightness());
        return b;
    };
    EXPECT_NEAR (brightest (246), 0.75f, 0.03f) << "Rand in the text colour";
    EXPECT_LT (brightest (272), 0.32f) << "Undo dark while nothing can be undone";
    // A pending roll greys Rand, and available undo lights the Undo word.
    view.randomiseRequested = true;
    view.undoAvailable = true;
    image = paint();
    EXPECT_NEAR (brightest (246), 0.5f, 0.03f) << "Rand grey while the roll is pending";
    EXPECT_NEAR (brightest (272), 0.75f, 0.03f) << "Undo lit once available";
}

TEST_F (ResonatorViewTest, TheSelectedBarIsOutlined)
{
    view.setSelectedBar (0);
    auto image = paint();
    // Bar 0's long right edge runs from (232, 300) to (244, 600); just outside it at y = 450.
    const float edgeX = 232.0f + 12.0f * 150.0f / 300.0f;
    // At y 450 the edge is halfway down, so x = 232 + 12 × 150 / 300 = 238, and pixel 238 is
    // sampled.
    const auto outlined = image.getPixelAt ((int) std::floor (edgeX), 450);
    view.setSelectedBar (2);
    image = paint();
    const auto plain = image.getPixelAt ((int) std::floor (edgeX), 450);
    // The pixel is compared with bar 2 selected instead, so only bar 0's outline can add the extra
    // blue.
    EXPECT_GT (outlined.getBlue(), plain.getBlue() + 40);
}
