#pragma once
// The preset bar: a drop-down of every preset by category with "Save", "Save As...",
// "Delete..." and "Default Instrument", and an arrow on each side that steps through
// the list. What it shows comes from its PresetLibrary; it adds the pixels and gestures.

#include "PresetLibrary.h"
#include "PresetsLF.h"

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvaneAudioProcessor;
class PresetsDialog;
class PresetNotes;

class PluginEditorPresets : public juce::Component,
                            private juce::Button::Listener,
                            private juce::TextEditor::Listener,
                            private juce::ValueTree::Listener
{
public:
    PluginEditorPresets (QuorvaneAudioProcessor&, juce::AudioProcessorValueTreeState&, PresetsDialog&, PresetNotes&);
    ~PluginEditorPresets() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool isModified() const noexcept { return library.isModified(); }
    quorvane::PresetLibrary& getLibrary() noexcept { return library; }

    // The drop-down's selection handler (also reached by the arrows, asynchronously).
    void presetSelected();

    QuorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& valueTreeState;
    PresetsDialog& dialog;
    PresetNotes& notes;
    PresetsLF lookAndFeel;
    juce::ComboBox presetBox { "Presets" };
    juce::File presetFolder;
    int arrowPressed = 0; // 0 none, 1 left, 2 right

private:
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    void fillMenu();
    void showLibrary();

    quorvane::PresetLibrary library;
    int shownMenuGeneration = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorPresets)
};
