#pragma once
// Whether the editor may draw through OpenGL here: there must be an X display whose
// server offers GLX with a usable double-buffered RGBA visual. Without one (a remote
// display without GLX, no display at all) the editor keeps the software renderer.
// QUORVANE_SOFTWARE_RENDERER=1 in the environment forces the software renderer.

namespace LX9_OpenGLProbe
{
bool openGLIsUsable();
}
