#include "LX9_SlideOnOff.h"

LX9_SlideOnOff::LX9_SlideOnOff (juce::AudioProcessorValueTreeState& s) : state (s) {}

void LX9_SlideOnOff::setOn (bool on)
{
    isOn = on;
    startTimer (kAnimationMs);
}

void LX9_SlideOnOff::mouseDown (const juce::MouseEvent& e)
{
    if (! isEnabled)
        return;
    lastMouseX = e.position.x;
    positionCheck (e.position.x);
}

void LX9_SlideOnOff::mouseDrag (const juce::MouseEvent& e)
{
    if (! isEnabled || e.position.x == lastMouseX)
        return;
    lastMouseX = e.position.x;
    positionCheck (e.position.x);
}

void LX9_SlideOnOff::mouseUp (const juce::MouseEvent&)
{
    lastMouseX = 0.0f;
}

// Left of the middle turns an on switch off, right of it turns an off switch on;
// exactly on the middle nothing happens.
void LX9_SlideOnOff::positionCheck (float x)
{
    if (x < 20.0f && isOn)
        state.state.setProperty (propertyID, 0, nullptr);
    else if (x > 20.0f && ! isOn)
        state.state.setProperty (propertyID, 1, nullptr);
}

void LX9_SlideOnOff::timerCallback()
{
    if (isOn)
    {
        knobPos += kStep;
        if (knobPos > kOnPos)
        {
            knobPos = kOnPos;
            stopTimer();
        }
    }
    else
    {
        knobPos -= kStep;
        if (knobPos < kOffPos)
        {
            knobPos = kOffPos;
            stopTimer();
        }
    }
    // Only a step that changes the drawing is drawn: a switch told the state it
    // already shows stops without a paint.
    if (knobPos != drawnKnobPos || isOn != drawnOn || isEnabled != drawnEnabled)
        repaint();
}

void LX9_SlideOnOff::paint (juce::Graphics& g)
{
    drawnKnobPos = knobPos;
    drawnOn = isOn;
    drawnEnabled = isEnabled;
    const float w = (float) getWidth(), h = (float) getHeight();
    juce::Path body;
    body.addRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.5f, 10.0f);
    g.setColour (juce::Colour (0xff333838));
    g.fillPath (body);
    if (isEnabled)
    {
        g.setColour (juce::Colour (0x004c4c99).withAlpha (juce::jlimit (0.0f, 1.0f, (knobPos - 1.0f) / 30.0f)));
        g.fillPath (body);
    }
    g.setColour (isOn ? juce::Colour (0xff4c4c4c) : juce::Colour (0xff242828));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    const juce::Rectangle<float> knob (knobPos, 2.0f, h - 4.0f, h - 4.0f);
    g.setColour (isEnabled ? juce::Colour (0xcccccccc) : juce::Colour (0xcc808080));
    g.fillEllipse (knob);
    g.setColour (juce::Colour (0xff4c4c4c));
    g.drawEllipse (knob, 1.2f);
}
