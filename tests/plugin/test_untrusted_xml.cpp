// XML from hosts and preset files is checked before the framework's parser sees it.
#include "PluginProcessor.h"
#include "UntrustedXml.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvane;

namespace
{
std::string nested (int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<a>";
    for (int i = 0; i < levels; ++i)
        s += "</a>";
    return s;
}

// A document type whose entities refer to one another: tiny, but expanding it
// takes the parser for ever.
const std::string kEntityChain =
    "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY a \"&b;&b;&b;&b;&b;&b;\"><!ENTITY b \"&a;\">]>\n<x>&a;</x>";

juce::MemoryBlock blobOf (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size() + 1);
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}
} // namespace

TEST (UntrustedXml, RefusesWhatNoStateContains)
{
    const struct
    {
        const char* name;
        std::string text;
        const char* reason; // a word the refusal contains
    } cases[] = {
        { "nesting 100000 levels", nested (100000), "nest" },
        { "nesting one level too deep", nested (kMaxUntrustedXmlDepth + 1), "nest" },
        { "unclosed tags", std::string (50000, '<') + "a", "nest" },
        { "document type with an entity chain", kEntityChain, "document type" },
        { "lower-case doctype", "<!doctype x><x/>", "document type" },
        { "entity declaration", "<x><!ENTITY a \"b\"></x>", "declaration" },
        { "not UTF-8", "<x a=\"\xff\xfe\"/>", "UTF-8" },
        { "empty", "", "empty" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto why = whyUntrustedXmlIsRefused (c.text.data(), c.text.size());
        EXPECT_TRUE (why.contains (c.reason)) << why;
        juce::String parseWhy;
        EXPECT_EQ (parseUntrustedXml (c.text.data(), c.text.size(), &parseWhy), nullptr);
        EXPECT_TRUE (parseWhy.isNotEmpty());
    }
}

TEST (UntrustedXml, AcceptsRealStatesAndOrdinaryMarkup)
{
    QuorvaneAudioProcessor p;
    juce::MemoryBlock block;
    p.getStateInformation (block);
    juce::String why;
    auto fromBlob = xmlFromUntrustedStateBlob (block.getData(), (int) block.getSize(), &why);
    ASSERT_NE (fromBlob, nullptr) << why;
    EXPECT_GT (fromBlob->getNumChildElements(), 50);

    const std::string ordinary[] = {
        nested (kMaxUntrustedXmlDepth),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- <a><a><a> -->\n<x a=\"<b>\" b='>'><![CDATA[<c><c>]]><y/><z></z></x>",
        fromBlob->toString().toStdString(),
    };
    for (const auto& text : ordinary)
    {
        EXPECT_TRUE (whyUntrustedXmlIsRefused (text.data(), text.size()).isEmpty());
        EXPECT_NE (parseUntrustedXml (text.data(), text.size()), nullptr);
    }
}

TEST (UntrustedXml, StateBlobsAreCheckedBeforeParsing)
{
    juce::String why;
    EXPECT_EQ (xmlFromUntrustedStateBlob (nullptr, 0, &why), nullptr);
    const char wrongMagic[12] = { 1, 2, 3, 4, 1, 0, 0, 0, '<', 'x', '/', '>' };
    EXPECT_EQ (xmlFromUntrustedStateBlob (wrongMagic, 12, &why), nullptr);

    const auto deep = blobOf (nested (100000));
    EXPECT_EQ (xmlFromUntrustedStateBlob (deep.getData(), (int) deep.getSize(), &why), nullptr);
    EXPECT_TRUE (why.contains ("nest")) << why;

    const auto entities = blobOf (kEntityChain);
    EXPECT_EQ (xmlFromUntrustedStateBlob (entities.getData(), (int) entities.getSize(), &why), nullptr);
    EXPECT_TRUE (why.contains ("document type")) << why;
}

// In a host, a project holding such a state must neither crash nor freeze the host,
// and the instrument keeps what it had.
TEST (UntrustedXml, HostStateRestoreRefusesHostileDocuments)
{
    QuorvaneAudioProcessor p;
    juce::MemoryBlock before;
    p.getStateInformation (before);

    for (const auto& text : { nested (100000), kEntityChain })
    {
        const auto blob = blobOf (text);
        p.setStateInformation (blob.getData(), (int) blob.getSize());
        juce::MemoryBlock after;
        p.getStateInformation (after);
        EXPECT_TRUE (after == before);
    }
}
