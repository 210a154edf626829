#include "LX9_StandaloneKeyboard.h"
#include "LX9_Palette.h"

LX9_StandaloneKeyboard::LX9_StandaloneKeyboard (QuorvaneAudioProcessor& p) : processor (p)
{
    keyboard.setAvailableRange (24, 108);
    keyboard.setLowestVisibleKey (36);
    keyboard.setKeyWidth (22.0f);
    keyboard.setOctaveForMiddleC (4);
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, vm_levelcolour);
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, vm_levelcolour.withAlpha (0.3f));
    keyboard.setWantsKeyboardFocus (true);
    addAndMakeVisible (keyboard);
    keyboardState.addListener (this);
}

LX9_StandaloneKeyboard::~LX9_StandaloneKeyboard()
{
    keyboardState.removeListener (this);
    keyboardState.allNotesOff (0);
}

void LX9_StandaloneKeyboard::resized()
{
    keyboard.setBounds (getLocalBounds());
}

void LX9_StandaloneKeyboard::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    processor.queueKeyboardMessage (juce::MidiMessage::noteOn (channel, note, velocity));
}

void LX9_StandaloneKeyboard::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    processor.queueKeyboardMessage (juce::MidiMessage::noteOff (channel, note, velocity));
}
