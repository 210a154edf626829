#pragma once
// Rendering, pixel probes and mouse gestures for the editor tests.

#include "PluginProcessor.h"
#include "LX9_Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

// The framework's own step of its message loop (Linux).
namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace edtest
{
// The component drawn as it would be on screen, at one pixel per point.
inline juce::Image snapshot (juce::Component& c)
{
    return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
}

// The component drawn over an opaque background, so that partly covered pixels
// have a known colour.
inline juce::Image renderOver (juce::Component& c, juce::Colour background = juce::Colours::black)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    c.paintEntireComponent (g, false);
    return image;
}

// Only the component's own painting, without its children.
inline juce::Image paintOnly (juce::Component& c)
{
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true);
    juce::Graphics g (image);
    c.paint (g);
    return image;
}

inline juce::MouseEvent mouseEvent (juce::Component& c, juce::Point<float> position, juce::Point<float> downAt, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position,
                             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &c, &c, now, downAt, now, 1, dragged);
}

inline void mouseDown (juce::Component& c, float x, float y)
{
    c.mouseDown (mouseEvent (c, { x, y }, { x, y }, false));
}

inline void mouseDrag (juce::Component& c, float fromX, float fromY, float x, float y)
{
    c.mouseDrag (mouseEvent (c, { x, y }, { fromX, fromY }, true));
}

inline void mouseUp (juce::Component& c, float fromX, float fromY, float x, float y)
{
    c.mouseUp (mouseEvent (c, { x, y }, { fromX, fromY }, fromX != x || fromY != y));
}

inline void click (juce::Component& c, float x, float y)
{
    mouseDown (c, x, y);
    mouseUp (c, x, y, x, y);
}

// Largest difference of one channel between two colours.
inline int colourDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

inline ::testing::AssertionResult colourIs (juce::Colour actual, juce::Colour expected, int tolerance = 2)
{
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "colour is 0x" << actual.toDisplayString (true) << ", expected 0x"
                                         << expected.toDisplayString (true);
}

inline ::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (colourDistance (actual, expected) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                         << ", expected 0x" << expected.toDisplayString (true);
}

// True when some pixel of the area differs from its first pixel by more than tolerance.
inline bool areaHasDetail (const juce::Image& image, juce::Rectangle<int> area, int tolerance = 24)
{
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), first) > tolerance)
                return true;
    return false;
}

// The brightest pixel of an area: the full colour of text drawn there.
inline juce::Colour brightestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > best.getPerceivedBrightness())
                best = image.getPixelAt (x, y);
    return best;
}

inline bool sameArea (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area, int tolerance = 0)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (a.getPixelAt (x, y), b.getPixelAt (x, y)) > tolerance)
                return false;
    return true;
}

// A processor and its state, as a panel sees them.
// Runs the message loop (messages, timers, the display's events and every other
// descriptor the loop waits on) for up to the given time, or until the condition holds.
inline void pumpMessages (int milliseconds, std::function<bool()> until = {})
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
    {
        if (until && until())
            return;
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
}

inline bool hasDisplay()
{
    return juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty();
}

struct ProcessorFixture : ::testing::Test
{
    QuorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();

    int intProperty (const juce::Identifier& id) const { return (int) state.state.getProperty (id); }
    void setProperty (const juce::Identifier& id, const juce::var& v) { state.state.setProperty (id, v, nullptr); }
    void setParameter (const char* id, float realValue)
    {
        auto* p = state.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
    float parameter (const char* id) const { return state.getRawParameterValue (id)->load(); }
};
} // namespace edtest
