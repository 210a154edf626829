/*
 * Reads XML text, settings and files that come from outside the program, and refuses anything
 * malformed or oversized before the framework handles it. Bytes come from readRegularFile, which
 * accepts only bounded regular files, or from a state blob. They pass through parseUntrustedXml,
 * which checks size, the zero byte, UTF-8 and any document type before pugixml parses them, and
 * then into TreeBuilder, which copies elements and attributes into a juce::XmlElement tree while
 * counting them against the header's limits. A refusal comes back as null or false, with the
 * reason written into the optional why string. readUntrustedSettings and
 * whyUntrustedStateIsRefused then apply the rules of their own formats to the finished tree.
 */
#include "UntrustedXml.h"

#include "ParameterIDs.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace quorvane
{
namespace
{
// At most this many characters of a value from outside appear in a message.
constexpr int kMaxEchoedCharacters = 40;

// Well-formed UTF-8 only: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing beyond U+10FFFF. The framework's strings count characters and then
// copy bytes, so anything looser handed to them is written past the end of the copy.
// Character references are decoded by the parser into any code point they name, so the
// decoded names and values are checked too, not only the text as it arrived.
bool isStrictUtf8 (const char* s, std::size_t n) noexcept
{
    const auto* p = reinterpret_cast<const unsigned char*> (s);
    std::size_t i = 0;
    while (i < n)
    {
        // ASCII bytes stand alone; any other byte must lead a sequence of one to three
        // continuation bytes.
        const unsigned c = p[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned codePoint = 0;
        // 0xc0 and 0xc1 are left out because they can only start overlong two-byte forms, and 0xf5
        // and above because they start values past U+10FFFF.
        if (c >= 0xc2 && c <= 0xdf)
            extra = 1, codePoint = c & 0x1f;
        else if (c >= 0xe0 && c <= 0xef)
            extra = 2, codePoint = c & 0x0f;
        else if (c >= 0xf0 && c <= 0xf4)
            extra = 3, codePoint = c & 0x07;
        else
            return false;
        // Fewer than extra bytes remain after the lead byte. For example, with n = 3, i = 1 and
        // extra = 2, only index 2 is left, so the sequence is cut short.
        if (n - i <= (std::size_t) extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned next = p[i + (std::size_t) k];
            if ((next & 0xc0) != 0x80)
                return false;
            // Each continuation byte adds six bits. E2 82 AC gives 0x2, then 0x82, then 0x20AC
            // (the euro sign).
            codePoint = (codePoint << 6) | (next & 0x3f);
        }
        // This is the lowest code point that needs this many bytes. E0 80 80 decodes to 0, which
        // is below 0x800, so it is refused as overlong.
        const unsigned smallest = extra == 1 ? 0x80u : extra == 2 ? 0x800u : 0x10000u;
        if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
            return false;
        i += (std::size_t) extra + 1;
    }
    return true;
}

// Used for pugixml's zero-terminated attribute values.
bool isStrictUtf8 (const char* s) noexcept
{
    return isStrictUtf8 (s, std::strlen (s));
}

juce::String echo (const juce::String& text)
{
    return text.length() <= kMaxEchoedCharacters ? text : text.substring (0, kMaxEchoedCharacters) + "...";
}

// The start of a name from the parser, cut where a character ends.
juce::String echo (const char* utf8)
{
    // Scans at most 160 bytes, since 40 characters take at most four bytes each.
    auto n = strnlen (utf8, (std::size_t) kMaxEchoedCharacters * 4);
    // Drops trailing bytes until the prefix is well-formed, so a character split by the cut
    // disappears. A name with no valid prefix echoes as empty.
    while (n > 0 && ! isStrictUtf8 (utf8, n))
        --n;
    return echo (juce::String::fromUTF8 (utf8, (int) n));
}

// Returns false so that bool functions can return it directly. Functions that return pointers pair
// it with nullptr through the comma operator.
bool refuse (juce::String* why, const juce::String& reason)
{
    if (why != nullptr)
        *why = reason;
    return false;
}

bool isAcceptableName (const char* name)
{
    // The limit plus one lets a name that is too long show up as too long without scanning all of
    // it.
    const auto length = strnlen (name, (std::size_t) kMaxUntrustedXmlNameBytes + 1);
    return length > 0 && length <= (std::size_t) kMaxUntrustedXmlNameBytes && isStrictUtf8 (name, length)
        && juce::XmlElement::isValidXmlName (juce::StringRef (name));
}

// Builds the framework's element tree from pugixml's, depth first with an explicit
// stack, so that no input can exhaust the call stack, and counts as it goes. Children
// are walked last to first and prepended, since appending to the framework's lists
// walks them from the start each time.
class TreeBuilder
{
public:
    // Returns null on any refusal. The partly built tree is then freed through top.
    std::unique_ptr<juce::XmlElement> build (const pugi::xml_node& root, juce::String* why)
    {
        auto top = makeElement (root, why);
        if (top == nullptr)
            return nullptr;

        struct Pending
        {
            pugi::xml_node node;
            juce::XmlElement* element;
            int depth;
        };
        std::vector<Pending> stack;
        // The root counts as depth 1, so nesting of up to kMaxUntrustedXmlDepth levels is
        // accepted.
        stack.push_back ({ root, top.get(), 1 });

        while (! stack.empty())
        {
            // The entry is copied, not referenced, because pop_back and the push_back below would
            // invalidate a reference.
            const auto pending = stack.back();
            stack.pop_back();

            for (auto child = pending.node.last_child(); child; child = child.previous_sibling())
            {
                // Text, comments and processing instructions mean nothing to a state or a
                // settings file and are not kept.
                if (child.type() != pugi::node_element)
                    continue;

                // For example, a child of an element at depth 32 would sit at depth 33 and is
                // refused before it is built.
                if (pending.depth + 1 > kMaxUntrustedXmlDepth)
                {
                    refuse (why, "its elements nest more than " + juce::String (kMaxUntrustedXmlDepth) + " levels deep");
                    return nullptr;
                }
                auto element = makeElement (child, why);
                if (element == nullptr)
                    return nullptr;
                // The parent takes ownership of the child. The raw pointer is kept only so the
                // child's own children can be attached later.
                auto* raw = element.release();
                pending.element->prependChildElement (raw);
                stack.push_back ({ child, raw, pending.depth + 1 });
            }
        }
        return top;
    }

private:
    // Counts every element, the root included, across the whole document, because one builder
    // serves one parse.
    bool count (juce::String* why)
    {
        if (++elements <= kMaxUntrustedXmlElements)
            return true;
        return refuse (why, "it has more than " + juce::String (kMaxUntrustedXmlElements) + " elements");
    }

    std::unique_ptr<juce::XmlElement> makeElement (const pugi::xml_node& node, juce::String* why)
    {
        if (! count (why))
            return nullptr;
        if (! isAcceptableName (node.name()))
        {
            refuse (why, "an element has an unusable name (" + echo (node.name()) + ")");
            return nullptr;
        }

        // Every attribute name once: which of two copies would count is anybody's guess.
        names.clear();
        // names is reused between elements. Its pointers point into the pugixml document, which
        // outlives this call.
        for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
        {
            // Checked before the attribute is added, so the 513th attribute on an element is the
            // first to be refused.
            if ((int) names.size() >= kMaxUntrustedXmlAttributesPerElement)
            {
                refuse (why, "an element has more than " + juce::String (kMaxUntrustedXmlAttributesPerElement) + " attributes");
                return nullptr;
            }
            // Unlike names, this counter is never reset, so it limits the document as a whole.
            if (++attributes > kMaxUntrustedXmlAttributes)
            {
                refuse (why, "it has more than " + juce::String (kMaxUntrustedXmlAttributes) + " attributes");
                return nullptr;
            }
            if (! isAcceptableName (attribute.name()))
            {
                refuse (why, "an attribute has an unusable name (" + echo (attribute.name()) + ")");
                return nullptr;
            }
            // Names are checked through isAcceptableName. Values need their own check because
            // decoded references can produce bytes that are not strict UTF-8.
            if (! isStrictUtf8 (attribute.value()))
            {
                refuse (why, "the attribute " + echo (attribute.name()) + " holds a character reference that names no character");
                return nullptr;
            }
            names.push_back (attribute.name());
        }
        // Sorting places equal names next to each other, so a single pass finds a repeat in k log
        // k time.
        std::sort (names.begin(), names.end(), [] (const char* a, const char* b) { return std::strcmp (a, b) < 0; });
        const auto repeated = std::adjacent_find (names.begin(), names.end(),
                                                  [] (const char* a, const char* b) { return std::strcmp (a, b) == 0; });
        if (repeated != names.end())
        {
            refuse (why, "the element <" + echo (node.name()) + "> gives the attribute " + echo (*repeated) + " twice");
            return nullptr;
        }

        // Only names and values that passed the checks above reach the framework's string
        // conversion.
        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (node.name()));
        for (auto attribute = node.first_attribute(); attribute; attribute = attribute.next_attribute())
            element->setAttribute (juce::Identifier (attribute.name()), juce::String::fromUTF8 (attribute.value()));
        return element;
    }

    int elements = 0;
    int attributes = 0;
    std::vector<const char*> names;
};
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, std::size_t numBytes, juce::String* why)
{
    if (utf8 == nullptr || numBytes == 0)
        return refuse (why, "it is empty"), nullptr;
    // The size is checked on the length the caller gave, before anything is scanned. For example,
    // 4 MB plus one byte is refused here.
    if (numBytes > kMaxUntrustedXmlBytes)
        return refuse (why, "it is larger than " + juce::String ((juce::int64) (kMaxUntrustedXmlBytes / (1024 * 1024))) + " MB"),
               nullptr;

    // A saved state's text ends with a zero byte; nothing after it is read.
    numBytes = strnlen (utf8, numBytes);
    // Text that begins with a zero byte counts as empty.
    if (numBytes == 0)
        return refuse (why, "it is empty"), nullptr;
    if (! isStrictUtf8 (utf8, numBytes))
        return refuse (why, "it is not UTF-8 text"), nullptr;

    // Character and the five predefined entity references are decoded. Attribute values are kept exactly as written (no white-space folding), as the
    // instrument has always read them. A document type is parsed only to be refused.
    pugi::xml_document document;
    // Passing these flags alone leaves off the other pugixml defaults. parse_doctype keeps a
    // document type as a node so the loop below can find it.
    const auto result = document.load_buffer (utf8, numBytes,
                                              pugi::parse_escapes | pugi::parse_doctype,
                                              pugi::encoding_utf8);
    if (! result)
        return refuse (why, juce::String ("not valid XML (") + result.description() + " at byte "
                                + juce::String ((juce::int64) result.offset) + ")"),
               nullptr;

    // A document type can only appear at the top level, so only the document's direct children are
    // searched.
    for (auto node = document.first_child(); node; node = node.next_sibling())
        if (node.type() == pugi::node_doctype)
            return refuse (why, "it declares a document type (<!DOCTYPE ...>), which no saved state or preset has"),
                   nullptr;

    const auto root = document.document_element();
    if (! root)
        return refuse (why, "it holds no element"), nullptr;

    // A new builder for each parse starts the element and attribute counts at zero.
    TreeBuilder builder;
    return builder.build (root, why);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, juce::String* why)
{
    // The byte count excludes the terminating zero.
    return parseUntrustedXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), why);
}

std::unique_ptr<juce::XmlElement> xmlFromUntrustedStateBlob (const void* data, int sizeInBytes, juce::String* why)
{
    // The layout the framework writes: a magic number, the text's length, the text.
    constexpr juce::uint32 kMagic = 0x21324356;

    // The header takes eight bytes, so a blob needs at least one more byte to hold any text.
    if (data == nullptr || sizeInBytes <= 8)
        return refuse (why, "it is empty or too short to be a saved state"), nullptr;
    if (juce::ByteOrder::littleEndianInt (data) != kMagic)
        return refuse (why, "it is not a saved state (its first four bytes are not a state's)"), nullptr;

    // The length is read as unsigned 32 bits and widened, so values above INT_MAX show up as such
    // instead of turning negative.
    const auto declared = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0 || declared > INT_MAX)
        return refuse (why, "the state gives an impossible length for its text"), nullptr;

    // Parses whichever is shorter, the declared length or the bytes present. For 108 bytes
    // declaring 500, 100 bytes are parsed; declaring 50, 50 are.
    const auto length = (std::size_t) juce::jmin ((juce::int64) sizeInBytes - 8, declared);
    return parseUntrustedXml (static_cast<const char*> (data) + 8, length, why);
}

juce::String whyUntrustedStateIsRefused (const juce::XmlElement& state)
{
    static const juce::Identifier idKey { "id" };
    std::vector<juce::String> ids;
    // Only direct PARAM children that carry an id are compared. An empty id given twice also
    // counts as a repeat.
    for (const auto* child : state.getChildWithTagNameIterator ("PARAM"))
        if (child->hasAttribute (idKey))
            ids.push_back (child->getStringAttribute (idKey));

    std::sort (ids.begin(), ids.end());
    const auto repeated = std::adjacent_find (ids.begin(), ids.end());
    // After sorting, this reports the first duplicate in sort order.
    if (repeated != ids.end())
        return "the parameter " + echo (*repeated) + " is given twice";
    return {};
}

bool limitPresetNotes (juce::ValueTree& state)
{
    const auto* notes = state.getPropertyPointer (kProp_PresetNotes_ID);
    // Nothing is done for a missing property, a property that is not a string, or notes that
    // already fit. Length is counted in characters.
    if (notes == nullptr || ! notes->isString() || notes->toString().length() <= kMaxPresetNotesLength)
        return false;
    state.setProperty (kProp_PresetNotes_ID, notes->toString().substring (0, kMaxPresetNotesLength), nullptr);
    return true;
}

bool readUntrustedSettings (const char* utf8, std::size_t numBytes, juce::PropertySet& out, juce::String* why)
{
    const auto xml = parseUntrustedXml (utf8, numBytes, why);
    if (xml == nullptr)
        return false;
    // The tag name has passed the name checks, and echo caps it for the message.
    if (! xml->hasTagName ("PROPERTIES"))
        return refuse (why, "it is not a settings file (its root element is <" + echo (xml->getTagName()) + ">)");

    static const juce::Identifier nameKey { "name" }, valueKey { "val" };
    std::map<juce::String, juce::String> entries;
    int numEntries = 0;
    for (const auto* e : xml->getChildWithTagNameIterator ("VALUE"))
    {
        // Every VALUE element counts towards the limit, including those skipped below for having
        // no name.
        if (++numEntries > kMaxUntrustedSettingsEntries)
            return refuse (why, "it has more than " + juce::String (kMaxUntrustedSettingsEntries) + " entries");
        const auto name = e->getStringAttribute (nameKey);
        if (name.isEmpty())
            continue;
        // A value stored as XML is kept as its text, which its reader parses again here.
        const auto* inner = e->getFirstChildElement();
        // A later entry with the same name replaces the earlier one in the map. The child is
        // written as one line with no header.
        entries[name] = inner != nullptr
                            ? inner->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                            : e->getStringAttribute (valueKey);
    }

    // Every refusal happens before this point, so out is replaced in one locked step or not
    // touched at all.
    const juce::ScopedLock sl (out.getLock());
    out.getAllProperties().clear();
    out.getAllProperties().addMap (entries);
    return true;
}

FileRead loadUntrustedSettingsFile (const juce::File& file, juce::PropertySet& out, juce::String* why)
{
    juce::MemoryBlock data;
    const auto read = readRegularFile (file, kMaxUntrustedSettingsFileBytes, data, why);
    if (read != FileRead::ok)
        return read;
    // A document that parses badly is reported as unreadable. Its specific reason is already in
    // why.
    if (! readUntrustedSettings (static_cast<const char*> (data.getData()), data.getSize(), out, why))
        return FileRead::unreadable;
    return FileRead::ok;
}

juce::String describeFileRead (FileRead result, std::size_t maxBytes)
{
    switch (result)
    {
        case FileRead::ok:         return {};
        case FileRead::missing:    return "it does not exist";
        case FileRead::denied:     return "it may not be read";
        case FileRead::folder:     return "it is a folder";
        case FileRead::special:    return "it is a device, fifo or other special file, not a regular file";
        case FileRead::tooLarge:   return "it is larger than " + juce::String ((juce::int64) maxBytes) + " bytes";
        case FileRead::unreadable: return "it cannot be read";
    }
    // Reached only for a value outside the listed enumerators.
    return "it cannot be read";
}

namespace
{
FileRead readRegularFileOnly (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out,
                              juce::String* streamError)
{
#if JUCE_WINDOWS
    if (! file.exists())
        return FileRead::missing;
    if (file.isDirectory())
        return FileRead::folder;
    // Checked up front; the read below also reads one byte past the limit so that a file that grew
    // can still be detected.
    if (file.getSize() > (juce::int64) maxBytes)
        return FileRead::tooLarge;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        if (streamError != nullptr)
            *streamError = in.getStatus().getErrorMessage();
        return FileRead::unreadable;
    }
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
#else
    // Opened without blocking and checked on the open descriptor, so that a fifo, or a
    // file replaced by one between a look and the opening, can never hold the caller.
    const auto path = file.getFullPathName();
    // O_NONBLOCK makes opening a fifo with no writer return at once instead of waiting, and
    // O_NOCTTY keeps a terminal device from becoming the controlling terminal.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        const int error = errno;
        // ENOTDIR means some part of the path is not a folder.
        if (error == ENOENT || error == ENOTDIR)
            return FileRead::missing;
        if (error == EACCES || error == EPERM)
            return FileRead::denied;
        if (error == ENXIO)
            return FileRead::special; // a socket or a fifo without a reader
        if (streamError != nullptr)
            *streamError = std::strerror (error);
        return FileRead::unreadable;
    }

    struct stat info {};
    auto result = FileRead::ok;
    // The checks run on the open descriptor, so they describe the very file that will be read,
    // even if the path was swapped.
    if (::fstat (fd, &info) != 0)
        result = FileRead::unreadable;
    else if (S_ISDIR (info.st_mode))
        result = FileRead::folder;
    else if (! S_ISREG (info.st_mode))
        result = FileRead::special;
    else if ((std::uint64_t) info.st_size > (std::uint64_t) maxBytes)
        result = FileRead::tooLarge;

    juce::MemoryBlock data;
    if (result == FileRead::ok)
    {
        // Bounded even if the file grows while it is read.
        data.setSize (juce::jmin ((std::size_t) info.st_size, maxBytes) + 1);
        std::size_t got = 0;
        while (got < data.getSize())
        {
            const auto n = ::read (fd, static_cast<char*> (data.getData()) + got, data.getSize() - got);
            // A read interrupted by a signal is retried instead of being treated as a failure.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
            {
                if (streamError != nullptr)
                    *streamError = std::strerror (errno);
                result = FileRead::unreadable;
                break;
            }
            // Zero means end of file. A file that shrank yields what was read.
            if (n == 0)
                break;
            got += (std::size_t) n;
        }
        // Shrinks the buffer to the bytes actually read.
        data.setSize (got);
    }
    ::close (fd);
    if (result != FileRead::ok)
        return result;
#endif
    // The extra byte of room means that a size over maxBytes here shows the file grew while it was
    // read.
    if (data.getSize() > maxBytes)
        return FileRead::tooLarge;
    // out is assigned only here, so every other result leaves it untouched.
    out = std::move (data);
    return FileRead::ok;
}
} // namespace

FileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out, juce::String* why)
{
    juce::String streamError;
    const auto result = readRegularFileOnly (file, maxBytes, out, &streamError);
    if (result != FileRead::ok && why != nullptr)
        *why = streamError.isNotEmpty() ? streamError : describeFileRead (result, maxBytes);
    return result;
}
} // namespace quorvane
