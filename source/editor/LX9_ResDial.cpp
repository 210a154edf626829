/*
 * Edits a percentage by vertical dragging. mouseDown starts a drag, mouseDrag changes value within
 * 0 to 100, and mouseUp writes the result to the stiffness property of the bar given by the bar
 * field. The owner sets bar and value directly. paint shows the text darkened while a drag is in
 * progress.
 */
#include "LX9_ResDial.h"

#include "LX9_Typefaces.h"
#include "ParameterIDs.h"

LX9_ResDial::LX9_ResDial (juce::AudioProcessorValueTreeState& s) : state (s) {}

const juce::Identifier& LX9_ResDial::stiffnessProperty (int bar)
{
    static_assert (quorvane::prBar4Stiffness - quorvane::prBar0Stiffness == 4, "five bar stiffness properties in bar order");
    // The five stiffness entries in kPropCatalogue are consecutive. A bar outside 0 to 4 is
    // clamped to bar 0 or bar 4.
    return *quorvane::kPropCatalogue[quorvane::prBar0Stiffness + juce::jlimit (0, 4, bar)].id;
}

void LX9_ResDial::mouseDown (const juce::MouseEvent& e)
{
    dragging = true;
    lastY = e.position.y;
    repaint();
}

void LX9_ResDial::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;
    const float y = e.position.y;
    if (y == lastY)
    {
        repaint();
        return;
    }
    // Moving up makes lastY greater than y, so change is positive: 10 pixels up adds 2.0. A value
    // already at a limit is left alone, and a step past it stops at 0 or 100.
    const float change = (lastY - y) * 0.2f;
    if (y < lastY && value < 100.0f)
        value = juce::jmin (value + change, 100.0f);
    else if (y > lastY && value > 0.0f)
        value = juce::jmax (value + change, 0.0f);
    lastY = y;
    repaint();
}

void LX9_ResDial::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    lastY = 0.0f;
    repaint();
    // Written once, on release, with no undo manager.
    state.state.setProperty (stiffnessProperty (bar), (double) value, nullptr);
}

void LX9_ResDial::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const float mid = (float) (w / 2), fh = (float) h;
    juce::Path arrows;
    arrows.addTriangle (mid, 0.0f, mid - 4.0f, 4.0f, mid + 4.0f, 4.0f);
    arrows.addTriangle (mid, fh, mid - 4.0f, fh - 4.0f, mid + 4.0f, fh - 4.0f);
    g.setColour (juce::Colour (0xff666666));
    g.fillPath (arrows);

    // Right-justified and vertically centred; a value wider than the dial runs out
    // at its left edge rather than being shortened.
    const juce::Font font (LX9_Typefaces::monoName, 16.0f, juce::Font::plain);
    g.setFont (font);
    g.setColour (dragging ? lx9::darkened (vm_textcolour) : vm_textcolour);
    // Puts the baseline so that the ascent-to-descent box is centred. For example, h 40, ascent 12
    // and descent 4 give a baseline of 24.
    const float baseline = (fh + font.getAscent() - font.getDescent()) / 2.0f;
    g.drawSingleLineText (valueText(), w, juce::roundToInt (baseline), juce::Justification::right);
}
