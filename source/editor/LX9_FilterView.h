#pragma once
// The filter panel with two pages: "3-band EQ" shows the equaliser graph,
// "Low-pass VCF" the cutoff and resonance knobs, the wah and mod-wheel
// switches and the cutoff envelope's four sliders with its picture. Each page
// has its own on/off switch. The page shown is a view setting, not state.

#include "LX9_EQView.h"
#include "LX9_EnvelopeView.h"
#include "LX9_SlideOnOff.h"
#include "LX9_SliderAndLabel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

class LX9_FilterView : public juce::Component,
                       private juce::Slider::Listener
{
public:
    explicit LX9_FilterView (juce::AudioProcessorValueTreeState& state);
    ~LX9_FilterView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Mirrors "cutoffenvon": the envelope is live only while the filter is on too.
    void setEnvelope (bool on);
    // Mirrors "vcfon": dims the knobs and freezes the filter's switches when off.
    void setVCF (bool on);
    // Mirrors "eqon": the graph answers the mouse and draws bright only when on.
    void setEQ (bool on);
    // Shows the controls of the current page and hides the other page's.
    void setVisibleView();
    // Click handler of the two page buttons.
    void UpdateToggleState (juce::Button* b);

    // Mirrors one of the panel's properties ("eqon", "vcfon", "wahon",
    // "filtmodwheelon", "cutoffenvon") from the state tree; false for any other.
    bool propertyChanged (const juce::Identifier& id);
    // Moves the equaliser graph's point for one of the six equaliser parameters.
    bool equaliserParameterChanged (const juce::String& parameterID, float value);
    // Mirrors all of the panel's properties and the equaliser parameters.
    void syncFromState();

    int getPage() const noexcept { return page; }

    juce::AudioProcessorValueTreeState& state;
    LX9_SlideOnOff envSwitch { state };
    LX9_SlideOnOff modWheelSwitch { state };
    LX9_SlideOnOff eqSwitch { state };
    LX9_SlideOnOff vcfSwitch { state };
    LX9_SlideOnOff wahSwitch { state };
    LX9_EQView eqView { state };
    LX9_EnvelopeView envelopeView;
    LX9_SliderAndLabel cutoff;
    LX9_SliderAndLabel resonance;
    LX9_HorizSlider sliderLookAndFeel;
    juce::Slider attackSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider decaySlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider sustainSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider releaseSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    LX9_SelectionButtonsLookFeel selectionLookAndFeel;
    juce::TextButton eqPageButton { "3-band EQ" };
    juce::TextButton vcfPageButton { "Low-pass VCF" };

    static constexpr int kPageRadioGroup = 1005;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    std::array<juce::Slider*, 4> envelopeSliders() { return { &attackSlider, &decaySlider, &sustainSlider, &releaseSlider }; }
    void setEnvelopeLive (bool live);

    int32_t page = 1;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_FilterView)
};
