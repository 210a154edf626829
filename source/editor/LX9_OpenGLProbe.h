#pragma once
// Whether the editor draws through OpenGL here. OpenGL pays only where a graphics
// processor does the work: a renderer that rasterises on the processor's cores (Mesa's
// llvmpipe, softpipe and swrast in virtual machines, remote desktops and machines
// without a graphics driver) costs far more than the framework's own software renderer,
// which draws the same pixels. So the probe opens a small context of its own, reads its
// renderer string and keeps OpenGL only for an accelerated renderer.
//
// QUORVANE_SOFTWARE_RENDERER in the environment overrides the choice: "1" forces the
// software renderer, "0" forces OpenGL wherever the display offers it at all.

#include <juce_core/juce_core.h>

namespace LX9_OpenGLProbe
{
// The decision, made once per process (the probe needs an X display with GLX).
bool openGLIsUsable();

// The renderer string of the probe's context ("" when there was no context).
juce::String rendererName();

// Whether a renderer string names an implementation that rasterises in software.
bool isSoftwareRenderer (const juce::String& renderer);

// The decision from its inputs: the override ("" when not set), whether a context could
// be made, its renderer string and whether the driver itself reports acceleration.
bool decide (const juce::String& override, bool haveContext, const juce::String& renderer, bool driverSaysUnaccelerated);
} // namespace LX9_OpenGLProbe
