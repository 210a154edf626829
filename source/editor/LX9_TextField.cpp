/*
 * Shows the caret only while the field is focused, so an unfocused field keeps no blinking caret.
 */
#include "LX9_TextField.h"

LX9_TextField::LX9_TextField()
{
    setCaretVisible (false);
}

void LX9_TextField::focusGained (FocusChangeType cause)
{
    setCaretVisible (true);
    juce::TextEditor::focusGained (cause);
}

void LX9_TextField::focusLost (FocusChangeType cause)
{
    juce::TextEditor::focusLost (cause);
    setCaretVisible (false);
}
