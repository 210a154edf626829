/*
 * Draws and edits the resonator picture. The constructor builds each bar's outline from one shared
 * shape turned by a fixed transform, and each spring end's slide segment from two distances along
 * its bar's outline. Paint redraws bars and springs and rebuilds the click areas (end rings and
 * line bands) from the current positions, so clicks are tested against what was last drawn. The
 * mouse handlers select a bar or spring, grab an end and move its position locally, and write the
 * state tree only on release, while propertyChanged and syncFromState copy the state tree into the
 * view.
 */
#include "LX9_ResonatorView.h"

#include "LX9_Palette.h"
#include "ParameterIDs.h"

#include <cmath>

namespace
{
using namespace quorvane;

// Every bar starts as the same tapered quadrilateral hanging down from the
// centre; its length sets where the far corners lie.
struct BarShape
{
    // x3 and x4 are the x of the two far corners, which share the y y3; the near corners are fixed
    // at (216, 300) and (232, 300) in both barCorners and makeBarPath.
    float x3, x4, y3;
};
constexpr BarShape kBarShapes[LX9_ResonatorView::kNumBars] = {
    { 244.0f, 204.0f, 600.0f }, // 300 long
    { 238.0f, 210.0f, 480.0f }, // 180
    { 238.0f, 210.0f, 510.0f }, // 210
    { 238.0f, 210.0f, 510.0f }, // 210
    { 238.0f, 210.0f, 480.0f }, // 180
};

// Bars 1 to 4 are turned by 72, 144, 216 and 288 degrees (counter-clockwise on
// screen) about the centre (224, 270): x' = a x + b y + c, y' = d x + e y + f.
constexpr float kBarTransforms[LX9_ResonatorView::kNumBars][6] = {
    { 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f },
    { 0.309017f, 0.951057f, -102.005081f, -0.951057f, 0.309017f, 399.602081f },
    { -0.809017f, 0.587785f, 246.517822f, -0.587785f, -0.809017f, 620.098511f },
    { -0.809017f, -0.587785f, 563.921814f, 0.587785f, -0.809017f, 356.770752f },
    { 0.309017f, -0.951056f, 411.565430f, 0.951056f, 0.309017f, -26.471283f },
};

// Where a spring end slides: between two distances along its bar's outline
// (from the first corner, in corner order), moved off the edge by an offset.
struct AnchorSpec
{
    int bar;
    // The distances for position 0 and position 1; from may be larger than to, so a segment can
    // run against the corner order.
    float from, to;
    float dx, dy;
    LX9_ResonatorView::Axis axis;
};
using Axis = LX9_ResonatorView::Axis;
constexpr AnchorSpec kAnchors[LX9_ResonatorView::kNumSprings][2] = {
    { { 0, 20, 160, 8, 0, Axis::y }, { 1, 402, 320, -1, 8, Axis::x } },
    { { 0, 172, 313, 8, 0, Axis::y }, { 1, 307, 230, -1, 8, Axis::x } },
    { { 1, 20, 103, 0, -8, Axis::x }, { 2, 456, 370, 6, 5, Axis::y } },
    { { 1, 115, 196, 0, -8, Axis::x }, { 2, 354, 258, 5, 6, Axis::y } },
    { { 2, 24, 118, -8, -2, Axis::y }, { 3, 456, 362, 8, -2, Axis::y } },
    { { 2, 132, 224, -8, -2, Axis::y }, { 3, 350, 256, 8, -2, Axis::y } },
    { { 3, 25, 123, -6, 5, Axis::y }, { 4, 400, 313, 0, -8, Axis::x } },
    { { 3, 135, 222, -6, 5, Axis::y }, { 4, 300, 226, 0, -8, Axis::x } },
    { { 4, 20, 102, 1, 8, Axis::x }, { 0, 650, 512, -8, 0, Axis::y } },
    { { 4, 116, 190, 1, 8, Axis::x }, { 0, 500, 360, -8, 0, Axis::y } },
};

// Each spring joins bar s / 2 to its neighbour.
constexpr bool springsJoinNeighbours()
{
    // Spring s belongs to bar s / 2 at end 0 and to the next bar, wrapping from 4 back to 0, at
    // end 1; e.g. spring 9 joins bar 4 to bar 0.
    for (int s = 0; s < LX9_ResonatorView::kNumSprings; ++s)
        if (kAnchors[s][0].bar != s / 2 || kAnchors[s][1].bar != (s / 2 + 1) % LX9_ResonatorView::kNumBars)
            return false;
    return true;
}
// Evaluated at compile time, so an edit to kAnchors that breaks this pairing stops the build.
static_assert (springsJoinNeighbours(), "each pair of springs joins two neighbouring bars");

// Row s holds the identifiers that end 0 and end 1 of spring s write; propertyChanged and
// positionProperty both index it.
const juce::Identifier* const kPositionIDs[LX9_ResonatorView::kNumSprings][2] = {
    { &kProp_Spring0Pos1_ID, &kProp_Spring0Pos2_ID }, { &kProp_Spring1Pos1_ID, &kProp_Spring1Pos2_ID },
    { &kProp_Spring2Pos1_ID, &kProp_Spring2Pos2_ID }, { &kProp_Spring3Pos1_ID, &kProp_Spring3Pos2_ID },
    { &kProp_Spring4Pos1_ID, &kProp_Spring4Pos2_ID }, { &kProp_Spring5Pos1_ID, &kProp_Spring5Pos2_ID },
    { &kProp_Spring6Pos1_ID, &kProp_Spring6Pos2_ID }, { &kProp_Spring7Pos1_ID, &kProp_Spring7Pos2_ID },
    { &kProp_Spring8Pos1_ID, &kProp_Spring8Pos2_ID }, { &kProp_Spring9Pos1_ID, &kProp_Spring9Pos2_ID },
};

const juce::Identifier* const kOnIDs[LX9_ResonatorView::kNumSprings] = {
    &kProp_Spring0On_ID, &kProp_Spring1On_ID, &kProp_Spring2On_ID, &kProp_Spring3On_ID, &kProp_Spring4On_ID,
    &kProp_Spring5On_ID, &kProp_Spring6On_ID, &kProp_Spring7On_ID, &kProp_Spring8On_ID, &kProp_Spring9On_ID,
};

std::array<juce::Point<float>, 4> barCorners (int bar)
{
    const auto& b = kBarShapes[bar];
    // Corners in outline order: the two near corners, then the far corner at x3, then the one at
    // x4, the same order makeBarPath draws.
    std::array<juce::Point<float>, 4> c { { { 216.0f, 300.0f }, { 232.0f, 300.0f }, { b.x3, b.y3 }, { b.x4, b.y3 } } };
    const auto t = LX9_ResonatorView::barTransform (bar);
    for (auto& p : c)
        p.applyTransform (t);
    return c;
}

// The point at a distance along a bar's closed outline; past the end of an
// edge the walk continues on the next one.
juce::Point<float> pointAlongOutline (int bar, float distance)
{
    const auto c = barCorners (bar);
    double left = distance;
    // Walks the edges, wrapping from the last corner back to the first. For bar 0 and distance 20:
    // the first edge is 16 long, leaving 4, which falls on the second edge (about 300.24 long), 4
    // / 300.24 of the way from (232, 300) towards (244, 600).
    for (int i = 0;; i = (i + 1) % 4)
    {
        const auto a = c[(size_t) i].toDouble();
        const auto b = c[(size_t) (i + 1) % 4].toDouble();
        const double length = a.getDistanceFrom (b);
        if (left <= length)
            return (a + (b - a) * (left / length)).toFloat();
        left -= length;
    }
}
} // namespace

//==============================================================================
LX9_ResonatorView::LX9_ResonatorView (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (int bar = 0; bar < kNumBars; ++bar)
        barPaths[(size_t) bar] = makeBarPath (bar);

    for (int spring = 0; spring < kNumSprings; ++spring)
    {
        for (int end = 0; end < 2; ++end)
        {
            const auto& a = kAnchors[spring][end];
            const juce::Point<float> offset { a.dx, a.dy };
            // Each end's segment is fixed here for the view's life; only the position along it
            // changes later.
            segments[(size_t) spring][(size_t) end] = { pointAlongOutline (a.bar, a.from) + offset,
                                                        pointAlongOutline (a.bar, a.to) + offset, a.axis };
        }
        // Until the state is read, even springs start with both ends at 0.7 and odd ones at 0.4,
        // and every spring is on.
        const float initial = spring % 2 == 0 ? 0.7f : 0.4f;
        springPos[(size_t) spring] = { initial, initial };
        springOn[(size_t) spring] = true;
    }
}

juce::AffineTransform LX9_ResonatorView::barTransform (int bar)
{
    const auto& m = kBarTransforms[bar];
    // AffineTransform takes its six numbers in the same order as the table's x' = a x + b y + c,
    // y' = d x + e y + f.
    return { m[0], m[1], m[2], m[3], m[4], m[5] };
}

juce::Path LX9_ResonatorView::makeBarPath (int bar)
{
    const auto& b = kBarShapes[bar];
    juce::Path p;
    p.startNewSubPath (216.0f, 300.0f);
    p.lineTo (232.0f, 300.0f);
    p.lineTo (b.x3, b.y3);
    p.lineTo (b.x4, b.y3);
    // The closed four-sided outline serves both for filling in paint and for the contains test in
    // mouseDown.
    p.closeSubPath();
    p.applyTransform (barTransform (bar));
    return p;
}

juce::Point<float> LX9_ResonatorView::getEndDot (int spring, int end) const
{
    // The dot lies at the stored position along the end's segment; e.g. position 0.5 puts it at
    // the segment's midpoint.
    return getSegment (spring, end).pointAt (getSpringPos (spring, end));
}

const juce::Identifier& LX9_ResonatorView::positionProperty (int spring, int end)
{
    return *kPositionIDs[spring][end];
}

void LX9_ResonatorView::setSpringPos (int spring, int end, double position)
{
    // E.g. 1.3 is stored as 1 and -0.2 as 0.
    springPos[(size_t) spring][(size_t) end] = position >= 0.0 ? (float) juce::jmin (position, 1.0) : 0.0f;
}

void LX9_ResonatorView::setSpringOn (int spring, bool on)
{
    springOn[(size_t) spring] = on;
    if (! on)
        clearHitAreas (spring);
}

bool LX9_ResonatorView::propertyChanged (const juce::Identifier& id)
{
    for (int s = 0; s < kNumSprings; ++s)
    {
        if (id == *kOnIDs[s])
        {
            // The property is read as an int, so any nonzero value turns the spring on.
            setSpringOn (s, (int) state.state[id] != 0);
            repaint();
            return true;
        }
        for (int end = 0; end < 2; ++end)
        {
            if (id == *kPositionIDs[s][end])
            {
                // E.g. a change to spring 7's second position gives first = 5, so both ends of
                // springs 5 to 9 are reloaded from the tree, not only the one that changed.
                const int first = s < 5 ? 0 : 5;
                for (int g = first; g < first + 5; ++g)
                    for (int n = 0; n < 2; ++n)
                        setSpringPos (g, n, (double) state.state[*kPositionIDs[g][n]]);
                repaint();
                return true;
            }
        }
    }
    return false;
}

void LX9_ResonatorView::syncFromState()
{
    // One position identifier per group is enough, because a position change reloads its whole
    // group: these two calls cover springs 0 to 4 and 5 to 9.
    propertyChanged (*kPositionIDs[0][0]);
    propertyChanged (*kPositionIDs[5][0]);
    for (auto* id : kOnIDs)
        propertyChanged (*id);
    undoAvailable = false;
    repaint();
}

void LX9_ResonatorView::clearHitAreas (int spring)
{
    // Empty paths contain no point, so mouseDown cannot select or grab this spring until paint
    // draws it again.
    endRings[(size_t) spring][0].clear();
    endRings[(size_t) spring][1].clear();
    springHits[(size_t) spring].clear();
}

//==============================================================================
void LX9_ResonatorView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A dark box, faintly lit from above.
    g.fillAll (vm_backcolour);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0f0f0f), w / 2.0f, -50.0f,
                                             juce::Colour (0xff050505), w / 2.0f, 0.9f * h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    // The bars glow pale blue at the centre of the pentagon and darken outwards.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb2d9ff), w / 2.0f, h / 2.0f,
                                             juce::Colour (0xff000000), 0.99f * w, 0.9f * h, true));
    for (const auto& bar : barPaths)
        g.fillPath (bar);

    g.setColour (juce::Colour (0xccb2ccff));
    // Only the selected bar gets an outline over the shared fill.
    g.strokePath (barPaths[(size_t) selectedBar], juce::PathStrokeType (1.2f));

    for (int s = 0; s < kNumSprings; ++s)
    {
        // A switched-off spring is neither drawn nor given fresh hit areas, so the areas cleared
        // by setSpringOn stay empty.
        if (! springOn[(size_t) s])
            continue;
        const bool selected = s == selectedSpring;
        const auto e1 = getEndDot (s, 0);
        const auto e2 = getEndDot (s, 1);

        // Rings of radius 7 round each end's dot are drawn and also kept as the areas mouseDown
        // tests when grabbing an end.
        auto& rings = endRings[(size_t) s];
        rings[0].clear();
        rings[0].addEllipse (e1.x - 7.0f, e1.y - 7.0f, 14.0f, 14.0f);
        rings[1].clear();
        rings[1].addEllipse (e2.x - 7.0f, e2.y - 7.0f, 14.0f, 14.0f);

        g.setColour (juce::Colour (selected ? 0xffcccccc : 0xffb2b2b2));
        g.drawLine (e1.x, e1.y, e2.x, e2.y, 1.0f);

        g.setColour (juce::Colour (0xff4c4c4c));
        g.strokePath (rings[0], juce::PathStrokeType (0.7f));
        g.strokePath (rings[1], juce::PathStrokeType (0.7f));

        g.setColour (juce::Colour (selected ? 0xfffcfcfc : 0xff808080));
        g.drawEllipse (e1.x - 2.0f, e1.y - 2.0f, 4.0f, 4.0f, 1.5f);
        g.drawEllipse (e2.x - 2.0f, e2.y - 2.0f, 4.0f, 4.0f, 1.5f);

        // A band ten pixels wide round the line; the two springs on the last
        // pair of bars run the other way and take the other diagonal.
        auto& hit = springHits[(size_t) s];
        hit.clear();
        if (s < 8)
        {
            hit.startNewSubPath (e1.x - 5.0f, e1.y - 5.0f);
            hit.lineTo (e2.x - 5.0f, e2.y - 5.0f);
            hit.lineTo (e2.x + 5.0f, e2.y + 5.0f);
            hit.lineTo (e1.x + 5.0f, e1.y + 5.0f);
        }
        else
        {
            hit.startNewSubPath (e1.x - 5.0f, e1.y + 5.0f);
            hit.lineTo (e1.x + 5.0f, e1.y - 5.0f);
            hit.lineTo (e2.x + 5.0f, e2.y - 5.0f);
            hit.lineTo (e2.x - 5.0f, e2.y + 5.0f);
        }
        hit.closeSubPath();
    }

    // "Rand" above "Undo", with a rule between them.
    g.setColour (lx9::dimmedTextColour());
    g.fillRect (205, 270, 39, 1);
    g.setFont (14.0f);
    // "Rand" is greyed while a roll is pending; "Undo" is bright only when undo is available and
    // not already requested.
    g.setColour (randomiseRequested ? juce::Colour (0xff808080) : vm_textcolour);
    g.drawText ("Rand", juce::Rectangle<int> (210, 246, 50, 23), juce::Justification::left);
    g.setColour (undoAvailable && ! undoRequested ? vm_textcolour : juce::Colour (0xff4c4c4c));
    g.drawText ("Undo", juce::Rectangle<int> (210, 272, 50, 23), juce::Justification::left);
}

//==============================================================================
void LX9_ResonatorView::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;

    // The Rand/Undo test does not return, so the same click still goes on to the bar and spring
    // tests below.
    if (p.x > 210.0f && p.x < 255.0f)
    {
        if (p.y > 246.0f && p.y < 270.0f)
        {
            randomiseRequested = true;
            repaint();
        }
        else if (p.y > 270.0f && p.y < 295.0f && undoAvailable)
        {
            undoRequested = true;
            repaint();
        }
    }

    // A bar takes the click before any spring.
    for (int bar = 0; bar < kNumBars; ++bar)
    {
        if (barPaths[(size_t) bar].contains (p))
        {
            selectedBar = bar;
            repaint();
            barPicked = true;
            return;
        }
    }

    // Springs are tested in index order and only the first whose band holds the point is selected.
    for (int s = 0; s < kNumSprings; ++s)
    {
        if (springHits[(size_t) s].contains (p))
        {
            selectedSpring = s;
            repaint();
            springPicked = true;
            break;
        }
    }

    // A click on a line may also grab an end whose ring holds the point.
    for (int s = 0; s < kNumSprings; ++s)
    {
        for (int end = 0; end < 2; ++end)
        {
            // Only the first ring holding the point is grabbed, scanning spring 0's ends first.
            if (endRings[(size_t) s][(size_t) end].contains (p))
            {
                grabbed[(size_t) s][(size_t) end] = true;
                return;
            }
        }
    }
}

bool LX9_ResonatorView::firstGrabbedEnd (int& spring, int& end) const
{
    for (int s = 0; s < kNumSprings; ++s)
        for (int n = 0; n < 2; ++n)
            if (grabbed[(size_t) s][(size_t) n])
            {
                spring = s;
                end = n;
                return true;
            }
    return false;
}

void LX9_ResonatorView::mouseDrag (const juce::MouseEvent& e)
{
    int spring = 0, end = 0;
    // Nothing moves unless mouseDown grabbed an end.
    if (! firstGrabbedEnd (spring, end))
        return;

    // An end moves only while the selected spring has an end grabbed; otherwise this event just
    // selects the grabbed spring.
    const auto& sel = grabbed[(size_t) selectedSpring];
    if (sel[0] || sel[1])
    {
        dragMoved = true;
        const auto& seg = segments[(size_t) spring][(size_t) end];
        const bool alongX = seg.axis == Axis::x;
        const float c = alongX ? e.position.x : e.position.y;
        const float cs = alongX ? seg.start.x : seg.start.y;
        const float ce = alongX ? seg.end.x : seg.end.y;
        // The position is the mouse coordinate's fraction of the way from the segment's start to
        // its end on one axis; e.g. start y 300, end y 400 and mouse y 350 give 0.5, while mouse y
        // 450 gives 1.5, stored as 1.
        float t = (c - cs) / (ce - cs);
        // Written as a negated comparison so that a NaN, such as 0 / 0 when the mouse sits on the
        // coordinate that start and end share, also becomes 0.
        if (! (t >= 0.0f))
            t = 0.0f;
        else if (t > 1.0f)
            t = 1.0f;
        // Only the view's copy changes here; the state tree is written once, in mouseUp.
        springPos[(size_t) spring][(size_t) end] = t;
        repaint();
    }
    else
    {
        // An end of another spring was grabbed: select that spring first; the
        // next drag event moves it.
        selectedSpring = spring;
        repaint();
        springPicked = true;
    }
}

void LX9_ResonatorView::mouseUp (const juce::MouseEvent&)
{
    int spring = 0, end = 0;
    // Only a drag that moved an end writes; a click on a ring without dragging leaves the property
    // alone.
    if (dragMoved && firstGrabbedEnd (spring, end))
        state.state.setProperty (positionProperty (spring, end),
                                 (double) springPos[(size_t) spring][(size_t) end], nullptr);

    // Every grab is cleared, so the next press starts with none held.
    for (auto& ends : grabbed)
        ends = { false, false };
    dragMoved = false;
}
