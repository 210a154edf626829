#pragma once
// Where presets live, how preset files are named, and the order they are listed in.
//
// User presets: one folder per user, files named Category.Name.vmpreset directly in it.
//   Linux:  $XDG_DATA_HOME/Velmora/Quorvane/Presets (default ~/.local/share/...)
//   macOS:  ~/Library/Application Support/Velmora/Quorvane/Presets
// Factory presets, copied into an empty user folder on the first start:
//   Linux:  the first Velmora/Quorvane/Presets of $XDG_DATA_DIRS (default
//           /usr/local/share:/usr/share), else the copy shipped with the binary
//           (Contents/Resources/Presets in a VST3 bundle, Presets in an LV2 bundle or
//           next to the Standalone)
//   macOS:  /Library/Application Support/Velmora/Quorvane/Presets

#include <juce_core/juce_core.h>

namespace quorvane
{
struct PresetFolders
{
    static const juce::String extension;       // ".vmpreset"
    static constexpr int extensionLength = 9;

    // The instrument's per-user data folder; its "Presets" child holds the user presets.
    static juce::File dataFolder();
    static juce::File presetFolderOf (const juce::String& dataFolder);

    // The factory presets to copy on a first start, or an invalid file when there are none.
    static juce::File factoryPresetFolder();
    // The places searched for them, in order.
    static juce::Array<juce::File> factoryPresetCandidates();

    // Creates the preset folder (with missing parents) and, when it holds no preset,
    // copies the factory presets into it. Does nothing for an empty data folder.
    static void preparePresetFolder (const juce::String& dataFolder);

    // Every "*.vmpreset" file directly in the folder, in natural order of the full path
    // (digit runs by value, letters without regard to case).
    static juce::Array<juce::File> listPresets (const juce::File& presetFolder);

    // True when no preset file of the folder has a name beyond the bare extension.
    static bool holdsNoPreset (const juce::File& presetFolder);

    // Names derived from a file name such as "Pads.Slow Glass.vmpreset". A file system
    // may put any bytes in a name: those that are not well-formed UTF-8 come out as U+FFFD.
    static juce::String stemOf (const juce::String& fileName);        // "Pads.Slow Glass"
    static juce::String categoryOf (const juce::String& fileName);    // "Pads"
    static juce::String displayNameOf (const juce::String& fileName); // "Slow Glass"
};
} // namespace quorvane
