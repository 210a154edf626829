/*
 * Decides once per process whether the editor draws through OpenGL. On Linux, openGLIsUsable asks
 * probed(), which runs probeInChild once. probeInChild forks a child that opens the X display,
 * picks a double-buffered RGB window config, makes a context on a tiny window and writes back
 * "context unaccelerated renderer"; the parent parses that line within a time limit. decide then
 * weighs the result against the environment override and the names in isSoftwareRenderer.
 * Elsewhere the probe reports an accelerated context with no name, so only the override "1" turns
 * OpenGL off.
 */
#include "LX9_OpenGLProbe.h"

#if JUCE_LINUX
 #include <GL/gl.h>
 #include <GL/glx.h>
 #include <GL/glxext.h>
 #include <X11/Xlib.h>

 #include <csignal>
 #include <cstdio>
 #include <cstdlib>
 #include <fcntl.h>
 #include <poll.h>
 #include <string>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace LX9_OpenGLProbe
{
namespace
{
// What one probe found. The default value is what every failed step returns: a failed pipe or
// fork, or a missing or unreadable report.
struct Probe
{
    bool haveContext = false;
    juce::String renderer;
    // Set only when the driver answers the Mesa renderer query with zero.
    bool unaccelerated = false;
};

#if JUCE_LINUX
// X errors counted during a probe. probeDisplay resets it before installing countError, and any
// count so far keeps askContext from using the context.
int probeErrors = 0;

int countError (Display*, XErrorEvent*)
{
    ++probeErrors;
    return 0;
}

// Makes a context current on a small unmapped window and asks it what it is.
void askContext (Display* display, GLXFBConfig config, Probe& result)
{
    auto* visual = glXGetVisualFromFBConfig (display, config);
    if (visual == nullptr)
        return;

    // The window is 4 by 4 pixels and is never mapped. Its colormap is made for the config's
    // visual, which may differ from the root window's.
    const auto root = RootWindow (display, visual->screen);
    XSetWindowAttributes attributes {};
    attributes.colormap = XCreateColormap (display, root, visual->visual, AllocNone);
    attributes.border_pixel = 0;
    const auto window = XCreateWindow (display, root, 0, 0, 4, 4, 0, visual->depth, InputOutput, visual->visual,
                                       CWColormap | CWBorderPixel, &attributes);
    // Requests direct rendering with no shared context. XSync makes any error from these requests
    // reach countError before probeErrors is read below.
    auto context = glXCreateNewContext (display, config, GLX_RGBA_TYPE, nullptr, True);
    XSync (display, False);

    if (context != nullptr && probeErrors == 0 && glXMakeContextCurrent (display, window, window, context))
    {
        result.haveContext = true;
        if (const auto* name = glGetString (GL_RENDERER))
            result.renderer = juce::String ((const char*) name);

        // Mesa says itself whether the renderer is accelerated.
        const juce::String extensions (glXQueryExtensionsString (display, visual->screen));
        // Only a Mesa driver with this extension answers the acceleration query. Otherwise
        // unaccelerated stays false, and the decision rests on the renderer string alone.
        if (extensions.contains ("GLX_MESA_query_renderer"))
        {
            using Query = Bool (*) (int attribute, unsigned int* value);
            if (auto query = (Query) glXGetProcAddressARB ((const GLubyte*) "glXQueryCurrentRendererIntegerMESA"))
            {
                // Starts at 1, so a query that fails or writes nothing never marks the renderer
                // unaccelerated.
                unsigned int accelerated = 1;
                if (query (GLX_RENDERER_ACCELERATED_MESA, &accelerated))
                    result.unaccelerated = accelerated == 0;
            }
        }
        // Releases the context so that it can be destroyed.
        glXMakeContextCurrent (display, None, None, nullptr);
    }

    // Clean-up runs whether or not the context was usable. It goes in reverse order of creation,
    // ending with the visual info from glXGetVisualFromFBConfig.
    if (context != nullptr)
        glXDestroyContext (display, context);
    XDestroyWindow (display, window);
    XFreeColormap (display, attributes.colormap);
    XFree (visual);
}

Probe probeDisplay()
{
    Probe result;
    // Without DISPLAY there is no X server to ask, so the result is the default Probe.
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        return result;
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return result;

    // A refused request must not end the process: errors are counted while probing.
    probeErrors = 0;
    auto* previousHandler = XSetErrorHandler (countError);

    int errorBase = 0, eventBase = 0;
    if (glXQueryExtension (display, &errorBase, &eventBase))
    {
        // An RGBA, window-drawable, double-buffered config with at least 8 bits per colour. Only
        // the first match on the default screen is probed.
        int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT, GLX_DOUBLEBUFFER, True,
                             GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
        int count = 0;
        if (auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
        {
            if (count > 0)
                askContext (display, configs[0], result);
            XFree (configs);
        }
    }

    // Flushes the remaining requests while countError is still installed, so errors from clean-up
    // are counted before the previous handler returns.
    XSync (display, False);
    XSetErrorHandler (previousHandler);
    XCloseDisplay (display);
    return result;
}

// The driver that a context loads stays in the process for good (a software rasteriser
// holds some 50 MB), so the context is made in a short-lived child process that reports
// what it found through a pipe. A child that does not answer within three seconds
// counts as no context.
Probe probeInChild()
{
    int fds[2];
    // O_CLOEXEC keeps both pipe ends out of any program the process later executes.
    if (pipe2 (fds, O_CLOEXEC) != 0)
        return {};
    const pid_t child = fork();
    if (child < 0)
    {
        close (fds[0]);
        close (fds[1]);
        return {};
    }
    if (child == 0)
    {
        close (fds[0]);
        // One thread is enough to name a renderer.
        setenv ("LP_NUM_THREADS", "0", 1);
        const auto found = probeDisplay();
        // The report is "haveContext unaccelerated renderer" in decimal digits. The renderer is
        // cut to 300 characters before formatting.
        char report[400];
        const int n = std::snprintf (report, sizeof (report), "%d %d %s", found.haveContext ? 1 : 0,
                                     found.unaccelerated ? 1 : 0, found.renderer.substring (0, 300).toRawUTF8());
        if (n > 0)
        {
            // snprintf returns the length it would have written, so the count is capped at 399,
            // the bytes actually in the buffer without the terminator.
            [[maybe_unused]] const auto written = write (fds[1], report, (size_t) juce::jmin (n, (int) sizeof (report) - 1));
        }
        // _exit leaves the child without running destructors or exit handlers copied from the
        // parent.
        _exit (0);
    }

    // With the parent's write end closed, read returns 0 once the child exits, and the loop ends
    // before the deadline.
    close (fds[1]);
    std::string text;
    // About 3000 ms in all; each poll waits only for the time left.
    const auto deadline = juce::Time::getMillisecondCounter() + 3000;
    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // The child writes at most 399 bytes, so more than 1000 stops reading.
        if (now >= deadline || text.size() > 1000)
            break;
        pollfd waiting { fds[0], POLLIN, 0 };
        if (poll (&waiting, 1, (int) (deadline - now)) <= 0)
            break;
        char chunk[256];
        const auto got = read (fds[0], chunk, sizeof (chunk));
        if (got <= 0)
            break;
        text.append (chunk, (size_t) got);
    }
    close (fds[0]);
    // A result of 0 means the child is still running after the deadline, so it is killed and then
    // reaped. An exited child is reaped by the first call.
    if (waitpid (child, nullptr, WNOHANG) == 0)
    {
        kill (child, SIGKILL);
        waitpid (child, nullptr, 0);
    }

    Probe result;
    // "1 " opens a report with a context, the third character is the unaccelerated flag and the
    // renderer starts at the fifth. For example, "1 1 llvmpipe" gives haveContext true,
    // unaccelerated true, renderer "llvmpipe". A report starting "0", or any shorter text, gives
    // the default Probe.
    if (text.size() >= 3 && text[0] == '1' && text[1] == ' ')
    {
        result.haveContext = true;
        result.unaccelerated = text[2] == '1';
        if (text.size() > 4)
            result.renderer = juce::String::fromUTF8 (text.data() + 4, (int) text.size() - 4);
    }
    return result;
}
#else
Probe probeInChild()
{
    // Elsewhere the framework's OpenGL context is taken as accelerated.
    return { true, {}, false };
}
#endif

const Probe& probed()
{
    // Function-local static: the child is forked at most once, on the first call of openGLIsUsable
    // or rendererName. Later calls return the stored result.
    static const Probe result = probeInChild();
    return result;
}
} // namespace

bool isSoftwareRenderer (const juce::String& renderer)
{
    static const char* const softwareNames[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "software renderer",
        "swiftshader", "gdi generic", "mesa x11", "mesa offscreen",
    };
    // Matches lower-cased substrings, so "LLVMPIPE (LLVM, 256 bits)" matches "llvmpipe".
    const auto name = renderer.toLowerCase();
    for (const auto* software : softwareNames)
        if (name.contains (software))
            return true;
    return false;
}

// Returns true to use OpenGL, in this order. An override of "1" or no context rules it out first,
// so "0" forces OpenGL only when a context exists. On Linux an empty renderer name rules it out.
// Otherwise OpenGL is kept unless the driver reports no acceleration or the name is a software
// one. For example, ("", true, "llvmpipe", false) gives false, and ("0", true, "llvmpipe", true)
// gives true. Any other override text counts as unset.
bool decide (const juce::String& override, bool haveContext, const juce::String& renderer, bool driverSaysUnaccelerated)
{
    if (override.trim() == "1" || ! haveContext)
        return false;
    if (override.trim() == "0")
        return true;
   #if JUCE_LINUX
    // A context that cannot name its renderer is not trusted with the drawing.
    if (renderer.isEmpty())
        return false;
   #endif
    return ! (driverSaysUnaccelerated || isSoftwareRenderer (renderer));
}

bool openGLIsUsable()
{
    // Read on every call, while the probe runs only once.
    const auto override = juce::SystemStats::getEnvironmentVariable ("QUORVANE_SOFTWARE_RENDERER", {});
    if (override.trim() == "1")
        return false; // no probe: not even a context is made
    const auto& probe = probed();
    return decide (override, probe.haveContext, probe.renderer, probe.unaccelerated);
}

// Starts the probe if openGLIsUsable has not, even after an override of "1". Always empty off
// Linux.
juce::String rendererName()
{
    return probed().renderer;
}
} // namespace LX9_OpenGLProbe
