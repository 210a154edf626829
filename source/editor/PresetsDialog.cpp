#include "PresetsDialog.h"

PresetsDialog::PresetsDialog()
{
    categoryBox.setLookAndFeel (&lookAndFeel);
    categoryBox.setEditableText (false);
    categoryBox.setJustificationType (juce::Justification::centred);
    categoryBox.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1a1a1a));
    const char* categories[] = { "Bars", "Bass", "Leads", "Pads", "Strikes", "Strings", "Soundscapes" };
    for (int i = 0; i < 7; ++i)
        categoryBox.addItem (categories[i], i + 1);
    categoryBox.setSelectedId (1, juce::dontSendNotification);
    addAndMakeVisible (categoryBox);

    for (auto* button : { &okButton, &cancelButton })
    {
        button->setLookAndFeel (&lookAndFeel);
        button->addListener (this);
        addAndMakeVisible (button);
    }

    nameField.setLookAndFeel (&lookAndFeel);
    nameField.setMultiLine (false);
    nameField.setFont (juce::Font (20.0f));
    nameField.addListener (this);
    addAndMakeVisible (nameField);

    setVisible (false);
}

PresetsDialog::~PresetsDialog()
{
    for (auto* c : std::initializer_list<juce::Component*> { &categoryBox, &okButton, &cancelButton, &nameField })
        c->setLookAndFeel (nullptr);
}

void PresetsDialog::open()
{
    // Off on every opening, so that the next Return always arrives as a click.
    okButton.setToggleState (false, juce::dontSendNotification);
    cancelButton.setToggleState (false, juce::dontSendNotification);
    setVisible (true);
}

void PresetsDialog::openForSave()
{
    dialogMode = saveMode;
    title = "Save Preset As";
    open();
    categoryBox.setVisible (true);
    nameField.setVisible (true);
    nameField.clear();
    repaint();
    // The drop-down's menu that asked for the dialog is still closing and takes the
    // keyboard focus back with it: the name field takes it once the menu has gone.
    focusNameField (kFocusChecks);
}

void PresetsDialog::focusNameField (int checksLeft)
{
    juce::Component::SafePointer<PresetsDialog> safe (this);
    juce::MessageManager::callAsync ([safe, checksLeft]
    {
        if (safe == nullptr || ! safe->isShowing() || safe->dialogMode != saveMode)
            return;
        // The window may get the focus back from the display a little later, and then
        // hands it to whatever held it before the menu: look again for a short while,
        // unless the user has moved it within the dialog.
        if (! safe->hasKeyboardFocus (true))
            safe->nameField.grabKeyboardFocus();
        if (checksLeft > 1)
            juce::Timer::callAfterDelay (kFocusCheckMs, [safe, checksLeft]
            {
                if (safe != nullptr)
                    safe->focusNameField (checksLeft - 1);
            });
    });
}
void PresetsDialog::openForDelete (const juce::String& presetName)
{
    dialogMode = deleteMode;
    title = "Delete: " + presetName + " ?";
    open();
    categoryBox.setVisible (false);
    nameField.setVisible (false);
    repaint();
}

void PresetsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xb21a1a1a));

    const juce::Rectangle<float> panel ((float) (getWidth() - 400) / 2.0f, (float) (getHeight() - 250) / 2.0f, 400.0f, 250.0f);
    g.setColour (juce::Colour (0xff171717));
    g.fillRoundedRectangle (panel, 5.0f);
    g.setColour (vm_backcolour.withMultipliedBrightness (7.0f));
    g.drawRoundedRectangle (panel, 5.0f, 1.2f);

    g.setColour (vm_textcolour);
    g.setFont (juce::Font (18.0f));
    g.drawText (title, juce::Rectangle<int> (0, 255, getWidth(), 20), juce::Justification::centred, false);
}

void PresetsDialog::resized()
{
    categoryBox.setBounds (325, 300, 150, 30);
    nameField.setBounds (325, 350, 300, 30);
    cancelButton.setBounds (375, 405, 70, 50);
    okButton.setBounds (505, 405, 70, 50);
}

void PresetsDialog::buttonClicked (juce::Button*)
{
    // Ok and Cancel both close the dialog; the preset bar listens to Ok and acts.
    setVisible (false);
}

void PresetsDialog::textEditorReturnKeyPressed (juce::TextEditor&)
{
    okButton.setToggleState (true, juce::sendNotification);
}
