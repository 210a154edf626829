#pragma once
// The framework as this product builds it (cmake/FrameworkPatches.cmake) can let a
// window's refresh tick rest while the window has nothing to paint; a program asks for
// it once. The editor does, for every window of the program or plug-in it is in.

#include <juce_core/juce_core.h>

#if JUCE_LINUX || JUCE_BSD
namespace juce
{
extern bool idleWindowsRest;
}
#endif

inline void LX9_letIdleWindowsRest()
{
#if JUCE_LINUX || JUCE_BSD
    juce::idleWindowsRest = true;
#endif
}
