/*
 * Turns tuning text, a Scala scale and a keyboard map, into a tuning table and a one-line
 * description, and loads that text from files. loadTuningFile reads a capped number of bytes,
 * decodes them with tuningTextFromBytes and runs them through readTuning only to check them, then
 * hands the text back. readTuning parses the scale, then the map, then builds the table, and stops
 * at the first failure with a reason that names the file part and line. describeTuning turns the
 * resulting TuningReading into a status line.
 */
#include "TuningFiles.h"

#include "UntrustedXml.h"

#include <cstring>
#include <memory>

namespace quorvane
{
namespace
{
juce::String reasonOf (const char* file, const vm::TuningError& error)
{
    const auto message = juce::String (juce::CharPointer_UTF8 (error.message));
    return error.line > 0 ? juce::String (file) + ", line " + juce::String (error.line) + ": " + message
                          : juce::String (file) + ": " + message;
}

juce::String descriptionOf (const vm::ScalaScale& scale)
{
    return tuningTextFromBytes (scale.description, std::strlen (scale.description));
}
} // namespace

// Stops at the first zero byte. Valid UTF-8 is decoded as UTF-8; anything else is read one byte
// per character as code points 0 to 255, so a lone byte 0xE9 becomes U+00E9. Each such character
// takes at most two UTF-8 bytes, which is why twice the size is preallocated.
juce::String tuningTextFromBytes (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*> (data);
    if (bytes == nullptr)
        return {};
    // Text ends at a zero byte, as the framework's strings do.
    if (const void* zero = std::memchr (bytes, 0, size))
        size = (std::size_t) (static_cast<const char*> (zero) - bytes);
    if (size == 0)
        return {};
    if (juce::CharPointer_UTF8::isValidString (bytes, (int) size))
        return juce::String::fromUTF8 (bytes, (int) size);
    juce::String text;
    text.preallocateBytes (size * 2);
    for (std::size_t i = 0; i < size; ++i)
        text += (juce::juce_wchar) (unsigned char) bytes[i];
    return text;
}

TuningReading readTuning (const juce::String& scaleText, const juce::String& mapText, vm::TuningTable* table)
{
    TuningReading reading;
    // The table is cleared first, so a refused reading leaves an empty table rather than the
    // caller's old one.
    if (table != nullptr)
        *table = vm::TuningTable {};
    // With both texts empty, the reading is returned as constructed, and standard keeps its
    // default.
    if (scaleText.isEmpty() && mapText.isEmpty())
        return reading;

    reading.standard = false;
    reading.hasMap = mapText.isNotEmpty();
    // About 14 kB of fixed arrays: off the stack.
    auto scale = std::make_unique<vm::ScalaScale>();
    auto map = std::make_unique<vm::KeyboardMap>();
    vm::TuningError error;

    auto refuse = [&] (const char* file)
    {
        reading.refused = true;
        reading.reason = reasonOf (file, error);
        return reading;
    };

    // A map with no scale is checked and built against 12-tone equal temperament over 1200 cents.
    if (scaleText.isEmpty())
    {
        vm::makeEqualScale (*scale, 12, 1200.0);
        reading.description = "12-tone equal temperament";
    }
    else
    {
        const char* utf8 = scaleText.toRawUTF8();
        if (! vm::parseScalaScale (utf8, scaleText.getNumBytesAsUTF8(), *scale, error))
            return refuse ("scale");
        reading.description = descriptionOf (*scale);
    }
    reading.notes = scale->count;

    if (mapText.isNotEmpty())
    {
        const char* utf8 = mapText.toRawUTF8();
        if (! vm::parseKeyboardMap (utf8, mapText.getNumBytesAsUTF8(), *map, error))
            return refuse ("keyboard map");
    }

    // The table is built into a local and copied out only on success. With no map text, the
    // default-constructed map is used, and a failure here is also reported against the keyboard
    // map.
    vm::TuningTable built;
    if (! vm::buildTuningTable (*scale, *map, built, error))
        return refuse ("keyboard map");
    if (table != nullptr)
        *table = built;
    return reading;
}

juce::String describeTuning (const TuningReading& reading)
{
    if (reading.standard)
        return "Standard tuning";
    if (reading.refused)
        return "Standard tuning (" + reading.reason + ")";
    // For description "Pythagorean", 12 notes and a map, this gives "Pythagorean - 12 notes,
    // keyboard map".
    juce::String text = reading.description.trim();
    if (text.isEmpty())
        text = "Scale without a description";
    text << " - " << reading.notes << (reading.notes == 1 ? " note" : " notes");
    if (reading.hasMap)
        text << ", keyboard map";
    return text;
}

bool loadTuningFile (const juce::File& file, bool isMap, juce::String& text, juce::String& why)
{
    juce::MemoryBlock data;
    juce::String streamError;
    // Every outcome other than ok sets a reason in why and returns false, leaving text untouched.
    switch (readRegularFile (file, vm::kMaxTuningTextBytes, data, &streamError))
    {
        case FileRead::ok:         break;
        case FileRead::missing:    why = "the file does not exist"; return false;
        case FileRead::denied:     why = "the file may not be read"; return false;
        case FileRead::folder:     why = "it is a folder"; return false;
        case FileRead::special:    why = "it is not a regular file"; return false;
        case FileRead::tooLarge:   why = "it is larger than " + juce::String ((int) vm::kMaxTuningTextBytes) + " bytes"; return false;
        case FileRead::unreadable: why = "it cannot be read (" + streamError + ")"; return false;
    }
    // An empty file is refused here, although readTuning would take empty text as standard tuning.
    if (data.getSize() == 0)
    {
        why = "the file is empty";
        return false;
    }

    const auto loaded = tuningTextFromBytes (data.getData(), data.getSize());
    // The text is parsed only to check it, and the caller gets the text, not a table. A map on its
    // own is checked against the equal-tempered scale.
    const auto reading = isMap ? readTuning ({}, loaded) : readTuning (loaded, {});
    if (reading.refused)
    {
        why = reading.reason;
        return false;
    }
    text = loaded;
    return true;
}
} // namespace quorvane
