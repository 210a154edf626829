#pragma once
// The resonator control panel, on both pages: the global spring knobs, the
// resonator input sliders, and the output mix (six gain faders over level
// meters, and the limiter's gain reduction).

#include "LX9_GainMeters.h"
#include "LX9_LimiterView.h"
#include "LX9_SliderAndLabel.h"
#include "PluginProcessor.h"

class LX9_ResControlView : public juce::Component
{
public:
    explicit LX9_ResControlView (juce::AudioProcessorValueTreeState& state);
    ~LX9_ResControlView() override;

    // Reads the processor's published peaks and limiter gain (atomics only),
    // raises the meters (peak hold) and sets the limiter's reduction; repaints those
    // whose drawing moves by a pixel or more.
    void pollMeters (const QuorvaneAudioProcessor& processor);

    // "etype": the input bar slider means nothing for the strikers (type 5),
    // which reach the bars by note. False for any other property.
    bool propertyChanged (const juce::Identifier& id);

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int kMeterX[6] = { 222, 263, 304, 345, 386, 427 };
    static constexpr int kMeterY = 85;

    juce::AudioProcessorValueTreeState& state;
    LX9_GainMeters meters[6]; // 0 the exciter, 1 to 5 bars 0 to 4
    LX9_LimiterView limiterView;
    LX9_SliderAndLabel stiffnessKnob, nonlinearKnob;
    LX9_HorizSlider inputLookAndFeel;
    juce::Slider inputBarSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
    juce::Slider inputMovSlider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };

private:
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_ResControlView)
};
