#include "LX9_EditorSettings.h"

#include "SettingsFile.h"
#include "UntrustedXml.h"

namespace LX9_EditorSettings
{
namespace
{
    const char* const zoomKey = "zoomPercent";
}

juce::File settingsFile()
{
    auto config = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    const auto base = juce::File::isAbsolutePath (config) ? juce::File (config)
                                                           : juce::File ("~/.config");
    return base.getChildFile ("Velmora").getChildFile ("Quorvane.settings");
}

bool isZoomStep (int percent) noexcept
{
    for (int step : kZoomSteps)
        if (step == percent)
            return true;
    return false;
}

int loadZoomPercent()
{
    // The file comes from outside the program: a special file, an oversized or hostile
    // document is ignored, and the window opens at full size.
    juce::PropertySet properties;
    if (quorvane::loadUntrustedSettingsFile (settingsFile(), properties) != quorvane::FileRead::ok)
        return 100;
    const int percent = properties.getIntValue (zoomKey, 100);
    return isZoomStep (percent) ? percent : 100;
}

bool saveZoomPercent (int percent)
{
    if (! isZoomStep (percent))
        return false;
    // Other entries of a readable file are kept; a file that cannot be read is replaced.
    const auto file = settingsFile();
    juce::PropertySet properties;
    quorvane::loadUntrustedSettingsFile (file, properties);
    properties.setValue (zoomKey, percent);
    return quorvane::writeSettingsFile (file, properties.getAllProperties());
}
} // namespace LX9_EditorSettings
