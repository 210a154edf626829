// The main window: layout of both pages, the header (tabs, "MPE" toggle, zoom),
// the timer's meters and bar lights, the reactions to every state property with
// their engine re-maps, state swaps while open, and closing and reopening.
#include "EditorTestHelpers.h"

#include "LX9_EditorSettings.h"
#include "PluginEditor.h"
#include "PresetFolders.h"

#include <functional>
#include <set>
#include <thread>

#include <unistd.h>

using namespace edtest;
using namespace quorvane;

namespace
{
// The user's editor settings of this test process: a folder of its own, so the
// user's real zoom is never touched and parallel tests do not meet.
const bool settingsInTemporaryFolder = []
{
    // The folder name ends in this process's id, so two test processes running at once get
    // different folders. The variable is initialised before main runs, so the variable is set
    // before any test reads the settings; overwrite flag 1 replaces any inherited value.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quorvane-editor-settings-" + juce::String ((int) ::getpid()));
    ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    return true;
}();

// Each test gets an editor that is already open on the fixture's processor and state; the
// destructor closes it the way a host would.
struct MainWindow : ProcessorFixture
{
    std::unique_ptr<QuorvaneAudioProcessorEditor> editor { std::make_unique<QuorvaneAudioProcessorEditor> (processor, state) };

    ~MainWindow() override { close(); }

    // Tells the processor before the editor is destroyed, as a host does. The null check lets
    // close run twice, once inside a test and again from the destructor, with the second call
    // doing nothing.
    void close()
    {
        if (editor != nullptr)
        {
            processor.editorBeingDeleted (editor.get());
            editor.reset();
        }
    }
    // The old editor is closed before the new one is built, so at most one editor ever exists per
    // processor.
    void reopen()
    {
        close();
        editor = std::make_unique<QuorvaneAudioProcessorEditor> (processor, state);
    }
    // Reports whether the processor's request counter moved since the previous call, not by how
    // much, and remembers the new count. Tests call it once before an action to discard earlier
    // requests, then again afterwards.
    bool takeResyncRequest()
    {
        const auto count = processor.resyncRequestCount();
        const bool asked = count != requestsSeen;
        requestsSeen = count;
        return asked;
    }
    // Starts at 0, so the first call also reports any requests made while the fixture was being
    // built.
    uint32_t requestsSeen = 0;
    void clickHeader (float x, float y) { click (*editor, x, y); }
};

// One row of the expected layout: a name for failure messages, a function that picks the child out
// of a given editor, and the bounds that child must have.
struct Box
{
    const char* name;
    // A plain function pointer, since captureless lambdas convert to one; this lets the same
    // constant table be checked against a new editor after reopening.
    juce::Component* (*child) (QuorvaneAudioProcessorEditor&);
    juce::Rectangle<int> bounds;
};

// Both pages are listed, and bounds are checked whether or not the child is shown. resonatorView
// covers the space of driverView and odgView stacked: 42 + 331 + 4 = 377, and 377 + 318 = 695 = 42
// + 653.
const Box kLayout[] = {
    { "driverView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.driverView; }, { 5, 42, 448, 331 } },
    { "filterView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.filterView; }, { 457, 42, 488, 331 } },
    { "odgView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.odgView; }, { 5, 377, 448, 318 } },
    { "resControlView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.resControlView; }, { 457, 377, 488, 318 } },
    { "resonatorView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.resonatorView; }, { 5, 42, 448, 653 } },
    { "resSetupView", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.resSetupView; }, { 457, 42, 488, 331 } },
    { "barLights[0]", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.barLights[0]; }, { 220, 650, 16, 16 } },
    { "barLights[1]", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.barLights[1]; }, { 432, 372, 16, 16 } },
    { "barLights[2]", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.barLights[2]; }, { 371, 99, 16, 16 } },
    { "barLights[3]", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.barLights[3]; }, { 72, 99, 16, 16 } },
    { "barLights[4]", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.barLights[4]; }, { 10, 372, 16, 16 } },
    { "infoButton", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.infoButton; }, { 915, 6, 30, 30 } },
    { "infoWindow", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.infoWindow; }, { 0, 0, 950, 700 } },
    { "presetBar", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.presetBar; }, { 210, 5, 315, 32 } },
    { "presetNotes", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.presetNotes; }, { 535, 5, 305, 32 } },
    { "presetsDialog", [] (QuorvaneAudioProcessorEditor& e) -> juce::Component* { return &e.presetsDialog; }, { 0, 0, 950, 700 } },
};
} // namespace

//==============================================================================
TEST_F (MainWindow, OpensAt950By700OnTheResonatorPageWithEveryChildInItsPlace)
{
    // The size is fixed and not resizable; zooming is done by a transform, as the zoom test
    // checks.
    EXPECT_EQ (editor->getWidth(), 950);
    EXPECT_EQ (editor->getHeight(), 700);
    EXPECT_FALSE (editor->isResizable());
    EXPECT_FALSE (editor->showDriverView);
    for (const auto& box : kLayout)
        EXPECT_EQ (box.child (*editor)->getBounds(), box.bounds) << box.name;
    EXPECT_FALSE (editor->infoWindow.isVisible());
    EXPECT_FALSE (editor->presetsDialog.isVisible());
    EXPECT_EQ (editor->getOnScreenKeyboard(), nullptr) << "only the Standalone shows the keyboard";
}

TEST_F (MainWindow, EachPageShowsItsPanels)
{
    auto visible = [this] (juce::Component& c) { return c.isVisible(); };
    EXPECT_TRUE (visible (editor->resonatorView));
    EXPECT_TRUE (visible (editor->resSetupView));
    EXPECT_TRUE (visible (editor->resControlView));
    EXPECT_FALSE (visible (editor->driverView));
    EXPECT_FALSE (visible (editor->filterView));
    EXPECT_FALSE (visible (editor->odgView));
    for (auto& light : editor->barLights)
        EXPECT_TRUE (visible (light));

    // (50, 20) lands on the "Driver view" tab; the tests use (150, 20) for the "Resonator" tab.
    clickHeader (50, 20);
    EXPECT_TRUE (editor->showDriverView);
    EXPECT_TRUE (visible (editor->driverView));
    EXPECT_TRUE (visible (editor->filterView));
    EXPECT_TRUE (visible (editor->odgView));
    // resControlView shows on both pages; the bar lights belong to the resonator page only.
    EXPECT_TRUE (visible (editor->resControlView));
    EXPECT_FALSE (visible (editor->resonatorView));
    EXPECT_FALSE (visible (editor->resSetupView));
    for (auto& light : editor->barLights)
        EXPECT_FALSE (visible (light));
}

TEST_F (MainWindow, HeaderPaintsTabsDividerAndMpeToggle)
{
    auto image = paintOnly (*editor);
    EXPECT_TRUE (pixelIs (image, 2, 300, vm_backcolour));
    EXPECT_TRUE (pixelIs (image, 110, 8, vm_sectioncolour));       // tab strip
    EXPECT_TRUE (pixelIs (image, 106, 20, vm_textcolour));         // divider
    // The pixel left of the "MPE" caption shows the toggle's off fill; after the click below, it
    // shows the on fill and the caption turns white.
    EXPECT_TRUE (pixelIs (image, 855, 20, vm_sectioncolour));      // "MPE" off
    // The resonator tab is lit, the driver tab dim.
    EXPECT_TRUE (colourIs (brightestPixel (image, { 120, 10, 80, 24 }), juce::Colour (0xffe6e6e6), 40));
    EXPECT_TRUE (colourIs (brightestPixel (image, { 18, 10, 85, 24 }), juce::Colour (0xff666666), 12));
    EXPECT_TRUE (colourIs (brightestPixel (image, { 863, 8, 40, 24 }), vm_textcolour, 12));

    clickHeader (870, 20);
    image = paintOnly (*editor);
    EXPECT_TRUE (pixelIs (image, 855, 20, juce::Colour (0xff525252)));
    EXPECT_TRUE (colourIs (brightestPixel (image, { 863, 8, 40, 24 }), juce::Colours::white, 12));
}

//==============================================================================
TEST_F (MainWindow, MpeToggleWritesThePropertyAndRemapsOnlyInsideItsEnds)
{
    // The five clicks place the toggle's edges: x = 851 and x = 905 toggle while 850 and 906 do
    // not, and y = 39 toggles while y = 40, below the header, does not.
    struct Click { float x, y; bool toggles; };
    const Click clicks[] = {
        { 850.0f, 20.0f, false }, // the left end is outside
        { 906.0f, 20.0f, false }, // the right end is outside
        { 870.0f, 40.0f, false }, // below the header
        { 851.0f, 20.0f, true },
        { 905.0f, 39.0f, true },
    };
    for (const auto& c : clicks)
    {
        // The property flips 0 to 1 to 0 across the two clicks that toggle, so each row compares
        // the value before and after its own click.
        const int before = intProperty (kProp_MPEModeOn_ID);
        takeResyncRequest();
        clickHeader (c.x, c.y);
        const int after = intProperty (kProp_MPEModeOn_ID);
        EXPECT_EQ (after != before, c.toggles) << "x " << c.x << " y " << c.y;
        // A click on the toggle raises a re-map request itself, even though the property table
        // below expects a bare write of the MPE property not to.
        EXPECT_EQ (takeResyncRequest(), c.toggles) << "x " << c.x << " y " << c.y;
        EXPECT_EQ (editor->mpeOn, after != 0);
        // The toggle stores an int, not a bool var.
        EXPECT_TRUE (state.state.getProperty (kProp_MPEModeOn_ID).isInt());
    }
}

// A toggle while another writer (a roll, a preset load) holds the resync still counts
// its request: the engine maps it once every hold has ended, so the change is not lost.
TEST_F (MainWindow, MpeToggleUnderAnotherWritersHoldIsMappedWhenTheHoldEnds)
{
    // The hold is taken before the click, and the stale requests are cleared after it, so the
    // request seen after release must come from the click.
    processor.holdResync();
    takeResyncRequest();
    clickHeader (870, 20);
    EXPECT_EQ (intProperty (kProp_MPEModeOn_ID), 1);
    EXPECT_TRUE (processor.isResyncPending());
    processor.releaseResync();
    // After the last hold is released, the request that waited during the hold is counted.
    EXPECT_TRUE (takeResyncRequest());
}

TEST_F (MainWindow, ClickingTheShownTabChangesNothing)
{
    takeResyncRequest();
    clickHeader (150, 20); // "Resonator" while the resonator page shows
    EXPECT_FALSE (editor->showDriverView);
    clickHeader (50, 20);
    EXPECT_TRUE (editor->showDriverView);
    clickHeader (20, 20); // "Driver view" again
    EXPECT_TRUE (editor->showDriverView);
    // (300, 20) falls between the tabs and the toggle, and none of these clicks raises a request
    // or touches MPE.
    clickHeader (300, 20); // between tabs and toggle
    EXPECT_TRUE (editor->showDriverView);
    EXPECT_FALSE (takeResyncRequest());
    EXPECT_EQ (intProperty (kProp_MPEModeOn_ID), 0);
}

//==============================================================================
TEST_F (MainWindow, StrikeWhileTheDriverPageShowsIsDiscardedOnSwitching)
{
    // On the driver page the lights are hidden, so a tick neither lights them nor consumes the
    // strike flag.
    clickHeader (50, 20);
    processor.barStruck[2] = true;
    editor->timerCallback();
    EXPECT_TRUE (processor.barStruck[2].load()) << "hidden lights leave their flags alone";
    EXPECT_EQ (editor->barLights[2].intensity, 0.0f);

    // Switching back to the resonator page clears the flag, so a strike from while the lights were
    // hidden does not flash on the next tick.
    clickHeader (150, 20);
    EXPECT_FALSE (processor.barStruck[2].load());
    editor->timerCallback();
    EXPECT_EQ (editor->barLights[2].intensity, 0.0f);

    // With the lights shown, a tick consumes the flag and sets the light to full.
    processor.barStruck[4] = true;
    editor->timerCallback();
    EXPECT_FALSE (processor.barStruck[4].load());
    EXPECT_GE (editor->barLights[4].intensity, 0.99f);
}

// Controller 104 asks the message thread for a roll. While the editor is open its
// tick carries the roll out (the processor's own timer rests meanwhile); a roll still
// waiting when the editor closes is carried out then; afterwards the processor's
// timer serves again.
TEST_F (MainWindow, Controller104RollsWhetherOrNotTheEditorIsOpen)
{
    // processBlock needs prepared playback; the matching releaseResources call is at the end of
    // the test.
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto askForARoll = [&]
    {
        juce::MidiBuffer midi;
        // Controller 104 at value 127 on channel 1 at sample 0 is the roll request.
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 104, 127), 0);
        processor.processBlock (buffer, midi);
    };
    // Two resonator properties joined into one string; the test counts a roll as done once either
    // of them changes.
    const auto resonatorValues = [&]
    {
        return juce::String (state.state[kProp_Spring0Pos1_ID].toString()) + " "
               + state.state[kProp_Bar2Stiffness_ID].toString();
    };
    ASSERT_NE (editor, nullptr);

    auto before = resonatorValues();
    askForARoll();
    EXPECT_EQ (resonatorValues(), before) << "nothing rolls on the audio thread";
    editor->timerCallback();
    EXPECT_NE (resonatorValues(), before) << "the editor's tick rolled";

    before = resonatorValues();
    askForARoll();
    // No tick runs between the request and close, so only the closing editor can have carried out
    // this roll.
    close();
    EXPECT_NE (resonatorValues(), before) << "rolled as the editor closed";

    before = resonatorValues();
    askForARoll();
    // The processor's own timer fires only from the message loop, so messages are pumped for up to
    // 2 s until the values change.
    pumpMessages (2000, [&] { return resonatorValues() != before; });
    EXPECT_NE (resonatorValues(), before) << "the processor's own timer rolled";
    processor.releaseResources();
}

TEST_F (MainWindow, MetersShowSilenceEmptyAndClipFull)
{
    // 0.001 is -60 dB and reads empty, 0.0316228 is -30 dB and reads half, and 1.0 (0 dB) reads
    // full. These points lie on a straight line in decibels from -60 to 0; 4.0, above full scale,
    // must still read 1.
    EXPECT_NEAR (QuorvaneAudioProcessorEditor::meterPosition (0.0f), 0.0f, 1e-5f);
    EXPECT_NEAR (QuorvaneAudioProcessorEditor::meterPosition (0.001f), 0.0f, 1e-5f);
    EXPECT_NEAR (QuorvaneAudioProcessorEditor::meterPosition (0.0316228f), 0.5f, 1e-5f); // -30 dB
    EXPECT_NEAR (QuorvaneAudioProcessorEditor::meterPosition (1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR (QuorvaneAudioProcessorEditor::meterPosition (4.0f), 1.0f, 1e-5f);

    // The exciter's peak feeds meters[0] and bar 1's two peaks feed meters[2], so bar meters sit
    // one index above their bar. A peak of 3.0 or 1.5 shows full, and 0 shows empty.
    processor.exciterPeak = 3.0f;
    processor.barPeakA[1] = 0.0f;
    processor.barPeakB[1] = 1.5f;
    editor->timerCallback();
    auto& meters = editor->resControlView.meters;
    EXPECT_NEAR (meters[0].levelA, 1.0f, 1e-5f);
    EXPECT_NEAR (meters[0].levelB, 1.0f, 1e-5f);
    EXPECT_NEAR (meters[2].levelB, 1.0f, 1e-5f);
    EXPECT_LE (meters[2].levelA, 1e-5f);
}

//==============================================================================
// Every property of the state: what the window shows after it changes, and whether
// the engine is re-mapped.
TEST_F (MainWindow, EveryPropertyReactionAndItsRemap)
{
    // One row of the property table: the identifier, the value written, whether a re-map is
    // expected, and a check of what the window shows afterwards.
    struct Reaction
    {
        const juce::Identifier* id;
        juce::var value;
        bool remaps;
        std::function<bool (QuorvaneAudioProcessorEditor&)> shows;
    };
    // Used for properties whose effect on the window is not checked here; only the re-map is
    // tested for them.
    auto any = [] (QuorvaneAudioProcessorEditor&) { return true; };
    std::vector<Reaction> reactions = {
        { &kProp_PresetNotes_ID, "notes", false, any },
        { &kProp_MPEModeOn_ID, 1, false, any },
        { &kProp_PolyOn_ID, 1, true, [] (auto& e) { return e.driverView.polySwitch.isOn && ! e.driverView.portamento.slider.isEnabled(); } },
        { &kProp_PolyOn_ID, 0, true, [] (auto& e) { return ! e.driverView.polySwitch.isOn && e.driverView.portamento.slider.isEnabled(); } },
        { &kProp_StrikeHostSync_ID, 1, false, [] (auto& e) { return e.driverView.strikeSyncSwitch.isOn && ! e.driverView.strikeRate.slider.isEnabled(); } },
        { &kProp_StrikeHostSync_ID, 0, false, [] (auto& e) { return ! e.driverView.strikeSyncSwitch.isOn && e.driverView.strikeRate.slider.isEnabled(); } },
        { &kProp_FiltModWheelOn_ID, 1, false, [] (auto& e) { return e.filterView.modWheelSwitch.isOn; } },
        { &kProp_CutoffEnvOn_ID, 1, true, any },
        { &kProp_GDOn_ID, 1, true, [] (auto& e) { return e.odgView.active; } },
        { &kProp_HostSyncOn_ID, 1, false, [] (auto& e) { return e.odgView.hostSync && e.odgView.hostSyncSwitch.isOn; } },
        { &kProp_HostSyncOn_ID, 0, false, [] (auto& e) { return ! e.odgView.hostSync && ! e.odgView.hostSyncSwitch.isOn; } },
        { &kProp_LFO2On_ID, 1, false, [] (auto& e) { return e.odgView.lfo2On; } },
        { &kProp_AddLFOs_ID, 1, false, [] (auto& e) { return e.odgView.addLfosSwitch.isOn; } },
        { &kProp_GDType_ID, 2, true, [] (auto& e) { return e.odgView.mode == 2 && e.odgView.gateButton.getToggleState(); } },
        { &kProp_GDType_ID, 1, true, [] (auto& e) { return e.odgView.mode == 1 && e.odgView.delayButton.getToggleState(); } },
        { &kProp_EType_ID, 5, true, [] (auto& e) { return e.driverView.getType() == 5 && ! e.resControlView.inputBarSlider.isEnabled(); } },
        { &kProp_EType_ID, 9, true, [] (auto& e) { return e.resControlView.inputBarSlider.isEnabled(); } },
        { &kProp_EQOn_ID, 0, true, [] (auto& e) { return ! e.filterView.eqView.isEQEnabled() && ! e.filterView.eqSwitch.isOn; } },
        { &kProp_VCFOn_ID, 1, true, any },
        { &kProp_WahOn_ID, 1, true, [] (auto& e) { return e.filterView.wahSwitch.isOn; } },
        { &kProp_Spring3On_ID, 0, true, [] (auto& e) { return ! e.resSetupView.springSwitches[3].isOn; } },
        { &kProp_Spring3On_ID, 1, true, [] (auto& e) { return e.resSetupView.springSwitches[3].isOn; } },
    };
    // Each bar's stiffness is looked up through the property catalogue and expected to re-map.
    for (int bar = 0; bar < 5; ++bar)
        reactions.push_back ({ kPropCatalogue[prBar0Stiffness + bar].id, 55.5, true, any });
    // Spring ends, in the catalogue's order spring0pos1, spring0pos2, spring1pos1, ...:
    // the drawing moves the end, clamped to the bar.
    for (int i = prSpring0Pos1; i <= prSpring9Pos2; ++i)
    {
        // For example, i = prSpring0Pos1 + 5 gives spring 2, end 1, which is spring2pos2.
        const int spring = (i - prSpring0Pos1) / 2, end = (i - prSpring0Pos1) % 2;
        // 0.25 lies on the bar and is shown as it is (it is exact in float, so == is used); 7.0
        // lies beyond the bar and is shown clamped to 1.
        reactions.push_back ({ kPropCatalogue[i].id, 0.25, true,
                               [=] (auto& e) { return e.resonatorView.getSpringPos (spring, end) == 0.25f; } });
        reactions.push_back ({ kPropCatalogue[i].id, 7.0, true,
                               [=] (auto& e) { return e.resonatorView.getSpringPos (spring, end) == 1.0f; } });
    }
    // Switching any spring off must show it off in the drawing and in the set-up panel's switch
    // alike.
    for (int i = prSpring0On; i <= prSpring9On; ++i)
    {
        const int spring = i - prSpring0On;
        reactions.push_back ({ kPropCatalogue[i].id, 0, true, [=] (auto& e)
                               { return ! e.resonatorView.isSpringOn (spring) && ! e.resSetupView.springSwitches[(size_t) spring].isOn; } });
    }

    // Rows run in order on one editor, so each row starts from the state the previous rows left;
    // for example, PolyOn is set to 1 and then back to 0.
    for (const auto& r : reactions)
    {
        takeResyncRequest();
        setProperty (*r.id, r.value);
        EXPECT_EQ (takeResyncRequest(), r.remaps) << r.id->toString();
        // The static classifier must agree with the request actually seen, which ties the table to
        // propertyRequestsResync.
        EXPECT_EQ (QuorvaneAudioProcessorEditor::propertyRequestsResync (*r.id), r.remaps) << r.id->toString();
        EXPECT_TRUE (r.shows (*editor)) << r.id->toString();
    }

    // A parameter value changing inside the tree re-maps nothing.
    takeResyncRequest();
    setParameter (kParam_Drive_ID, 3.0f);
    // Parameter values reach the tree only when it is flushed. Each lands in a child tree's
    // "value" property, which the last line shows is not a property that asks for a re-map.
    state.copyState(); // flushes the parameter values into the tree
    EXPECT_FALSE (takeResyncRequest());
    EXPECT_FALSE (QuorvaneAudioProcessorEditor::propertyRequestsResync ("value"));
}

TEST_F (MainWindow, ChangedCurrentPresetResyncsTheWholeView)
{
    // Written with no undo manager, and the view is then pushed out of step with the tree on
    // purpose.
    state.state.setProperty (kProp_GDOn_ID, 1, nullptr);
    editor->odgView.setDelayGate (false); // the view drifted
    takeResyncRequest();
    // A change of the current preset rebuilds the whole view from the tree, restoring
    // odgView.active, and raises no re-map request of its own.
    setProperty (kProp_CurrentPreset_ID, 3);
    EXPECT_TRUE (editor->odgView.active);
    EXPECT_FALSE (takeResyncRequest());
}

//==============================================================================
TEST_F (MainWindow, HostRestoreWhileOpenShowsTheRestoredState)
{
    // A second processor serves only to build a state blob that differs from the fixture's in four
    // properties.
    QuorvaneAudioProcessor other;
    other.setProperty (kProp_GDOn_ID, 1);
    other.setProperty (kProp_GDType_ID, 2);
    other.setProperty (kProp_MPEModeOn_ID, 1);
    other.setProperty (kProp_Spring6On_ID, 0);
    juce::MemoryBlock blob;
    other.getStateInformation (blob);

    // Restored on the message thread while the editor is open, so the view has to match the
    // restored state at once, without a tick.
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (editor->odgView.active);
    EXPECT_EQ (editor->odgView.mode, 2);
    EXPECT_TRUE (editor->mpeOn);
    EXPECT_FALSE (editor->resSetupView.springSwitches[6].isOn);
}

TEST_F (MainWindow, ChangesFromOtherThreadsWaitForTheMessageThread)
{
    QuorvaneAudioProcessor other;
    other.setProperty (kProp_MPEModeOn_ID, 1);
    other.setProperty (kProp_GDOn_ID, 1);
    juce::MemoryBlock blob;
    other.getStateInformation (blob);

    // A state restore, a direct tree write and a host-notified parameter change all run on a
    // thread that is not the message thread.
    std::thread host ([&]
    {
        processor.setStateInformation (blob.getData(), (int) blob.getSize());
        processor.getValueTreeState().state.setProperty (kProp_LFO2On_ID, 1, nullptr);
        // convertTo0to1 turns 6 dB into the normalised value that setValueNotifyingHost expects.
        auto* p = state.getParameter ("eqmidgain");
        p->setValueNotifyingHost (p->convertTo0to1 (6.0f));
    });
    // join makes sure every write from the other thread has finished before the checks run.
    host.join();
    EXPECT_FALSE (editor->mpeOn) << "nothing is applied off the message thread";
    EXPECT_FALSE (editor->odgView.lfo2On);

    // One tick on the message thread applies all the changes that were waiting.
    editor->timerCallback();
    EXPECT_TRUE (editor->mpeOn);
    EXPECT_TRUE (editor->odgView.active);
    EXPECT_TRUE (editor->odgView.lfo2On);
}

//==============================================================================
TEST_F (MainWindow, ClosingWritesBackTheViewAndReopeningRestoresIt)
{
    // The page shown is written back to the processor when the editor closes and read by the next
    // editor.
    EXPECT_FALSE (processor.lastViewWasDriver);
    clickHeader (50, 20);
    reopen();
    EXPECT_TRUE (processor.lastViewWasDriver);
    EXPECT_TRUE (editor->showDriverView);
    EXPECT_TRUE (editor->odgView.isVisible());
    clickHeader (150, 20);
    reopen();
    EXPECT_FALSE (editor->showDriverView);
    EXPECT_TRUE (editor->resSetupView.isVisible());
}

TEST_F (MainWindow, ClosingStopsListeningToTheState)
{
    // Nothing is checked after close: the test passes if these tree and parameter writes complete
    // with no editor attached.
    close();
    setProperty (kProp_GDOn_ID, 1);
    auto* p = state.getParameter ("eqlowgain");
    p->setValueNotifyingHost (0.9f);
    SUCCEED();
}

//==============================================================================
TEST_F (MainWindow, InformationWindowOpensFromTheButtonAndClosesOnAnyClick)
{
    EXPECT_FALSE (editor->infoWindow.isVisible());
    // (15, 15) is the centre of the 30 by 30 info button.
    click (editor->infoButton, 15, 15);
    EXPECT_TRUE (editor->infoWindow.isVisible());
    EXPECT_EQ (editor->infoWindow.presetsFolder,
               PresetFolders::presetFolderOf (processor.dataFolder).getFullPathName());
    EXPECT_TRUE (editor->infoWindow.presetsFolder.endsWith ("/Presets"));

    // Above every other child, covering the window: it takes the click meant for the
    // controls underneath.
    EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), &editor->infoWindow);
    EXPECT_EQ (editor->infoWindow.getBounds(), editor->getLocalBounds());
    bool takesClicks = false, childrenTakeClicks = true;
    editor->infoWindow.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_TRUE (takesClicks);
    EXPECT_TRUE (editor->infoWindow.hitTest (600, 500));
    // (600, 500) lies inside the box, and the click at (5, 5) below lies outside it; either one
    // closes the window.
    click (editor->infoWindow, 600, 500);
    EXPECT_FALSE (editor->infoWindow.isVisible());
    click (editor->infoButton, 15, 15);
    click (editor->infoWindow, 5, 5); // outside the box
    EXPECT_FALSE (editor->infoWindow.isVisible());
}

TEST_F (MainWindow, InformationWindowDarkensTheEditorAndShowsItsBox)
{
    auto& info = editor->infoWindow;
    // 40 repeats of "folder/" make the path far wider than the box, so the folder line has to be
    // cut off.
    info.presetsFolder = "/a/very/long/path/" + juce::String::repeatedString ("folder/", 40) + "Presets";
    const auto image = renderOver (info, vm_backcolour);
    // The 700 by 400 box is centred: (950 - 700) / 2 = 125 and (700 - 400) / 2 = 150.
    EXPECT_EQ (info.boxBounds(), juce::Rectangle<int> (125, 150, 700, 400));
    // 70 % of 0xff141414 over the window colour.
    const auto veil = vm_backcolour.overlaidWith (juce::Colour (0xb2141414));
    EXPECT_TRUE (pixelIs (image, 20, 20, veil));
    EXPECT_TRUE (pixelIs (image, 140, 300, juce::Colour (0xff141414)));
    EXPECT_TRUE (areaHasDetail (image, { 125, 160, 700, 30 }));  // title
    EXPECT_TRUE (areaHasDetail (image, { 295, 290, 400, 20 }));  // controller lines
    // The folder line runs from x = 135 to 823, inside the box that ends at x = 825; the area from
    // x = 826 must stay plain, showing the text is clipped.
    EXPECT_TRUE (areaHasDetail (image, { 135, 525, 688, 20 }));  // the folder
    EXPECT_FALSE (areaHasDetail (image, { 826, 525, 20, 20 }, 4)) << "a long folder is cut at the box";

    const auto button = snapshot (editor->infoButton);
    EXPECT_TRUE (pixelIs (button, 0, 0, vm_backcolour));
    EXPECT_TRUE (pixelIs (button, 4, 15, vm_sectioncolour));
    EXPECT_TRUE (areaHasDetail (button, { 10, 5, 10, 20 }));
}

//==============================================================================
TEST_F (MainWindow, ZoomStepsScaleTheWindowAndAreRememberedPerUser)
{
    // Each step scales the far corner (950, 700) by step / 100; for example, 150 gives (1425,
    // 1050). Each step is also saved at once, and the loop ends back on 100.
    for (int step : { 125, 150, 200, 100 })
    {
        editor->setZoomPercent (step);
        EXPECT_EQ (editor->getZoomPercent(), step);
        const auto onScreen = juce::Point<float> (950.0f, 700.0f).transformedBy (editor->getTransform());
        EXPECT_NEAR (onScreen.x, 950.0f * (float) step / 100.0f, 0.01f) << step;
        EXPECT_NEAR (onScreen.y, 700.0f * (float) step / 100.0f, 0.01f) << step;
        EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), step);
    }

    // 130 is not one of the steps, so the zoom stays at the 100 left by the loop.
    editor->setZoomPercent (130); // not a step: refused
    EXPECT_EQ (editor->getZoomPercent(), 100);

    editor->setZoomPercent (150);
    reopen();
    EXPECT_EQ (editor->getZoomPercent(), 150) << "a new window starts at the user's zoom";
    // The zoom goes to the per-user settings file, not into the instrument's state tree.
    EXPECT_FALSE (state.state.hasProperty ("zoomPercent")) << "the zoom is not part of the instrument";

    // The host's content scale multiplies the user's zoom.
    editor->setScaleFactor (2.0f);
    // A content scale of 2 times the zoom of 150 gives 950 * 1.5 * 2 = 2850; dropping the zoom to
    // 100 gives 1900.
    EXPECT_NEAR (juce::Point<float> (950.0f, 0.0f).transformedBy (editor->getTransform()).x, 950.0f * 3.0f, 0.01f);
    editor->setZoomPercent (100);
    EXPECT_NEAR (juce::Point<float> (950.0f, 0.0f).transformedBy (editor->getTransform()).x, 950.0f * 2.0f, 0.01f);
}

// Not a fixture test, but the environment set up at the top of the file applies to the whole
// process, so this test works on the test folder's settings file.
TEST (MainWindowSettings, AMissingOrDamagedSettingsFileMeansFullSize)
{
    const auto file = LX9_EditorSettings::settingsFile();
    file.deleteFile();
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 100);
    // A stored 9999 is not one of the steps and reads back as 100, just like a missing file or one
    // that is not XML.
    file.replaceWithText ("<?xml version=\"1.0\"?><PROPERTIES><VALUE name=\"zoomPercent\" val=\"9999\"/></PROPERTIES>");
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 100);
    file.replaceWithText ("not xml at all");
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 100);
    // Saving 0 is refused and reports false; a valid step such as 200 saves and reads back.
    EXPECT_FALSE (LX9_EditorSettings::saveZoomPercent (0));
    EXPECT_TRUE (LX9_EditorSettings::saveZoomPercent (200));
    EXPECT_EQ (LX9_EditorSettings::loadZoomPercent(), 200);
    // The file is removed, so later tests start from a missing settings file.
    file.deleteFile();
}

TEST_F (MainWindow, StandaloneKeyboardSitsUnderTheWindowAndPlaysTheInstrument)
{
    editor->addOnScreenKeyboard();
    auto* keyboard = editor->getOnScreenKeyboard();
    ASSERT_NE (keyboard, nullptr);
    // The keyboard adds its own height below the 950 by 700 area, and the layout table checked
    // below shows nothing above it moves.
    EXPECT_EQ (editor->getHeight(), 700 + LX9_StandaloneKeyboard::kHeight);
    EXPECT_EQ (keyboard->getBounds(), juce::Rectangle<int> (0, 700, 950, LX9_StandaloneKeyboard::kHeight));
    for (const auto& box : kLayout)
        EXPECT_EQ (box.child (*editor)->getBounds(), box.bounds) << box.name;

    // A key pressed on screen sounds in the next block.
    processor.prepareToPlay (48000.0, 256);
    setProperty (kProp_EType_ID, 4);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // Twenty blocks with no note first, so the peak measured afterwards comes from the key press.
    for (int i = 0; i < 20; ++i)
        processor.processBlock (buffer, midi);
    keyboard->keyboardState.noteOn (1, 60, 1.0f);
    float peak = 0.0f;
    // Forty blocks of 256 samples at 48 kHz is 10240 samples, about 213 ms; only channel 0 is
    // measured.
    for (int i = 0; i < 40; ++i)
    {
        processor.processBlock (buffer, midi);
        peak = juce::jmax (peak, buffer.getMagnitude (0, 0, 256));
    }
    EXPECT_GT (peak, 1.0e-4f);
    keyboard->keyboardState.noteOff (1, 60, 0.0f);
    processor.releaseResources();
}

//==============================================================================
// The window opened and closed again and again while the audio thread plays: the
// editor reads only the published atomics and raises re-maps with atomic writes.
// Run under ThreadSanitizer by the test script.
TEST (EditorThreads, WindowOpensAndClosesTwentyTimesWhileAudioRuns)
{
    QuorvaneAudioProcessor p;
    auto& state = p.getValueTreeState();
    p.prepareToPlay (48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // Each block plays a note-on at 40 + (b * 5) % 40, and from b = 3 on it sends a note-off at
    // sample 3 for the note from two blocks earlier. For example, b = 3 starts note 55 and stops
    // note 45.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        int b = 0;
        while (! stop.load())
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (b * 5) % 40, (juce::uint8) 100), 0);
            if (b > 2)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + ((b - 2) * 5) % 40), 3);
            p.processBlock (buffer, midi);
            ++b;
            blocks.store (b);
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        // The editor is created the way a host asks for it, and its pointer is wrapped in a
        // unique_ptr here so the test controls when it is deleted.
        std::unique_ptr<juce::AudioProcessorEditor> base (p.createEditorIfNeeded());
        auto* editor = dynamic_cast<QuorvaneAudioProcessorEditor*> (base.get());
        ASSERT_NE (editor, nullptr) << "the host gets the instrument's own window";
        {
            // Even rounds click the driver tab and odd rounds the resonator tab; every round also
            // flips MPE and writes GDOn as round % 2.
            click (*editor, round % 2 == 0 ? 50.0f : 150.0f, 20.0f);
            click (*editor, 870.0f, 20.0f);
            state.state.setProperty (quorvane::kProp_GDOn_ID, round % 2, nullptr);
            // Eight ticks per round, one more than the seven-tick cycle, so the periodic work also
            // runs while audio plays.
            for (int tick = 0; tick < 8; ++tick)
                editor->timerCallback();
        }
        // Painting the whole editor into an image exercises the drawing code while the audio
        // thread runs.
        juce::Image image (juce::Image::ARGB, base->getWidth(), base->getHeight(), true);
        {
            juce::Graphics g (image);
            base->paintEntireComponent (g, false);
        }
        // The processor is told before the editor goes, as in the fixture's close.
        p.editorBeingDeleted (base.get());
        base.reset();
    }

    stop.store (true);
    audio.join();
    // blocks above 0 shows the audio thread really processed blocks during the rounds.
    EXPECT_GT (blocks.load(), 0);
    p.releaseResources();
}

//==============================================================================
// The equaliser graph follows its six parameters, whoever moves them.
TEST_F (MainWindow, EqualiserHandlesFollowTheirParameters)
{
    // A parameter id, the value to set, the expected pixel coordinate as a function of that value,
    // and the handle coordinate read from the graph.
    struct Handle
    {
        const char* id;
        float value;
        float (*formula) (float v);
        float (*coordinate) (LX9_EQView&);
    };
    const Handle handles[] = {
        { "eqlowfreq", 200.0f, [] (float v) { return (v - 20.0f) * 0.21666668f + 14.0f; }, [] (LX9_EQView& e) { return e.getLowPoint().x; } },
        { "eqlowgain", 6.0f, [] (float v) { return (-20.0f - v) * 6.266667f + 196.0f; }, [] (LX9_EQView& e) { return e.getLowPoint().y; } },
        { "eqmidfreq", 1500.0f, [] (float v) { return (v - 500.0f) * 0.024444444f + 140.0f; }, [] (LX9_EQView& e) { return e.getMidPoint().x; } },
        { "eqmidgain", -4.0f, [] (float v) { return (-20.0f - v) * 7.3333335f + 210.0f; }, [] (LX9_EQView& e) { return e.getMidPoint().y; } },
        { "eqhighfreq", 9000.0f, [] (float v) { return (v - 5000.0f) * 0.0106f + 288.0f; }, [] (LX9_EQView& e) { return e.getHighPoint().x; } },
        { "eqhighgain", 3.0f, [] (float v) { return (-20.0f - v) * 6.266667f + 196.0f; }, [] (LX9_EQView& e) { return e.getHighPoint().y; } },
    };
    for (const auto& h : handles)
    {
        setParameter (h.id, h.value);
        // The formula is fed the parameter's value as read back, not h.value, so any rounding of
        // the value by the parameter does not matter.
        EXPECT_NEAR (h.coordinate (editor->filterView.eqView), h.formula (parameter (h.id)), 1e-3f) << h.id;
    }
}

TEST_F (MainWindow, RandomiseAndUndoRunEverySeventhTick)
{
    auto& drawing = editor->resonatorView;
    const auto before = state.state.getProperty (kProp_Spring2Pos1_ID);
    drawing.randomiseRequested = true;
    // The fixture's editor is new and its tick count starts at zero, so six ticks are too few and
    // the seventh carries out the request.
    for (int tick = 0; tick < 6; ++tick)
        editor->timerCallback();
    EXPECT_TRUE (drawing.randomiseRequested) << "not before the seventh tick";
    editor->timerCallback();
    EXPECT_FALSE (drawing.randomiseRequested);
    EXPECT_TRUE (drawing.undoAvailable);
    // Randomising is expected to move spring 2's first end, and undo has to bring back exactly
    // that value.
    EXPECT_NE (state.state.getProperty (kProp_Spring2Pos1_ID), before);

    drawing.undoRequested = true;
    for (int tick = 0; tick < 7; ++tick)
        editor->timerCallback();
    EXPECT_FALSE (drawing.undoAvailable);
    EXPECT_FALSE (drawing.undoRequested);
    EXPECT_EQ (state.state.getProperty (kProp_Spring2Pos1_ID), before);
}

TEST_F (MainWindow, PicksPassBetweenTheDrawingAndTheSetUpPanel)
{
    auto& drawing = editor->resonatorView;
    auto& setup = editor->resSetupView;
    // The drawing's picks are raised through flags, which the seventh tick passes on to the set-up
    // panel; the second half checks the opposite direction.
    drawing.setSelectedBar (3);
    drawing.barPicked = true;
    drawing.setSelectedSpring (7);
    drawing.springPicked = true;
    for (int tick = 0; tick < 7; ++tick)
        editor->timerCallback();
    EXPECT_EQ (setup.selectedBar, 3);
    EXPECT_EQ (setup.selectedSpring, 7);

    setup.setSelectedBar (1);
    setup.barChanged = true;
    setup.setSelectedSpring (9);
    setup.springChanged = true;
    for (int tick = 0; tick < 7; ++tick)
        editor->timerCallback();
    EXPECT_EQ (drawing.getSelectedBar(), 1);
    EXPECT_EQ (drawing.getSelectedSpring(), 9);
}

TEST_F (MainWindow, SpringPositionsOutsideTheBarsShowClamped)
{
    // 1.7 and -0.3 lie beyond the ends of the bar and are shown as 1 and 0.
    setProperty (kProp_Spring4Pos1_ID, 1.7);
    setProperty (kProp_Spring4Pos2_ID, -0.3);
    EXPECT_FLOAT_EQ (editor->resonatorView.getSpringPos (4, 0), 1.0f);
    EXPECT_FLOAT_EQ (editor->resonatorView.getSpringPos (4, 1), 0.0f);
}

TEST_F (MainWindow, PresetLoadSyncsTheView)
{
    // undoAvailable is set by hand and the driver type is pushed out of step with the tree;
    // loading a preset has to reset both.
    editor->resonatorView.undoAvailable = true;
    state.state.setProperty (kProp_EType_ID, 2, nullptr);
    editor->driverView.setEType (4); // the view drifted
    setProperty (kProp_CurrentPreset_ID, 5);
    EXPECT_EQ (editor->driverView.getType(), 2);
    EXPECT_FALSE (editor->resonatorView.undoAvailable);
}

//==============================================================================
// Every parameter but the equaliser's six moves exactly one slider of the window,
// on whichever page it sits: 85 sliders, each bound to one parameter.
TEST_F (MainWindow, EveryParameterButTheEqualisersMovesExactlyOneSlider)
{
    std::vector<juce::Slider*> sliders;
    // Walks the whole component tree, hidden page included, collecting every slider.
    std::function<void (juce::Component&)> collect = [&] (juce::Component& c)
    {
        if (auto* s = dynamic_cast<juce::Slider*> (&c))
            sliders.push_back (s);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    collect (*editor);

    const juce::StringArray equaliser { kParam_EQLowFreq_ID, kParam_EQLowGain_ID, kParam_EQMidFreq_ID,
                                        kParam_EQMidGain_ID, kParam_EQHighFreq_ID, kParam_EQHighGain_ID };
    std::set<juce::Slider*> bound;
    int bindings = 0;
    for (const auto& spec : kParamCatalogue)
    {
        std::vector<double> before;
        for (auto* s : sliders)
            before.push_back (s->getValue());
        // Moves each parameter to its maximum if it sits at its minimum, and to its minimum
        // otherwise, so the value changes whenever the range is not empty.
        setParameter (spec.id, parameter (spec.id) == spec.min ? spec.max : spec.min);

        int moved = 0;
        for (size_t i = 0; i < sliders.size(); ++i)
            if (sliders[i]->getValue() != before[i])
            {
                ++moved;
                bound.insert (sliders[i]);
            }
        // The six equaliser parameters move no slider, since the graph's handles show them, as the
        // handle test above checks.
        EXPECT_EQ (moved, equaliser.contains (spec.id) ? 0 : 1) << spec.id;
        bindings += moved;
    }
    EXPECT_EQ (bindings, 85);
    // 85 moves in all across 85 distinct sliders means no slider follows more than one parameter.
    EXPECT_EQ (bound.size(), 85u) << "no slider follows two parameters";
}

//==============================================================================
// The header's right-click menu loads a tuning beside the zoom steps; the information
// window names the scale, and "Standard tuning" takes it away again.
TEST_F (MainWindow, HeaderMenuLoadsATuningAndTheInformationWindowNamesIt)
{
    juce::StringArray items;
    const auto menu = editor->createHeaderMenu();
    // Section headers are skipped, leaving only the items a user can choose.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        if (! it.getItem().isSectionHeader)
            items.add (it.getItem().text);
    EXPECT_EQ (items, juce::StringArray ({ "100 %", "125 %", "150 %", "200 %", "Load scale (.scl)...",
                                           "Load keyboard map (.kbm)...", "Standard tuning" }));
    EXPECT_EQ (editor->infoWindow.getTuningText(), "Standard tuning");

    // A fresh folder that does not exist yet, so files left by earlier runs are not read.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quorvane-tuning-files", {}, false);
    ASSERT_TRUE (folder.createDirectory());
    const auto scale = folder.getChildFile ("pelog.scl");
    const juce::String scaleText = "! pelog.scl\nPelog, seven tones\n7\n120.0\n270.0\n540.0\n670.0\n785.0\n950.0\n2/1\n";
    // Written without Unicode header bytes and with "\n" line endings, so the text stored in the
    // state matches scaleText exactly.
    ASSERT_TRUE (scale.replaceWithText (scaleText, false, false, "\n"));
    const auto broken = folder.getChildFile ("broken.kbm");
    ASSERT_TRUE (broken.replaceWithText ("12\n0\n127\nmiddle\n"));
    takeResyncRequest();

    juce::String why;
    ASSERT_TRUE (editor->loadTuningFile (scale, false, why)) << why;
    EXPECT_TRUE (takeResyncRequest());
    EXPECT_EQ (state.state[kProp_TuningScale_ID].toString(), scaleText);
    // The window's tuning line is the scale's description line followed by its note count.
    EXPECT_EQ (editor->infoWindow.getTuningText(), "Pelog, seven tones - 7 notes");

    // A refused file changes nothing and says where it went wrong.
    EXPECT_FALSE (editor->loadTuningFile (broken, true, why));
    EXPECT_TRUE (why.contains ("line 4")) << why;
    // A folder is refused as well, and neither refusal changes the stored map or scale, or raises
    // a request.
    EXPECT_FALSE (editor->loadTuningFile (folder, false, why));
    EXPECT_FALSE (takeResyncRequest());
    EXPECT_EQ (state.state[kProp_TuningMap_ID].toString(), juce::String());
    EXPECT_EQ (state.state[kProp_TuningScale_ID].toString(), scaleText);

    // The window shows it.
    const auto image = renderOver (editor->infoWindow, vm_backcolour);
    EXPECT_TRUE (areaHasDetail (image, { 135, 460, 688, 20 })); // the tuning line

    // Choosing "Standard tuning" clears the scale, raises a re-map and resets the window's tuning
    // line.
    editor->headerMenuChosen (QuorvaneAudioProcessorEditor::standardTuningId);
    EXPECT_TRUE (takeResyncRequest());
    EXPECT_EQ (state.state[kProp_TuningScale_ID].toString(), juce::String());
    EXPECT_EQ (editor->infoWindow.getTuningText(), "Standard tuning");
    folder.deleteRecursively();
}
