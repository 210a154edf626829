#pragma once
// A text field that keeps a caret only while it has the keyboard focus. An unfocused
// field draws no caret anyway, but the framework's caret blinks on a timer for as long
// as it exists, waking the message thread about five times a second per field.

#include <juce_gui_basics/juce_gui_basics.h>

class LX9_TextField : public juce::TextEditor
{
public:
    LX9_TextField();

    void focusGained (FocusChangeType) override;
    void focusLost (FocusChangeType) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_TextField)
};
