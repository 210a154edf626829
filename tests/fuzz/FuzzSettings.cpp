// Fuzz target: a settings file in the framework's properties layout, through the reader
// every settings file of the product goes through, from bytes and from a file.
#include "FuzzHarness.h"
#include "UntrustedXml.h"

namespace
{
const char* const kMarkerKey = "quorvane-fuzz-marker";

void check (bool condition, const juce::String& what)
{
    if (! condition)
        fuzz::fail ("settings", what);
}

// A set that holds one marker entry: the reader must replace all of it or none.
void mark (juce::PropertySet& set)
{
    set.clear();
    set.setValue (kMarkerKey, "kept");
}

bool isMarkedOnly (juce::PropertySet& set)
{
    const auto& all = set.getAllProperties();
    return all.size() == 1 && all[kMarkerKey] == "kept";
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::PropertySet fromBytes;
    mark (fromBytes);
    juce::String why;
    const bool accepted = quorvane::readUntrustedSettings (reinterpret_cast<const char*> (data), size, fromBytes, &why);
    if (! accepted)
    {
        check (isMarkedOnly (fromBytes), "a refused settings document changed what was read before");
        check (why.isNotEmpty(), "a settings document refused without a reason");
    }
    else
    {
        const auto& all = fromBytes.getAllProperties();
        check (all.size() <= quorvane::kMaxUntrustedSettingsEntries, "more settings entries than the limit");
        // A value may be an XML element kept as text; whoever reads it parses it with the
        // same reader, so try that on every value.
        for (const auto& value : all.getAllValues())
            if (value.startsWithChar ('<'))
                quorvane::parseUntrustedXml (value);
    }

    // The same bytes as a file.
    static const auto file = fuzz::scratchFolder().getChildFile ("Fuzz.settings");
    if (! file.replaceWithData (data, size))
        fuzz::fail ("settings", "cannot write the scratch settings file");
    juce::PropertySet fromFile;
    mark (fromFile);
    const auto read = quorvane::loadUntrustedSettingsFile (file, fromFile);
    if (size <= quorvane::kMaxUntrustedSettingsFileBytes)
        check ((read == quorvane::FileRead::ok) == accepted, "the file and the bytes were read differently");
    if (read == quorvane::FileRead::ok)
        check (fromFile.getAllProperties() == fromBytes.getAllProperties(), "the file and the bytes gave different settings");
    else
        check (isMarkedOnly (fromFile), "a refused settings file changed what was read before");
    return 0;
}
