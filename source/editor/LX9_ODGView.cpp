/*
 * Builds the drive and gate/delay panel: a drive fader, delay and gate buttons that choose the
 * page, four switches, and ten knobs attached to parameters through the table below.
 * propertyChanged maps each changed property of the state's tree onto which controls are active,
 * enabled and visible. syncFromState replays all five properties.
 */
#include "LX9_ODGView.h"

namespace
{
// Lets one table set up each knob member through a member pointer, with its parameter, caption,
// value suffix and decimal places.
struct KnobSpec
{
    LX9_SliderAndLabel LX9_ODGView::*knob;
    const char* parameter;
    const char* label;
    const char* suffix;
    int decimals;
};

const KnobSpec kKnobs[] = {
    { &LX9_ODGView::threshold, quorvane::kParam_GateThreshold_ID, "Threshold", "", 2 },
    { &LX9_ODGView::depth, quorvane::kParam_GateDepth_ID, "Depth", "%", 0 },
    { &LX9_ODGView::lfo1Freq, quorvane::kParam_GateLFO1_ID, "LFO1 freq", "Hz", 1 },
    { &LX9_ODGView::lfo2Freq, quorvane::kParam_GateLFO2_ID, "LFO2 freq", "x", 2 },
    { &LX9_ODGView::lfo2Phase, quorvane::kParam_GatePhase_ID, "LFO2 phase", "deg", 0 },
    { &LX9_ODGView::delayRate, quorvane::kParam_DelayBPM_ID, "Rate", "bpm", 0 },
    { &LX9_ODGView::feedback, quorvane::kParam_DelayFeedback_ID, "Feedback", "%", 0 },
    { &LX9_ODGView::level, quorvane::kParam_DelayLevel_ID, "Level", "%", 0 },
    { &LX9_ODGView::note, quorvane::kParam_DelayNote_ID, "Note", "x", 0 },
    { &LX9_ODGView::lfo1Rate, quorvane::kParam_GateLFO1Host_ID, "LFO1 rate", "x", 0 },
};
} // namespace

LX9_ODGView::LX9_ODGView (QuorvaneAudioProcessor& p, juce::AudioProcessorValueTreeState& s)
    : processor (p), state (s)
{
    gdSwitch.propertyID = quorvane::kProp_GDOn_ID;
    hostSyncSwitch.propertyID = quorvane::kProp_HostSyncOn_ID;
    lfo2Switch.propertyID = quorvane::kProp_LFO2On_ID;
    addLfosSwitch.propertyID = quorvane::kProp_AddLFOs_ID;
    for (auto* sw : { &gdSwitch, &hostSyncSwitch, &lfo2Switch, &addLfosSwitch })
        addAndMakeVisible (sw);

    driveSlider.setLookAndFeel (&faderLookAndFeel);
    attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, quorvane::kParam_Drive_ID, driveSlider));
    // The attachment installs the parameter's own text conversion. Clearing it afterwards makes
    // the box use the % suffix and 0 decimals, so this must come after the attachment.
    driveSlider.textFromValueFunction = nullptr;
    driveSlider.setTextValueSuffix ("%");
    driveSlider.setNumDecimalPlacesToDisplay (0);
    driveSlider.setTextBoxIsEditable (false);
    driveSlider.setColour (juce::Slider::trackColourId, lx9::brightened (vm_levelcolour));
    addAndMakeVisible (driveSlider);

    for (auto* b : { &delayButton, &gateButton })
    {
        lx9::setUpSelectionButton (*b, selectionLookAndFeel, kModeRadioGroup);
        b->onClick = [this, b] { UpdateToggleState (b); };
        addAndMakeVisible (b);
    }
    // Delay starts selected without a notification, so nothing is written to the tree until a
    // click.
    delayButton.setToggleState (true, juce::dontSendNotification);

    for (const auto& k : kKnobs)
    {
        auto& knob = this->*(k.knob);
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, k.parameter, knob.slider));
        knob.setUp (k.suffix, k.decimals, 16, 16.0f);
        knob.label.setText (k.label, juce::dontSendNotification);
        addAndMakeVisible (knob);
    }
    lfo1Rate.setVisible (false);

    for (auto* knob : { &lfo1Freq, &lfo1Rate, &lfo2Freq, &lfo2Phase })
        knob->slider.addListener (this);

    setVisibleKnobs();
    setDelayGate (false);
}

LX9_ODGView::~LX9_ODGView()
{
    // Listeners and attachments go first, and each control drops its look-and-feel pointer while
    // the view is still whole.
    for (auto* knob : { &lfo1Freq, &lfo1Rate, &lfo2Freq, &lfo2Phase })
        knob->slider.removeListener (this);
    attachments.clear();
    driveSlider.setLookAndFeel (nullptr);
    delayButton.setLookAndFeel (nullptr);
    gateButton.setLookAndFeel (nullptr);
}

//==============================================================================
void LX9_ODGView::setLfo2KnobsActive (bool on)
{
    lfo2Freq.setActive (on);
    lfo2Phase.setActive (on);
    addLfosSwitch.isEnabled = on;
}

void LX9_ODGView::setDelayGate (bool on)
{
    gdSwitch.setOn (on);
    active = on;
    // On, the knobs come alive, except that the LFO2 knobs follow lfo2On and the delay rate stays
    // inactive under host sync. Off, all ten knobs and three switches go inactive, while gdSwitch
    // stays usable.
    if (on)
    {
        for (auto* knob : { &threshold, &depth, &lfo1Freq, &lfo1Rate })
            knob->setActive (true);
        hostSyncSwitch.isEnabled = true;
        lfo2Switch.isEnabled = true;
        // isEnabled is a plain field, so the switches are repainted by hand to show it.
        hostSyncSwitch.repaint();
        lfo2Switch.repaint();
        setLfo2KnobsActive (lfo2On);
        delayRate.setActive (! hostSync);
        for (auto* knob : { &feedback, &level, &note })
            knob->setActive (true);
    }
    else
    {
        for (auto* knob : { &threshold, &depth, &lfo1Freq, &lfo2Freq, &lfo2Phase, &delayRate, &feedback, &level, &note, &lfo1Rate })
            knob->setActive (false);
        hostSyncSwitch.isEnabled = false;
        lfo2Switch.isEnabled = false;
        addLfosSwitch.isEnabled = false;
    }
    addLfosSwitch.repaint();
    repaint();
}

void LX9_ODGView::setGateHost (bool)
{
    // Runs when host sync goes off: the delay rate is active again if the panel is, and lfo1Freq
    // takes lfo1Rate's place.
    hostSync = false;
    delayRate.setActive (active);
    setVisibleKnobs();
}

void LX9_ODGView::setLFO2 (bool on)
{
    lfo2Switch.setOn (on);
    lfo2On = on;
    setLfo2KnobsActive (on && active);
    addLfosSwitch.repaint();
    repaint();
}

void LX9_ODGView::setVisibleKnobs()
{
    // Mode 1 is the delay page; any other value shows the gate page.
    const bool gatePage = mode != 1;
    for (juce::Component* c : std::initializer_list<juce::Component*> { &threshold, &depth, &lfo2Freq, &lfo2Phase, &lfo2Switch, &addLfosSwitch })
        c->setVisible (gatePage);
    lfo1Freq.setVisible (gatePage && ! hostSync);
    lfo1Rate.setVisible (gatePage && hostSync);
    for (auto* knob : { &delayRate, &feedback, &level, &note })
        knob->setVisible (! gatePage);
    hostSyncSwitch.setVisible (true);
    repaint();
}

void LX9_ODGView::UpdateToggleState (juce::Button* b)
{
    // A button that is now off returns here, so only the chosen one writes the type: 1 for delay,
    // 2 for gate.
    if (! b->getToggleState())
        return;
    state.state.setProperty (quorvane::kProp_GDType_ID, b == &delayButton ? 1 : 2, nullptr);
}

//==============================================================================
bool LX9_ODGView::propertyChanged (const juce::Identifier& id)
{
    // An absent property reads as 0, so it counts as off, and as the gate page for the type. Any
    // ID not handled below returns false.
    const int value = (int) state.state.getProperty (id);
    if (id == quorvane::kProp_GDOn_ID)
        setDelayGate (value != 0);
    else if (id == quorvane::kProp_HostSyncOn_ID)
    {
        if (value != 0)
        {
            // With host sync on, the delay rate goes inactive and lfo1Rate takes lfo1Freq's shared
            // bounds.
            hostSyncSwitch.setOn (true);
            hostSync = true;
            delayRate.setActive (false);
            setVisibleKnobs();
        }
        else
        {
            hostSyncSwitch.setOn (false);
            setGateHost (false);
        }
    }
    else if (id == quorvane::kProp_LFO2On_ID)
        setLFO2 (value != 0);
    else if (id == quorvane::kProp_AddLFOs_ID)
        addLfosSwitch.setOn (value != 0);
    else if (id == quorvane::kProp_GDType_ID)
    {
        (value == 1 ? delayButton : gateButton).setToggleState (true, juce::dontSendNotification);
        // Type 1 selects delay and anything else selects gate, with mode kept to 1 or 2. The
        // toggle sends no notification, so nothing is written back.
        mode = value == 1 ? 1 : 2;
        setVisibleKnobs();
    }
    else
        return false;
    return true;
}

void LX9_ODGView::syncFromState()
{
    // Replays each property as if it had changed, so the view matches the tree as it stands.
    for (const auto* id : { &quorvane::kProp_GDType_ID, &quorvane::kProp_GDOn_ID, &quorvane::kProp_HostSyncOn_ID,
                            &quorvane::kProp_LFO2On_ID, &quorvane::kProp_AddLFOs_ID })
        propertyChanged (*id);
}

void LX9_ODGView::sliderDragEnded (juce::Slider* s)
{
    // Ending a drag on one of the four LFO knobs asks the processor to realign the gate LFOs.
    if (s == &lfo1Freq.slider || s == &lfo1Rate.slider || s == &lfo2Freq.slider || s == &lfo2Phase.slider)
        processor.realignGateLfos();
}

//==============================================================================
void LX9_ODGView::paint (juce::Graphics& g)
{
    lx9::paintPanelBackground (g, getWidth(), getHeight(), 50.0f);

    g.setColour (juce::Colour (0xff030303));
    g.fillRect (83, 0, 1, getHeight());

    g.setFont (16.0f);
    g.setColour (captionColour (active));
    g.drawText ("Host sync", 177, 282, 100, 20, juce::Justification::left, true);
    // The LFO2 captions show on the gate page only, beside the switches at x 292. Add LFOs is
    // coloured by the same condition that enables its switch.
    if (mode == 2)
    {
        g.drawText ("LFO2 On", 347, 282, 100, 20, juce::Justification::left, true);
        g.setColour (captionColour (lfo2On && active));
        g.drawText ("Add LFOs", 347, 226, 100, 20, juce::Justification::left, true);
    }

    g.setColour (vm_headtextcolour);
    g.setFont (18.0f);
    g.drawText ("Drive", 2, 15, 80, 20, juce::Justification::centred, true);

    g.setColour (juce::Colour (0xff999999));
    g.fillRect (240, 18, 1, 18);
}

void LX9_ODGView::resized()
{
    // Fixed layout: gate-page and delay-page knobs overlap, and setVisibleKnobs shows one set. The
    // captions painted at y 282 and 226 sit beside the switches at 281 and 225.
    driveSlider.setBounds (26, 55, 35, 250);
    gdSwitch.setBounds (360, 16, 37, 20);
    delayButton.setBounds (150, 14, 90, 24);
    gateButton.setBounds (240, 14, 90, 24);
    threshold.setBounds (115, 70, 150, 50);
    depth.setBounds (115, 140, 150, 50);
    lfo1Freq.setBounds (115, 210, 150, 50);
    lfo1Rate.setBounds (115, 210, 150, 50);
    lfo2Freq.setBounds (280, 70, 150, 50);
    lfo2Phase.setBounds (280, 140, 150, 50);
    hostSyncSwitch.setBounds (125, 281, 37, 20);
    lfo2Switch.setBounds (292, 281, 37, 20);
    addLfosSwitch.setBounds (292, 225, 37, 20);
    feedback.setBounds (115, 90, 150, 50);
    delayRate.setBounds (115, 190, 150, 50);
    level.setBounds (280, 90, 150, 50);
    note.setBounds (280, 190, 150, 50);
}
