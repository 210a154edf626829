// Test runner for the editor: the framework's GUI side without a display, the
// editor's default look-and-feel (typefaces, global colours) installed for the whole
// run, and framework assertions reported as test failures.
#include "LX9_LookAndFeel.h"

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
    // The few tests that open a window on a display (keyboard focus) meet a server
    // without a window manager, which answers some requests with errors Xlib would
    // exit on.
    XInitThreads();
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI framework;
    FailOnAssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    int result = 0;
    {
        juce::SharedResourcePointer<LX9_DefaultLookAndFeel> look;
        result = RUN_ALL_TESTS();
    }
    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
