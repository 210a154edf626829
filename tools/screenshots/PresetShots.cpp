// The preset bar with and without its modified mark, the notes field, and the preset
// dialog in save and delete mode over a stand-in for the editor.
#include "ScreenshotRegistry.h"

#include "PluginEditorPresets.h"
#include "PresetNotes.h"
#include "PresetsDialog.h"

namespace
{
// What the dialog covers: the editor's background with the bar and notes in place.
class EditorStandIn : public juce::Component
{
public:
    EditorStandIn (PluginEditorPresets& bar, PresetNotes& notes, PresetsDialog& dialog)
    {
        setSize (950, 700);
        addAndMakeVisible (bar);
        bar.setBounds (210, 5, 315, 32);
        addAndMakeVisible (notes);
        notes.setBounds (535, 5, 305, 32);
        addChildComponent (dialog);
        dialog.setBounds (getLocalBounds());
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (vm_backcolour);
        g.setColour (vm_sectioncolour);
        g.fillRect (0, 0, getWidth(), 42);
    }
};
} // namespace

QUORVANE_SCREENSHOTS (presets)
{
    // A scratch preset folder with the factory library in it.
    const auto root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("quorvane-preset-shots-" + juce::String (juce::Random::getSystemRandom().nextInt64()), {}, false);
    const auto folder = root.getChildFile ("Presets");
    folder.createDirectory();
    const juce::File factory (QUORVANE_FACTORY_PRESETS);
    factory.copyDirectoryTo (folder);
    shots.processor.dataFolder = root.getFullPathName();

    {
        PresetsDialog dialog;
        PresetNotes notes;
        PluginEditorPresets bar (shots.processor, shots.state, dialog, notes);
        bar.setSize (315, 32);
        notes.setSize (305, 32);

        // "Glass Marimba", the first factory preset, loaded.
        bar.presetBox.setSelectedId (quorvane::PresetLibrary::firstPresetId, juce::dontSendNotification);
        bar.presetSelected();
        shots.save (bar, "preset-bar", 2.0f);
        shots.save (notes, "preset-notes", 2.0f);

        // The notes edited (the field reports typing through a posted message, so the
        // bar is told directly here).
        notes.notesField.setText (notes.notesField.getText() + " Edited.", false);
        bar.getLibrary().notesEdited (notes.notesField.getText());
        shots.save (bar, "preset-bar-modified", 2.0f);

        EditorStandIn editor (bar, notes, dialog);
        dialog.openForSave();
        dialog.nameField.setText ("Glass Marimba 2", false);
        shots.save (editor, "preset-dialog-save");
        dialog.setVisible (false);
        dialog.openForDelete (bar.presetBox.getText());
        shots.save (editor, "preset-dialog-delete");
        dialog.setVisible (false);
    }
    root.deleteRecursively();
}
