#include "LX9_ScreenPresence.h"

#if JUCE_LINUX
 #include <X11/Xlib.h>
#endif

namespace LX9_ScreenPresence
{
namespace
{
#if JUCE_LINUX
// A display connection of our own for the questions below (message thread only),
// closed when the program or plug-in is unloaded.
struct Connection
{
    Connection() : display (XOpenDisplay (nullptr)) {}
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
    Display* display;
};

int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

// Viewable: mapped, and every window it sits in mapped too. A window that is gone (or
// a refused request) reads as viewable, so that a failed question never stops drawing.
bool isViewable (::Window window)
{
    static Connection connection;
    if (connection.display == nullptr || window == 0)
        return true;
    auto* previousHandler = XSetErrorHandler (ignoreError);
    XWindowAttributes attributes {};
    const bool answered = XGetWindowAttributes (connection.display, window, &attributes) != 0;
    XSetErrorHandler (previousHandler);
    return ! answered || attributes.map_state == IsViewable;
}
#endif
} // namespace

bool canBeSeen (juce::Component& component)
{
    auto* peer = component.getPeer();
    if (peer == nullptr)
        return true;
    if (! component.isShowing())
        return false;
   #if JUCE_LINUX
    return isViewable ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle());
   #else
    return true;
   #endif
}
} // namespace LX9_ScreenPresence
