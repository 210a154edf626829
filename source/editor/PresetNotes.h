#pragma once
// The notes field beside the preset bar: free text kept in every preset.

#include "LX9_LookAndFeel.h"
#include "LX9_TextField.h"

class PresetNotes : public juce::Component
{
public:
    PresetNotes();
    ~PresetNotes() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    LX9_LAFColours lookAndFeel;
    LX9_TextField notesField;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNotes)
};
