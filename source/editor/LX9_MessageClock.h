#pragma once
// A steady tick on the message thread, for work that must go on every few tens of
// milliseconds for as long as a window is open.
//
// On Linux the tick is a kernel timer whose descriptor waits in the message loop
// beside the display's, so each tick wakes the message thread once and no other
// thread. The framework's timers go through a timer thread of their own, which wakes,
// posts a message to the message thread and waits for it to be handled: two threads
// woken and four switches between them for every tick, which on a virtual machine
// cost several times the tick's own work. Elsewhere the clock is the framework's timer.
//
// Message thread only. A clock that is stopped or destroyed calls nothing more, even
// if its last tick was already on the way.

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

class LX9_MessageClock
{
public:
    explicit LX9_MessageClock (std::function<void()> onTick);
    ~LX9_MessageClock();

    // Ticks every periodMs from now on (a running clock starts its period again).
    void start (int periodMs);
    void stop();
    bool isRunning() const noexcept;
    int getPeriodMs() const noexcept { return periodMs; }

private:
    struct Shared;
    std::shared_ptr<Shared> shared;
    int periodMs = 0;

    JUCE_DECLARE_NON_COPYABLE (LX9_MessageClock)
};
