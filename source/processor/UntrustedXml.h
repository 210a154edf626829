#pragma once
// XML from outside the program (a host's saved state, a preset file) is checked
// before the framework's parser sees it. The parser recurses once per nesting level
// and expands entities that a document type declares, so a small crafted file could
// otherwise exhaust the stack or run without end. No state or preset of ours declares
// a document type or nests deeper than a few levels.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace quorvane
{
// Deepest element nesting accepted; a saved state nests two levels.
constexpr int kMaxUntrustedXmlDepth = 32;
// Largest XML text accepted (a saved state is about ten kilobytes).
constexpr std::size_t kMaxUntrustedXmlBytes = 16u * 1024u * 1024u;

// Why the UTF-8 text must not be handed to the parser, or an empty string when it
// may be: too large, not UTF-8, a document type or other declaration, or nesting
// deeper than kMaxUntrustedXmlDepth. Reading stops at a zero byte, as the parser's does.
juce::String whyUntrustedXmlIsRefused (const char* utf8, std::size_t numBytes);

// Checks, then parses. Returns null when the text is refused or is not well-formed
// XML; `why`, when given, then receives the reason.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, std::size_t numBytes,
                                                     juce::String* why = nullptr);
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, juce::String* why = nullptr);

// What became of reading a file from outside the program.
enum class FileRead
{
    ok,
    missing,
    denied,
    folder,
    special,  // a device, fifo or other special file
    tooLarge, // more than maxBytes
    unreadable
};

// Reads a file from outside the program into `out` only when it is a regular file of
// at most maxBytes: a device (/dev/zero never ends), a fifo (blocks without a writer)
// or any other special file is refused before it is opened, also through a link.
// Anything but FileRead::ok leaves `out` untouched; for `unreadable`, `streamError`
// (when given) receives the system's reason.
FileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out,
                          juce::String* streamError = nullptr);

// The XML inside a state blob as a host stores it (a magic number, the text's length,
// then the UTF-8 text), checked as above. Null for an empty, foreign or refused blob.
std::unique_ptr<juce::XmlElement> xmlFromUntrustedStateBlob (const void* data, int sizeInBytes,
                                                             juce::String* why = nullptr);
} // namespace quorvane
