// What keeps an open window cheap while nothing happens, and what must still happen
// at once: the message thread's own clock, a window that rests between paints and
// still draws a change straight away, and text fields that blink no caret unless
// they have the focus.
#include "EditorTestHelpers.h"

#include "LX9_IdleWindows.h"
#include "LX9_MessageClock.h"
#include "LX9_TextField.h"

#include <memory>

using namespace edtest;

namespace
{
// Counts its paints; clicks go through it.
struct PaintCounter : juce::Component
{
    PaintCounter() { setInterceptsMouseClicks (false, false); }
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::darkgrey);
        ++paints;
    }
    int paints = 0;
};

// A window on the display that has drawn itself once.
struct OnScreen
{
    explicit OnScreen (juce::Component& c)
        : window (c)
    {
        window.setSize (300, 200);
        window.setOpaque (true);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    ~OnScreen() { window.removeFromDesktop(); }
    juce::Component& window;
};
} // namespace

TEST (MessageClock, TicksOnTheMessageThreadUntilStopped)
{
    int ticks = 0;
    bool onMessageThread = true;
    LX9_MessageClock clock ([&]
    {
        ++ticks;
        onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
    });
    EXPECT_FALSE (clock.isRunning());
    pumpMessages (100);
    EXPECT_EQ (ticks, 0) << "a clock not started is silent";

    clock.start (10);
    EXPECT_TRUE (clock.isRunning());
    EXPECT_EQ (clock.getPeriodMs(), 10);
    pumpMessages (2000, [&] { return ticks >= 3; });
    EXPECT_GE (ticks, 3);
    EXPECT_TRUE (onMessageThread);

    clock.stop();
    const int atStop = ticks;
    pumpMessages (200);
    EXPECT_EQ (ticks, atStop) << "nothing after stop, not even a tick already due";

    clock.start (10);
    pumpMessages (2000, [&] { return ticks > atStop; });
    EXPECT_GT (ticks, atStop) << "started again";
}

TEST (MessageClock, MayStopOrEndItselfFromItsOwnTick)
{
    int ticks = 0;
    std::unique_ptr<LX9_MessageClock> clock;
    clock = std::make_unique<LX9_MessageClock> ([&]
    {
        if (++ticks == 2)
            clock.reset(); // the owner goes from inside the tick
    });
    clock->start (5);
    pumpMessages (2000, [&] { return clock == nullptr; });
    ASSERT_EQ (clock, nullptr);
    pumpMessages (100);
    EXPECT_EQ (ticks, 2);

    int stoppedTicks = 0;
    LX9_MessageClock stopping ([&] { ++stoppedTicks; });
    LX9_MessageClock stopper ([&] { stopping.stop(); });
    stopping.start (5);
    pumpMessages (2000, [&] { return stoppedTicks > 0; });
    stopper.start (5);
    pumpMessages (2000, [&] { return ! stopping.isRunning(); });
    const int atStop = stoppedTicks;
    pumpMessages (100);
    EXPECT_EQ (stoppedTicks, atStop);
}

// The window's refresh tick rests while there is nothing to paint; a repaint asked
// for after a rest wakes it and is drawn straight away, as it was before.
TEST (WindowAtRest, DrawsAChangeAtOnceAfterResting)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display";
    LX9_letIdleWindowsRest();
    PaintCounter content;
    OnScreen screen (content);
    pumpMessages (3000, [&] { return content.paints > 0; });
    ASSERT_GT (content.paints, 0) << "drawn when shown";

    for (int rest : { 50, 400, 1200 })
    {
        pumpMessages (rest);
        const int before = content.paints;
        content.repaint (10, 10, 20, 20);
        pumpMessages (1000, [&] { return content.paints > before; });
        EXPECT_GT (content.paints, before) << "after resting " << rest << " ms";
    }
    // Nothing asked for, nothing drawn.
    pumpMessages (300);
    const int settled = content.paints;
    pumpMessages (300);
    EXPECT_EQ (content.paints, settled);
}

TEST (TextField, HasACaretOnlyWhileItHasTheFocus)
{
    if (! hasDisplay())
        GTEST_SKIP() << "keyboard focus needs a display";
    PaintCounter window;
    LX9_TextField field, other;
    window.addAndMakeVisible (field);
    window.addAndMakeVisible (other);
    field.setBounds (10, 10, 200, 30);
    other.setBounds (10, 50, 200, 30);
    OnScreen screen (window);
    window.toFront (true);
    pumpMessages (2000, [&] { return window.getPeer() != nullptr && window.getPeer()->isFocused(); });

    // Whichever field the window handed the focus to first, the focus moves between
    // the two, and only the focused one has a caret.
    for (auto* focused : { &other, &field })
    {
        auto* unfocused = focused == &field ? &other : &field;
        focused->grabKeyboardFocus();
        pumpMessages (1000, [&] { return focused->hasKeyboardFocus (false); });
        ASSERT_TRUE (focused->hasKeyboardFocus (false));
        EXPECT_TRUE (focused->isCaretVisible());
        EXPECT_FALSE (unfocused->isCaretVisible());
    }
    field.keyPressed (juce::KeyPress ('a', {}, 'a'));
    EXPECT_EQ (field.getText(), "a") << "typing goes in as before";
    window.removeAllChildren();
}
