#pragma once
// The small "i" button at the right end of the editor's header: opens the
// information window.

#include "LX9_InfoWindow.h"

class LX9_InfoButton : public juce::Component
{
public:
    explicit LX9_InfoButton (LX9_InfoWindow* window) : infoWindow (window) {}

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    LX9_InfoWindow* infoWindow = nullptr; // not owned

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_InfoButton)
};
