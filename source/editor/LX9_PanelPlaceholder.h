#pragma once
// Holds the place of a panel that this build does not have yet: it paints the
// panel background and nothing else, so the window keeps its layout.

#include "LX9_Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

class LX9_PanelPlaceholder : public juce::Component
{
public:
    void paint (juce::Graphics& g) override { lx9::paintPanelBackground (g, getWidth(), getHeight()); }
    void setVisibleKnobs() {}
    bool propertyChanged (const juce::Identifier&) { return false; }
    void syncFromState() {}
    void markModified() {}
};
