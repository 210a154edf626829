/*
 * Paints the information overlay and hides it on any click; the owner sets presetsFolder and calls
 * setTuningText, which repaints only when the text changes.
 */
#include "LX9_InfoWindow.h"
#include "LX9_Palette.h"

LX9_InfoWindow::LX9_InfoWindow()
{
    // The overlay takes clicks itself and passes none to its children, so any click lands in
    // mouseDown.
    setInterceptsMouseClicks (true, false);
}

void LX9_InfoWindow::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const auto box = boxBounds();
    // The box is centred: in an 800-pixel-wide editor, X is 50.
    const int X = box.getX(), Y = box.getY();

    // The editor shows through, darkened.
    g.fillAll (juce::Colour (0xb2141414));
    g.setColour (juce::Colour (0xff141414));
    g.fillRoundedRectangle (box.toFloat(), 5.0f);
    g.setColour (vm_backcolour.withMultipliedBrightness (7.0f));
    g.drawRoundedRectangle (box.toFloat(), 5.0f, 1.2f);

    struct Line
    {
        const char* text;
        float height;
        int x, dy, width;
        bool centred;
    };
    // Centred lines span the whole overlay width; the MIDI lines start at x 170 of the overlay
    // rather than of the box.
    const Line lines[] = {
        { "Velmora - Quorvane v3.2.6", 24.0f, 0, 10, w, true },
        { "Maximum sample rate 96kHz.", 20.0f, 0, 50, w, true },
        { "MIDI cc mapping", 20.0f, 170, 110, w, false },
        { "cc 21: Vibrato (not MPE mode)", 18.0f, 170, 140, w, false },
        { "cc 22: Striker rate", 18.0f, 170, 165, w, false },
        { "cc 23: Global spring stiffness", 18.0f, 170, 190, w, false },
        { "cc 24: Global spring nonlinearity", 18.0f, 170, 215, w, false },
        { "cc 25-29: Resonator bar gains", 18.0f, 170, 240, w, false },
        { "Presets folder:", 15.0f, X + 10, 355, 120, false },
    };
    g.setColour (vm_textcolour);
    for (const auto& line : lines)
    {
        g.setFont (line.height);
        g.drawText (line.text, line.x, Y + line.dy, line.width, 20,
                    line.centred ? juce::Justification::centred : juce::Justification::centredLeft, true);
    }
    g.setFont (15.0f);
    g.drawText (presetsFolder, X + 10, Y + 375, 688, 20, juce::Justification::centredLeft, true);
    g.drawText ("Tuning:", X + 10, Y + 290, 120, 20, juce::Justification::centredLeft, true);
    g.drawText (tuningText, X + 10, Y + 310, 688, 20, juce::Justification::centredLeft, true);
}

void LX9_InfoWindow::setTuningText (const juce::String& text)
{
    if (text == tuningText)
        return;
    tuningText = text;
    repaint();
}

void LX9_InfoWindow::mouseDown (const juce::MouseEvent&)
{
    setVisible (false);
}
