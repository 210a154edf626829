/*
 * Runs the resonator set-up page. One knob array holds groups of five bar knobs (sustain, tone,
 * mass) followed by groups of ten spring knobs (stiffness, nonlinear, decay), each bound to a
 * parameter by offset. Only the knobs, lock button and switch of the selected bar and selected
 * spring are visible: setSelectedBar and setSelectedSpring hide the whole group and show the
 * selection. The "+" and "-" steppers in the header row change the selection. Spring switches and
 * the rigidity dial mirror state-tree properties through propertyChanged and syncFromState.
 */
#include "LX9_ResSetupView.h"

#include "ParameterIDs.h"

namespace
{
// The constructor binds knob i to the parameter at ppBar0Sustain + i, which relies on this order.
static_assert (quorvane::ppSpr9T60 - quorvane::ppBar0Sustain == LX9_ResSetupView::kNumKnobs - 1,
               "the set-up knobs' parameters are consecutive, in knob order");
static_assert (quorvane::prSpring9On - quorvane::prSpring0On == 9, "ten spring switches in spring order");

const juce::Identifier& springOnProperty (int spring)
{
    // spring must be 0 to 9; every caller here loops within that range.
    return *quorvane::kPropCatalogue[quorvane::prSpring0On + spring].id;
}

struct KnobFormat
{
    const char* label;
    const char* suffix;
    int decimals;
};

// One format per group of five bar knobs or ten spring knobs.
KnobFormat formatOf (int knob)
{
    // Chosen by position in the knob array: knob 7 gives "Tone" in % with no decimals, and knob 20
    // gives "Stiffness".
    if (knob < 5)
        return { "Sustain", "sec", 1 };
    if (knob < 10)
        return { "Tone", "%", 0 };
    if (knob < 15)
        return { "Mass", "", 1 };
    if (knob < 25)
        return { "Stiffness", "%", 0 };
    if (knob < 35)
        return { "Nonlinear", "%", 0 };
    return { "Decay", "%", 0 };
}
} // namespace

LX9_ResSetupView::LX9_ResSetupView (juce::AudioProcessorValueTreeState& s) : state (s)
{
    for (int i = 0; i < kNumKnobs; ++i)
    {
        auto& knob = knobs[i];
        attachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
            state, quorvane::kParamPointerIDs[quorvane::ppBar0Sustain + i], knob.slider));
        const auto format = formatOf (i);
        knob.setUp (format.suffix, format.decimals, 15, 16.0f);
        knob.label.setText (format.label, juce::dontSendNotification);
        // Added hidden; setSelectedBar and setSelectedSpring at the end of the constructor show
        // the selected set.
        addChildComponent (knob);
    }
    for (int spring = 0; spring < 10; ++spring)
    {
        springSwitches[spring].propertyID = springOnProperty (spring);
        addChildComponent (springSwitches[spring]);
    }
    addAndMakeVisible (rigidityDial);
    for (auto& lock : lockButtons)
    {
        addChildComponent (lock);
        // Every lock starts unlocked, and unlockedBars reports these flags.
        lock.unlocked = true;
    }
    // Runs after all children exist, because setSelectedBar also loads the dial's value from the
    // state tree.
    setSelectedBar (0);
    setSelectedSpring (0);
}

LX9_ResSetupView::~LX9_ResSetupView()
{
    attachments.clear();
}

//==============================================================================
void LX9_ResSetupView::setSelectedBar (int bar)
{
    for (int b = 0; b < 5; ++b)
    {
        knobs[sustainKnob (b)].setVisible (false);
        knobs[toneKnob (b)].setVisible (false);
        knobs[massKnob (b)].setVisible (false);
        lockButtons[b].setVisible (false);
    }
    // Out-of-range bars are clamped, so the visible set is always one of the five.
    selectedBar = juce::jlimit (0, 4, bar);
    knobs[sustainKnob (selectedBar)].setVisible (true);
    knobs[toneKnob (selectedBar)].setVisible (true);
    knobs[massKnob (selectedBar)].setVisible (true);
    lockButtons[selectedBar].setVisible (true);
    rigidityDial.bar = selectedBar;
    // The dial's value comes from the property each time the bar changes, so the dial shows the
    // selected bar's stored stiffness.
    rigidityDial.value = (float) (double) state.state.getProperty (LX9_ResDial::stiffnessProperty (selectedBar));
    rigidityDial.repaint();
    repaint();
}

void LX9_ResSetupView::setSelectedSpring (int spring)
{
    for (int s = 0; s < 10; ++s)
    {
        knobs[stiffnessKnob (s)].setVisible (false);
        knobs[nonlinearKnob (s)].setVisible (false);
        knobs[decayKnob (s)].setVisible (false);
        springSwitches[s].setVisible (false);
    }
    selectedSpring = juce::jlimit (0, 9, spring);
    knobs[stiffnessKnob (selectedSpring)].setVisible (true);
    knobs[nonlinearKnob (selectedSpring)].setVisible (true);
    knobs[decayKnob (selectedSpring)].setVisible (true);
    springSwitches[selectedSpring].setVisible (true);
    repaint();
}

void LX9_ResSetupView::setSpringOn (int spring, bool on)
{
    // Indexes outside 0 to 9 are ignored.
    if (spring < 0 || spring > 9)
        return;
    springSwitches[spring].setOn (on);
    // The spring's three knobs follow its switch.
    knobs[stiffnessKnob (spring)].setActive (on);
    knobs[nonlinearKnob (spring)].setActive (on);
    knobs[decayKnob (spring)].setActive (on);
}

bool LX9_ResSetupView::propertyChanged (const juce::Identifier& id)
{
    for (int spring = 0; spring < 10; ++spring)
        if (id == springOnProperty (spring))
        {
            // Any non-zero value counts as on.
            setSpringOn (spring, (int) state.state.getProperty (id) != 0);
            return true;
        }
    for (int bar = 0; bar < 5; ++bar)
        if (id == LX9_ResDial::stiffnessProperty (bar))
        {
            // A change to any bar's stiffness reloads the selected bar's dial value, even when
            // another bar changed.
            setSelectedBar (selectedBar);
            return true;
        }
    return false;
}

void LX9_ResSetupView::syncFromState()
{
    for (int spring = 0; spring < 10; ++spring)
        setSpringOn (spring, (int) state.state.getProperty (springOnProperty (spring)) != 0);
    // Keeps the current selection while reloading the dial.
    setSelectedBar (selectedBar);
}

std::array<bool, 5> LX9_ResSetupView::unlockedBars() const
{
    std::array<bool, 5> unlocked {};
    for (int b = 0; b < 5; ++b)
        unlocked[(size_t) b] = lockButtons[b].unlocked;
    return unlocked;
}

//==============================================================================
void LX9_ResSetupView::mouseDown (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;
    // Only clicks in the top 40 pixels act, at x ranges matching where paint draws the steppers.
    // "+" stops at bar 4 or spring 9, and "-" stops at 0.
    if (y >= 40.0f)
        return;
    if (x > 150.0f && x < 170.0f && selectedBar != 4)
    {
        pressedBarPlus = true;
        barChanged = true;
        setSelectedBar (selectedBar + 1);
    }
    else if (x > 173.0f && x < 190.0f && selectedBar != 0)
    {
        pressedBarMinus = true;
        barChanged = true;
        setSelectedBar (selectedBar - 1);
    }
    else if (x > 400.0f && x < 422.0f && selectedSpring != 9)
    {
        pressedSpringPlus = true;
        springChanged = true;
        setSelectedSpring (selectedSpring + 1);
    }
    else if (x > 426.0f && x < 450.0f && selectedSpring != 0)
    {
        pressedSpringMinus = true;
        springChanged = true;
        setSelectedSpring (selectedSpring - 1);
    }
}

void LX9_ResSetupView::mouseUp (const juce::MouseEvent&)
{
    // A release anywhere clears all four pressed flags, and paint then draws every stepper
    // unpressed.
    pressedBarPlus = pressedBarMinus = pressedSpringPlus = pressedSpringMinus = false;
    repaint();
}

void LX9_ResSetupView::paint (juce::Graphics& g)
{
    lx9::paintPanelBackground (g, getWidth(), getHeight(), 50.0f);

    g.setColour (juce::Colours::black);
    g.fillRect (243, 0, 1, getHeight());

    g.setColour (vm_textcolour);
    g.setFont (16.0f);
    g.drawText ("Rigidity", 126, 56, 100, 30, juce::Justification::left, true);

    g.setColour (vm_headtextcolour);
    g.setFont (18.0f);
    g.drawText ("Bar " + juce::String (selectedBar + 1), 82, 13, 80, 20, juce::Justification::left, true);
    g.drawText ("Spring " + juce::String (selectedSpring + 1), 314, 13, 80, 20, juce::Justification::left, true);

    g.setFont (24.0f);
    // Darkened twice: each step divides red, green and blue by 1.4, so 191 becomes 136 and then
    // 97.
    const auto pressedColour = lx9::darkened (lx9::darkened (vm_textcolour));
    const auto stepper = [&] (const char* text, int x, int y, bool pressed)
    {
        g.setColour (pressed ? pressedColour : vm_textcolour);
        g.drawText (text, x, y, 20, 20, juce::Justification::left, true);
    };
    stepper ("+", 151, 14, pressedBarPlus);
    stepper ("-", 178, 11, pressedBarMinus);
    stepper ("+", 402, 14, pressedSpringPlus);
    stepper ("-", 430, 11, pressedSpringMinus);
    g.setColour (vm_textcolour);
    // One-pixel bars separate each "+" from its "-".
    g.fillRect (170, 15, 1, 16);
    g.fillRect (422, 15, 1, 16);
}

void LX9_ResSetupView::resized()
{
    rigidityDial.setBounds (65, 51, 48, 40);
    for (auto& lock : lockButtons)
        lock.setBounds (20, 6, 14, 24);
    // All five bars' knobs share one set of positions and all ten springs' knobs another; only the
    // selected set is visible, so they never show on top of each other.
    for (int b = 0; b < 5; ++b)
    {
        knobs[sustainKnob (b)].setBounds (65, 105, 200, 50);
        knobs[toneKnob (b)].setBounds (65, 180, 200, 50);
        knobs[massKnob (b)].setBounds (65, 255, 200, 50);
    }
    for (int s = 0; s < 10; ++s)
    {
        springSwitches[s].setBounds (310, 60, 37, 20);
        knobs[stiffnessKnob (s)].setBounds (298, 105, 200, 50);
        knobs[nonlinearKnob (s)].setBounds (298, 180, 200, 50);
        knobs[decayKnob (s)].setBounds (298, 255, 200, 50);
    }
}
