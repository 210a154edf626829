#pragma once
// quorvane-screenshots: every file in tools/screenshots registers its own shots
// with QUORVANE_SCREENSHOTS (name) { ... }; the tool runs them all (in name order)
// and writes one PNG per shot. Adding a panel means adding a file, nothing else.

#include "PluginProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

struct ScreenshotContext
{
    // A fresh processor (default state) for each registered group.
    QuorvaneAudioProcessor& processor;
    juce::AudioProcessorValueTreeState& state;
    juce::File folder;
    juce::StringArray written;
    bool failed = false;

    // Renders the component as it would appear on screen and writes <name>.png.
    void save (juce::Component& component, const juce::String& name, float scale = 1.0f);

    void setProperty (const juce::Identifier& id, const juce::var& value) { state.state.setProperty (id, value, nullptr); }
    void setParameter (const juce::String& id, float realValue);
};

struct ScreenshotGroup
{
    const char* name;
    std::function<void (ScreenshotContext&)> shoot;
};

std::vector<ScreenshotGroup>& screenshotGroups();

struct ScreenshotRegistrar
{
    ScreenshotRegistrar (const char* name, std::function<void (ScreenshotContext&)> shoot)
    {
        screenshotGroups().push_back ({ name, std::move (shoot) });
    }
};

#define QUORVANE_SCREENSHOTS(group)                                                         \
    static void quorvaneShots_##group (ScreenshotContext&);                                 \
    static const ScreenshotRegistrar quorvaneShotsRegistrar_##group { #group, quorvaneShots_##group }; \
    static void quorvaneShots_##group (ScreenshotContext& shots)
