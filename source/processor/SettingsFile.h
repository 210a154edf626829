#pragma once
// Writes a per-user settings file in the framework's PropertiesFile XML layout
// (<PROPERTIES><VALUE name="k" val="v"/>..., a value that is itself an XML element
// stored as that element), so that earlier builds, which read these files with the
// framework's PropertiesFile, still read what this build writes. Reading goes through
// quorvane::loadUntrustedSettingsFile (UntrustedXml.h). The framework's PropertiesFile
// is not used: it parses the file when it is created and every value when it saves.

#include <juce_core/juce_core.h>

namespace quorvane
{
// Writes `values` to `file` (through a temporary file, so a reader never meets half a
// file), creating its folder. Keys that are empty are left out. Returns whether written.
bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values);
} // namespace quorvane
