#pragma once
// Helpers for the panel tests: a processor to hold the state, snapshots, and
// mouse events built the way the framework builds them.
#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace paneltest
{
// The component as it would appear on screen, at scale 1.
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// A left-button mouse event at p on component c, for a gesture that began at down.
inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> p, juce::Point<float> down, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, down, now, 1, dragged);
}

// Counts the property changes on a tree and its children.
struct PropertyCounter : juce::ValueTree::Listener
{
    explicit PropertyCounter (juce::ValueTree t) : tree (t) { tree.addListener (this); }
    ~PropertyCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& id) override
    {
        ++count;
        last = id;
    }
    juce::ValueTree tree;
    int count = 0;
    juce::Identifier last;
};
} // namespace paneltest
