#pragma once
// The drive, gate and delay panel: the drive fader on the left, and either the
// delay or the LFO gate controls, switched on or off as a whole.

#include "LX9_SliderAndLabel.h"
#include "LX9_SlideOnOff.h"
#include "PluginProcessor.h"

class LX9_ODGView : public juce::Component,
                    public juce::Slider::Listener
{
public:
    LX9_ODGView (QuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~LX9_ODGView() override;

    void setDelayGate (bool on);
    void setGateHost (bool);
    void setLFO2 (bool on);
    void setVisibleKnobs();
    void UpdateToggleState (juce::Button* b);

    // Mirrors one of the panel's properties ("gdon", "hostsyncon", "lfo2on",
    // "addlfos", "gdtype") from the state tree; false for any other property.
    bool propertyChanged (const juce::Identifier& id);
    // Mirrors all of them.
    void syncFromState();

    void sliderValueChanged (juce::Slider*) override {}
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider* s) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    QuorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    LX9_SlideOnOff gdSwitch { state };
    LX9_SlideOnOff hostSyncSwitch { state };
    LX9_SlideOnOff lfo2Switch { state };
    LX9_SlideOnOff addLfosSwitch { state };
    LX9_VertSlider faderLookAndFeel;
    juce::Slider driveSlider { juce::Slider::LinearVertical, juce::Slider::TextBoxBelow };
    LX9_SelectionButtonsLookFeel selectionLookAndFeel;
    juce::TextButton delayButton { "Delay" };
    juce::TextButton gateButton { "Gate" };
    LX9_SliderAndLabel threshold, depth, lfo1Freq, lfo2Freq, lfo2Phase, delayRate, feedback, level, note, lfo1Rate;
    int32_t mode = 1; // 1 delay, 2 gate
    bool active = false;
    bool hostSync = false;
    bool lfo2On = false;

    static constexpr int kModeRadioGroup = 1006;

private:
    void setLfo2KnobsActive (bool on);
    juce::Colour captionColour (bool lit) const { return lit ? vm_textcolour : lx9::dimmedTextColour(); }

    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_ODGView)
};
