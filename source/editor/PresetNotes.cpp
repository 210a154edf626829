/*
 * Shows an editable notes panel: a multi-line text field inside a dark rounded frame. The field is
 * limited to the preset-notes length and starts with the default notes.
 */
#include "PresetNotes.h"

#include "ParameterIDs.h"

PresetNotes::PresetNotes()
{
    notesField.setLookAndFeel (&lookAndFeel);
    notesField.setMultiLine (true, true);
    notesField.setReturnKeyStartsNewLine (true);
    // Typing or pasting past quorvane::kMaxPresetNotesLength characters is refused.
    notesField.setInputRestrictions (quorvane::kMaxPresetNotesLength);
    notesField.setFont (juce::Font (16.0f));
    notesField.setColour (juce::TextEditor::backgroundColourId, vm_sectioncolour);
    notesField.setColour (juce::TextEditor::outlineColourId, vm_sectioncolour);
    notesField.setColour (juce::TextEditor::focusedOutlineColourId, vm_sectioncolour);
    notesField.setColour (juce::TextEditor::highlightColourId, vm_sectioncolour.withMultipliedBrightness (8.0f));
    // false: setting the default text sends no change notification.
    notesField.setText (quorvane::kDefaultPresetNotes, false);
    addAndMakeVisible (notesField);
}

PresetNotes::~PresetNotes()
{
    // Detaches the look and feel set in the constructor before the members are destroyed.
    notesField.setLookAndFeel (nullptr);
}

void PresetNotes::paint (juce::Graphics& g)
{
    g.fillAll (vm_backcolour);
    g.setColour (juce::Colour (0xff0f1417));
    g.fillRoundedRectangle (1.0f, 1.0f, (float) getWidth() - 2.0f, (float) getHeight() - 2.0f, 8.0f);
}

void PresetNotes::resized()
{
    // A 3-pixel inset keeps the field inside the frame drawn 1 pixel in; a 200x100 panel gives a
    // 194x94 field at (3, 3).
    notesField.setBounds (3, 3, getWidth() - 6, getHeight() - 6);
}
