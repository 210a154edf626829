#include "SettingsFile.h"

#include "UntrustedXml.h"

namespace quorvane
{
bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values)
{
    juce::XmlElement document ("PROPERTIES");
    for (int i = 0; i < values.size(); ++i)
    {
        const auto& key = values.getAllKeys()[i];
        const auto& value = values.getAllValues()[i];
        if (key.isEmpty())
            continue;

        auto* entry = document.createNewChildElement ("VALUE");
        entry->setAttribute ("name", key);
        // The layout the framework writes: an XML value becomes a child element (an audio
        // device setup stays readable), anything else the "val" attribute. Both read back
        // as the same text.
        if (value.startsWithChar ('<'))
            if (auto element = parseUntrustedXml (value))
            {
                entry->addChildElement (element.release());
                continue;
            }
        entry->setAttribute ("val", value);
    }

    if (! file.getParentDirectory().createDirectory())
        return false;
    return document.writeTo (file, {});
}
} // namespace quorvane
