// The drive, gate and delay panel: which controls show, which react, how the
// captions read, the mode buttons, and the gate LFO re-alignment.
#include "EditorTestHelpers.h"

#include "LX9_ODGView.h"

#include <cmath>

using namespace edtest;

namespace
{
// Fixture for the drive, gate and delay panel: the panel is built over the fixture's processor and
// value-tree state, and sized 448 by 318, the size the fixed caption rectangles below are measured
// in.
struct ODGTest : ProcessorFixture
{
    // The base ProcessorFixture is constructed before this member, so the processor and state the
    // view binds to already exist when it is built.
    LX9_ODGView view { processor, state };
    ODGTest() { view.setSize (448, 318); }

    // The property values, mirrored as the editor does it.
    void apply (int gdtype, bool gdon, bool hostsync, bool lfo2on)
    {
        // Writes all four properties as ints (the switches as 0 or 1) before telling the view, so
        // the view never sees a half-applied combination.
        setProperty (quorvane::kProp_GDType_ID, gdtype);
        setProperty (quorvane::kProp_GDOn_ID, gdon ? 1 : 0);
        setProperty (quorvane::kProp_HostSyncOn_ID, hostsync ? 1 : 0);
        setProperty (quorvane::kProp_LFO2On_ID, lfo2on ? 1 : 0);
        // One syncFromState after all four writes reads the whole combination at once; the tests
        // that call propertyChanged per id cover the incremental path instead.
        view.syncFromState();
    }
};

// Returns whether the knob's slider is enabled, and on every call also checks that the label is
// dimmed to match: vm_textcolour when enabled, grey 0xff888888 when disabled. A failure names the
// knob by its label text.
bool isActive (const LX9_SliderAndLabel& knob)
{
    const bool enabled = knob.slider.isEnabled();
    const auto colour = knob.label.findColour (juce::Label::textColourId);
    EXPECT_EQ (colour, enabled ? vm_textcolour : juce::Colour (0xff888888)) << knob.label.getText();
    return enabled;
}
} // namespace

//==============================================================================
struct Combination
{
    // 1 selects the delay page; any other value is treated as the gate page by these tests.
    int gdtype;
    bool gdon, hostsync, lfo2on;
};

// Gives each parameter a readable name in test output, for example "gate on hostsync lfo2" or
// "delay off".
std::ostream& operator<< (std::ostream& os, const Combination& c)
{
    return os << (c.gdtype == 1 ? "delay" : "gate") << (c.gdon ? " on" : " off") << (c.hostsync ? " hostsync" : "")
              << (c.lfo2on ? " lfo2" : "");
}

// Each of the sixteen combinations runs on a fresh fixture, so no state carries over between them.
class ODGCombinations : public ODGTest, public ::testing::WithParamInterface<Combination> {};

TEST_P (ODGCombinations, VisibilityFollowsTheModeAndHostSync)
{
    const auto c = GetParam();
    apply (c.gdtype, c.gdon, c.hostsync, c.lfo2on);
    const bool gate = c.gdtype != 1;

    // The view's mode mirrors the property: 2 on the gate page, 1 on the delay page.
    EXPECT_EQ (view.mode, gate ? 2 : 1);
    for (juce::Component* shownOnGatePage : std::initializer_list<juce::Component*> {
             &view.threshold, &view.depth, &view.lfo2Freq, &view.lfo2Phase, &view.lfo2Switch, &view.addLfosSwitch })
        EXPECT_EQ (shownOnGatePage->isVisible(), gate);
    // On the gate page exactly one LFO 1 knob shows: frequency without host sync, rate with it.
    EXPECT_EQ (view.lfo1Freq.isVisible(), gate && ! c.hostsync);
    EXPECT_EQ (view.lfo1Rate.isVisible(), gate && c.hostsync);
    EXPECT_EQ (view.lfo1Freq.getBounds(), view.lfo1Rate.getBounds()) << "the two LFO 1 knobs share their place";
    for (auto* delayKnob : { &view.delayRate, &view.feedback, &view.level, &view.note })
        EXPECT_EQ (delayKnob->isVisible(), ! gate);
    EXPECT_TRUE (view.hostSyncSwitch.isVisible());
    EXPECT_TRUE (view.gdSwitch.isVisible());
    EXPECT_TRUE (view.driveSlider.isVisible());
}

// The panel switch enables nearly every knob; LFO 2's knobs also need LFO 2 on, and the delay rate
// knob is disabled under host sync.
TEST_P (ODGCombinations, EnablingAndDimmingFollowTheSwitches)
{
    const auto c = GetParam();
    apply (c.gdtype, c.gdon, c.hostsync, c.lfo2on);

    EXPECT_EQ (view.active, c.gdon);
    EXPECT_EQ (view.hostSync, c.hostsync);
    EXPECT_EQ (view.lfo2On, c.lfo2on);
    for (auto* knob : { &view.threshold, &view.depth, &view.lfo1Freq, &view.lfo1Rate, &view.feedback, &view.level, &view.note })
        EXPECT_EQ (isActive (*knob), c.gdon) << knob->label.getText();
    EXPECT_EQ (isActive (view.lfo2Freq), c.gdon && c.lfo2on);
    EXPECT_EQ (isActive (view.lfo2Phase), c.gdon && c.lfo2on);
    EXPECT_EQ (isActive (view.delayRate), c.gdon && ! c.hostsync);

    // The switches expose isEnabled and isOn as plain fields, unlike the sliders' isEnabled()
    // call.
    EXPECT_EQ (view.hostSyncSwitch.isEnabled, c.gdon);
    EXPECT_EQ (view.lfo2Switch.isEnabled, c.gdon);
    EXPECT_EQ (view.addLfosSwitch.isEnabled, c.gdon && c.lfo2on);
    EXPECT_TRUE (view.gdSwitch.isEnabled) << "the on/off switch always works";
    EXPECT_TRUE (view.driveSlider.isEnabled()) << "the drive fader always works";

    EXPECT_EQ (view.gdSwitch.isOn, c.gdon);
    EXPECT_EQ (view.hostSyncSwitch.isOn, c.hostsync);
    EXPECT_EQ (view.lfo2Switch.isOn, c.lfo2on);
}

// The host sync caption shows on both pages; the LFO 2 and add captions show only on the gate
// page, and each is lit or grey by the same rules as the knobs.
TEST_P (ODGCombinations, CaptionsShowOnTheirPageInTheirColour)
{
    const auto c = GetParam();
    apply (c.gdtype, c.gdon, c.hostsync, c.lfo2on);
    const bool gate = c.gdtype != 1;
    const auto image = paintOnly (view);
    const auto lit = [] (bool on) { return on ? vm_textcolour : juce::Colour (0xff888888); };

    // Rectangles in panel pixels at 448 by 318; the colour match uses a tolerance of 12.
    const juce::Rectangle<int> hostSyncCaption (177, 282, 100, 20), lfo2Caption (347, 282, 100, 20), addCaption (347, 226, 100, 20);
    EXPECT_TRUE (colourIs (brightestPixel (image, hostSyncCaption), lit (c.gdon), 12));
    // No detail in the area means the caption was not painted at all on the delay page.
    EXPECT_EQ (areaHasDetail (image, lfo2Caption), gate);
    EXPECT_EQ (areaHasDetail (image, addCaption), gate);
    if (gate)
    {
        EXPECT_TRUE (colourIs (brightestPixel (image, lfo2Caption), lit (c.gdon), 12));
        EXPECT_TRUE (colourIs (brightestPixel (image, addCaption), lit (c.gdon && c.lfo2on), 12));
    }
}

// 2 pages times 2 times 2 times 2 switch states gives 16 combinations.
std::vector<Combination> allCombinations()
{
    std::vector<Combination> all;
    for (int gdtype : { 1, 2 })
        for (bool gdon : { false, true })
            for (bool hostsync : { false, true })
                for (bool lfo2on : { false, true })
                    all.push_back ({ gdtype, gdon, hostsync, lfo2on });
    return all;
}

INSTANTIATE_TEST_SUITE_P (ODGView, ODGCombinations, ::testing::ValuesIn (allCombinations()));

//==============================================================================
TEST_F (ODGTest, SwitchOrderDoesNotMatter)
{
    // LFO 2 turned on while the panel is off, then the panel on: its knobs wake up.
    apply (2, false, false, false);
    // propertyChanged is called by hand after each write, one id at a time, to test each reaction
    // on its own: LFO 2 turned on while the panel is off must leave its knobs disabled until the
    // panel switch comes on.
    setProperty (quorvane::kProp_LFO2On_ID, 1);
    view.propertyChanged (quorvane::kProp_LFO2On_ID);
    EXPECT_FALSE (view.lfo2Phase.slider.isEnabled());
    setProperty (quorvane::kProp_GDOn_ID, 1);
    view.propertyChanged (quorvane::kProp_GDOn_ID);
    EXPECT_TRUE (view.lfo2Phase.slider.isEnabled());
    EXPECT_TRUE (view.addLfosSwitch.isEnabled);

    // Host sync off again restores the delay rate knob.
    setProperty (quorvane::kProp_HostSyncOn_ID, 1);
    // Host sync on disables the delay rate knob; turning it off must enable the knob again and
    // swap LFO 1 back to its frequency knob.
    view.propertyChanged (quorvane::kProp_HostSyncOn_ID);
    EXPECT_FALSE (view.delayRate.slider.isEnabled());
    setProperty (quorvane::kProp_HostSyncOn_ID, 0);
    view.propertyChanged (quorvane::kProp_HostSyncOn_ID);
    EXPECT_TRUE (view.delayRate.slider.isEnabled());
    EXPECT_TRUE (view.lfo1Freq.isVisible());
    EXPECT_FALSE (view.lfo1Rate.isVisible());
}

TEST_F (ODGTest, DisabledPanelSwitchesIgnoreTheMouse)
{
    apply (2, false, false, true);
    // 5 is not a value the switch writes, so the property still reading 5 shows the click on the
    // disabled switch wrote nothing.
    setProperty (quorvane::kProp_HostSyncOn_ID, 5);
    click (view.hostSyncSwitch, 30.0f, 10.0f);
    click (view.addLfosSwitch, 30.0f, 10.0f);
    EXPECT_EQ (intProperty (quorvane::kProp_HostSyncOn_ID), 5);
    EXPECT_EQ (intProperty (quorvane::kProp_AddLFOs_ID), 0);
    // The panel switch starts off here, so one click turns GDOn to 1.
    click (view.gdSwitch, 30.0f, 10.0f);
    EXPECT_EQ (intProperty (quorvane::kProp_GDOn_ID), 1) << "the on/off switch still works";
}

TEST_F (ODGTest, ModeButtonsWriteTheChoice)
{
    // Both mode buttons share radio group 1006, so turning one on turns the other off.
    EXPECT_EQ (view.delayButton.getRadioGroupId(), 1006);
    EXPECT_EQ (view.gateButton.getRadioGroupId(), 1006);
    EXPECT_TRUE (view.gateButton.getClickingTogglesState());

    view.gateButton.setToggleState (true, juce::dontSendNotification);
    // onClick is invoked directly after setting the toggle; the choice must be stored as an int,
    // not as another var type.
    view.gateButton.onClick();
    EXPECT_EQ (intProperty (quorvane::kProp_GDType_ID), 2);
    EXPECT_TRUE (state.state.getProperty (quorvane::kProp_GDType_ID).isInt());

    // A button whose toggle is off does nothing.
    view.delayButton.setToggleState (false, juce::dontSendNotification);
    // Only a button whose toggle is on writes its choice; with the toggle off the property keeps
    // 2.
    view.UpdateToggleState (&view.delayButton);
    EXPECT_EQ (intProperty (quorvane::kProp_GDType_ID), 2);

    view.delayButton.setToggleState (true, juce::dontSendNotification);
    view.delayButton.onClick();
    EXPECT_EQ (intProperty (quorvane::kProp_GDType_ID), 1);

    // The property's reaction sets the buttons without notification.
    setProperty (quorvane::kProp_GDType_ID, 2);
    // The property's reaction sets the toggles without notification, so no click handler writes
    // back and the value stays 2.
    view.propertyChanged (quorvane::kProp_GDType_ID);
    EXPECT_TRUE (view.gateButton.getToggleState());
    EXPECT_FALSE (view.delayButton.getToggleState());
    EXPECT_EQ (intProperty (quorvane::kProp_GDType_ID), 2);
}

TEST_F (ODGTest, KnobFormatsAndBindings)
{
    setParameter (quorvane::kParam_GateLFO1_ID, 2.5f);
    setParameter (quorvane::kParam_Drive_ID, 42.0f);
    // Formats: LFO 1 frequency with one decimal and "Hz", threshold with two decimals, drive as a
    // whole percent.
    EXPECT_EQ (view.lfo1Freq.slider.getTextFromValue (view.lfo1Freq.slider.getValue()), "2.5Hz");
    EXPECT_EQ (view.threshold.slider.getTextFromValue (0.6), "0.60");
    EXPECT_EQ (view.lfo2Phase.label.getText(), "LFO2 phase");
    EXPECT_EQ (view.driveSlider.getTextFromValue (view.driveSlider.getValue()), "42%");
    EXPECT_EQ (view.driveSlider.findColour (juce::Slider::trackColourId), juce::Colour (0xff6d9bed));
    EXPECT_FALSE (view.driveSlider.isTextBoxEditable());

    // Synchronous notification makes the knob's binding write the parameter before the next line
    // reads it.
    view.note.slider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (parameter (quorvane::kParam_DelayNote_ID), 3.0f) << "the knob writes its parameter";
}

//==============================================================================
namespace
{
// A real press, a 2 pixel drag upwards and a release, so the view's drag-end handler is reached
// through the mouse path.
void dragKnob (LX9_SliderAndLabel& knob)
{
    auto& s = knob.slider;
    mouseDown (s, 20.0f, 20.0f);
    mouseDrag (s, 20.0f, 20.0f, 20.0f, 18.0f);
    mouseUp (s, 20.0f, 20.0f, 20.0f, 18.0f);
}
} // namespace

// Releasing the phase knob only queues a realignment; the next process call applies it, so phase1
// ends at one increment past 0 and phase2 at one increment past the phase in radians.
TEST_F (ODGTest, ReleasingTheLFO2PhaseKnobRealignsTheLfos)
{
    apply (2, true, false, true);
    setParameter (quorvane::kParam_GatePhase_ID, 90.0f);
    processor.gate.phase1 = 1.0;
    processor.gate.phase2 = 2.0;

    dragKnob (view.lfo2Phase);
    EXPECT_EQ (processor.gate.phase1, 1.0) << "the audio thread carries the request out";
    // The phase parameter may have moved with the drag; the request uses its value at release.
    const double expected2 = parameter (quorvane::kParam_GatePhase_ID) / 360.0 * 2.0 * juce::MathConstants<double>::pi;

    // One audio block; the assertions below read the phases as left by it.
    processor.gate.process (0.0, 100.0, true, false);
    EXPECT_NEAR (processor.gate.phase1, processor.gate.inc1, 1e-12);
    EXPECT_NEAR (processor.gate.phase2, expected2 + processor.gate.inc2, 1e-12);
}

// At 90 degrees the realigned phase2 is 90 / 360 * 2 pi = pi / 2, a quarter of a period ahead of
// phase1 at 0.
TEST_F (ODGTest, AtNinetyDegreesLFO2LeadsByAQuarterPeriod)
{
    apply (2, true, false, true);
    setParameter (quorvane::kParam_GatePhase_ID, 90.0f);
    processor.gate.phase1 = 1.0;
    processor.gate.phase2 = 2.0;
    // Zero increments keep the process step from advancing the phases, so the realigned values can
    // be compared exactly.
    processor.gate.inc1 = processor.gate.inc2 = 0.0;
    view.sliderDragEnded (&view.lfo2Phase.slider);
    processor.gate.process (0.0, 100.0, true, false);
    EXPECT_EQ (processor.gate.phase1, 0.0);
    EXPECT_NEAR (processor.gate.phase2, juce::MathConstants<double>::halfPi, 1e-12);
}

TEST_F (ODGTest, OnlyTheLfoKnobsRealign)
{
    // Host sync is on, yet the drag-end handler is called directly, so the hidden LFO 1 frequency
    // knob is checked as well.
    apply (2, true, true, true);
    struct Case
    {
        LX9_SliderAndLabel* knob;
        bool realigns;
    };
    for (const auto& c : { Case { &view.lfo1Freq, true }, Case { &view.lfo1Rate, true }, Case { &view.lfo2Freq, true },
                           Case { &view.lfo2Phase, true }, Case { &view.threshold, false }, Case { &view.depth, false } })
    {
        // Reset each round: phase1 reads 0 after processing only if that knob's drag end queued a
        // realignment.
        processor.gate.phase1 = 1.0;
        processor.gate.inc1 = 0.0;
        view.sliderDragEnded (&c.knob->slider);
        processor.gate.process (0.0, 100.0, true, false);
        EXPECT_EQ (processor.gate.phase1 == 0.0, c.realigns) << c.knob->label.getText();
    }
}
