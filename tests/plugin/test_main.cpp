// Test runner for everything that needs the framework: a message manager for the
// whole run, and framework assertions reported as test failures.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace
{
class FailOnAssertionLogger : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.contains ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Windows are opened from more than one thread's reach, and without a window
    // manager the server answers some requests with errors Xlib would exit on.
    XInitThreads();
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    FailOnAssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    const int result = RUN_ALL_TESTS();
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
