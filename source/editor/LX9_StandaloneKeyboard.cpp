#include "LX9_StandaloneKeyboard.h"
#include "LX9_Palette.h"

LX9_StandaloneKeyboard::LX9_StandaloneKeyboard (QuorvaneAudioProcessor& processor)
    : send ([&processor] (const juce::MidiMessage& m) { processor.queueKeyboardMessage (m); })
{
    keyboard.setAvailableRange (kLowestNote, kHighestNote);
    keyboard.setLowestVisibleKey (kLowestNote);
    keyboard.setOctaveForMiddleC (kOctaveOfMiddleC);
    // The computer keyboard's keys play from middle C up, all inside the range.
    keyboard.setKeyPressBaseOctave (5);
    keyboard.setScrollButtonsVisible (false);
    keyboard.setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, vm_levelcolour);
    keyboard.setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, vm_levelcolour.withAlpha (0.3f));
    keyboard.setWantsKeyboardFocus (true);
    addAndMakeVisible (keyboard);
    keyboardState.addListener (this);

    // The framework's keyboard looks for changed keys twenty times a second, for as
    // long as it exists, although only its own keys (mouse and computer keyboard, on
    // this thread) ever change this state. The keys are redrawn as they change instead
    // (below), and its poll is stopped. Its timer is a private base, reached by the
    // cast that the language allows for exactly that.
    ((juce::Timer&) keyboard).stopTimer();
}

LX9_StandaloneKeyboard::~LX9_StandaloneKeyboard()
{
    // Note-offs first, while they still reach the instrument.
    releaseHeldKeys();
    keyboardState.removeListener (this);
}

void LX9_StandaloneKeyboard::releaseHeldKeys()
{
    keyboardState.allNotesOff (0);
}

void LX9_StandaloneKeyboard::resized()
{
    keyboard.setBounds (getLocalBounds());
    // The whole range across the width: 36 white keys.
    int whiteKeys = 0;
    for (int note = kLowestNote; note <= kHighestNote; ++note)
        if (! juce::MidiMessage::isMidiNoteBlack (note))
            ++whiteKeys;
    keyboard.setKeyWidth ((float) getWidth() / (float) whiteKeys);
    keyboard.setLowestVisibleKey (kLowestNote);
}

void LX9_StandaloneKeyboard::visibilityChanged()
{
    if (! isShowing())
        releaseHeldKeys();
}

void LX9_StandaloneKeyboard::parentHierarchyChanged()
{
    if (! isShowing())
        releaseHeldKeys();
}

void LX9_StandaloneKeyboard::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (note >= kLowestNote && note <= kHighestNote && send)
        send (juce::MidiMessage::noteOn (channel, note, velocity));
    redrawKey (note);
}

void LX9_StandaloneKeyboard::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    if (note >= kLowestNote && note <= kHighestNote && send)
        send (juce::MidiMessage::noteOff (channel, note, velocity));
    redrawKey (note);
}

// The key's own area: a white key's takes in the black keys that overlap it. Only the
// keyboard's own keys change its state, so this runs on the message thread.
void LX9_StandaloneKeyboard::redrawKey (int note)
{
    if (note >= kLowestNote && note <= kHighestNote)
        keyboard.repaint (keyboard.getRectangleForKey (note).getSmallestIntegerContainer());
}
