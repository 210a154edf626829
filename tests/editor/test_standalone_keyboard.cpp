// The Standalone's on-screen keyboard: the instrument's range only, the captions'
// octave names, and no note left hanging when the keyboard goes.
#include "EditorTestHelpers.h"

#include "LX9_StandaloneKeyboard.h"

#include <vector>

using namespace edtest;

namespace
{
struct KeyboardTest : ProcessorFixture
{
    // Declared first: a keyboard going at the end still sends its note-offs here.
    std::vector<juce::MidiMessage> sent;
    std::unique_ptr<LX9_StandaloneKeyboard> keyboard { std::make_unique<LX9_StandaloneKeyboard> (processor) };

    KeyboardTest()
    {
        keyboard->setSize (950, LX9_StandaloneKeyboard::kHeight);
        keyboard->setVisible (true);
        keyboard->send = [this] (const juce::MidiMessage& m) { sent.push_back (m); };
    }

    int noteOns() const
    {
        int n = 0;
        for (const auto& m : sent)
            n += m.isNoteOn() ? 1 : 0;
        return n;
    }
};
} // namespace

TEST_F (KeyboardTest, OffersNotes24To84AllOnScreen)
{
    auto& keys = keyboard->keyboard;
    EXPECT_EQ (keys.getRangeStart(), 24);
    EXPECT_EQ (keys.getRangeEnd(), 84);
    EXPECT_EQ (keys.getLowestVisibleKey(), 24);

    // The range fills the width: the lowest key starts at the left edge, the highest
    // ends at the right one, and every key in between lies on screen.
    EXPECT_FLOAT_EQ (keys.getKeyStartPosition (24), 0.0f);
    EXPECT_NEAR (keys.getTotalKeyboardWidth(), 950.0f, 0.5f);
    for (int note = 24; note <= 84; ++note)
    {
        EXPECT_GE (keys.getKeyStartPosition (note), 0.0f) << note;
        EXPECT_LE (keys.getKeyStartPosition (note) + keys.getKeyWidth() * 0.5f, 950.0f) << note;
    }
}

TEST_F (KeyboardTest, NamesOctavesAsTheCaptionsDo)
{
    struct Case
    {
        int note;
        const char* name;
    };
    const Case cases[] = { { 24, "C0" }, { 36, "C1" }, { 48, "C2" }, { 60, "C3" }, { 72, "C4" }, { 84, "C5" } };
    for (const auto& c : cases)
        EXPECT_EQ (keyboard->keyboard.getWhiteNoteText (c.note), c.name) << c.note;
}

TEST_F (KeyboardTest, NotesOutsideTheRangeNeverReachTheInstrument)
{
    for (int note : { 0, 23, 85, 100, 127 })
        keyboard->keyboardState.noteOn (1, note, 1.0f);
    EXPECT_EQ (noteOns(), 0);
    for (int note : { 24, 60, 84 })
        keyboard->keyboardState.noteOn (1, note, 1.0f);
    EXPECT_EQ (noteOns(), 3);
}

TEST_F (KeyboardTest, HeldKeysAreReleasedWhenTheKeyboardGoes)
{
    keyboard->keyboardState.noteOn (1, 48, 0.8f);
    keyboard->keyboardState.noteOn (1, 60, 0.8f);
    sent.clear();
    keyboard.reset();
    ASSERT_EQ (sent.size(), 2u) << "a note-off for each held key";
    for (const auto& m : sent)
        EXPECT_TRUE (m.isNoteOff());
}

TEST_F (KeyboardTest, HeldKeysAreReleasedWhenHidden)
{
    juce::Component window;
    window.setSize (950, 100);
    window.addAndMakeVisible (*keyboard);
    keyboard->keyboardState.noteOn (1, 55, 0.8f);
    sent.clear();
    keyboard->setVisible (false);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_TRUE (sent[0].isNoteOff());
    EXPECT_EQ (sent[0].getNoteNumber(), 55);
    window.removeAllChildren();
}

// The whole way: a key held on screen sounds, and closing the keyboard silences it.
TEST (StandaloneKeyboard, ClosingTheWindowSilencesAHeldKey)
{
    QuorvaneAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.getValueTreeState().state.setProperty (quorvane::kProp_EType_ID, 4, nullptr);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 20; ++i)
        processor.processBlock (buffer, midi);

    const auto playSeconds = [&] (int seconds)
    {
        for (int i = 0; i < 48000 * seconds / 256; ++i)
            processor.processBlock (buffer, midi);
        return buffer.getMagnitude (0, 0, 256);
    };

    auto keyboard = std::make_unique<LX9_StandaloneKeyboard> (processor);
    keyboard->keyboardState.noteOn (1, 60, 1.0f);
    EXPECT_GT (playSeconds (5), 1.0e-4f) << "the held key sounds on";

    keyboard.reset();
    EXPECT_LT (playSeconds (5), 1.0e-5f) << "released when the window closed, and died away";
    processor.releaseResources();
}

// The framework's keyboard looked for changed keys twenty times a second; this one
// does not poll, and a key still shows as it goes down and comes up.
TEST_F (KeyboardTest, DrawsAKeyAsItGoesDownAndUpWithoutPolling)
{
    EXPECT_FALSE (((juce::Timer&) keyboard->keyboard).isTimerRunning()) << "no poll";
    if (! hasDisplay())
        GTEST_SKIP() << "drawing on the display needs one";

    // A see-through cover over the keyboard is drawn with whatever part of the
    // keyboard is redrawn.
    struct Cover : juce::Component
    {
        Cover() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics&) override { ++paints; }
        int paints = 0;
    };
    juce::Component window;
    Cover cover;
    window.setSize (950, LX9_StandaloneKeyboard::kHeight);
    window.addAndMakeVisible (*keyboard);
    window.addAndMakeVisible (cover);
    keyboard->setBounds (window.getLocalBounds());
    cover.setBounds (window.getLocalBounds());
    window.setOpaque (true);
    window.addToDesktop (0);
    window.setVisible (true);
    pumpMessages (3000, [&] { return cover.paints > 0; });
    ASSERT_GT (cover.paints, 0);
    pumpMessages (200);

    for (bool down : { true, false })
    {
        const int before = cover.paints;
        if (down)
            keyboard->keyboardState.noteOn (1, 60, 1.0f);
        else
            keyboard->keyboardState.noteOff (1, 60, 0.0f);
        pumpMessages (1000, [&] { return cover.paints > before; });
        EXPECT_GT (cover.paints, before) << (down ? "down" : "up");
    }
    window.removeFromDesktop();
    window.removeAllChildren();
}
