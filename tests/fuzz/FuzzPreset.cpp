// Fuzz target: a preset file's bytes, read by the preset library's reader (the one
// readPresetFile uses) and loaded into the instrument as the preset bar loads it, then played.
//
// An input that starts with a zero byte carries a file name first, up to the next zero
// byte: the names derived from it (stem, category, display name, the cleaned name a
// save would use) are checked too. A file system may give a name any bytes, UTF-8 or not. Otherwise the whole input is the file's content.
#include "FuzzHarness.h"
#include "PresetLibrary.h"

#include <cstring>
#include <limits>

namespace
{
void checkNames (const juce::String& fileName)
{
    using quorvane::PresetFolders;
    const auto stem = PresetFolders::stemOf (fileName);
    const auto category = PresetFolders::categoryOf (fileName);
    const auto display = PresetFolders::displayNameOf (fileName);
    for (const auto* name : { &stem, &category, &display })
        if (! juce::CharPointer_UTF8::isValidString (name->toRawUTF8(), std::numeric_limits<int>::max()))
            fuzz::fail ("preset", "a name derived from a file name is not well-formed UTF-8");
    if (category.length() > stem.length())
        fuzz::fail ("preset", "a category longer than the name it comes from");

    // The save dialog offers the display name, and the name typed there is cleaned.
    const auto cleaned = quorvane::PresetLibrary::cleanName (display);
    if (cleaned.length() > quorvane::PresetLibrary::maxNameLength || cleaned.containsAnyOf ("/\\:"))
        fuzz::fail ("preset", "a cleaned preset name is too long or holds a separator");
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0 && data[0] == 0)
    {
        const auto* end = static_cast<const uint8_t*> (std::memchr (data + 1, 0, size - 1));
        const size_t nameLength = end == nullptr ? size - 1 : (size_t) (end - (data + 1));
        checkNames (juce::String::fromUTF8 (reinterpret_cast<const char*> (data + 1), (int) nameLength));
        const size_t skipped = end == nullptr ? size : (size_t) (end - data) + 1;
        data += skipped;
        size -= skipped;
    }

    auto tree = quorvane::readPresetData (data, size);
    auto& p = fuzz::freshInstrument();
    if (! tree.isValid())
    {
        fuzz::play (p, fuzz::chord(), 1);
        return 0;
    }

    // As the preset bar loads it: the MPE mode stays, the menu entry is the file's.
    const bool inRange = fuzz::valuesInRange (tree);
    {
        const QuorvaneAudioProcessor::ScopedResyncHold hold (p);
        auto& state = p.getValueTreeState().state;
        tree.setProperty (quorvane::kProp_MPEModeOn_ID, state[quorvane::kProp_MPEModeOn_ID], nullptr);
        tree.setProperty (quorvane::kProp_CurrentPreset_ID, 1, nullptr);
        p.replaceState (tree);
        p.requestResync();
    }
    fuzz::playAcceptedState (p, "preset", inRange);
    return 0;
}
