// Test runner for the hosting tests: the process is a host of its own that sees only this
// build's bundles, has a message manager for the whole run, and reports the host side's
// framework assertions as test failures.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>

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

// The framework's LV2 host always reads ~/.lv2 (and lilv keeps the first copy of a URI
// it meets), and the plug-ins read the user's settings and presets: a home, settings,
// cache and data folders of the build's own, and an LV2 path holding only this build,
// so that what the user has installed never takes part.
void useTheBuildsOwnHome()
{
    const juce::File home (QUORVANE_TEST_HOME);
    home.createDirectory();
    const auto set = [] (const char* name, const juce::File& value)
    { ::setenv (name, value.getFullPathName().toRawUTF8(), 1); };
    set ("HOME", home);
    set ("XDG_CONFIG_HOME", home.getChildFile (".config"));
    set ("XDG_CACHE_HOME", home.getChildFile (".cache"));
    set ("XDG_DATA_HOME", home.getChildFile (".local/share"));
    set ("LV2_PATH", juce::File (QUORVANE_LV2_DIR));
    ::unsetenv ("XDG_DATA_DIRS");
    ::unsetenv ("XDG_CONFIG_DIRS");
}
} // namespace

int main (int argc, char** argv)
{
    useTheBuildsOwnHome();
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
