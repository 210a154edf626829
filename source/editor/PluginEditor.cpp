#include "PluginEditor.h"
#include "LX9_IdleWindows.h"
#include "LX9_EditorSettings.h"
#include "LX9_LookAndFeel.h"
#include "LX9_OpenGLProbe.h"
#include "LX9_ScreenPresence.h"
#include "PresetFolders.h"

using namespace quorvane;

namespace
{
const char* const kEqParameterIDs[6] = { "eqlowfreq", "eqlowgain", "eqmidfreq", "eqmidgain", "eqhighfreq", "eqhighgain" };

int eqIndexOf (const juce::String& id)
{
    for (int i = 0; i < 6; ++i)
        if (id == kEqParameterIDs[i])
            return i;
    return -1;
}

int propertyIndexOf (const juce::Identifier& id)
{
    for (int i = 0; i < kNumProps; ++i)
        if (*kPropCatalogue[i].id == id)
            return i;
    return -1;
}

bool isSpringPosition (int index) { return index >= prSpring0Pos1 && index <= prSpring9Pos2; }
bool isSpringSwitch (int index) { return index >= prSpring0On && index <= prSpring9On; }

// The properties after whose change the engine is re-mapped behind a short fade.
constexpr PropIndex kResyncProperties[] = {
    prPolyOn, prCutoffEnvOn, prGDOn, prGDType, prEType, prEQOn, prVCFOn, prWahOn,
    prBar0Stiffness, prBar1Stiffness, prBar2Stiffness, prBar3Stiffness, prBar4Stiffness,
};

// Text colours of the two tabs.
const juce::Colour kTabLit { 0xffe6e6e6 };
const juce::Colour kTabDim { 0xff666666 };
} // namespace

//==============================================================================
QuorvaneAudioProcessorEditor::QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor& p, juce::AudioProcessorValueTreeState& vts)
    : AudioProcessorEditor (p),
      processor (p),
      valueTreeState (vts),
      driverView (p, vts),
      filterView (vts),
      odgView (p, vts),
      resControlView (vts),
      resonatorView (vts),
      resSetupView (vts)
{
    // Draw through OpenGL where a graphics processor does the work; otherwise the
    // software renderer draws the same pixels for less. In an LV2 host the window keeps
    // OpenGL wherever the display offers it: there the software renderer's first frame
    // is sometimes lost when the host opens the window a second time, leaving it blank.
    const bool useOpenGL = p.wrapperType == juce::AudioProcessor::wrapperType_LV2 ? LX9_OpenGLProbe::openGLIsAvailable()
                                                                                  : LX9_OpenGLProbe::openGLIsUsable();
    if (useOpenGL)
    {
        juce::Component* top = this;
        while (top->getParentComponent() != nullptr)
            top = top->getParentComponent();
        openGLContext.attachTo (*top);
    }

    setResizable (false, false);

    for (juce::Component* c : { (juce::Component*) &driverView, (juce::Component*) &filterView, (juce::Component*) &odgView,
                                (juce::Component*) &resControlView, (juce::Component*) &resonatorView, (juce::Component*) &resSetupView })
    {
        c->setOpaque (true);
        addAndMakeVisible (c);
    }
    for (auto& light : barLights)
    {
        light.setOpaque (true);
        addAndMakeVisible (light);
    }

    infoButton.setOpaque (true);
    addAndMakeVisible (infoButton);
    presetBar.setOpaque (true);
    addAndMakeVisible (presetBar);
    presetNotes.setOpaque (true);
    addAndMakeVisible (presetNotes);
    addChildComponent (presetsDialog);
    addChildComponent (infoWindow);

    infoWindow.presetsFolder = PresetFolders::presetFolderOf (processor.dataFolder).getFullPathName();
    showTuning();

    if (processor.isStandaloneInstance())
        addOnScreenKeyboard();

    zoomPercent = LX9_EditorSettings::loadZoomPercent();
    setSize (kWidth, contentHeight());
    applyScale();

    showDriverView = processor.lastViewWasDriver;
    showView();
    // This timer also carries out the randomiser rolls that controller 104 asks for,
    // so that only one timer wakes the message thread while the editor is open.
    processor.setMidiRollsServedByEditor (true);
    clock.start (kTimerMs);
    // Between changes the window costs nothing: its refresh tick rests too. Not in an
    // LV2 host: there a window opened a second time sometimes stayed blank with it,
    // even with the whole-window paint below.
    if (p.wrapperType != juce::AudioProcessor::wrapperType_LV2)
        LX9_letIdleWindowsRest();
    syncView();
    valueTreeState.state.addListener (this);
    for (auto* id : kEqParameterIDs)
        valueTreeState.addParameterListener (id, this);
}

QuorvaneAudioProcessorEditor::~QuorvaneAudioProcessorEditor()
{
    clock.stop();
    valueTreeState.state.removeListener (this);
    for (auto* id : kEqParameterIDs)
        valueTreeState.removeParameterListener (id, this);
    // After the listeners: a roll still waiting is carried out here, and the editor
    // going away hears nothing of it.
    processor.setMidiRollsServedByEditor (false);
    processor.lastViewWasDriver = showDriverView;
    // The render thread paints the children: stop it before any of them goes.
    openGLContext.detach();
}

//==============================================================================
void QuorvaneAudioProcessorEditor::addOnScreenKeyboard()
{
    if (keyboard != nullptr)
        return;
    keyboard = std::make_unique<LX9_StandaloneKeyboard> (processor);
    addAndMakeVisible (*keyboard);
    setSize (kWidth, contentHeight());
}

void QuorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (vm_backcolour);

    g.setColour (vm_sectioncolour);
    g.fillRoundedRectangle (5.0f, 5.0f, 195.0f, 32.0f, 8.0f);

    g.setFont (18.0f);
    g.setColour (showDriverView ? kTabLit : kTabDim);
    g.drawText ("Driver view", 18, 6, 88, 30, juce::Justification::left, true);
    g.setColour (showDriverView ? kTabDim : kTabLit);
    g.drawText ("Resonator", 120, 6, 120, 30, juce::Justification::left, true);

    g.setColour (vm_textcolour);
    g.fillRect (106, 13, 1, 18);

    g.setColour (mpeOn ? lx9::brightened (vm_sectioncolour) : vm_sectioncolour);
    g.fillRoundedRectangle (850.0f, 5.0f, 55.0f, 30.0f, 8.0f);
    g.setColour (mpeOn ? juce::Colours::white : vm_textcolour);
    g.drawText ("MPE", 863, 5, 50, 30, juce::Justification::left, true);
}

void QuorvaneAudioProcessorEditor::resized()
{
    const auto area = juce::Rectangle<int> (0, 0, kWidth, kHeight).reduced (5);
    auto body = area.withTrimmedTop (37);
    auto left = body.removeFromLeft (450).withTrimmedRight (2);
    auto right = body.withTrimmedLeft (2);
    const auto leftBottom = left.withTop (left.getBottom() - 320).withTrimmedTop (2);
    const auto rightBottom = right.withTop (right.getBottom() - 320).withTrimmedTop (2);
    const auto leftTop = left.withBottom (left.getBottom() - 322);
    const auto rightTop = right.withBottom (right.getBottom() - 322);

    driverView.setBounds (leftTop);
    filterView.setBounds (rightTop);
    odgView.setBounds (leftBottom);
    resControlView.setBounds (rightBottom);
    resonatorView.setBounds (left);
    resSetupView.setBounds (rightTop);

    const juce::Point<int> lightCorners[5] = { { 220, 650 }, { 432, 372 }, { 371, 99 }, { 72, 99 }, { 10, 372 } };
    for (size_t i = 0; i < 5; ++i)
        barLights[i].setBounds (lightCorners[i].x, lightCorners[i].y, 16, 16);

    infoButton.setBounds (915, 6, 30, 30);
    infoWindow.setBounds (0, 0, kWidth, kHeight);
    presetBar.setBounds (210, 5, 315, 32);
    presetNotes.setBounds (535, 5, 305, 32);
    presetsDialog.setBounds (0, 0, kWidth, kHeight);
    if (keyboard != nullptr)
        keyboard->setBounds (0, kHeight, kWidth, LX9_StandaloneKeyboard::kHeight);
}

void QuorvaneAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    const float x = e.position.x, y = e.position.y;
    if (y >= 40.0f)
        return;

    if (e.mods.isPopupMenu())
    {
        showZoomMenu();
        return;
    }

    if (x < 110.0f)
    {
        if (! showDriverView)
        {
            showDriverView = true;
            showView();
        }
    }
    else if (x < 200.0f)
    {
        if (showDriverView)
        {
            showDriverView = false;
            showView();
        }
    }
    else if (x > 850.0f && x < 906.0f)
    {
        mpeOn = ! mpeOn;
        valueTreeState.state.setProperty (kProp_MPEModeOn_ID, mpeOn ? 1 : 0, nullptr);
        repaint();
        driverView.setVisibleKnobs();
        requestResync();
    }
}

//==============================================================================
void QuorvaneAudioProcessorEditor::showView()
{
    driverView.setVisible (showDriverView);
    filterView.setVisible (showDriverView);
    odgView.setVisible (showDriverView);
    resControlView.setVisible (true);
    resonatorView.setVisible (! showDriverView);
    resSetupView.setVisible (! showDriverView);
    for (size_t i = 0; i < barLights.size(); ++i)
    {
        barLights[i].setVisible (! showDriverView);
        // Strikes that happened while the drawing was hidden do not flash.
        if (! showDriverView)
            processor.barStruck[i].store (false);
    }
    repaint();
}

void QuorvaneAudioProcessorEditor::syncView()
{
    showTuning();
    // Spring positions and switches of the drawing (positions clamped to the bars).
    resonatorView.syncFromState();
    odgView.syncFromState();
    driverView.syncFromState();
    resControlView.propertyChanged (kProp_EType_ID);
    filterView.syncFromState();

    for (int i = 0; i < 6; ++i)
        if (auto* value = valueTreeState.getRawParameterValue (kEqParameterIDs[i]))
            filterView.equaliserParameterChanged (kEqParameterIDs[i], value->load());
    filterView.eqView.repaint();

    mpeOn = (int) valueTreeState.state.getProperty (kProp_MPEModeOn_ID) != 0;

    resSetupView.syncFromState();
    resSetupView.setSelectedBar (resonatorView.getSelectedBar());
    resonatorView.undoAvailable = false;
    resonatorView.repaint();
}

// Always counted, even under another writer's hold: the audio thread waits for every
// hold to end and then serves all requests with one re-map, so nothing is lost and
// nothing is mapped twice.
void QuorvaneAudioProcessorEditor::requestResync()
{
    processor.requestResync();
}

bool QuorvaneAudioProcessorEditor::propertyRequestsResync (const juce::Identifier& id)
{
    const int index = propertyIndexOf (id);
    if (index < 0)
        return false;
    if (isSpringPosition (index) || isSpringSwitch (index))
        return true;
    for (auto p : kResyncProperties)
        if (p == index)
            return true;
    return false;
}

float QuorvaneAudioProcessorEditor::meterPosition (float peak) noexcept
{
    return LX9_GainMeters::meterPosition (peak);
}

//==============================================================================
void QuorvaneAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& id)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        reactToProperty (id);
        return;
    }
    // Another thread (a host saving state flushes parameter values into the tree):
    // note it for the message thread.
    const int index = propertyIndexOf (id);
    if (index >= 0 && tree == valueTreeState.state)
        pendingProperties[(size_t) index].store (true);
    else
        pendingParameterEdit.store (true);
}

void QuorvaneAudioProcessorEditor::valueTreeRedirected (juce::ValueTree&)
{
    // A host restore swapped the whole tree without property messages.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        syncView();
        repaint();
    }
    else
        pendingSync.store (true);
}

void QuorvaneAudioProcessorEditor::parameterChanged (const juce::String& parameterID, float newValue)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        mirrorEqualiser (parameterID, newValue);
        return;
    }
    const int i = eqIndexOf (parameterID);
    if (i < 0)
        return;
    pendingEqValues[(size_t) i].store (newValue);
    pendingEq[(size_t) i].store (true);
}

void QuorvaneAudioProcessorEditor::reactToProperty (const juce::Identifier& id)
{
    // The preset bar marks a current preset as modified by itself (it listens to the
    // same tree); "currentpreset" and "mpemode" leave the mark alone.
    if (id != kProp_CurrentPreset_ID && id != kProp_MPEModeOn_ID
        && (int) valueTreeState.state.getProperty (kProp_CurrentPreset_ID) > 0)
        presetBar.repaint();

    if (id == kProp_CurrentPreset_ID)
    {
        syncView();
        repaint();
        return;
    }
    if (id == kProp_TuningScale_ID || id == kProp_TuningMap_ID)
    {
        showTuning();
        return;
    }

    const int index = propertyIndexOf (id);
    if (index < 0)
        return; // parameter values and unknown properties: nothing more to show

    if (isSpringPosition (index))
        requestResync();

    driverView.propertyChanged (id);
    filterView.propertyChanged (id);
    odgView.propertyChanged (id);
    resControlView.propertyChanged (id);
    resSetupView.propertyChanged (id);
    resonatorView.propertyChanged (id);
    if (isSpringSwitch (index))
        resonatorView.repaint();

    if (propertyRequestsResync (id) && ! isSpringPosition (index))
        requestResync();
}

void QuorvaneAudioProcessorEditor::mirrorEqualiser (const juce::String& parameterID, float value)
{
    if (filterView.equaliserParameterChanged (parameterID, value))
        filterView.eqView.repaint();
}

void QuorvaneAudioProcessorEditor::applyPendingChanges()
{
    if (pendingSync.exchange (false))
    {
        for (auto& flag : pendingProperties)
            flag.store (false);
        syncView();
        repaint();
    }
    for (int i = 0; i < kNumProps; ++i)
        if (pendingProperties[(size_t) i].exchange (false))
            reactToProperty (*kPropCatalogue[i].id);
    if (pendingParameterEdit.exchange (false))
        reactToProperty (juce::Identifier ("value"));
    for (int i = 0; i < 6; ++i)
        if (pendingEq[(size_t) i].exchange (false))
            mirrorEqualiser (kEqParameterIDs[i], pendingEqValues[(size_t) i].load());
}

//==============================================================================
void QuorvaneAudioProcessorEditor::timerCallback()
{
    processor.runPendingMidiRolls();
    applyPendingChanges();

    // A window nobody can see does no drawing work: meters, limiter and lights wait,
    // and the strikes that happen meanwhile stay pending until the window is back.
    // The display is asked about three times a second (a round trip each time).
    //
    // The first look that finds the window viewable on a display draws it whole once
    // more: a frame drawn before the display showed the window can be lost, and the
    // display's request to draw it again does not always arrive (seen when an LV2 host
    // opens the window a second time).
    if (slowTickCounter == 0)
    {
        const bool seen = LX9_ScreenPresence::canBeSeen (*this);
        if (seen && ! drawingShown)
            resumeDrawing();
        if (seen && ! drawnOnDisplay && getPeer() != nullptr)
        {
            repaint();
            drawnOnDisplay = true;
        }
        drawingShown = seen;
    }
    const bool seen = drawingShown;

    if (seen)
    {
        // Each repaints only what moved.
        resControlView.pollMeters (processor);

        for (size_t i = 0; i < barLights.size(); ++i)
        {
            auto& light = barLights[i];
            if (! light.isVisible())
                continue;
            if (processor.barStruck[i].load())
            {
                light.intensity = juce::jmax (light.intensity, 0.998545f);
                processor.barStruck[i].exchange (false);
            }
            light.repaintIfChanged();
        }
    }

    if (++slowTickCounter >= kSlowTicks)
    {
        slowTickCounter = 0;
        slowTick();
    }
}

// The window is back on the screen: what the meters and lights held from before it
// went is stale, and strikes that happened while it was away do not flash.
void QuorvaneAudioProcessorEditor::resumeDrawing()
{
    for (auto& meter : resControlView.meters)
    {
        meter.levelA = meter.levelB = 0.0f;
        meter.repaint();
    }
    resControlView.limiterView.reduction = 0.0f;
    resControlView.limiterView.repaint();
    for (size_t i = 0; i < barLights.size(); ++i)
    {
        barLights[i].intensity = 0.0f;
        barLights[i].repaint();
        if (barLights[i].isVisible())
            processor.barStruck[i].store (false);
    }
}

// About three times a second: selections passed between the drawing and the set-up
// panel, and the drawing's randomise and undo requests carried out.
void QuorvaneAudioProcessorEditor::slowTick()
{
    if (resonatorView.barPicked)
    {
        resSetupView.setSelectedBar (resonatorView.getSelectedBar());
        resonatorView.barPicked = false;
    }
    if (resonatorView.springPicked)
    {
        resSetupView.setSelectedSpring (resonatorView.getSelectedSpring());
        resonatorView.springPicked = false;
    }
    if (resSetupView.barChanged)
    {
        resonatorView.setSelectedBar (resSetupView.selectedBar);
        resonatorView.repaint();
        resSetupView.barChanged = false;
    }
    if (resSetupView.springChanged)
    {
        resonatorView.setSelectedSpring (resSetupView.selectedSpring);
        resonatorView.repaint();
        resSetupView.springChanged = false;
    }

    if (resonatorView.randomiseRequested)
    {
        const auto unlocked = resSetupView.unlockedBars();
        processor.randomise (unlocked[0], unlocked[1], unlocked[2], unlocked[3], unlocked[4]);
        resonatorView.randomiseRequested = false;
        resonatorView.repaint();
        resonatorView.undoAvailable = true;
        resonatorView.repaint();
    }
    if (resonatorView.undoAvailable && resonatorView.undoRequested)
    {
        processor.undoRandomise();
        resonatorView.undoRequested = false;
        resonatorView.repaint();
        resonatorView.undoAvailable = false;
        resonatorView.repaint();
    }
}

//==============================================================================
juce::PopupMenu QuorvaneAudioProcessorEditor::createHeaderMenu() const
{
    juce::PopupMenu menu;
    menu.addSectionHeader ("Zoom");
    for (int step : LX9_EditorSettings::kZoomSteps)
        menu.addItem (step, juce::String (step) + " %", true, step == zoomPercent);
    menu.addSectionHeader ("Tuning");
    menu.addItem (loadScaleId, "Load scale (.scl)...");
    menu.addItem (loadKeyboardMapId, "Load keyboard map (.kbm)...");
    menu.addItem (standardTuningId, "Standard tuning", true, processor.readCurrentTuning().standard);
    return menu;
}

void QuorvaneAudioProcessorEditor::showZoomMenu()
{
    juce::Component::SafePointer<QuorvaneAudioProcessorEditor> safe (this);
    createHeaderMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this).withMousePosition(),
                                      [safe] (int chosen)
                                      {
                                          if (safe != nullptr)
                                              safe->headerMenuChosen (chosen);
                                      });
}

void QuorvaneAudioProcessorEditor::headerMenuChosen (int id)
{
    switch (id)
    {
        case loadScaleId:       chooseTuningFile (false); return;
        case loadKeyboardMapId: chooseTuningFile (true); return;
        case standardTuningId:  processor.setTuningTexts ({}, {}); return;
        default:                break;
    }
    if (id > 0)
        setZoomPercent (id);
}

void QuorvaneAudioProcessorEditor::chooseTuningFile (bool isMap)
{
    tuningChooser = std::make_unique<juce::FileChooser> (isMap ? "Load keyboard map" : "Load scale", juce::File(),
                                                         isMap ? "*.kbm" : "*.scl");
    juce::Component::SafePointer<QuorvaneAudioProcessorEditor> safe (this);
    tuningChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                [safe, isMap] (const juce::FileChooser& chooser)
                                {
                                    const auto file = chooser.getResult();
                                    if (safe == nullptr || file == juce::File())
                                        return;
                                    juce::String why;
                                    if (! safe->loadTuningFile (file, isMap, why))
                                        juce::AlertWindow::showMessageBoxAsync (
                                            juce::MessageBoxIconType::WarningIcon,
                                            isMap ? "Keyboard map not loaded" : "Scale not loaded",
                                            file.getFileName() + ": " + why, {}, safe.getComponent());
                                });
}

bool QuorvaneAudioProcessorEditor::loadTuningFile (const juce::File& file, bool isMap, juce::String& why)
{
    juce::String text;
    if (! quorvane::loadTuningFile (file, isMap, text, why))
        return false;
    const auto& state = valueTreeState.state;
    const auto scaleText = isMap ? state[kProp_TuningScale_ID].toString() : text;
    const auto mapText = isMap ? text : state[kProp_TuningMap_ID].toString();
    // A mapping whose reference key plays nothing is refused only with its scale.
    const auto reading = quorvane::readTuning (scaleText, mapText);
    if (reading.refused)
    {
        why = reading.reason;
        return false;
    }
    processor.setTuningTexts (scaleText, mapText);
    return true;
}

void QuorvaneAudioProcessorEditor::showTuning()
{
    infoWindow.setTuningText (quorvane::describeTuning (processor.readCurrentTuning()));
}

void QuorvaneAudioProcessorEditor::setZoomPercent (int percent)
{
    if (! LX9_EditorSettings::isZoomStep (percent))
        return;
    zoomPercent = percent;
    LX9_EditorSettings::saveZoomPercent (percent);
    applyScale();
}

void QuorvaneAudioProcessorEditor::setScaleFactor (float newScale)
{
    hostScale = newScale > 0.0f && std::isfinite (newScale) ? newScale : 1.0f;
    applyScale();
}

void QuorvaneAudioProcessorEditor::applyScale()
{
    AudioProcessorEditor::setScaleFactor (hostScale * (float) zoomPercent / 100.0f);
}
