#pragma once
// Per-user editor settings, kept outside the instrument's state: a small XML file
// at $XDG_CONFIG_HOME/Velmora/Quorvane.settings (default ~/.config/...), in the layout
// the framework's PropertiesFile reads and writes. Only a regular file of bounded size is
// read, and never by the framework's XML parser.

#include <juce_data_structures/juce_data_structures.h>

namespace LX9_EditorSettings
{
// The zoom steps offered on the header's right-click menu, in percent.
inline constexpr int kZoomSteps[] = { 100, 125, 150, 200 };

juce::File settingsFile();

// The remembered zoom in percent; 100 when none is stored, the value is not a step or
// the file is refused.
int loadZoomPercent();
// Stores a zoom step; anything else is refused and nothing changes. Returns whether stored.
bool saveZoomPercent (int percent);

bool isZoomStep (int percent) noexcept;
} // namespace LX9_EditorSettings
