/*
 * Builds the exciter panel and keeps it in step with the state tree. The constructor binds every
 * kKnobs entry and the two position sliders to their parameters through slider attachments held in
 * attachments, and gives each of the two switches its property id. A type button click writes
 * "etype" into the tree and calls requestResync only when the value differs. propertyChanged and
 * syncFromState copy "etype", "polyon" and "strikehostsync" from the tree into the buttons, the
 * switches and the knobs' active state. resized puts controls of different types on the same
 * spots, and setVisibleKnobs keeps only one type's set visible.
 */
#include "LX9_DriverView.h"

#include "ParameterIDs.h"

using namespace quorvane;

namespace
{
// Index i names the button for type i + 1, so "Bowed string" at index 2 is type 3.
const char* const kTypeNames[5] = { "Sawtooth", "Plucked string", "Bowed string", "Pitched bar", "Strikers" };

struct KnobSpec
{
    // Pointer to a member of the view, so this one table can reach a different knob of each
    // instance through this->*knob.
    LX9_SliderAndLabel LX9_DriverView::*knob;
    const char* parameter;
    const char* label;
    const char* suffix;
    int decimals;
    // Font sizes passed to setUp. The two strikers knobs use 17 and 18 here, and every other knob
    // uses 15 and 16.
    int valueFont;
    float labelFont;
};

// The constructor attaches and shows every row. Which rows are visible is decided later by
// setVisibleKnobs, not by this table.
const KnobSpec kKnobs[] = {
    { &LX9_DriverView::stringSustain, kParam_StringSustain_ID, "Sustain", "sec", 1, 15, 16.0f },
    { &LX9_DriverView::stringTone, kParam_StringTone_ID, "Tone", "%", 0, 15, 16.0f },
    { &LX9_DriverView::inharmonicity, kParam_StringInharm_ID, "Inharmonic", "%", 0, 15, 16.0f },
    { &LX9_DriverView::chorus, kParam_StringChorus_ID, "Chorus", "%", 0, 15, 16.0f },
    { &LX9_DriverView::sawAttack, kParam_Attack_ID, "Attack", "sec", 2, 15, 16.0f },
    { &LX9_DriverView::sawDecay, kParam_Decay_ID, "Decay", "sec", 1, 15, 16.0f },
    { &LX9_DriverView::sawRelease, kParam_Release_ID, "Release", "sec", 2, 15, 16.0f },
    { &LX9_DriverView::portamento, kParam_Porta_ID, "Portamento", "ms", 0, 15, 16.0f },
    { &LX9_DriverView::sawTone, kParam_SawTone_ID, "Tone", "%", 0, 15, 16.0f },
    { &LX9_DriverView::randomisation, kParam_RanDepth_ID, "Randomisation", "%", 0, 17, 18.0f },
    { &LX9_DriverView::strikeRate, kParam_StrikeRate_ID, "Rate", "Hz", 2, 17, 18.0f },
};

void drawLeft (juce::Graphics& g, const juce::String& text, int x, int y, int w, int h)
{
    g.drawText (text, x, y, w, h, juce::Justification::left, true);
}
} // namespace

LX9_DriverView::LX9_DriverView (QuorvaneAudioProcessor& p, juce::AudioProcessorValueTreeState& s)
    : processor (p), state (s)
{
    // The loop runs five times, once for each entry of kTypeNames and each element of typeButtons.
    for (int i = 0; i < 5; ++i)
    {
        auto& b = typeButtons[(size_t) i];
        b.setButtonText (kTypeNames[i]);
        lx9::setUpSelectionButton (b, selectionLookAndFeel, kTypeRadioGroup);
        // Captures a reference to the array element. It stays valid because typeButtons is a
        // std::array member of the view.
        b.onClick = [this, &b] { UpdateToggleState (&b); };
        addAndMakeVisible (b);
    }

    for (const auto& k : kKnobs)
    {
        auto& knob = this->*(k.knob);
        // The attachment is made before setUp. The slider therefore already carries the
        // parameter's range and value when setUp formats it with the suffix and decimals.
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, k.parameter, knob.slider));
        knob.setUp (k.suffix, k.decimals, k.valueFont, k.labelFont);
        knob.label.setText (k.label, juce::dontSendNotification);
        addAndMakeVisible (knob);
    }

    pluckSlider.setLookAndFeel (&pluckLookAndFeel);
    pickupSlider.setLookAndFeel (&pickupLookAndFeel);
    // The pluck and pickup sliders sit outside kKnobs because they have no label and each has its
    // own look-and-feel.
    attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, kParam_StringPluckpos_ID, pluckSlider));
    attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, kParam_StringOutpos_ID, pickupSlider));
    addAndMakeVisible (pluckSlider);
    addAndMakeVisible (pickupSlider);

    polySwitch.propertyID = kProp_PolyOn_ID;
    strikeSyncSwitch.propertyID = kProp_StrikeHostSync_ID;
    addAndMakeVisible (polySwitch);
    addAndMakeVisible (strikeSyncSwitch);

    // Applies the visibility rules for the initial type 1 (sawtooth) until setEType or
    // syncFromState sets another type.
    setVisibleKnobs();
}

LX9_DriverView::~LX9_DriverView()
{
    // The attachments are released first, then the components are set back to the default
    // look-and-feel.
    attachments.clear();
    pluckSlider.setLookAndFeel (nullptr);
    pickupSlider.setLookAndFeel (nullptr);
    for (auto& b : typeButtons)
        b.setLookAndFeel (nullptr);
}

//==============================================================================
void LX9_DriverView::setEType (int e)
{
    if (e >= 1 && e <= 5)
    {
        // Sets e = 3 on typeButtons[2]. Since dontSendNotification is used, UpdateToggleState is
        // not called back and "etype" is not written again.
        typeButtons[(size_t) e - 1].setToggleState (true, juce::dontSendNotification);
        type = e;
    }
    setVisibleKnobs();
}

void LX9_DriverView::setVisibleKnobs()
{
    if (type >= 1 && type <= 5)
    {
        // Read again on every call. If the property is absent it reads as false.
        const bool mpe = (bool) state.state[kProp_MPEModeOn_ID];
        const bool saw = type == 1, strikers = type == 5;
        // True for types 2, 3 and 4. For those types the sustain, tone and inharmonicity knobs and
        // the two position sliders are shown.
        const bool string = ! saw && ! strikers; // plucked, bowed or bar
        for (auto* k : { &stringSustain, &stringTone, &inharmonicity })
            k->setVisible (string);
        // Chorus appears for plucked string (2) and pitched bar (4), not for bowed string (3).
        chorus.setVisible (type == 2 || type == 4);
        pluckSlider.setVisible (string);
        pickupSlider.setVisible (string);
        randomisation.setVisible (strikers);
        strikeRate.setVisible (strikers);
        strikeSyncSwitch.setVisible (strikers);
        for (auto* k : { &sawAttack, &sawDecay, &sawRelease })
            k->setVisible (saw);
        // In MPE mode a sawtooth shows only its attack, decay and release knobs.
        portamento.setVisible (saw && ! mpe);
        sawTone.setVisible (saw && ! mpe);
        polySwitch.setVisible (saw && ! mpe);
    }
    // paint draws labels that depend on the type and on "mpemode", so it has to run again as well.
    repaint();
}

void LX9_DriverView::UpdateToggleState (juce::Button* b)
{
    // Returns early for a click that leaves the button off.
    if (! b->getToggleState())
        return;
    for (int i = 0; i < 5; ++i)
    {
        // The button is found by its address, and its index i gives the type i + 1.
        if (b == &typeButtons[(size_t) i])
        {
            // The tree tells its listeners only when the type really changes;
            // only then does the engine need to switch exciter.
            const bool changes = ! state.state.hasProperty (kProp_EType_ID)
                                 || (int) state.state[kProp_EType_ID] != i + 1;
            state.state.setProperty (kProp_EType_ID, i + 1, nullptr);
            if (changes)
                processor.requestResync();
            return;
        }
    }
}

bool LX9_DriverView::propertyChanged (const juce::Identifier& id)
{
    // Read before the id is checked, so the value is also fetched for ids that end up returning
    // false.
    const int value = (int) state.state[id];
    if (id == kProp_EType_ID)
        setEType (value);
    else if (id == kProp_PolyOn_ID)
    {
        // Polyphonic voices do not glide.
        polySwitch.setOn (value != 0);
        portamento.setActive (value == 0);
    }
    else if (id == kProp_StrikeHostSync_ID)
    {
        // In host sync the strikers follow the tempo, not the rate knob.
        strikeSyncSwitch.setOn (value != 0);
        strikeRate.setActive (value == 0);
    }
    else
        return false;
    return true;
}

void LX9_DriverView::syncFromState()
{
    // The return values are ignored because each of the three ids is handled by propertyChanged.
    for (const auto* id : { &kProp_EType_ID, &kProp_PolyOn_ID, &kProp_StrikeHostSync_ID })
        propertyChanged (*id);
}

//==============================================================================
void LX9_DriverView::resized()
{
    for (int i = 0; i < 5; ++i)
        typeButtons[(size_t) i].setBounds (20, 85 + 35 * i, 100, 35);
    // Knobs of different types share bounds, for example sustain and attack. Only one of them is
    // visible at a time through setVisibleKnobs.
    stringSustain.setBounds (145, 70, 150, 50);
    sawAttack.setBounds (145, 70, 150, 50);
    stringTone.setBounds (295, 70, 150, 50);
    sawDecay.setBounds (295, 70, 150, 50);
    inharmonicity.setBounds (145, 155, 150, 50);
    sawRelease.setBounds (145, 155, 150, 50);
    chorus.setBounds (295, 155, 150, 50);
    sawTone.setBounds (295, 155, 150, 50);
    portamento.setBounds (145, 240, 150, 50);
    // The strikers use their own, wider grid, with no overlap with the string or sawtooth knobs.
    randomisation.setBounds (190, 60, 180, 55);
    strikeRate.setBounds (190, 145, 180, 55);
    pluckSlider.setBounds (160, 241, 125, 20);
    pickupSlider.setBounds (285, 268, 125, 20);
    strikeSyncSwitch.setBounds (205, 240, 37, 20);
    polySwitch.setBounds (308, 255, 37, 20);
}

void LX9_DriverView::paint (juce::Graphics& g)
{
    lx9::paintPanelBackground (g, getWidth(), getHeight(), 50.0f);

    const auto text = vm_textcolour;
    const bool mpe = (bool) state.state[kProp_MPEModeOn_ID];

    // The picture and labels are drawn only for the types that show the pluck and pickup sliders.
    if (type >= 2 && type <= 4)
    {
        // The string (or the bar) under the pluck and pickup sliders, lit from above.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff333333), 0.0f, 265.0f,
                                                 juce::Colour (0xff999999), 0.0f, 257.0f, false));
        // The bar is drawn 10 px tall with rounder corners, and the string is drawn 5 px tall.
        if (type == 4)
            g.fillRoundedRectangle (160.0f, 259.0f, 250.0f, 10.0f, 7.0f);
        else
            g.fillRoundedRectangle (160.0f, 259.0f, 250.0f, 5.0f, 2.0f);

        g.setColour (text);
        g.setFont (14.0f);
        // The position label changes with the type: pluck for 2, bow for 3, strike for 4.
        drawLeft (g, type == 2 ? "Pluck position" : (type == 3 ? "Bow position" : "Strike position"), 180, 290, 100, 20);
        // The hint appears only for the bowed string outside MPE mode.
        if (type == 3 && ! mpe)
        {
            g.setFont (15.0f);
            drawLeft (g, "Pitchbend varies", 306, 161, 120, 20);
            drawLeft (g, "the bow force.", 306, 183, 100, 20);
        }
        g.setFont (14.0f);
        drawLeft (g, "Pickup position", 300, 290, 100, 20);
    }
    if (type == 1 && ! mpe)
    {
        g.setColour (text);
        g.setFont (16.0f);
        drawLeft (g, "Polyphonic", 360, 255, 100, 20);
    }
    if (type == 5)
    {
        g.setColour (text);
        g.setFont (16.0f);
        drawLeft (g, "Host sync", 262, 240, 100, 20);
        g.setColour (juce::Colour (0xffb2b2b2));
        g.setFont (13.0f);
        drawLeft (g, "Strikers are mapped to the resonator", 208, 285, 250, 20);
        drawLeft (g, "bars in half octaves from C1 to F3.", 208, 300, 250, 20);
    }

    g.setColour (vm_headtextcolour);
    g.setFont (18.0f);
    drawLeft (g, "Excitation", 210, 15, 120, 20);

    g.setColour (text);
    // Two rules at y = 82 and y = 263 bracket the type buttons, which span y = 85 to 260.
    g.fillRect (40, 82, 60, 1);
    g.fillRect (40, 263, 60, 1);
}
