#pragma once
// The overlay that asks for a name and category when saving a preset, and for a
// confirmation when deleting one. It covers the whole editor and dims it.

#include "LX9_LookAndFeel.h"
#include "LX9_TextField.h"

class PresetsDialog : public juce::Component,
                      private juce::Button::Listener,
                      private juce::TextEditor::Listener
{
public:
    enum Mode
    {
        deleteMode = 0,
        saveMode = 1
    };

    PresetsDialog();
    ~PresetsDialog() override;

    // Shows the dialog asking for a name and a category; the name field takes the
    // keyboard focus as soon as it can (asynchronously), so typing goes straight in.
    void openForSave();
    // Shows the dialog asking to confirm the deletion of the named preset.
    void openForDelete (const juce::String& presetName);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String title;
    LX9_LAFColours lookAndFeel;
    juce::ComboBox categoryBox { "Category" };
    juce::TextButton okButton { "Ok" };
    juce::TextButton cancelButton { "Cancel" };
    LX9_TextField nameField;
    int dialogMode = saveMode;

private:
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void open();
    void focusNameField (int checksLeft);

    // The name field's claim on the focus is checked for about half a second.
    static constexpr int kFocusChecks = 10, kFocusCheckMs = 50;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsDialog)
};
