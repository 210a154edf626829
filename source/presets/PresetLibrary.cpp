/*
 * Reads preset files into complete processor states and keeps the preset menu, the selection, the
 * notes text and the modified mark that the preset bar shows. readPresetData parses a file as
 * untrusted XML, refuses states that fail the check and fills every missing or non-finite property
 * and parameter with its default. PresetLibrary lists the preset folder into entries and category
 * submenus, maps menu ids to commands or presets, and loads, saves and deletes preset files
 * through the processor. The current preset is the 1-based CurrentPreset property of the processor
 * state, and each user-visible change ends in changed(), which calls onChange.
 */
#include "PresetLibrary.h"

#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "UntrustedXml.h"

#include <cmath>

namespace quorvane
{
const juce::String PresetLibrary::defaultNotes { kDefaultPresetNotes };
const juce::String PresetLibrary::uncategorised { "Uncategorized" };

namespace
{
const juce::Identifier kParamType { "PARAM" };
const juce::Identifier kParamId { "id" };
const juce::Identifier kParamValue { "value" };

// Values stored as text are refused when blank or when they spell nan or inf, so "" gets the
// default instead of being read as 0; anything else must convert to a finite double.
bool isFiniteNumber (const juce::var& v)
{
    if (v.isString())
    {
        const auto text = v.toString().trim();
        if (text.isEmpty() || text.containsIgnoreCase ("nan") || text.containsIgnoreCase ("inf"))
            return false;
    }
    return std::isfinite ((double) v);
}
} // namespace

juce::ValueTree readPresetFile (const juce::File& file, juce::String* why)
{
    // Only a regular file of sensible size: a link to a device or a fifo named like a
    // preset must neither hang the editor nor fill the memory.
    juce::MemoryBlock data;
    if (readRegularFile (file, kMaxPresetFileBytes, data, why) != FileRead::ok)
        return {};
    // The file's bytes go through the same checks as preset data from any other source.
    return readPresetData (data.getData(), data.getSize(), why);
}

juce::ValueTree readPresetData (const void* data, std::size_t numBytes, juce::String* why)
{
    const auto xml = parseUntrustedXml (static_cast<const char*> (data), numBytes, why);
    if (xml == nullptr)
        return {};
    // A non-empty reason means the state is refused; it is passed to the caller through why when
    // one is given.
    if (const auto reason = whyUntrustedStateIsRefused (*xml); reason.isNotEmpty())
    {
        if (why != nullptr)
            *why = reason;
        return {};
    }

    auto loaded = juce::ValueTree::fromXml (*xml);
    if (! loaded.isValid())
        return {};

    // Whatever the root was called, the state keeps its own type, so that the next
    // save by the host can be restored.
    juce::ValueTree tree (statevts);
    tree.copyPropertiesAndChildrenFrom (loaded, nullptr);
    // The notes are limited before any defaults are added, so an oversized text never reaches the
    // processor.
    limitPresetNotes (tree);

    // A file that lacks a property, for example one written before that property existed, gets its
    // default, so the returned state is always complete.
    for (const auto& prop : kPropCatalogue)
        if (! tree.hasProperty (*prop.id))
            tree.setProperty (*prop.id, defaultPropertyValue (prop), nullptr);

    for (const auto& spec : kParamCatalogue)
    {
        juce::ValueTree child;
        // When several PARAM children carry the same id, the last one wins.
        for (const auto& c : tree)
            if (c.hasType (kParamType) && c[kParamId].toString() == spec.id)
                child = c;
        if (! child.isValid())
        {
            child = juce::ValueTree (kParamType);
            child.setProperty (kParamId, juce::String (spec.id), nullptr);
            tree.appendChild (child, nullptr);
        }
        // A missing or non-finite value is replaced by the catalogue default, stored as an int or
        // a double according to the parameter's kind.
        if (! child.hasProperty (kParamValue) || ! isFiniteNumber (child[kParamValue]))
            child.setProperty (kParamValue, spec.kind == ParamKind::Int ? juce::var ((int) spec.def)
                                                                        : juce::var ((double) spec.def),
                               nullptr);
    }
    return tree;
}

//==============================================================================
PresetLibrary::PresetLibrary (QuorvaneAudioProcessor& p, const juce::File& folder)
    : processor (p), presetFolder (folder), notes (defaultNotes)
{
}

// The order matters: files are renamed before the menu is listed, so the menu shows their new
// names, and only then is the selection taken from the state.
void PresetLibrary::open()
{
    moveUncategorisedFiles();
    populatePresetsMenu();
    stateRestored();
}

void PresetLibrary::stateRestored()
{
    // A CurrentPreset of 0, or one past the list, means that no preset is current and Default
    // Instrument is selected.
    const int current = getCurrentPreset();
    setSelected (current + defaultInstrumentId);
    // With a preset current the field shows its notes, so that "Save" keeps them.
    notes = current > 0 ? processor.getValueTreeState().state[kProp_PresetNotes_ID].toString() : defaultNotes;
    // A restored state counts as unedited.
    modifiedMark = false;
    changed();
}

void PresetLibrary::moveUncategorisedFiles()
{
    if (presetFolder == juce::File())
        return;

    for (const auto& file : PresetFolders::listPresets (presetFolder))
    {
        // A file name with no category, such as "Lead.vmpreset", becomes
        // "Uncategorized.Lead.vmpreset".
        if (getPresetCategory (file.getFileName()).isNotEmpty())
            continue;
        const auto target = presetFolder.getChildFile (uncategorised + "." + file.getFileName());
        // Never replace a file that is already there.
        if (! target.exists())
            file.moveFileTo (target);
    }
}

//==============================================================================
void PresetLibrary::populatePresetsMenu()
{
    entries.clear();
    submenus.clear();
    // A new generation tells the editor to rebuild its drop-down.
    ++menuGeneration;

    if (presetFolder == juce::File())
        return;

    const auto files = PresetFolders::listPresets (presetFolder);
    Submenu submenu;
    // Each file gets the id firstPresetId plus its place in the sorted list, and entries and
    // fileOf rely on that order.
    for (int k = 0; k < files.size(); ++k)
    {
        const auto fileName = files[k].getFileName();
        Entry entry { firstPresetId + k, PresetFolders::displayNameOf (fileName), getPresetCategory (fileName), files[k] };

        // A submenu closes whenever the category changes, compared without regard to case, so a
        // category whose files are not neighbours in the list gets more than one submenu; each
        // submenu is named after its first entry's spelling.
        if (k > 0 && ! entry.category.equalsIgnoreCase (entries.back().category))
        {
            submenus.push_back (std::move (submenu));
            submenu = {};
        }
        if (submenu.entries.empty())
            submenu.name = entry.category;
        submenu.entries.push_back (entry);
        entries.push_back (entry);
    }
    // The last submenu goes in after the walk, an empty one with no name for an empty folder.
    submenus.push_back (std::move (submenu));
}

juce::String PresetLibrary::getItemText (int id) const
{
    switch (id)
    {
        case saveId:              return "Save";
        case saveAsId:            return "Save As...";
        case deleteId:            return "Delete...";
        case defaultInstrumentId: return "Default Instrument";
        default:                  break;
    }
    // Any other id maps to a preset entry, and an unknown id gives an empty string.
    if (const auto* entry = entryAt (id - firstPresetId))
        return entry->name;
    return {};
}

int PresetLibrary::getCurrentPreset() const
{
    const int current = (int) processor.getValueTreeState().state[kProp_CurrentPreset_ID];
    // For example, a stored 7 with only five presets left reads as 0.
    return current >= 1 && current <= getNumPresets() ? current : 0;
}

const PresetLibrary::Entry* PresetLibrary::entryAt (int index) const
{
    if (index < 0 || index >= getNumPresets())
        return nullptr;
    return &entries[(size_t) index];
}

//==============================================================================
juce::String PresetLibrary::getPresetCategory (const juce::String& fileName)
{
    return PresetFolders::categoryOf (fileName);
}

juce::String PresetLibrary::cleanName (const juce::String& typed)
{
    // For example, "A/B:C" becomes "A-B-C", cut to maxNameLength characters.
    return typed.replaceCharacters ("/\\:", "---").substring (0, maxNameLength);
}

juce::File PresetLibrary::getPath (const juce::String& name, int index) const
{
    // The category of the preset the menu showed at that place when it was built.
    juce::String category;
    if (getNumPresets() > 0)
        category = entries[(size_t) juce::jlimit (0, getNumPresets() - 1, index)].category;
    return presetFolder.getChildFile (category + "." + name + PresetFolders::extension);
}

juce::File PresetLibrary::fileOf (int index) const
{
    if (getNumPresets() == 0)
        return {};
    // The same clamping applies here, and an empty list gives an invalid file.
    return entries[(size_t) juce::jlimit (0, getNumPresets() - 1, index)].file;
}

bool PresetLibrary::loadPreset (int index)
{
    index = juce::jmax (index, 0);
    auto tree = readPresetFile (fileOf (index));
    // Checked before the resync is raised: a refused file changes nothing.
    if (! tree.isValid())
        return false;

    // The hold is raised only once the tree is known to be good, and it spans the whole
    // replacement of the state.
    const QuorvaneAudioProcessor::ScopedResyncHold hold (processor);

    // A preset never changes MPE mode.
    auto& state = processor.getValueTreeState().state;
    tree.setProperty (kProp_MPEModeOn_ID, state[kProp_MPEModeOn_ID], nullptr);
    // CurrentPreset is stored 1-based, so index 0 becomes preset 1.
    tree.setProperty (kProp_CurrentPreset_ID, index + 1, nullptr);
    processor.replaceState (tree);

    // The notes are read back from the replaced state, so the field shows exactly what was loaded.
    notes = processor.getValueTreeState().state[kProp_PresetNotes_ID].toString();
    processor.requestResync();
    return true;
}

bool PresetLibrary::writeCurrentState (const juce::File& file)
{
    // The notes go into the state first, so the written file carries the text that is in the
    // field.
    processor.setProperty (kProp_PresetNotes_ID, notes);
    const auto xml = processor.copyCurrentState().createXml();
    if (xml == nullptr)
        return false;

    // Written beside the target and renamed into place only when complete: a failed
    // write leaves the old file whole. (A short write is not an error to the stream,
    // so the size on disk is checked too.)
    const auto text = xml->toString();
    const auto bytes = (juce::int64) text.getNumBytesAsUTF8();
    juce::TemporaryFile temp (file);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk())
            return false;
        out.writeText (text, false, false, nullptr);
        out.flush();
        if (out.getStatus().failed())
            return false;
    }
    if (temp.getFile().getSize() != bytes)
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

bool PresetLibrary::saveAs (const juce::String& typedName, const juce::String& typedCategory)
{
    if (typedName.trim().isEmpty())
        return false;

    const auto name = cleanName (typedName);
    const auto category = cleanName (typedCategory);
    // The menu is rebuilt whether or not the write succeeded, and the new file is then found by
    // name and category, ignoring case.
    const bool written = writeCurrentState (presetFolder.getChildFile (category + "." + name + PresetFolders::extension));

    populatePresetsMenu();
    int found = -1;
    for (const auto& entry : entries)
        if (entry.name.equalsIgnoreCase (name) && entry.category.equalsIgnoreCase (category))
        {
            found = entry.id - firstPresetId;
            break;
        }

    if (! written || found < 0)
    {
        // Nothing was saved: the current preset stays current and keeps its mark.
        setSelected (getCurrentPreset() + defaultInstrumentId);
        changed();
        return false;
    }

    setSelected (found + firstPresetId);
    // The state's CurrentPreset now points at the new file, and the mark clears because the file
    // matches the state.
    processor.setProperty (kProp_CurrentPreset_ID, found + 1);
    modifiedMark = false;
    changed();
    return true;
}

void PresetLibrary::deletePreset()
{
    const int d = getCurrentPreset();
    if (d == 0)
        return;

    // d is 1-based, so the deleted file is at index d - 1.
    fileOf (d - 1).deleteFile();
    populatePresetsMenu();

    // The preset before the deleted one keeps its place in the rebuilt list and is loaded;
    // deleting the first preset, or failing to load its neighbour, falls back to the default
    // instrument.
    if (d == 1 || ! loadPreset (d - 2))
    {
        setSelected (defaultInstrumentId);
        processor.loadDefaultPreset();
        notes = defaultNotes;
    }
    else
    {
        setSelected (d + 3);
    }
    modifiedMark = false;
    changed();
}

//==============================================================================
bool PresetLibrary::isFading() const
{
    // While the processor's output fade is below 1, a fade is in progress.
    return processor.outputFade.load (std::memory_order_relaxed) < 1.0f;
}

PresetLibrary::Request PresetLibrary::select (int id)
{
    const int current = getCurrentPreset();

    // The box already shows the new pick, so the selection is reset and changed() makes the editor
    // put the box back.
    if (isFading())
    {
        // The pick is ignored: the menu goes back to what is playing.
        setSelected (current + defaultInstrumentId);
        changed();
        return Request::none;
    }

    Request request = Request::none;
    // Save, Save As and Delete are commands rather than presets, so each one returns the selection
    // to the current preset.
    if (id == saveId)
    {
        setSelected (current + defaultInstrumentId);
        // With no preset current there is no file to save to; the mark clears only when the write
        // succeeds.
        if (current != 0 && writeCurrentState (fileOf (current - 1)))
            modifiedMark = false;
    }
    else if (id == saveAsId)
    {
        setSelected (current + defaultInstrumentId);
        request = Request::saveDialog;
    }
    else if (id == deleteId)
    {
        setSelected (current + defaultInstrumentId);
        if (current != 0)
            request = Request::deleteDialog;
    }
    else if (id == defaultInstrumentId)
    {
        processor.loadDefaultPreset();
        setSelected (defaultInstrumentId);
        modifiedMark = false;
        notes = defaultNotes;
    }
    else if (id >= firstPresetId)
    {
        // Out-of-range ids and refused files leave the current preset selected.
        if (id - firstPresetId < getNumPresets() && loadPreset (id - firstPresetId))
        {
            setSelected (id);
            modifiedMark = false;
        }
        else
        {
            setSelected (current + defaultInstrumentId);
        }
    }
    // changed() always runs, so the drop-down is put back in line even when the pick was refused.
    changed();
    return request;
}

int PresetLibrary::leftArrowTarget() const
{
    // Returns 0, meaning no move, while the output fades or when the selection lies before the
    // first preset.
    if (isFading() || selectedId < firstPresetId)
        return 0;
    return selectedId - 1;
}

int PresetLibrary::rightArrowTarget() const
{
    if (isFading() || selectedId >= getNumItems())
        return 0;
    return selectedId + 1;
}

//==============================================================================
void PresetLibrary::notesEdited (const juce::String& text)
{
    notes = text;
    // changed() fires only when the mark first turns on, not on every keystroke; with no preset
    // current the text is kept but nothing is marked.
    if (getCurrentPreset() >= 1 && ! modifiedMark)
    {
        modifiedMark = true;
        changed();
    }
}

void PresetLibrary::stateChanged (const juce::Identifier& property)
{
    // CurrentPreset is written by load and save, and MPE mode is carried over across presets, so
    // changes to either one are not edits.
    if (property == kProp_CurrentPreset_ID || property == kProp_MPEModeOn_ID)
        return;
    if (getCurrentPreset() >= 1 && ! modifiedMark)
    {
        modifiedMark = true;
        changed();
    }
}

void PresetLibrary::setSelected (int id)
{
    selectedId = id;
}

void PresetLibrary::changed()
{
    if (onChange)
        onChange();
}
} // namespace quorvane
