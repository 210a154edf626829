#pragma once
// The resonator set-up panel: one bar (stiffness dial, sustain, tone, mass,
// randomise padlock) and one spring (on/off, stiffness, nonlinearity, decay) at a
// time, chosen with the "+" and "-" steppers or from the resonator drawing.

#include "LX9_LockButton.h"
#include "LX9_ResDial.h"
#include "LX9_SliderAndLabel.h"
#include "LX9_SlideOnOff.h"

#include <array>

class LX9_ResSetupView : public juce::Component
{
public:
    explicit LX9_ResSetupView (juce::AudioProcessorValueTreeState& state);
    ~LX9_ResSetupView() override;

    void setSelectedBar (int bar);
    void setSelectedSpring (int spring);
    // Shows a spring as off (switch off, its knobs disabled and dimmed) or on.
    void setSpringOn (int spring, bool on);

    // Mirrors a spring's on/off or a bar's stiffness from the state tree; false
    // for any other property.
    bool propertyChanged (const juce::Identifier& id);
    void syncFromState();

    // The padlocks in bar order: true lets the randomiser change the bar.
    std::array<bool, 5> unlockedBars() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr int kNumKnobs = 45;
    // Knob index of a bar's sustain, tone and mass, and of a spring's stiffness, nonlinearity and decay.
    static constexpr int sustainKnob (int bar) { return bar; }
    static constexpr int toneKnob (int bar) { return 5 + bar; }
    static constexpr int massKnob (int bar) { return 10 + bar; }
    static constexpr int stiffnessKnob (int spring) { return 15 + spring; }
    static constexpr int nonlinearKnob (int spring) { return 25 + spring; }
    static constexpr int decayKnob (int spring) { return 35 + spring; }

    juce::AudioProcessorValueTreeState& state;
    LX9_SliderAndLabel knobs[kNumKnobs];
    LX9_SlideOnOff springSwitches[10] { LX9_SlideOnOff (state), LX9_SlideOnOff (state), LX9_SlideOnOff (state),
                                        LX9_SlideOnOff (state), LX9_SlideOnOff (state), LX9_SlideOnOff (state),
                                        LX9_SlideOnOff (state), LX9_SlideOnOff (state), LX9_SlideOnOff (state),
                                        LX9_SlideOnOff (state) };
    LX9_ResDial rigidityDial { state };
    LX9_LockButton lockButtons[5];
    int selectedBar = 0;
    int selectedSpring = 0;
    bool pressedBarPlus = false, pressedBarMinus = false, pressedSpringPlus = false, pressedSpringMinus = false;
    bool barChanged = false, springChanged = false;

private:
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_ResSetupView)
};
