/*
 * Builds the filter panel's two pages and keeps them in step with the processor. Knobs and
 * envelope sliders are tied to parameters by attachments, while the on/off switches and the
 * equaliser graph move when the owner calls propertyChanged, equaliserParameterChanged or
 * syncFromState. The page buttons set page, and setVisibleView shows that page's controls. paint
 * draws that page's labels, dimmed by the same switch states that enable the controls.
 */
#include "LX9_FilterView.h"

#include "ParameterIDs.h"

using namespace quorvane;

namespace
{
void drawLeft (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h)
{
    g.drawText (text, x, y, w, h, juce::Justification::left, true);
}

// The six parameters syncFromState pushes into the equaliser graph: each band's frequency, then
// its gain, from low to high.
const char* const kEqualiserIDs[] = { kParam_EQLowFreq_ID, kParam_EQLowGain_ID, kParam_EQMidFreq_ID,
                                      kParam_EQMidGain_ID, kParam_EQHighFreq_ID, kParam_EQHighGain_ID };
} // namespace

LX9_FilterView::LX9_FilterView (juce::AudioProcessorValueTreeState& s) : state (s)
{
    // Both page buttons share one radio group, so switching one on switches the other off.
    for (auto* b : { &eqPageButton, &vcfPageButton })
    {
        lx9::setUpSelectionButton (*b, selectionLookAndFeel, kPageRadioGroup);
        b->onClick = [this, b] { UpdateToggleState (b); };
        addAndMakeVisible (b);
    }

    envSwitch.propertyID = kProp_CutoffEnvOn_ID;
    modWheelSwitch.propertyID = kProp_FiltModWheelOn_ID;
    eqSwitch.propertyID = kProp_EQOn_ID;
    vcfSwitch.propertyID = kProp_VCFOn_ID;
    wahSwitch.propertyID = kProp_WahOn_ID;
    // Added hidden; setVisibleView decides which are shown.
    for (auto* sw : { &envSwitch, &modWheelSwitch, &eqSwitch, &vcfSwitch, &wahSwitch })
        addChildComponent (sw);

    const struct
    {
        LX9_SliderAndLabel* knob;
        const char* parameter;
        const char* label;
        const char* suffix;
    } knobs[] = { { &cutoff, kParam_Cutoff_ID, "Cutoff", "Hz" }, { &resonance, kParam_Resonance_ID, "Resonance", "%" } };
    for (const auto& k : knobs)
    {
        // Each attachment keeps its knob's slider and parameter in step for the panel's lifetime.
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, k.parameter, k.knob->slider));
        k.knob->setUp (k.suffix, 0, 15, 16.0f);
        k.knob->label.setText (k.label, juce::dontSendNotification);
        addChildComponent (k.knob);
    }

    const char* const envelopeIDs[] = { kParam_FilterAttack_ID, kParam_FilterDecay_ID, kParam_FilterSustain_ID,
                                        kParam_FilterRelease_ID };
    for (size_t i = 0; i < 4; ++i)
    {
        auto* slider = envelopeSliders()[i];
        slider->setLookAndFeel (&sliderLookAndFeel);
        // The panel listens so the envelope picture follows the sliders; the listener is removed
        // in the destructor.
        slider->addListener (this);
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, envelopeIDs[i], *slider));
        addChildComponent (slider);
    }
    addChildComponent (eqView);
    addChildComponent (envelopeView);

    // Starts on the equaliser page, matching page's initial value of 1, without running the click
    // handler.
    eqPageButton.setToggleState (true, juce::dontSendNotification);
    setVisibleView();
}

LX9_FilterView::~LX9_FilterView()
{
    // Listeners and attachments go first. Then every look-and-feel set here is taken off its
    // component, before any member is destroyed.
    for (auto* slider : envelopeSliders())
        slider->removeListener (this);
    attachments.clear();
    for (auto* slider : envelopeSliders())
        slider->setLookAndFeel (nullptr);
    eqPageButton.setLookAndFeel (nullptr);
    vcfPageButton.setLookAndFeel (nullptr);
}

bool LX9_FilterView::propertyChanged (const juce::Identifier& id)
{
    // A property missing from the tree reads as 0, so its switch shows off.
    const bool on = (int) state.state[id] != 0;
    if (id == kProp_EQOn_ID)
        setEQ (on);
    else if (id == kProp_VCFOn_ID)
        setVCF (on);
    else if (id == kProp_WahOn_ID)
        wahSwitch.setOn (on);
    else if (id == kProp_FiltModWheelOn_ID)
        modWheelSwitch.setOn (on);
    else if (id == kProp_CutoffEnvOn_ID)
        setEnvelope (on);
    else
        return false;
    return true;
}

bool LX9_FilterView::equaliserParameterChanged (const juce::String& parameterID, float value)
{
    if (! eqView.mirrorParameter (parameterID, value))
        return false;
    eqView.repaint();
    return true;
}

void LX9_FilterView::syncFromState()
{
    // Both setVCF and setEnvelope combine the two switch states, so the envelope ends up live only
    // when both are on, whichever is mirrored first.
    for (const auto* id : { &kProp_EQOn_ID, &kProp_VCFOn_ID, &kProp_WahOn_ID, &kProp_FiltModWheelOn_ID,
                            &kProp_CutoffEnvOn_ID })
        propertyChanged (*id);
    // Reads each equaliser parameter's current value and moves the graph's points as if that value
    // had just changed.
    for (auto* id : kEqualiserIDs)
        equaliserParameterChanged (id, state.getRawParameterValue (id)->load());
}

//==============================================================================
void LX9_FilterView::setEnvelopeLive (bool live)
{
    envelopeView.enabled = live;
    for (auto* slider : envelopeSliders())
        slider->setEnabled (live);
    envelopeView.repaint();
    // The whole panel is repainted too, because the envelope labels' colour in paint depends on
    // the same switches.
    repaint();
}

void LX9_FilterView::setEnvelope (bool on)
{
    envSwitch.setOn (on);
    setEnvelopeLive (vcfSwitch.isOn && on);
}

void LX9_FilterView::setVCF (bool on)
{
    vcfSwitch.setOn (on);
    resonance.setActive (on);
    cutoff.setActive (on);
    // With the filter off, the wah, mod-wheel and envelope switches are marked not enabled and
    // repainted to show it.
    for (auto* sw : { &wahSwitch, &modWheelSwitch, &envSwitch })
    {
        sw->isEnabled = on;
        sw->repaint();
    }
    // Turning the filter back on restores the envelope as "cutoffenvon" left it.
    setEnvelopeLive (on && envSwitch.isOn);
}

void LX9_FilterView::setEQ (bool on)
{
    eqView.setEQEnabled (on);
    eqView.repaint();
    eqSwitch.setOn (on);
    repaint();
}

void LX9_FilterView::setVisibleView()
{
    // Page 1 is the equaliser page; 2 or above is the filter page. Each control listed here
    // belongs to the filter page only.
    const bool filterPage = page >= 2;
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &cutoff, &resonance, &attackSlider, &decaySlider, &sustainSlider, &releaseSlider, &envSwitch,
             &modWheelSwitch, &envelopeView, &vcfSwitch, &wahSwitch })
        c->setVisible (filterPage);
    eqSwitch.setVisible (! filterPage);
    eqView.setVisible (! filterPage);
    repaint();
}

void LX9_FilterView::UpdateToggleState (juce::Button* b)
{
    // Ignores a click that leaves the button off; otherwise eqPageButton selects page 1 and any
    // other button page 2.
    if (! b->getToggleState())
        return;
    b->setToggleState (true, juce::dontSendNotification);
    page = b == &eqPageButton ? 1 : 2;
    setVisibleView();
    setVisibleView();
}

void LX9_FilterView::sliderValueChanged (juce::Slider* s)
{
    const auto v = (float) s->getValue();
    // Copies the value into the matching envelope field; any other slider changes nothing and
    // causes no repaint.
    if (s == &attackSlider) envelopeView.attack = v;
    else if (s == &decaySlider) envelopeView.decay = v;
    else if (s == &sustainSlider) envelopeView.sustain = v;
    else if (s == &releaseSlider) envelopeView.release = v;
    else return;
    envelopeView.repaint();
}

//==============================================================================
void LX9_FilterView::resized()
{
    // Fixed pixel layout. The equaliser graph overlaps the filter controls, which works because
    // only one page is visible at a time. The graph's 400 by 200 area is the space its band points
    // live in.
    eqPageButton.setBounds (140, 18, 110, 24);
    vcfPageButton.setBounds (250, 18, 115, 24);
    eqSwitch.setBounds (60, 20, 37, 20);
    vcfSwitch.setBounds (400, 20, 37, 20);
    eqView.setBounds (60, 80, 400, 200);
    cutoff.setBounds (160, 80, 140, 55);
    resonance.setBounds (300, 80, 160, 55);
    modWheelSwitch.setBounds (20, 82, 37, 20);
    wahSwitch.setBounds (20, 116, 37, 20);
    envSwitch.setBounds (290, 175, 37, 20);
    attackSlider.setBounds (20, 220, 140, 15);
    decaySlider.setBounds (20, 245, 140, 15);
    sustainSlider.setBounds (20, 270, 140, 15);
    releaseSlider.setBounds (20, 295, 140, 15);
    envelopeView.setBounds (260, 222, 190, 90);
}

void LX9_FilterView::paint (juce::Graphics& g)
{
    lx9::paintPanelBackground (g, getWidth(), getHeight(), 50.0f);

    const auto text = vm_textcolour;
    const auto dim = lx9::dimmedTextColour();
    if (page >= 2)
    {
        // Mod-wheel and wah labels follow the filter switch alone; the envelope labels below need
        // both switches, as setEnvelopeLive does.
        g.setColour (vcfSwitch.isOn ? text : dim);
        g.setFont (14.0f);
        drawLeft (g, "Mod wheel", 63, 82, 80, 20);
        drawLeft (g, "Wah-wah", 63, 116, 70, 20);
        g.setFont (16.0f);
        drawLeft (g, "Cutoff Envelope", 175, 175, 160, 20);

        g.setColour (envSwitch.isOn && vcfSwitch.isOn ? text : dim);
        g.setFont (14.0f);
        drawLeft (g, "Attack", 175, 220, 60, 18);
        drawLeft (g, "Decay", 175, 245, 60, 18);
        drawLeft (g, "Sustain", 175, 270, 60, 18);
        drawLeft (g, "Release", 175, 295, 60, 18);
    }
    else
    {
        // Axis labels around the graph, dimmed while the equaliser is off.
        g.setColour (eqSwitch.isOn ? text : dim);
        g.setFont (12.0f);
        drawLeft (g, "0dB", 40, 138, 30, 20);
        drawLeft (g, "+10dB", 29, 76, 40, 20);
        drawLeft (g, "-10dB", 31, 202, 40, 20);
        drawLeft (g, "-20dB", 31, 264, 40, 20);
        drawLeft (g, "20Hz", 60, 278, 40, 20);
        drawLeft (g, "500Hz", 170, 278, 40, 20);
        drawLeft (g, "5kHz", 316, 278, 40, 20);
        drawLeft (g, "15kHz", 440, 278, 40, 20);
    }

    // The divider between the two page buttons is drawn on both pages in the full text colour.
    g.setColour (text);
    g.fillRect (245, 21, 1, 18);
}
