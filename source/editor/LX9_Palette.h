#pragma once
// The editor's palette: every panel and control draws from these colours.

#include <juce_graphics/juce_graphics.h>

inline const juce::Colour vm_backcolour { 0xff242626 };     // window and panel background
inline const juce::Colour vm_sectioncolour { 0xff0d0d0d };  // section boxes, header strip
inline const juce::Colour vm_backgradcentre { 0xff1c1f1f }; // centre of background gradients, base of knob tracks
inline const juce::Colour vm_headtextcolour { 0xffd9d9d9 }; // headings
inline const juce::Colour vm_textcolour { 0xffbfbfbf };     // ordinary text and labels
inline const juce::Colour vm_levelcolour { 0xff3373e6 };    // levels, lights, value fills

namespace lx9
{
// Each of red, green and blue c becomes 255 - (255 - c) / 1.4, truncated; alpha kept.
inline juce::Colour brightened (juce::Colour c) noexcept { return c.brighter (0.4f); }
// Each of red, green and blue c becomes c / 1.4, truncated; alpha kept.
inline juce::Colour darkened (juce::Colour c) noexcept { return c.darker (0.4f); }

// Label colour of a dimmed (disabled) control.
inline juce::Colour dimmedTextColour() noexcept { return darkened (vm_textcolour); }

// The background every panel starts its painting with: the flat window colour,
// then a rounded box lit from a point centreAbove pixels above its top edge.
void paintPanelBackground (juce::Graphics& g, int width, int height, float centreAbove = 50.0f);
} // namespace lx9
