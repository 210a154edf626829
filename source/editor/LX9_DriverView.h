#pragma once
// The exciter panel: five buttons choose the exciter type ("etype"), and only
// the controls of the chosen type are shown: the string knobs with the pluck
// (bow, strike) and pickup position sliders over a picture of the string or
// bar, the sawtooth envelope with its polyphony switch, or the strikers'
// randomisation and rate with their host-sync switch.

#include "LX9_SliderAndLabel.h"
#include "LX9_SlideOnOff.h"
#include "PluginProcessor.h"

#include <array>
#include <memory>
#include <vector>

class LX9_DriverView : public juce::Component
{
public:
    LX9_DriverView (QuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~LX9_DriverView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Shows type e (1 to 5) with its button lit; other values change nothing.
    // Either way the visibility rules are applied again.
    void setEType (int e);
    // Applies the visibility rules for the shown type and the current "mpemode".
    void setVisibleKnobs();
    // Click handler of the type buttons: writes "etype" for the button turned on
    // and, when the type really changes, asks the engine to switch exciter.
    void UpdateToggleState (juce::Button* b);

    // Mirrors one of the panel's properties ("etype", "polyon", "strikehostsync")
    // from the state tree; false for any other property.
    bool propertyChanged (const juce::Identifier& id);
    // Mirrors all of them.
    void syncFromState();

    int getType() const noexcept { return type; }

    QuorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    LX9_SlideOnOff polySwitch { state };
    LX9_SlideOnOff strikeSyncSwitch { state };
    LX9_SliderAndLabel stringSustain, stringTone, inharmonicity, chorus;
    LX9_SliderAndLabel sawAttack, sawDecay, sawRelease, portamento, sawTone;
    LX9_SliderAndLabel randomisation, strikeRate;
    LX9_PluckSlider pluckLookAndFeel;
    juce::Slider pluckSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    LX9_PickupSlider pickupLookAndFeel;
    juce::Slider pickupSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    LX9_SelectionButtonsLookFeel selectionLookAndFeel;
    std::array<juce::TextButton, 5> typeButtons;

    static constexpr int kTypeRadioGroup = 1003;

private:
    int32_t type = 1;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_DriverView)
};
