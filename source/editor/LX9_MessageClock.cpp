#include "LX9_MessageClock.h"

#if JUCE_LINUX || JUCE_BSD
 #include <sys/timerfd.h>
 #include <unistd.h>
 #include <cerrno>
 #include <cstdint>
#endif

// What the tick's callback may still reach after the clock has gone: the message loop
// hands out copies of its callbacks before calling them, so a tick already gathered
// in the same turn of the loop as the clock's end still arrives, and finds it stopped.
struct LX9_MessageClock::Shared
{
    std::function<void()> onTick;
    bool running = false;
    int descriptor = -1; // the kernel timer, where there is one
    bool inLoop = false;

    // Where there is no kernel timer (or no message loop to wait on it).
    struct FrameworkTimer : juce::Timer
    {
        explicit FrameworkTimer (Shared& s) : shared (s) {}
        void timerCallback() override
        {
            if (shared.running && shared.onTick)
                shared.onTick();
        }
        Shared& shared;
    };
    FrameworkTimer timer { *this };
};

#if JUCE_LINUX || JUCE_BSD
namespace
{
bool arm (int descriptor, int periodMs)
{
    itimerspec when {};
    when.it_interval.tv_sec = periodMs / 1000;
    when.it_interval.tv_nsec = (long) (periodMs % 1000) * 1000000L;
    when.it_value = when.it_interval;
    return timerfd_settime (descriptor, 0, &when, nullptr) == 0;
}

void disarm (int descriptor)
{
    itimerspec never {};
    timerfd_settime (descriptor, 0, &never, nullptr);
}
} // namespace
#endif

LX9_MessageClock::LX9_MessageClock (std::function<void()> onTick)
    : shared (std::make_shared<Shared>())
{
    shared->onTick = std::move (onTick);
#if JUCE_LINUX || JUCE_BSD
    shared->descriptor = timerfd_create (CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
#endif
}

LX9_MessageClock::~LX9_MessageClock()
{
    stop();
#if JUCE_LINUX || JUCE_BSD
    if (shared->descriptor >= 0)
        ::close (shared->descriptor);
#endif
    shared->descriptor = -1;
}

void LX9_MessageClock::start (int newPeriodMs)
{
    periodMs = juce::jmax (1, newPeriodMs);
    shared->running = true;
#if JUCE_LINUX || JUCE_BSD
    const bool hasLoop = juce::MessageManager::getInstanceWithoutCreating() != nullptr;
    if (hasLoop && shared->descriptor >= 0 && arm (shared->descriptor, periodMs))
    {
        if (! shared->inLoop)
        {
            // The callback holds the shared part, never the clock itself.
            std::weak_ptr<Shared> weak = shared;
            juce::LinuxEventLoop::registerFdCallback (shared->descriptor, [weak] (int)
            {
                auto s = weak.lock();
                if (s == nullptr || s->descriptor < 0)
                    return;
                // The count of periods gone by; ticks missed while the message thread
                // was busy are not made up for.
                std::uint64_t expirations = 0;
                const auto got = ::read (s->descriptor, &expirations, sizeof (expirations));
                if (got != (ssize_t) sizeof (expirations) || ! s->running || ! s->onTick)
                    return;
                s->onTick();
            });
            shared->inLoop = true;
        }
        return;
    }
#endif
    shared->timer.startTimer (periodMs);
}

void LX9_MessageClock::stop()
{
    shared->running = false;
#if JUCE_LINUX || JUCE_BSD
    if (shared->descriptor >= 0)
    {
        disarm (shared->descriptor);
        if (shared->inLoop)
        {
            // Out of the loop: a descriptor left readable there would wake it for ever.
            juce::LinuxEventLoop::unregisterFdCallback (shared->descriptor);
            shared->inLoop = false;
        }
    }
#endif
    shared->timer.stopTimer();
}

bool LX9_MessageClock::isRunning() const noexcept
{
    return shared->running;
}
