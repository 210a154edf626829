#pragma once
// Whether anything an editor draws could reach the screen. A window that is hidden,
// minimised or unmapped (also one that sits unmapped inside a host's window) shows
// nothing, so its owner can leave its drawing work undone until it is back.

#include <juce_gui_basics/juce_gui_basics.h>

namespace LX9_ScreenPresence
{
// False when the component is hidden, its window minimised, or its native window (or
// a window it sits in) is not mapped on the display. A component that is on no window
// at all counts as present: it draws nothing anyway, and its owner's bookkeeping goes on.
bool canBeSeen (juce::Component&);
} // namespace LX9_ScreenPresence
