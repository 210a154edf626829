#pragma once
// Every XML document from outside the program (a host's saved state, a preset file, a
// settings file) is read here, and only here. The text is parsed by pugixml, whose
// parser runs in time linear in its input, never recurses, and expands no entity; the
// framework's element tree is then built from the result by an iterative walk that
// enforces the limits below. A refused document yields nothing, so the caller changes
// nothing. The framework's own XML parser never sees bytes from outside.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>
#include <memory>

namespace quorvane
{
// Largest XML text accepted (a saved state is about ten kilobytes; with the longest
// notes it stays below one megabyte).
constexpr std::size_t kMaxUntrustedXmlBytes = 4u * 1024u * 1024u;
// Deepest element nesting accepted; a saved state nests two levels, a settings file four.
constexpr int kMaxUntrustedXmlDepth = 32;
// Elements in one document; a saved state has under a hundred.
constexpr int kMaxUntrustedXmlElements = 16384;
// Attributes on one element (a state's root has about fifty) and in the whole document.
constexpr int kMaxUntrustedXmlAttributesPerElement = 512;
constexpr int kMaxUntrustedXmlAttributes = 16384;
// Longest element or attribute name.
constexpr int kMaxUntrustedXmlNameBytes = 256;
// Entries in a settings file (the editor writes one, the Standalone a handful).
constexpr int kMaxUntrustedSettingsEntries = 1024;
// Largest settings file read (the Standalone's holds the saved state as base64).
constexpr std::size_t kMaxUntrustedSettingsFileBytes = kMaxUntrustedXmlBytes;

// Parses UTF-8 text from outside the program. Returns null when the text is not
// well-formed XML, declares a document type, breaks one of the limits above, repeats
// an attribute on one element, or is not UTF-8; `why`, when given, then receives the
// reason. Reading stops at a zero byte, as a saved state's text ends with one. Only
// elements and their attributes are kept: text, comments and processing instructions
// mean nothing to a state or a settings file.
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, std::size_t numBytes,
                                                     juce::String* why = nullptr);
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, juce::String* why = nullptr);

// The XML inside a state blob as a host stores it (a magic number, the text's length,
// then the UTF-8 text), parsed as above. Null for an empty, foreign or refused blob.
std::unique_ptr<juce::XmlElement> xmlFromUntrustedStateBlob (const void* data, int sizeInBytes,
                                                             juce::String* why = nullptr);

// Why an instrument state from outside (a host's, or a preset's, whatever its root is
// called) must not be restored even though it is well-formed: a parameter given twice
// (which copy would count?). Empty when it may be restored.
juce::String whyUntrustedStateIsRefused (const juce::XmlElement& state);

// Shortens the notes of a state from outside to kMaxPresetNotesLength characters
// (the longest the notes field takes).
// Returns true when they were cut.
bool limitPresetNotes (juce::ValueTree& state);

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
// Anything but FileRead::ok leaves `out` untouched, and `why` (when given) receives the
// reason: the system's own for `unreadable`, describeFileRead's for the others.
FileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out,
                          juce::String* why = nullptr);

// A settings document in the layout the framework's properties file writes:
//   <PROPERTIES><VALUE name="key" val="text"/><VALUE name="key2"><xml .../></VALUE></PROPERTIES>
// where a value given as a child element is kept as that element's one-line XML text.
// Fills `out` (replacing what it held) and returns true; on refusal `out` is untouched
// and `why` receives the reason. A key given twice keeps its last value, as before.
bool readUntrustedSettings (const char* utf8, std::size_t numBytes, juce::PropertySet& out,
                            juce::String* why = nullptr);

// Reads a settings file: a regular file of at most kMaxUntrustedSettingsFileBytes,
// parsed by readUntrustedSettings. A document that is refused is reported as
// FileRead::unreadable with the reason in `why`; `out` changes only on FileRead::ok.
FileRead loadUntrustedSettingsFile (const juce::File& file, juce::PropertySet& out, juce::String* why = nullptr);

// A short description of a refused read, for messages ("it is a device or fifo", ...).
juce::String describeFileRead (FileRead result, std::size_t maxBytes);
} // namespace quorvane
