#include "PresetFolders.h"

#include <cstring>
#include <string>

namespace quorvane
{
const juce::String PresetFolders::extension { ".vmpreset" };

namespace
{
const char* const kMakerAndProduct = "Velmora/Quorvane";

// A file name as the file system gives it may hold any bytes, and the framework keeps
// them as they are. Its string functions measure a string by its characters and then
// copy its bytes, so a name that is not well-formed UTF-8 (a broken or overlong
// sequence, a surrogate) would be copied past the end of the new string. Names are
// rebuilt before anything is derived from them: every byte that does not belong to a
// well-formed character becomes U+FFFD.
juce::String wellFormed (const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto* bytes = reinterpret_cast<const unsigned char*> (raw);
    const std::size_t n = std::strlen (raw);
    std::string out;
    bool clean = true;
    for (std::size_t i = 0; i < n;)
    {
        const unsigned char b = bytes[i];
        const std::size_t length = b < 0x80 ? 1 : (b >= 0xc2 && b <= 0xdf) ? 2 : (b >= 0xe0 && b <= 0xef) ? 3
                                                : (b >= 0xf0 && b <= 0xf4) ? 4 : 0;
        bool ok = length > 0 && i + length <= n;
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (bytes[i + k] & 0xc0) == 0x80;
        if (ok && length > 2)
        {
            // No overlong forms, no surrogates, nothing beyond U+10FFFF.
            const unsigned char second = bytes[i + 1];
            ok = ! ((b == 0xe0 && second < 0xa0) || (b == 0xed && second >= 0xa0) || (b == 0xf0 && second < 0x90)
                    || (b == 0xf4 && second >= 0x90));
        }
        if (ok)
        {
            out.append (raw + i, length);
            i += length;
        }
        else
        {
            out += "\xef\xbf\xbd";
            clean = false;
            ++i;
        }
    }
    return clean ? text : juce::String::fromUTF8 (out.data(), (int) out.size());
}

// The XDG base-directory rules: unset, empty or relative values are ignored.
juce::File absoluteFromEnvironment (const juce::String& value)
{
    if (value.isEmpty() || ! juce::File::isAbsolutePath (value))
        return {};
    return juce::File (value);
}

juce::String environment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

#if JUCE_LINUX || JUCE_BSD
juce::File xdgDataHome()
{
    if (auto dir = absoluteFromEnvironment (environment ("XDG_DATA_HOME")); dir != juce::File())
        return dir;
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
}

juce::Array<juce::File> xdgDataDirs()
{
    auto value = environment ("XDG_DATA_DIRS");
    if (value.isEmpty())
        value = "/usr/local/share:/usr/share";

    juce::Array<juce::File> dirs;
    for (const auto& entry : juce::StringArray::fromTokens (value, ":", {}))
        if (auto dir = absoluteFromEnvironment (entry); dir != juce::File())
            dirs.add (dir);
    return dirs;
}
#endif

// The preset copy shipped with this binary: inside a VST3 bundle beside the
// architecture folder, or a "Presets" folder beside the LV2 library or the Standalone.
juce::Array<juce::File> shippedPresetFolders()
{
    const auto binary = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    const auto dir = binary.getParentDirectory();
    return { dir.getSiblingFile ("Resources").getChildFile ("Presets"), dir.getChildFile ("Presets") };
}
} // namespace

juce::File PresetFolders::dataFolder()
{
#if JUCE_LINUX || JUCE_BSD
    return xdgDataHome().getChildFile (kMakerAndProduct);
#else
    // macOS: ~/Library; Windows: the roaming application-data folder.
    const auto base = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
   #if JUCE_MAC
    return base.getChildFile ("Application Support").getChildFile (kMakerAndProduct);
   #else
    return base.getChildFile (kMakerAndProduct);
   #endif
#endif
}

juce::File PresetFolders::presetFolderOf (const juce::String& dataFolderPath)
{
    if (dataFolderPath.isEmpty())
        return {};
    return juce::File (dataFolderPath).getChildFile ("Presets");
}

juce::Array<juce::File> PresetFolders::factoryPresetCandidates()
{
    juce::Array<juce::File> candidates;
#if JUCE_LINUX || JUCE_BSD
    for (const auto& dir : xdgDataDirs())
        candidates.add (dir.getChildFile (kMakerAndProduct).getChildFile ("Presets"));
    candidates.addArray (shippedPresetFolders());
#elif JUCE_MAC
    candidates.add (juce::File ("/Library/Application Support").getChildFile (kMakerAndProduct).getChildFile ("Presets"));
#else
    candidates.add (juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
                        .getChildFile (kMakerAndProduct).getChildFile ("Presets"));
    candidates.addArray (shippedPresetFolders());
#endif
    return candidates;
}

juce::File PresetFolders::factoryPresetFolder()
{
    for (const auto& candidate : factoryPresetCandidates())
        if (candidate.isDirectory())
            return candidate;
    return {};
}

void PresetFolders::preparePresetFolder (const juce::String& dataFolderPath)
{
    if (dataFolderPath.isEmpty())
        return;

    const auto presetFolder = presetFolderOf (dataFolderPath);
    presetFolder.createDirectory();

    if (! holdsNoPreset (presetFolder))
        return;

    if (const auto factory = factoryPresetFolder(); factory.isDirectory() && factory != presetFolder)
        factory.copyDirectoryTo (presetFolder);
}

juce::Array<juce::File> PresetFolders::listPresets (const juce::File& presetFolder)
{
    auto files = presetFolder.findChildFiles (juce::File::findFiles, false, "*" + extension);
    juce::File::NaturalFileComparator naturalOrder (false);
    files.sort (naturalOrder);
    return files;
}

bool PresetFolders::holdsNoPreset (const juce::File& presetFolder)
{
    for (const auto& file : listPresets (presetFolder))
        if (file.getFileName().length() > extensionLength)
            return false;
    return true;
}

juce::String PresetFolders::stemOf (const juce::String& fileName)
{
    const auto name = wellFormed (fileName);
    if (name.length() <= extensionLength)
        return {};
    return name.dropLastCharacters (extensionLength);
}

juce::String PresetFolders::categoryOf (const juce::String& fileName)
{
    const auto stem = stemOf (fileName);
    if (! stem.containsChar ('.'))
        return {};
    return stem.upToFirstOccurrenceOf (".", false, false);
}

juce::String PresetFolders::displayNameOf (const juce::String& fileName)
{
    return wellFormed (fileName).fromFirstOccurrenceOf (".", false, false).dropLastCharacters (extensionLength);
}
} // namespace quorvane
