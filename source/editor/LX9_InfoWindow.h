#pragma once
// The information overlay: covers the whole editor, darkens it, and shows a box
// with the product and version, the supported sample rate, the fixed MIDI
// controller assignments, the tuning and the folder that holds the user presets. Any click
// on it closes it.

#include <juce_gui_basics/juce_gui_basics.h>

class LX9_InfoWindow : public juce::Component
{
public:
    LX9_InfoWindow();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    static constexpr int kBoxWidth = 700;
    static constexpr int kBoxHeight = 400;
    juce::Rectangle<int> boxBounds() const { return { (getWidth() - kBoxWidth) / 2, (getHeight() - kBoxHeight) / 2, kBoxWidth, kBoxHeight }; }

    juce::String presetsFolder;

    // The tuning line: the scale's description and note count, or "Standard tuning".
    void setTuningText (const juce::String& text);
    const juce::String& getTuningText() const noexcept { return tuningText; }

private:
    juce::String tuningText { "Standard tuning" };
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_InfoWindow)
};
