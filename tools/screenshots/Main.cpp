// quorvane-screenshots [folder] [group ...]: writes a PNG of every panel in its main
// states (no display needed). Default folder: screenshots/ in the build folder.
#include "ScreenshotRegistry.h"

#include "LX9_LookAndFeel.h"

#include <algorithm>
#include <iostream>

// A function-local static is built on its first call, so it exists whenever it is first used,
// whatever order static objects start in across files.
std::vector<ScreenshotGroup>& screenshotGroups()
{
    static std::vector<ScreenshotGroup> groups;
    return groups;
}

void ScreenshotContext::save (juce::Component& component, const juce::String& name, float scale)
{
    // The old file is deleted first because FileOutputStream writes at the end of an existing file
    // rather than replacing it.
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    if (! out.openedOk() || ! png.writeImageToStream (image, out))
    {
        std::cerr << "quorvane-screenshots: cannot write " << file.getFullPathName() << "\n";
        failed = true;
        return;
    }
    written.add (file.getFileName());
}

void ScreenshotContext::setParameter (const juce::String& id, float realValue)
{
    // An unknown ID is ignored. A known one gets the real value converted to 0..1 and sent with
    // host notification, so attached views see the change.
    if (auto* p = state.getParameter (id))
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::SharedResourcePointer<LX9_DefaultLookAndFeel> look;

    juce::File folder (QUORVANE_SCREENSHOT_DIR);
    juce::StringArray only;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        // Only the first argument can be the folder, and only if it contains '/' or starts with
        // '.'. "./out" is a folder; "out" is a group name.
        if (i == 1 && (arg.containsChar ('/') || arg.startsWith (".")))
            folder = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
        else
            only.add (arg);
    }
    if (! folder.createDirectory())
    {
        std::cerr << "quorvane-screenshots: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    // A copy is sorted by name, so groups run alphabetically whatever their registration order.
    auto groups = screenshotGroups();
    std::sort (groups.begin(), groups.end(),
               [] (const ScreenshotGroup& a, const ScreenshotGroup& b) { return juce::String (a.name) < juce::String (b.name); });

    int count = 0;
    bool failed = false;
    for (auto& group : groups)
    {
        if (! only.isEmpty() && ! only.contains (group.name))
            continue;
        // Each group gets a fresh processor, so one group's settings do not carry into the next.
        QuorvaneAudioProcessor processor;
        ScreenshotContext context { processor, processor.getValueTreeState(), folder, {}, false };
        group.shoot (context);
        for (auto& name : context.written)
            std::cout << folder.getChildFile (name).getFullPathName() << "\n";
        count += context.written.size();
        failed = failed || context.failed;
    }
    std::cout << count << " screenshots in " << folder.getFullPathName() << "\n";
    // Exits with 1 if any write failed or nothing was written, for example when no group matches
    // the names given.
    return failed || count == 0 ? 1 : 0;
}
