// Fuzz target: the editor's settings file, as the editor finds it in the user's
// configuration folder when it opens and reads the remembered zoom.
#include "FuzzHarness.h"
#include "LX9_EditorSettings.h"

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const auto file = LX9_EditorSettings::settingsFile();
    if (! file.getParentDirectory().createDirectory() || ! file.replaceWithData (data, size))
        fuzz::fail ("editor-settings", "cannot write the scratch settings file");
    const int zoom = LX9_EditorSettings::loadZoomPercent();
    if (! LX9_EditorSettings::isZoomStep (zoom))
        fuzz::fail ("editor-settings", "the editor took a zoom of " + juce::String (zoom) + " percent");
    return 0;
}
