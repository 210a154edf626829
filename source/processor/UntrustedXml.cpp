#include "UntrustedXml.h"

#include <cerrno>
#include <climits>
#include <cstring>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace quorvane
{
namespace
{
bool startsWith (const char* s, std::size_t n, std::size_t at, const char* prefix, bool ignoreCase = false)
{
    const std::size_t length = std::strlen (prefix);
    if (n - at < length)
        return false;
    for (std::size_t i = 0; i < length; ++i)
    {
        char c = s[at + i];
        if (ignoreCase && c >= 'a' && c <= 'z')
            c = (char) (c - 'a' + 'A');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// Index just past the first `terminator` at or after `from`, or n when there is none.
std::size_t skipPast (const char* s, std::size_t n, std::size_t from, const char* terminator)
{
    const std::size_t length = std::strlen (terminator);
    for (std::size_t i = from; i + length <= n; ++i)
        if (std::memcmp (s + i, terminator, length) == 0)
            return i + length;
    return n;
}
} // namespace

juce::String whyUntrustedXmlIsRefused (const char* s, std::size_t n)
{
    if (s == nullptr || n == 0)
        return "it is empty";
    if (n > kMaxUntrustedXmlBytes)
        return "it is larger than " + juce::String ((juce::int64) (kMaxUntrustedXmlBytes / (1024 * 1024))) + " MB";

    // The parser reads up to the first zero byte.
    n = strnlen (s, n);
    if (! juce::CharPointer_UTF8::isValidString (s, (int) n))
        return "it is not UTF-8 text";

    // A conservative reading of the markup: every start tag not closed by "/>" opens a
    // level and every end tag closes one. A stray '<' inside a tag counts as a new tag,
    // so the count never falls below the parser's own.
    int depth = 0;
    std::size_t i = 0;
    while (i < n)
    {
        if (s[i] != '<')
        {
            ++i;
            continue;
        }
        if (startsWith (s, n, i, "<!--"))
        {
            i = skipPast (s, n, i + 4, "-->");
            continue;
        }
        if (startsWith (s, n, i, "<![CDATA["))
        {
            i = skipPast (s, n, i + 9, "]]>");
            continue;
        }
        if (startsWith (s, n, i, "<!DOCTYPE", true))
            return "it declares a document type (<!DOCTYPE ...>), which no saved state or preset has";
        if (startsWith (s, n, i, "<!"))
            return "it contains a markup declaration (<!...>), which no saved state or preset has";
        if (startsWith (s, n, i, "<?"))
        {
            i = skipPast (s, n, i + 2, "?>");
            continue;
        }

        const bool endTag = startsWith (s, n, i, "</");
        if (! endTag && ++depth > kMaxUntrustedXmlDepth)
            return "its elements nest more than " + juce::String (kMaxUntrustedXmlDepth) + " levels deep";

        // To the end of the tag, skipping quoted attribute values.
        char quote = 0;
        bool selfClosing = false;
        std::size_t j = i + 1;
        for (; j < n; ++j)
        {
            const char c = s[j];
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '<')
                break; // a new tag starts inside this one
            else if (c == '>')
            {
                selfClosing = s[j - 1] == '/';
                ++j;
                break;
            }
        }
        if (endTag)
            depth = depth > 0 ? depth - 1 : 0;
        else if (selfClosing)
            --depth;
        i = j;
    }
    return {};
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const char* utf8, std::size_t numBytes, juce::String* why)
{
    if (auto reason = whyUntrustedXmlIsRefused (utf8, numBytes); reason.isNotEmpty())
    {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    }

    juce::XmlDocument document (juce::String::fromUTF8 (utf8, (int) strnlen (utf8, numBytes)));
    auto xml = document.getDocumentElement();
    const auto error = document.getLastParseError();
    if (xml == nullptr || error.isNotEmpty())
    {
        if (why != nullptr)
            *why = "not valid XML" + (error.isNotEmpty() ? " (" + error + ")" : juce::String());
        return nullptr;
    }
    return xml;
}

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text, juce::String* why)
{
    return parseUntrustedXml (text.toRawUTF8(), text.getNumBytesAsUTF8(), why);
}

std::unique_ptr<juce::XmlElement> xmlFromUntrustedStateBlob (const void* data, int sizeInBytes, juce::String* why)
{
    // The layout the framework writes: a magic number, the text's length, the text.
    constexpr juce::uint32 kMagic = 0x21324356;
    auto refuse = [why] (const juce::String& reason) -> std::unique_ptr<juce::XmlElement>
    {
        if (why != nullptr)
            *why = reason;
        return nullptr;
    };

    if (data == nullptr || sizeInBytes <= 8)
        return refuse ("it is empty or too short to be a saved state");
    if (juce::ByteOrder::littleEndianInt (data) != kMagic)
        return refuse ("it is not a saved state (its first four bytes are not a state's)");

    const auto declared = (juce::int64) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (declared <= 0 || declared > INT_MAX)
        return refuse ("the state gives an impossible length for its text");

    const auto length = (std::size_t) juce::jmin ((juce::int64) sizeInBytes - 8, declared);
    return parseUntrustedXml (static_cast<const char*> (data) + 8, length, why);
}

FileRead readRegularFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& out,
                          juce::String* streamError)
{
#if JUCE_WINDOWS
    if (! file.exists())
        return FileRead::missing;
    if (file.isDirectory())
        return FileRead::folder;
#else
    struct stat info {};
    if (::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == EACCES ? FileRead::denied : FileRead::missing;
    if (S_ISDIR (info.st_mode))
        return FileRead::folder;
    if (! S_ISREG (info.st_mode))
        return FileRead::special;
#endif
    if (file.getSize() > (juce::int64) maxBytes)
        return FileRead::tooLarge;
    if (! file.hasReadAccess())
        return FileRead::denied;

    juce::FileInputStream in (file);
    if (in.failedToOpen())
    {
        if (streamError != nullptr)
            *streamError = in.getStatus().getErrorMessage();
        return FileRead::unreadable;
    }
    // Bounded even if the file grows while it is read.
    juce::MemoryBlock data;
    in.readIntoMemoryBlock (data, (ssize_t) maxBytes + 1);
    if (data.getSize() > maxBytes)
        return FileRead::tooLarge;
    out = std::move (data);
    return FileRead::ok;
}
} // namespace quorvane
