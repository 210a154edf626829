/*
 * Draws the preset bar and turns its gestures into calls on the PresetLibrary, which holds all
 * preset state. The library's onChange callback runs showLibrary, which copies the library's menu,
 * selection and notes into the drop-down and the notes field. Picks in the drop-down, clicks on
 * the arrows, the dialog's OK button and typing in the notes field all go back to the library. The
 * bar also listens to the processor's value tree, so that parameter edits set the modified mark
 * and a host restore resets the bar, both handled on the message thread.
 */
#include "PluginEditorPresets.h"

#include "PluginProcessor.h"
#include "PresetNotes.h"
#include "PresetsDialog.h"

using quorvane::PresetLibrary;

// presetFolder is computed from the processor's data folder and then passed to library, so it must
// stay declared ahead of library.
PluginEditorPresets::PluginEditorPresets (QuorvaneAudioProcessor& p, juce::AudioProcessorValueTreeState& vts,
                                          PresetsDialog& d, PresetNotes& n)
    : processor (p),
      valueTreeState (vts),
      dialog (d),
      notes (n),
      presetFolder (quorvane::PresetFolders::presetFolderOf (p.dataFolder)),
      library (p, presetFolder)
{
    presetBox.setEditableText (false);
    presetBox.setJustificationType (juce::Justification::centred);
    presetBox.setLookAndFeel (&lookAndFeel);
    presetBox.setBounds (31, 1, 255, 30);
    // The handler runs for user picks and for the arrows' asynchronous selections, but not for the
    // silent updates made in showLibrary.
    presetBox.onChange = [this] { presetSelected(); };
    addAndMakeVisible (presetBox);

    dialog.okButton.addListener (this);
    notes.notesField.addListener (this);
    valueTreeState.state.addListener (this);

    // onChange is set before open(), whose final stateRestored() calls it, so the first menu build
    // and selection happen here.
    library.onChange = [this] { showLibrary(); };
    library.open();
}

// Listeners are removed before the members are destroyed, so no callback can reach a
// half-destroyed bar, and the box drops its pointer to the look-and-feel member.
PluginEditorPresets::~PluginEditorPresets()
{
    valueTreeState.state.removeListener (this);
    notes.notesField.removeListener (this);
    dialog.okButton.removeListener (this);
    presetBox.setLookAndFeel (nullptr);
}

//==============================================================================
void PluginEditorPresets::fillMenu()
{
    presetBox.clear (juce::dontSendNotification);
    // The command items come first, by their library ids, then Default Instrument, then one
    // submenu for each run of presets in the same category.
    for (int id = PresetLibrary::saveId; id <= PresetLibrary::deleteId; ++id)
        presetBox.addItem (library.getItemText (id), id);
    presetBox.addSeparator();
    presetBox.addItem (library.getItemText (PresetLibrary::defaultInstrumentId), PresetLibrary::defaultInstrumentId);

    auto* root = presetBox.getRootMenu();
    for (const auto& submenu : library.getSubmenus())
    {
        juce::PopupMenu menu;
        for (const auto& entry : submenu.entries)
            menu.addItem (entry.id, entry.name);
        root->addSubMenu (submenu.name, menu);
    }
    // Recording the generation lets showLibrary skip the rebuild when only the selection or the
    // notes changed.
    shownMenuGeneration = library.getMenuGeneration();
}

// Brings the drop-down, the notes field and the mark in line with the library.
void PluginEditorPresets::showLibrary()
{
    if (shownMenuGeneration != library.getMenuGeneration())
        fillMenu();
    // dontSendNotification keeps this from calling presetSelected and selecting the preset a
    // second time.
    if (presetBox.getSelectedId() != library.getSelectedId())
        presetBox.setSelectedId (library.getSelectedId(), juce::dontSendNotification);
    // Passing false sends no change message, so showing a preset's notes never reaches notesEdited
    // and never sets the modified mark.
    if (notes.notesField.getText() != library.getNotes())
        notes.notesField.setText (library.getNotes(), false);
    repaint();
}

void PluginEditorPresets::presetSelected()
{
    const int id = presetBox.getSelectedId();
    // The library does the work, and the bar only opens the dialog it asks for; the dialog's OK
    // button later finishes the job in buttonClicked.
    const auto request = library.select (id);
    if (request == PresetLibrary::Request::saveDialog)
        dialog.openForSave();
    else if (request == PresetLibrary::Request::deleteDialog)
        dialog.openForDelete (library.getSelectedText());
}

//==============================================================================
void PluginEditorPresets::paint (juce::Graphics& g)
{
    g.fillAll (vm_backcolour);
    g.setColour (vm_sectioncolour);
    g.fillRoundedRectangle (1.0f, 1.0f, 313.0f, 30.0f, 8.0f);

    // arrowPressed is set in mouseDown and cleared in mouseUp, so an arrow stays darkened only
    // while it is held.
    auto arrowColour = [this] (int which) { return arrowPressed == which ? lx9::darkened (vm_textcolour) : vm_textcolour; };
    juce::Path left, right;
    left.addTriangle (11.0f, 16.0f, 21.0f, 11.0f, 21.0f, 21.0f);
    right.addTriangle (306.0f, 16.0f, 296.0f, 11.0f, 296.0f, 21.0f);
    g.setColour (arrowColour (1));
    g.fillPath (left);
    g.setColour (arrowColour (2));
    g.fillPath (right);

    // The orange dot shows that the current preset has unsaved changes.
    if (library.isModified())
    {
        g.setColour (juce::Colour (0xffffa500));
        g.fillEllipse (270.0f, 13.5f, 5.0f, 5.0f);
    }
}

void PluginEditorPresets::mouseDown (const juce::MouseEvent& e)
{
    // During an output fade no arrow moves, just as select ignores picks while the output fades.
    if (library.isFading())
        return;

    const float x = e.position.x;
    // The left strip runs up to x 30 and the right one from 288 to 315; a target of 0 means there
    // is nowhere to step.
    if (x < 30.0f)
    {
        if (const int target = library.leftArrowTarget(); target != 0)
        {
            // With the asynchronous notification, presetSelected runs later on the message thread,
            // after this mouse event, just as it does for a drop-down pick.
            presetBox.setSelectedId (target, juce::sendNotificationAsync);
            arrowPressed = 1;
        }
    }
    else if (x >= 288.0f && x < 315.0f)
    {
        if (const int target = library.rightArrowTarget(); target != 0)
        {
            presetBox.setSelectedId (target, juce::sendNotificationAsync);
            arrowPressed = 2;
        }
    }
    repaint();
}

void PluginEditorPresets::mouseUp (const juce::MouseEvent&)
{
    arrowPressed = 0;
    repaint();
}

//==============================================================================
void PluginEditorPresets::buttonClicked (juce::Button*)
{
    // A single OK button serves both dialogs, and its mode decides whether to save or to delete.
    if (dialog.dialogMode == PresetsDialog::saveMode)
        library.saveAs (dialog.nameField.getText(), dialog.categoryBox.getText());
    else
        library.deletePreset();
}

void PluginEditorPresets::textEditorTextChanged (juce::TextEditor& editor)
{
    // Every keystroke reaches the library, which keeps the text for the next save and marks the
    // current preset as modified.
    library.notesEdited (editor.getText());
}

void PluginEditorPresets::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // Value tree callbacks can arrive on a host thread, and the library is only ever touched on
    // the message thread.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        library.stateChanged (property);
        return;
    }
    // A host restoring its state from another thread: the mark follows on the message thread.
    juce::MessageManager::callAsync ([bar = juce::Component::SafePointer<PluginEditorPresets> (this), property]
    {
        if (bar != nullptr)
            bar->library.stateChanged (property);
    });
}

// A host restore swaps the whole tree without property messages: the bar shows the
// restored preset, its notes and no mark (on the message thread).
void PluginEditorPresets::valueTreeRedirected (juce::ValueTree&)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        library.stateRestored();
        return;
    }
    juce::MessageManager::callAsync ([bar = juce::Component::SafePointer<PluginEditorPresets> (this)]
    {
        if (bar != nullptr)
            bar->library.stateRestored();
    });
}
