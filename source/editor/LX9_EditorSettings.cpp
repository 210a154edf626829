#include "LX9_EditorSettings.h"

namespace LX9_EditorSettings
{
namespace
{
    const char* const zoomKey = "zoomPercent";

    juce::PropertiesFile::Options fileOptions()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        options.millisecondsBeforeSaving = -1; // written at once, by save()
        options.commonToAllUsers = false;
        return options;
    }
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
    const auto file = settingsFile();
    if (! file.existsAsFile())
        return 100;
    juce::PropertiesFile properties (file, fileOptions());
    const int percent = properties.getIntValue (zoomKey, 100);
    return isZoomStep (percent) ? percent : 100;
}

bool saveZoomPercent (int percent)
{
    if (! isZoomStep (percent))
        return false;
    const auto file = settingsFile();
    if (! file.getParentDirectory().createDirectory())
        return false;
    juce::PropertiesFile properties (file, fileOptions());
    properties.setValue (zoomKey, percent);
    return properties.save();
}
} // namespace LX9_EditorSettings
