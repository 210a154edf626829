#pragma once
// The two typefaces the editor asks for by name, "Gill Sans" for text and "Monaco"
// for values. Where the system has no face of that name, free faces of the same
// character compiled into the binary stand in: Cabin (a humanist sans) and DejaVu
// Sans Mono, so text never falls back to whatever the system happens to have.

#include <juce_graphics/juce_graphics.h>

namespace LX9_Typefaces
{
inline const juce::String sansName { "Gill Sans" };
inline const juce::String monoName { "Monaco" };

// The embedded stand-ins.
juce::Typeface::Ptr embeddedSans (bool bold);
juce::Typeface::Ptr embeddedMono (bool bold);

// True when the system's font list has a face of exactly this name.
bool systemHas (const juce::String& typefaceName);

// The typeface for a font named "Gill Sans" or "Monaco": the system's face when
// installed, else the embedded one. Null for any other name.
juce::Typeface::Ptr resolve (const juce::Font& font);
} // namespace LX9_Typefaces
