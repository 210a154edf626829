#pragma once
// The plug-in's window: a header (view tabs, preset bar, preset notes, "MPE"
// toggle, information button) over one of two pages. The driver page shows the
// exciter, filter/equaliser, drive/gate/delay and resonator control panels; the
// resonator page shows the resonator drawing with its bar lights, the resonator
// set-up panel and the same control panel.
//
// The editor mirrors the state tree into its panels. Tree and parameter
// listeners may be called on any thread (host automation, a host saving state);
// a change that arrives off the message thread is only noted there and applied
// by the next timer tick, so components are touched on the message thread only.

#include "LX9_DriverView.h"
#include "LX9_FilterView.h"
#include "LX9_InfoButton.h"
#include "LX9_InfoWindow.h"
#include "LX9_IntensityLight.h"
#include "LX9_LookAndFeel.h"
#include "LX9_MessageClock.h"
#include "LX9_ODGView.h"
#include "LX9_ResControlView.h"
#include "LX9_ResSetupView.h"
#include "LX9_ResonatorView.h"
#include "LX9_StandaloneKeyboard.h"
#include "PluginEditorPresets.h"
#include "PresetNotes.h"
#include "PresetsDialog.h"
#include "PluginProcessor.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QuorvaneAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::ValueTree::Listener,
                                     public juce::AudioProcessorValueTreeState::Listener
{
public:
    QuorvaneAudioProcessorEditor (QuorvaneAudioProcessor&, juce::AudioProcessorValueTreeState&);
    ~QuorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void showView();
    void syncView();
    // The editor's tick, every kTimerMs on the message thread (the clock below).
    void timerCallback();
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Host content scaling; the user's zoom multiplies it.
    void setScaleFactor (float newScale) override;

    //==============================================================================
    static constexpr int kWidth = 950;
    static constexpr int kHeight = 700;
    static constexpr int kTimerMs = 43;
    static constexpr int kSlowTicks = 7;

    // Whether the editor asks the audio thread to re-map the engine after this
    // property changed.
    static bool propertyRequestsResync (const juce::Identifier& id);
    // Meter position of a linear peak: -60 dB (0.001) and below at 0, 0 dB and above at 1.
    static float meterPosition (float peak) noexcept;

    // User zoom in percent (100, 125, 150 or 200), remembered per user.
    int getZoomPercent() const noexcept { return zoomPercent; }
    void setZoomPercent (int percent);
    float getHostScale() const noexcept { return hostScale; }

    // The header's right-click menu: the zoom steps, then the tuning.
    enum HeaderMenuId
    {
        loadScaleId = 1001,
        loadKeyboardMapId,
        standardTuningId
    };
    juce::PopupMenu createHeaderMenu() const;
    void headerMenuChosen (int id);
    // Loads a scale (isMap false) or keyboard mapping file as the tuning, keeping the
    // other half. A file that is not a regular file of bounded size or that the
    // reader refuses changes nothing: false, with the reason in why.
    bool loadTuningFile (const juce::File& file, bool isMap, juce::String& why);

    // The Standalone shows an on-screen keyboard under the window.
    void addOnScreenKeyboard();
    LX9_StandaloneKeyboard* getOnScreenKeyboard() const noexcept { return keyboard.get(); }

    bool isUsingOpenGL() const noexcept { return openGLContext.isAttached(); }

    //==============================================================================
    // The editor's default typeface and global colours, shared by every open editor;
    // made first so that every panel is built with them.
    juce::SharedResourcePointer<LX9_DefaultLookAndFeel> defaultLook;
    juce::OpenGLContext openGLContext;
    QuorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    LX9_DriverView driverView;
    LX9_FilterView filterView;
    LX9_ODGView odgView;
    LX9_ResControlView resControlView;
    LX9_ResonatorView resonatorView;
    LX9_ResSetupView resSetupView;
    std::array<LX9_IntensityLight, 5> barLights;
    PresetNotes presetNotes;
    PresetsDialog presetsDialog;
    PluginEditorPresets presetBar { processor, valueTreeState, presetsDialog, presetNotes };
    LX9_InfoWindow infoWindow;
    LX9_InfoButton infoButton { &infoWindow };
    // Every panel binds its own sliders to their parameters, so the editor holds none.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    int slowTickCounter = 0;
    // The tick: changes from other threads, meters, lights, randomiser and undo.
    LX9_MessageClock clock { [this] { timerCallback(); } };
    bool showDriverView = false;
    bool mpeOn = false;

private:
    void requestResync();
    void reactToProperty (const juce::Identifier& id);
    void mirrorEqualiser (const juce::String& parameterID, float value);
    void applyPendingChanges();
    void slowTick();
    void resumeDrawing();
    void showZoomMenu();
    void chooseTuningFile (bool isMap);
    void showTuning();
    void applyScale();
    int contentHeight() const noexcept { return kHeight + (keyboard != nullptr ? LX9_StandaloneKeyboard::kHeight : 0); }

    // Changes noted by listener calls off the message thread.
    std::array<std::atomic<bool>, quorvane::kNumProps> pendingProperties {};
    std::atomic<bool> pendingParameterEdit { false };
    std::atomic<bool> pendingSync { false };
    std::array<std::atomic<float>, 6> pendingEqValues {};
    std::array<std::atomic<bool>, 6> pendingEq {};

    std::unique_ptr<LX9_StandaloneKeyboard> keyboard;
    // Whether the last tick found the window on the screen, and whether it has been
    // drawn whole since it was first found there.
    bool drawingShown = true;
    bool drawnOnDisplay = false;
    std::unique_ptr<juce::FileChooser> tuningChooser;
    int zoomPercent = 100;
    float hostScale = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuorvaneAudioProcessorEditor)
};
