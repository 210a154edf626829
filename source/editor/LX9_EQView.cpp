#include "LX9_EQView.h"

#include "LX9_Palette.h"
#include "ParameterIDs.h"

using namespace quorvane;

namespace
{
const char* const kFrequencyIDs[3] = { kParam_EQLowFreq_ID, kParam_EQMidFreq_ID, kParam_EQHighFreq_ID };
const char* const kGainIDs[3] = { kParam_EQLowGain_ID, kParam_EQMidGain_ID, kParam_EQHighGain_ID };

double clampTo (float v, float lo, float hi) noexcept { return (double) juce::jlimit (lo, hi, v); }
} // namespace

LX9_EQView::LX9_EQView (juce::AudioProcessorValueTreeState& s) : state (&s) {}

LX9_EQView::~LX9_EQView()
{
    endGestures();
}

//==============================================================================
// Each band's point moves inside its own rectangle: the low shelf's corner
// from 20 Hz to 500 Hz and +10 dB to -20 dB, the mid peak from 500 Hz to
// 5 kHz (its tip may rise 10 pixels above the view), the high shelf's corner
// from 5 kHz to 15 kHz.
double LX9_EQView::frequencyAt (Band b, float x) noexcept
{
    switch (b)
    {
        case low: return (clampTo (x, 14.0f, 118.0f) - 14.0) * 4.6153846 + 20.0;
        case mid: return (clampTo (x, 140.0f, 250.0f) - 140.0) * 40.909088 + 500.0;
        case high: break;
    }
    return (clampTo (x, 288.0f, 394.0f) - 288.0) * 94.33962 + 5000.0;
}

double LX9_EQView::gainAt (Band b, float y) noexcept
{
    if (b == mid)
        return (clampTo (y, -10.0f, 210.0f) + 10.0) * -0.13636363 + 10.0;
    return (8.0 - clampTo (y, 8.0f, 196.0f)) * 0.15957446 + 10.0;
}

bool LX9_EQView::mirrorParameter (const juce::String& id, float v)
{
    if (id == kParam_EQLowFreq_ID) lowX = (v - 20.0f) * 0.21666668f + 14.0f;
    else if (id == kParam_EQLowGain_ID) lowY = (-20.0f - v) * 6.266667f + 196.0f;
    else if (id == kParam_EQMidFreq_ID) midX = (v - 500.0f) * 0.024444444f + 140.0f;
    else if (id == kParam_EQMidGain_ID) midY = (-20.0f - v) * 7.3333335f + 210.0f;
    else if (id == kParam_EQHighFreq_ID) highX = (v - 5000.0f) * 0.0106f + 288.0f;
    else if (id == kParam_EQHighGain_ID) highY = (-20.0f - v) * 6.266667f + 196.0f;
    else return false;
    return true;
}

juce::RangedAudioParameter* LX9_EQView::frequencyParameter (Band b) const
{
    return state->getParameter (kFrequencyIDs[b]);
}

juce::RangedAudioParameter* LX9_EQView::gainParameter (Band b) const
{
    return state->getParameter (kGainIDs[b]);
}

//==============================================================================
void LX9_EQView::mouseDown (const juce::MouseEvent& e)
{
    if (! enabled)
        return;
    endGestures(); // a press without a release before it leaves nothing open
    band = bandAt (e.position.x);
    gestureBand = band;
    frequencyParameter (band)->beginChangeGesture();
    gainParameter (band)->beginChangeGesture();
}

void LX9_EQView::mouseDrag (const juce::MouseEvent& e)
{
    // Writes only inside the gestures its press opened: a press while the graph was
    // off opened none, so switching it on mid-drag moves nothing.
    if (! enabled || gestureBand != band)
        return;
    // The editor hears the parameters change and moves the point back here.
    state->getParameterAsValue (kFrequencyIDs[band]).setValue (frequencyAt (band, e.position.x));
    state->getParameterAsValue (kGainIDs[band]).setValue (gainAt (band, e.position.y));
}

void LX9_EQView::mouseUp (const juce::MouseEvent&)
{
    endGestures();
}

void LX9_EQView::endGestures()
{
    if (gestureBand < 0)
        return;
    const auto b = (Band) gestureBand;
    gestureBand = -1;
    frequencyParameter (b)->endChangeGesture();
    gainParameter (b)->endChangeGesture();
}

//==============================================================================
juce::Path LX9_EQView::lowOutline() const
{
    juce::Path p;
    p.startNewSubPath (118.0f, 70.0f);
    p.lineTo (lowX, 70.0f);
    p.lineTo (lowX - 10.0f, lowY);
    p.lineTo (1.0f, lowY);
    return p.createPathWithRoundedCorners (30.0f);
}

juce::Path LX9_EQView::midOutline() const
{
    juce::Path p;
    p.startNewSubPath (124.0f, 70.0f);
    p.lineTo (midX - 14.0f, 70.0f);
    p.lineTo (midX, midY);
    p.lineTo (midX + 14.0f, 70.0f);
    p.lineTo (265.0f, 70.0f);
    return p.createPathWithRoundedCorners (30.0f);
}

juce::Path LX9_EQView::highOutline() const
{
    juce::Path p;
    p.startNewSubPath (272.0f, 70.0f);
    p.lineTo (highX - 14.0f, 70.0f);
    p.lineTo (highX, highY);
    p.lineTo (highX + 24.0f, highY);
    p.lineTo (400.0f, highY);
    return p.createPathWithRoundedCorners (35.0f);
}

void LX9_EQView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (vm_sectioncolour);
    g.setColour (juce::Colour (0xff080808));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 10.0f);

    // Faint grid: 0 dB and -10 dB across, the band borders down.
    g.setColour (juce::Colour (0xff262626));
    g.fillRect (juce::Rectangle<float> (2.0f, 0.34f * h + 1.0f, w, 0.6f));
    g.fillRect (juce::Rectangle<float> (1.0f, 0.66f * h, w, 0.6f));
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillRect (juce::Rectangle<float> (0.3f * w, 0.0f, 2.0f, h));
    g.fillRect (juce::Rectangle<float> (0.67f * w, 0.0f, 2.0f, h));

    const auto lowPath = lowOutline();
    const auto midPath = midOutline();
    const auto highPath = highOutline();

    // Translucent fills between each curve and the 0 dB line: blue near the
    // line, magenta towards the top.
    auto lowFill = lowPath;
    lowFill.lineTo (1.0f, 70.0f);
    lowFill.closeSubPath();
    auto midFill = midPath;
    midFill.closeSubPath();
    auto highFill = highPath;
    highFill.lineTo (400.0f, 70.0f);
    highFill.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x4c6680b2), 0.0f, 0.45f * h,
                                             juce::Colour (0x4cb23380), 0.0f, 0.0f, false));
    g.fillPath (lowFill);
    g.fillPath (midFill);
    g.fillPath (highFill);

    const juce::PathStrokeType stroke (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (juce::Colour (enabled ? 0xb29999b2 : 0xb233334c));
    g.strokePath (lowPath, stroke);
    g.strokePath (midPath, stroke);
    g.strokePath (highPath, stroke);
}
