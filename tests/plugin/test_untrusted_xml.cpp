// Every XML document from outside (a host's state, a preset, a settings file) is read
// by one reader that cannot hang, recurse without end or grow faster than its input,
// and a document it refuses changes nothing.
#include "ParameterIDs.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"
#include "UntrustedXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

using namespace quorvane;

namespace
{
// Opens `levels` tags and then closes the same number, so the document is well formed and only its
// depth is extreme: nested (3) gives <a><a><a></a></a></a>. Reserving the final size first keeps
// the 100000-level case to one allocation.
std::string nested (int levels, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    s.reserve ((std::size_t) levels * (open.size() + close.size()));
    for (int i = 0; i < levels; ++i)
        s += open;
    for (int i = 0; i < levels; ++i)
        s += close;
    return s;
}

// A processing instruction inside content, then text: the framework's own parser
// never returns from these eight bytes.
const std::string kEndlessForTheFrameworksParser = "<n><?" "?>M";

// A document type whose entities refer to one another.
const std::string kEntityChain =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"&b;&b;&b;&b;&b;&b;\"><!ENTITY b \"&a;\">]>\n<x>&a;</x>";

// Builds a 32-bit marker, then a 32-bit length counting the text plus its terminating zero, then
// the text and that zero. For "<x/>" the length field is 5 and the block is 13 bytes, the layout
// xmlFromUntrustedStateBlob accepts in the last test.
juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Used as a byte-for-byte fingerprint of the whole state before and after a refused restore.
juce::MemoryBlock saveState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

std::string stateText (juce::AudioProcessor& p)
{
    const auto blob = saveState (p);
    // Drops the eight header bytes (two 32-bit ints, as blobOf writes them) and the trailing zero
    // byte, leaving only the XML text. This assumes the saved state has that same layout.
    return std::string (static_cast<const char*> (blob.getData()) + 8, blob.getSize() - 9);
}

std::string replaceOnce (std::string text, const std::string& what, const std::string& with)
{
    const auto at = text.find (what);
    // A missing search string fails the calling test here rather than letting an unaltered state
    // pass as a crafted case.
    EXPECT_NE (at, std::string::npos) << what;
    if (at != std::string::npos)
        text.replace (at, what.size(), with);
    return text;
}

// The default state with its first PARAM given a second time, with a value of `value`.
std::string stateWithRepeatedParameter (juce::AudioProcessor& p, const std::string& value)
{
    // Copies the first PARAM element up to its "/>" and cuts the copy just after value=". It
    // closes the copy with the new value and inserts it right after the original. For <PARAM
    // id="g" value="1"/> the result is that element followed by <PARAM id="g" value="nan"/>.
    // Anything after value= in the copy is dropped.
    const auto text = stateText (p);
    const auto first = text.find ("<PARAM ");
    const auto end = text.find ("/>", first) + 2;
    auto copy = text.substr (first, end - first);
    const auto valueAt = copy.find ("value=\"");
    copy = copy.substr (0, valueAt + 7) + value + "\"/>";
    return text.substr (0, end) + copy + text.substr (end);
}

// steady_clock does not jump with the system clock, so the one-second bounds measure only the
// call.
double seconds (const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Wraps body in an XML declaration and a PROPERTIES root; the "another root" case below shows that
// other roots are refused.
juce::String settingsText (const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>" + juce::String (body) + "</PROPERTIES>\n";
}
} // namespace

// Each case must be refused within a second, with a reason that holds the given words. The reason
// stays at 160 characters or fewer even for inputs of many megabytes.
TEST (UntrustedXml, RefusesWhatNoStateContainsWithAReason)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* reason; // words the refusal contains
    } cases[] = {
        { "the eight bytes that loop the framework's parser", kEndlessForTheFrameworksParser, "not valid XML" },
        { "nesting 100000 levels", nested (100000), "nest" },
        { "nesting one level too deep", nested (kMaxUntrustedXmlDepth + 1), "nest" },
        { "30000 nested settings elements", "<PROPERTIES>" + nested (30000, "<VALUE>", "</VALUE>") + "</PROPERTIES>", "nest" },
        { "unclosed tags", std::string (50000, '<') + "a", "not valid XML" },
        { "document type with an entity chain", kEntityChain, "document type" },
        { "internal entity", "<!DOCTYPE x [<!ENTITY e \"boom\">]><x a=\"&e;\"/>", "document type" },
        { "an attribute given twice", "<x a=\"1\" b=\"2\" a=\"3\"/>", "twice" },
        { "too many elements", [] {
              // kMaxUntrustedXmlElements children plus the root x, so the document holds one
              // element more than that constant.
              std::string s = "<x>";
              for (int i = 0; i < kMaxUntrustedXmlElements; ++i)
                  s += "<y/>";
              return s + "</x>";
          }(),
          "elements" },
        { "too many attributes on one element", [] {
              std::string s = "<x";
              // The loop uses <=, giving one attribute more than
              // kMaxUntrustedXmlAttributesPerElement.
              for (int i = 0; i <= kMaxUntrustedXmlAttributesPerElement; ++i)
                  s += " a" + std::to_string (i) + "=\"\"";
              return s + "/>";
          }(),
          "attributes" },
        { "too many attributes in all", [] {
              // Spreads 20000 attributes over 100 elements of 200 each.
              std::string s = "<x>";
              for (int e = 0; e < 100; ++e)
              {
                  s += "<y";
                  for (int i = 0; i < 200; ++i)
                      s += " a" + std::to_string (i) + "=\"\"";
                  s += "/>";
              }
              return s + "</x>";
          }(),
          "attributes" },
        { "an overlong name", "<" + std::string (1000, 'n') + "/>", "name" },
        { "not UTF-8", "<x a=\"\xff\xfe\"/>", "UTF-8" },
        { "a surrogate written out", "<x a=\"\xed\xa0\x80\"/>", "UTF-8" },
        { "an overlong form", "<x a=\"\xc0\xaf\"/>", "UTF-8" },
        { "a sequence cut short at the end", "<x a=\"\"/>\xe6\xbc", "UTF-8" },
        { "a reference to a surrogate", "<x a=\"&#xD800;\"/>", "names no character" },
        { "a reference beyond the last character", "<x a=\"&#x110000;\"/>", "names no character" },
        { "a reference far beyond it", "<x a=\"&#99999999;\"/>", "names no character" },
        { "larger than the limit", "<x a=\"" + std::string (kMaxUntrustedXmlBytes, 'a') + "\"/>", "larger" },
        { "empty", "", "empty" },
        { "only a zero byte", std::string (1, '\0') + "<x/>", "empty" },
        { "no element", "<?xml version=\"1.0\"?><!-- nothing -->", "not valid XML" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String why;
        std::unique_ptr<juce::XmlElement> xml;
        // The parse is timed inside the lambda, so a parser that loops or recurses shows up as a
        // failed bound as well as a wrong result.
        EXPECT_LT (seconds ([&] { xml = parseUntrustedXml (c.text.data(), c.text.size(), &why); }), 1.0);
        EXPECT_EQ (xml, nullptr);
        EXPECT_TRUE (why.contains (c.reason)) << why;
        EXPECT_LE (why.length(), 160) << "a refusal quotes at most a little of the input";
    }
}

// A saved state and ordinary markup must give the same tree as juce::parseXML, so switching
// readers changes nothing that loads today.
TEST (UntrustedXml, ReadsStatesAndOrdinaryMarkupAsTheFrameworkWrites)
{
    QuorvaneAudioProcessor p;
    // Markup characters, quotes, a line break, a tab, a two-byte and a four-byte UTF-8 character
    // make the writer escape or reference almost everything.
    p.setProperty (kProp_PresetNotes_ID, juce::String::fromUTF8 ("Caf\xc3\xa9 & \"bar\" <3\n\ttabs \xf0\x9f\x8e\xb8 'q'"));
    const auto text = stateText (p);

    juce::String why;
    const auto ours = parseUntrustedXml (text.data(), text.size(), &why);
    ASSERT_NE (ours, nullptr) << why;
    const auto frameworks = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (frameworks, nullptr);
    EXPECT_TRUE (ours->isEquivalentTo (frameworks.get(), false));
    // The tree rebuilt from our parse must equal the processor's live state, not only the
    // framework's parse.
    EXPECT_TRUE (juce::ValueTree::fromXml (*ours).isEquivalentTo (p.copyCurrentState()));

    // Depth exactly at the limit, one below the refused case. Also a comment holding tags,
    // single-quoted attributes, named and numeric references, a processing instruction, both
    // empty-element forms and a raw newline inside an attribute.
    const std::string ordinary[] = {
        nested (kMaxUntrustedXmlDepth),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <a><a><a> -->\n<x a=\"&lt;b&gt;\" b='&#62;&#x3e;'><?pi x?><y/><z></z></x>",
        "<x a=\"line&#10;break\" b=\"two\nlines\"/>",
        "<?xml version=\"1.0\"?><x/>\0trailing bytes after the zero are not read",
    };
    for (const auto& t : ordinary)
    {
        EXPECT_NE (parseUntrustedXml (t.data(), t.size(), &why), nullptr) << t << ": " << why;
        // juce::String (t.c_str()) stops at the first zero byte, so the framework sees only what
        // precedes it, the same part our reader must stop at. This second call passes no reason
        // pointer.
        EXPECT_TRUE (parseUntrustedXml (t.data(), t.size())->isEquivalentTo (juce::parseXML (juce::String (t.c_str())).get(), false))
            << t;
    }

    // Text means nothing to a state: it is read past, whatever it holds.
    const std::string withText = "<x>text <![CDATA[<c><c>]]> &amp; more<y a=\"1\"/></x>";
    // Text, CDATA and an entity reference appear only as text, so y is the sole child element that
    // comes back.
    const auto xml = parseUntrustedXml (withText.data(), withText.size(), &why);
    ASSERT_NE (xml, nullptr) << why;
    EXPECT_EQ (xml->getNumChildElements(), 1);
    EXPECT_EQ (xml->getChildByName ("y")->getIntAttribute ("a"), 1);
}

// Character references are what the framework writes for every character outside ASCII:
// a state whose notes are long and not in English must load as fast as it saves.
TEST (UntrustedXml, CharacterReferencesReadInLinearTime)
{
    // Sixty thousand copies of one three-byte character; restoring them must finish within a
    // second and give the same string back.
    QuorvaneAudioProcessor p;
    const auto notes = juce::String::repeatedString (juce::String::fromUTF8 ("\xe6\xbc\xa2"), 60000); // 60 000 CJK characters
    p.setProperty (kProp_PresetNotes_ID, notes);
    const auto blob = saveState (p);

    QuorvaneAudioProcessor restored;
    EXPECT_LT (seconds ([&] { restored.setStateInformation (blob.getData(), (int) blob.getSize()); }), 1.0);
    EXPECT_EQ (restored.getValueTreeState().state[kProp_PresetNotes_ID].toString(), notes);

    // Ten megabytes of references are more than any state holds: refused at once.
    std::string huge = "<x a=\"";
    // Eight-byte references appended until the text passes 10 MiB; it must be refused for its
    // size, not parsed slowly.
    while (huge.size() < 10u * 1024u * 1024u)
        huge += "&#28450;";
    huge += "\"/>";
    juce::String why;
    EXPECT_LT (seconds ([&] { EXPECT_EQ (parseUntrustedXml (huge.data(), huge.size(), &why), nullptr); }), 1.0);
    EXPECT_TRUE (why.contains ("larger")) << why;

    // Three megabytes of them, within the limit, parse in well under a second.
    std::string large = "<x a=\"";
    while (large.size() < 3u * 1024u * 1024u)
        large += "&#28450;";
    large += "\"/>";
    std::unique_ptr<juce::XmlElement> xml;
    EXPECT_LT (seconds ([&] { xml = parseUntrustedXml (large.data(), large.size(), &why); }), 1.0);
    ASSERT_NE (xml, nullptr) << why;
    // "<x a=\"" and "\"/>" take 9 bytes, and each 8-byte reference becomes one character, hence
    // (size - 9) / 8.
    EXPECT_EQ (xml->getStringAttribute ("a").length(), (int) (large.size() - 9) / 8);
}

// A host opening a project hands over whatever the project holds. Hostile or ambiguous
// states are refused at once and the instrument keeps everything it had.
TEST (UntrustedXml, HostStateRestoreRefusesHostileDocumentsAndChangesNothing)
{
    // Notes set to "kept" make the repeated-root-attribute case below possible, and before and the
    // re-map flag are the yardsticks each refusal must leave untouched.
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_PresetNotes_ID, "kept");
    const auto before = saveState (p);
    const bool resyncPendingBefore = p.isResyncPending();

    const struct
    {
        const char* name;
        std::string text;
    } cases[] = {
        { "the eight bytes", kEndlessForTheFrameworksParser },
        { "deep nesting", nested (100000) },
        { "an entity chain", kEntityChain },
        { "a parameter given twice, the second copy not a number", stateWithRepeatedParameter (p, "nan") },
        { "a parameter given twice, both in range", stateWithRepeatedParameter (p, "0.5") },
        { "a root attribute given twice", replaceOnce (stateText (p), "presetnotes=\"kept\"", "presetnotes=\"kept\" presetnotes=\"gone\"") },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto blob = blobOf (c.text);
        EXPECT_LT (seconds ([&] { p.setStateInformation (blob.getData(), (int) blob.getSize()); }), 1.0);
        // The whole saved state must stay byte-identical, so a refusal may not apply even part of
        // a document.
        EXPECT_TRUE (saveState (p) == before);
        EXPECT_EQ (p.isResyncPending(), resyncPendingBefore) << "a refused state asks for no re-map";
    }
}

// Notes 100 characters over kMaxPresetNotesLength are cut to exactly that length, both by a host
// restore and by readPresetData.
TEST (UntrustedXml, OverlongNotesAreCutToWhatTheNotesFieldTakes)
{
    QuorvaneAudioProcessor source;
    source.setProperty (kProp_PresetNotes_ID, juce::String::repeatedString ("n", kMaxPresetNotesLength + 100));
    const auto blob = saveState (source);

    QuorvaneAudioProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (p.getValueTreeState().state[kProp_PresetNotes_ID].toString(), juce::String::repeatedString ("n", kMaxPresetNotesLength));

    const auto text = stateText (source);
    const auto preset = readPresetData (text.data(), text.size());
    ASSERT_TRUE (preset.isValid());
    EXPECT_EQ (preset[kProp_PresetNotes_ID].toString().length(), kMaxPresetNotesLength);
}

// The good state at the end shows that these refusals come from the defects, not from a reader
// that refuses everything.
TEST (UntrustedXml, PresetDataRefusalsSayWhy)
{
    QuorvaneAudioProcessor p;
    const struct
    {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        { "the eight bytes", kEndlessForTheFrameworksParser, "not valid XML" },
        { "a parameter given twice", stateWithRepeatedParameter (p, "nan"), "twice" },
        { "a document type", kEntityChain, "document type" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String why;
        EXPECT_FALSE (readPresetData (c.text.data(), c.text.size(), &why).isValid());
        EXPECT_TRUE (why.contains (c.reason)) << why;
    }
    const auto good = stateText (p);
    EXPECT_TRUE (readPresetData (good.data(), good.size()).isValid());
}

TEST (UntrustedXml, SettingsReadAsTheFrameworkWroteThem)
{
    // Written by the framework's properties file, as earlier builds did.
    const auto file = juce::File::createTempFile (".settings");
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // A negative delay means the file is written only by the explicit save() below.
        options.millisecondsBeforeSaving = -1;
        juce::PropertiesFile written (file, options);
        written.setValue ("zoomPercent", 125);
        written.setValue ("text", "a & b < c \"quoted\"");
        juce::XmlElement device ("DEVICESETUP");
        device.setAttribute ("deviceType", "JACK");
        device.setAttribute ("audioOutputChannels", "11");
        // A nested element is stored as escaped text in a val attribute, so the settings reader
        // must hand it back as text that parseUntrustedXml then reads.
        written.setValue ("audioSetup", &device);
        ASSERT_TRUE (written.save());
    }

    juce::PropertySet read;
    juce::String why;
    ASSERT_EQ (loadUntrustedSettingsFile (file, read, &why), FileRead::ok) << why;
    EXPECT_EQ (read.getIntValue ("zoomPercent"), 125);
    EXPECT_EQ (read.getValue ("text"), "a & b < c \"quoted\"");
    const auto device = parseUntrustedXml (read.getValue ("audioSetup"));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getStringAttribute ("deviceType"), "JACK");
    file.deleteFile();
}

TEST (UntrustedXml, HostileSettingsAreRefusedAndChangeNothing)
{
    std::string manyEntries;
    // The loop uses <=, making one entry more than kMaxUntrustedSettingsEntries.
    for (int i = 0; i <= kMaxUntrustedSettingsEntries; ++i)
        manyEntries += "<VALUE name=\"k" + std::to_string (i) + "\" val=\"1\"/>";

    const struct
    {
        const char* name;
        juce::String text;
        const char* reason;
    } cases[] = {
        { "the eight bytes", kEndlessForTheFrameworksParser, "not valid XML" },
        { "30000 nested elements", settingsText (nested (30000, "<VALUE name=\"x\">", "</VALUE>")), "nest" },
        { "an internal entity", "<!DOCTYPE PROPERTIES [<!ENTITY z \"zzzzzzzzzz\">]><PROPERTIES><VALUE name=\"zoomPercent\" val=\"&z;\"/></PROPERTIES>", "document type" },
        { "another root", "<SETTINGS><VALUE name=\"zoomPercent\" val=\"125\"/></SETTINGS>", "not a settings file" },
        { "too many entries", settingsText (manyEntries), "entries" },
        { "a repeated attribute", settingsText ("<VALUE name=\"zoomPercent\" val=\"125\" val=\"150\"/>"), "twice" },
    };
    // Each set starts with zoomPercent at 150 alone; after a refusal it must still hold exactly
    // that, so nothing from a partly read file is merged.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::PropertySet set;
        set.setValue ("zoomPercent", 150);
        juce::String why;
        EXPECT_FALSE (readUntrustedSettings (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), set, &why));
        EXPECT_TRUE (why.contains (c.reason)) << why;
        EXPECT_EQ (set.getAllProperties().size(), 1);
        EXPECT_EQ (set.getIntValue ("zoomPercent"), 150);
    }
}

#if ! JUCE_WINDOWS
// A fifo where a settings file or a preset should be would block a plain open for ever.
TEST (UntrustedXml, SpecialFilesAreRefusedWithoutWaiting)
{
    // createTempFile only picks an unused name, which is then made a folder holding a fifo named
    // like the settings file.
    const auto folder = juce::File::createTempFile ("-special");
    ASSERT_TRUE (folder.createDirectory());
    const auto fifo = folder.getChildFile ("Quorvane.settings");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    juce::PropertySet set;
    set.setValue ("zoomPercent", 150);
    juce::String why;
    // The fifo must be reported as special within a second, so the reader checks the file type
    // before any open that would wait for a writer.
    EXPECT_LT (seconds ([&] { EXPECT_EQ (loadUntrustedSettingsFile (fifo, set, &why), FileRead::special); }), 1.0);
    EXPECT_TRUE (why.contains ("not a regular file")) << why;
    EXPECT_EQ (set.getIntValue ("zoomPercent"), 150);

    EXPECT_LT (seconds ([&] { EXPECT_FALSE (readPresetFile (fifo, &why).isValid()); }), 1.0);
    // /dev/zero is special too and would never end if read; a folder and an absent file each get
    // their own result.
    EXPECT_EQ (loadUntrustedSettingsFile (juce::File ("/dev/zero"), set, &why), FileRead::special);
    EXPECT_EQ (loadUntrustedSettingsFile (folder, set, &why), FileRead::folder);
    EXPECT_EQ (loadUntrustedSettingsFile (folder.getChildFile ("absent"), set, &why), FileRead::missing);
    folder.deleteRecursively();
}
#endif

TEST (UntrustedXml, StateBlobsAreCheckedBeforeParsing)
{
    juce::String why;
    // A null pointer with size 0 is refused before any parse.
    EXPECT_EQ (xmlFromUntrustedStateBlob (nullptr, 0, &why), nullptr);
    const char wrongMagic[12] = { 1, 2, 3, 4, 1, 0, 0, 0, '<', 'x', '/', '>' };
    EXPECT_EQ (xmlFromUntrustedStateBlob (wrongMagic, 12, &why), nullptr);
    EXPECT_TRUE (why.contains ("not a saved state")) << why;

    // A declared length beyond the blob reads only what is there.
    auto blob = blobOf ("<x/>");
    // writeInt stores little-endian, so this sets the low byte of the length field from 5 to 100.
    // The declared length then exceeds the 13-byte block, yet only the bytes present are read and
    // the parse succeeds.
    static_cast<char*> (blob.getData())[4] = 100;
    EXPECT_NE (xmlFromUntrustedStateBlob (blob.getData(), (int) blob.getSize(), &why), nullptr) << why;
}

namespace
{
// Every property and parameter value of a state tree, one per line, as the previous
// release listed them after loading its own files (tests/data/compat/*.expected).
juce::String listing (const juce::ValueTree& tree)
{
    // Lists each catalogued property with line breaks written as \n, keeping one value per line.
    // Then each parameter with its value to 9 decimal places; a parameter missing from the tree
    // lists as 0.
    juce::String out;
    for (const auto& prop : kPropCatalogue)
        out << "prop " << prop.id->toString() << "=" << tree[*prop.id].toString().replace ("\n", "\\n") << "\n";
    for (const auto& spec : kParamCatalogue)
        out << "param " << spec.id << "="
            << juce::String ((double) tree.getChildWithProperty ("id", juce::String (spec.id))["value"], 9) << "\n";
    return out;
}

juce::File compatFile (const char* name)
{
    // The folder is named by the QUORVANE_COMPAT_DATA macro.
    return juce::File (QUORVANE_COMPAT_DATA).getChildFile (name);
}
} // namespace

// A state and a preset written by release 3.2.6 (every parameter off its default, notes
// with markup characters, a line break, a tab and characters beyond ASCII) load exactly
// as that release loaded them.
TEST (UntrustedXml, FilesOfThePreviousReleaseLoadAsTheyDidThere)
{
    juce::MemoryBlock blob;
    ASSERT_TRUE (compatFile ("state-3.2.6.bin").loadFileAsData (blob));
    QuorvaneAudioProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    // The listing after restore must match the stored expected text exactly, character for
    // character.
    EXPECT_EQ (listing (p.copyCurrentState()), compatFile ("state-3.2.6.expected").loadFileAsString());

    juce::String why;
    const auto preset = readPresetFile (compatFile ("preset-3.2.6.vmpreset"), &why);
    ASSERT_TRUE (preset.isValid()) << why;
    EXPECT_EQ (listing (preset), compatFile ("preset-3.2.6.expected").loadFileAsString());

    // What this build writes, the previous release's reader (the framework's parser) reads
    // to the same tree.
    const auto text = stateText (p);
    // This build's output, read back by the framework's parser, must rebuild the same tree.
    const auto frameworks = juce::parseXML (juce::String::fromUTF8 (text.data(), (int) text.size()));
    ASSERT_NE (frameworks, nullptr);
    EXPECT_TRUE (juce::ValueTree::fromXml (*frameworks).isEquivalentTo (p.copyCurrentState()));
}
