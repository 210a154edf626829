#pragma once
// What the panel tests need beyond the editor test helpers.
#include "EditorTestHelpers.h"

namespace paneltest
{
using edtest::snapshot;

// A left-button mouse event at p on component c, for a gesture that began at down.
inline juce::MouseEvent mouse (juce::Component& c, juce::Point<float> p, juce::Point<float> down, bool dragged)
{
    return edtest::mouseEvent (c, p, down, dragged);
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
