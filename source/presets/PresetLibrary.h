#pragma once
// The preset bar's logic without its pixels: the menu with its fixed IDs and category
// submenus, the selection, the arrows, the modified mark and every file operation
// (load, save, save-as, delete, the move of uncategorised files). The bar shows what
// this class holds and forwards the user's gestures to it.

#include "PresetFolders.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <memory>
#include <vector>

class QuorvaneAudioProcessor;

namespace quorvane
{
class PresetLibrary
{
public:
    // Fixed menu IDs; preset k of the listing has the ID firstPresetId + k.
    enum MenuId
    {
        saveId = 1,
        saveAsId = 2,
        deleteId = 3,
        defaultInstrumentId = 4,
        firstPresetId = 5
    };
    static constexpr int maxNameLength = 28;
    static const juce::String defaultNotes;    // "Preset notes"
    static const juce::String uncategorised;   // "Uncategorized"

    // One preset of the menu, with the file it stood for when the menu was built.
    struct Entry
    {
        int id = 0;
        juce::String name;
        juce::String category;
        juce::File file;
    };

    // A category submenu: the entries of one category, adjacent in the listing.
    struct Submenu
    {
        juce::String name;
        std::vector<Entry> entries;
    };

    // What the bar must open after a pick.
    enum class Request
    {
        none,
        saveDialog,
        deleteDialog
    };

    PresetLibrary (QuorvaneAudioProcessor& processor, const juce::File& presetFolder);

    // The bar opening: moves files without category into "Uncategorized", builds the
    // menu and selects the current preset (or "Default Instrument" when none is).
    void open();
    // The whole state was replaced (a host restore, a preset load): selection, notes and
    // mark follow the new tree's "currentpreset" and "presetnotes".
    void stateRestored();

    //==============================================================================
    // The menu
    void populatePresetsMenu();
    const std::vector<Submenu>& getSubmenus() const noexcept { return submenus; }
    int getNumPresets() const noexcept { return (int) entries.size(); }
    int getNumItems() const noexcept { return defaultInstrumentId + getNumPresets(); }
    // Changes whenever the menu is rebuilt.
    int getMenuGeneration() const noexcept { return menuGeneration; }
    // The text of a menu entry ("Save", ..., or a preset's display name).
    juce::String getItemText (int id) const;

    int getSelectedId() const noexcept { return selectedId; }
    juce::String getSelectedText() const { return getItemText (selectedId); }

    // The current preset as menu state: 0 for the default instrument, n for preset n - 1.
    // A stored value beyond the menu (presets deleted since) reads 0.
    int getCurrentPreset() const;

    //==============================================================================
    // File names and operations
    static juce::String getPresetCategory (const juce::String& fileName);
    // A typed name as a file-name part: separators and ':' become '-', at most 28 characters.
    static juce::String cleanName (const juce::String& typed);
    juce::File getPath (const juce::String& name, int index) const;
    const juce::File& getPresetFolder() const noexcept { return presetFolder; }

    // Loads preset `index` of the menu. A file that cannot be read or is not a preset
    // changes nothing and returns false.
    bool loadPreset (int index);
    // Save-as with the dialog's name and category; false when nothing was written.
    bool saveAs (const juce::String& name, const juce::String& category);
    // Deletes the current preset and loads the one before it (or the default instrument).
    void deletePreset();

    //==============================================================================
    // Gestures
    // The drop-down's selection handler: a pick of menu entry `id`.
    Request select (int id);
    // The entry an arrow moves to, or 0 when it does nothing.
    int leftArrowTarget() const;
    int rightArrowTarget() const;
    // True while an earlier change is still fading out; picks and arrows are ignored.
    bool isFading() const;

    // The notes field's text changed (typed by the user).
    void notesEdited (const juce::String& text);
    // What the notes field should show.
    const juce::String& getNotes() const noexcept { return notes; }

    // A property or parameter of the state changed.
    void stateChanged (const juce::Identifier& property);
    bool isModified() const noexcept { return modifiedMark; }

    // Called after every change of what the bar shows.
    std::function<void()> onChange;

    juce::String deleteDialogTitle() const { return "Delete: " + getSelectedText() + " ?"; }

private:
    const Entry* entryAt (int index) const;
    juce::File fileOf (int index) const;
    void moveUncategorisedFiles();
    bool writeCurrentState (const juce::File& file);
    void setSelected (int id);
    void changed();

    QuorvaneAudioProcessor& processor;
    const juce::File presetFolder;
    std::vector<Entry> entries;
    std::vector<Submenu> submenus;
    int menuGeneration = 0;
    int selectedId = 0;
    bool modifiedMark = false;
    juce::String notes;
};

// A preset file's content as a complete state tree of the instrument, or an invalid
// tree when the file cannot be read or holds no XML element. A root of another tag
// takes the state's type; absent properties and parameters, and parameter values that
// are not finite numbers, take the default instrument's values.
juce::ValueTree readPresetFile (const juce::File& file, juce::String* why = nullptr);

// The same from a preset file's bytes. An invalid tree when the text is refused by the
// untrusted-XML reader or gives a parameter twice; `why`, when given, receives the reason.
// Notes longer than the notes field takes are cut.
juce::ValueTree readPresetData (const void* data, std::size_t numBytes, juce::String* why = nullptr);

// Largest preset file read (a full preset is about six kilobytes; the longest notes
// keep it under a megabyte).
constexpr std::size_t kMaxPresetFileBytes = 1u << 20;
} // namespace quorvane
