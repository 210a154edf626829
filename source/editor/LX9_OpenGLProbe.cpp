#include "LX9_OpenGLProbe.h"

#include <juce_core/juce_core.h>

#if JUCE_LINUX
 #include <GL/glx.h>
 #include <X11/Xlib.h>
#endif

namespace LX9_OpenGLProbe
{
bool openGLIsUsable()
{
    if (juce::SystemStats::getEnvironmentVariable ("QUORVANE_SOFTWARE_RENDERER", {}) == "1")
        return false;

   #if JUCE_LINUX
    static const bool usable = []
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            return false;
        auto* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        bool ok = false;
        int errorBase = 0, eventBase = 0;
        if (glXQueryExtension (display, &errorBase, &eventBase))
        {
            int attributes[] = { GLX_RENDER_TYPE, GLX_RGBA_BIT, GLX_DOUBLEBUFFER, True,
                                 GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None };
            int count = 0;
            if (auto* configs = glXChooseFBConfig (display, DefaultScreen (display), attributes, &count))
            {
                ok = count > 0;
                XFree (configs);
            }
        }
        XCloseDisplay (display);
        return ok;
    }();
    return usable;
   #else
    return true;
   #endif
}
} // namespace LX9_OpenGLProbe
