# Changes to the framework as the system installs it, made in a copy in the build
# folder; the installed framework is never touched. Included right after
# find_package(JUCE) by every build that compiles the framework.
#
# An idle window rests. On Linux, every framework window ticks a timer at the
# display's refresh rate (100 Hz when the display names no rate, as virtual displays
# and remote desktops do) for as long as the window exists, only to hand pending
# repaints to the painter. That tick wakes two threads a hundred times a second and
# was the largest part of what an open, idle editor cost. In the copy, the tick runs
# only while the window has something to paint, and a repaint request wakes it again:
# one tick per paint instead of a hundred a second. What is drawn, and when it is
# drawn, does not change. The window keeps its back-buffer while it exists (before,
# it was let go of after three seconds without a paint, by the same tick).
#
# Only a program that sets juce::idleWindowsRest gets this; the product's editor does,
# except inside an LV2 host (see the editor).
# The tests' plug-in host (the framework's LV2 hosting, built from the same copy) does
# not: with its own windows resting, the second opening of a hosted LV2 editor stayed
# blank there.
#
# Each change names the exact text it replaces; a framework whose text differs stops
# the configure step with the reason, rather than building without the change.

if(NOT TARGET juce_gui_basics)
    message(FATAL_ERROR "FrameworkPatches.cmake: include it after find_package(JUCE)")
endif()

get_target_property(_qv_modules juce_gui_basics INTERFACE_JUCE_MODULE_PATH)
set(_qv_original "${_qv_modules}/juce_gui_basics")
set(_qv_copy_root "${CMAKE_BINARY_DIR}/framework-patched")
set(_qv_copy "${_qv_copy_root}/juce_gui_basics")
set(_qv_windowing "native/juce_linux_Windowing.cpp")

# The module as installed, but for the one file written below. file(COPY) leaves
# unchanged files alone, so a second configure rebuilds nothing.
file(COPY "${_qv_original}" DESTINATION "${_qv_copy_root}"
     PATTERN "juce_linux_Windowing.cpp" EXCLUDE)

file(READ "${_qv_original}/${_qv_windowing}" _qv_text)

function(_qv_replace_once old new what)
    string(FIND "${_qv_text}" "${old}" _at)
    if(_at EQUAL -1)
        message(FATAL_ERROR "FrameworkPatches.cmake: ${_qv_original}/${_qv_windowing} "
                            "does not hold the text this build changes (${what}). "
                            "This build knows the framework at version 7.0.5.")
    endif()
    string(REPLACE "${old}" "${new}" _changed "${_qv_text}")
    set(_qv_text "${_changed}" PARENT_SCOPE)
endfunction()

# 1. The painter says when it has nothing left to do.
_qv_replace_once(
"        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
"
"        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

        // Nothing waiting to be painted. A blit still in flight needs no tick: a later
        // repaint waits for it as before, and the event loop counts it off.
        bool hasNothingToPaint() const
        {
            return regionsNeedingRepaint.isEmpty();
        }
"
"the painter's repaint")

# 2. A repaint request wakes a resting tick.
_qv_replace_once(
"        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
"
"        if (repainter != nullptr)
        {
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

            if (! vBlankManager.isTimerRunning())
                updateVBlankTimer();
        }
"
"the window's repaint")

# 3. The tick rests once the painter is idle and nobody listens for it. A listener
#    added while it rests is called from the next repaint on.
_qv_replace_once(
"        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
"
"        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        if (idleWindowsRest && vBlankListeners.isEmpty()
             && (repainter == nullptr || repainter->hasNothingToPaint()))
            vBlankManager.stopTimer();
    }
"
"the refresh tick")

# 4. The switch: off unless the program asks for it, so that a program built with this
#    copy that does not ask (the tests' plug-in host) behaves as the framework ships.
_qv_replace_once(
"static int numAlwaysOnTopPeers = 0;
"
"static int numAlwaysOnTopPeers = 0;

// Set by a program whose windows may rest while they have nothing to paint.
bool idleWindowsRest = false;
"
"the switch")

# Written only when it changes, so that the framework is not compiled again for nothing.
set(_qv_target_file "${_qv_copy}/${_qv_windowing}")
set(_qv_old_text "")
if(EXISTS "${_qv_target_file}")
    file(READ "${_qv_target_file}" _qv_old_text)
endif()
if(NOT _qv_old_text STREQUAL _qv_text)
    file(WRITE "${_qv_target_file}" "${_qv_text}")
endif()

# Every target that links the module compiles the copy instead of the original.
foreach(_qv_property INTERFACE_SOURCES INTERFACE_JUCE_MODULE_SOURCES)
    get_target_property(_qv_sources juce_gui_basics ${_qv_property})
    if(_qv_sources)
        list(TRANSFORM _qv_sources REPLACE "^${_qv_original}/" "${_qv_copy}/")
        set_target_properties(juce_gui_basics PROPERTIES ${_qv_property} "${_qv_sources}")
    endif()
endforeach()
get_target_property(_qv_sources juce_gui_basics INTERFACE_SOURCES)
if(NOT _qv_sources MATCHES "framework-patched")
    message(FATAL_ERROR "FrameworkPatches.cmake: the window module's sources were not redirected (${_qv_sources})")
endif()
