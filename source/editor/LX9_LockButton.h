#pragma once
// The randomise padlock of a bar: open lets the randomiser change the bar.

#include "LX9_LookAndFeel.h"

class LX9_LockButton : public juce::Component
{
public:
    LX9_LockButton() = default;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    bool unlocked = true;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_LockButton)
};
