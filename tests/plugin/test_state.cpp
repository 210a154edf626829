// The saved state: the blob a host stores, and what a restore accepts.
#include "PluginProcessor.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace
{
// Each call returns a fresh block, so two saves can be compared byte for byte.
juce::MemoryBlock saveState (QuorvaneAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Skips the 8-byte header (magic, then length) and drops the trailing zero byte. For example, a
// 500-byte blob yields 500 - 9 = 491 bytes of UTF-8 text, so the blob must hold at least 9 bytes.
juce::String xmlOf (const juce::MemoryBlock& blob)
{
    return juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
}

// Builds a blob in the saved layout around any text, so a restore can be fed XML that
// copyXmlToBinary would never write. OutputStream::writeInt writes little-endian, and the length
// field is the text's UTF-8 byte count plus one.
juce::MemoryBlock blobOfText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8() + 1);
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Writes the given number of opening tags, then as many closing tags. For example, 2 gives
// "<a><a></a></a>", and the test below uses 100000 levels.
juce::String nestedElements (int levels)
{
    return juce::String::repeatedString ("<a>", levels) + juce::String::repeatedString ("</a>", levels);
}

// Reads the value in the parameter's own units, not the normalised 0..1 form. That is why drive
// set to a normalised 0.5 reads back here as 50.
float rawValue (QuorvaneAudioProcessor& p, const char* id)
{
    return p.getValueTreeState().getRawParameterValue (id)->load();
}

TEST (SavedState, FreshInstanceBlobLayout)
{
    QuorvaneAudioProcessor p;
    const auto blob = saveState (p);
    const auto* bytes = static_cast<const uint8_t*> (blob.getData());

    // The blob must hold the 8 header bytes, the closing zero and some text, so the indexing below
    // stays in range.
    ASSERT_GT (blob.getSize(), 9u);
    // The magic is checked one byte at a time, which pins its byte order and not only its value.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length is put together little-endian from bytes 4 to 7. It must equal the text alone,
    // leaving out the 8-byte header and the closing zero.
    const uint32_t length = (uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) | ((uint32_t) bytes[7] << 24);
    EXPECT_EQ (length, blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = xmlOf (blob);
    // The declaration and the root tag come first, and the text has no newline, so the whole state
    // is written on one line.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <APVTSQuorvanepluginin "));
    EXPECT_FALSE (text.containsChar ('\n'));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Each property is an attribute of the root, in catalogue order, and the root has no other
    // attributes.
    ASSERT_EQ (xml->getNumAttributes(), kNumProps);
    for (int i = 0; i < kNumProps; ++i)
        EXPECT_EQ (xml->getAttributeName (i), kPropCatalogue[i].id->toString()) << "attribute " << i;
    EXPECT_EQ (xml->getStringAttribute ("presetnotes"), "Preset notes");
    EXPECT_EQ (xml->getStringAttribute ("spring4pos2"), "0.83");
    EXPECT_EQ (xml->getStringAttribute ("etype"), "4");

    // Parameters are stored as PARAM children, one per parameter id.
    juce::StringArray ids;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        ids.add (child->getStringAttribute ("id"));
    }
    ASSERT_EQ (ids.size(), 91);
    EXPECT_EQ (ids[0], "bar0gain");
    EXPECT_EQ (ids[90], "stringtone");
    auto sorted = ids;
    // Passing false makes the sort case-sensitive, so the saved ids must already be in
    // case-sensitive ascending order.
    sorted.sort (false);
    EXPECT_EQ (ids, sorted);
}

// Every parameter and property goes to a changed value, the state is saved into
// a second instance, and the second instance must hold exactly those values.
TEST (SavedState, FullRoundTrip)
{
    QuorvaneAudioProcessor a;
    auto& vts = a.getValueTreeState();
    for (auto* param : a.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param);
        // The new value is 1 - 0.5 * default - 0.13, clamped to 0..1: a default of 0 goes to 0.87
        // and a default of 1 goes to 0.37.
        ranged->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, 1.0f - ranged->getDefaultValue() * 0.5f - 0.13f));
    }
    // Text properties get a fixed sentence. Integer properties go to 0 if their default is 1,
    // otherwise to 1 + i % 3, which is 1, 2 or 3. All other properties get 0.123 + 0.01 * i, so
    // neighbouring entries differ.
    for (int i = 0; i < kNumProps; ++i)
    {
        const auto& prop = kPropCatalogue[i];
        if (prop.kind == PropKind::Text)
            a.setProperty (*prop.id, "Bright bars, slow springs");
        else if (prop.kind == PropKind::Int)
            a.setProperty (*prop.id, (int) prop.def == 1 ? 0 : 1 + i % 3);
        else
            a.setProperty (*prop.id, 0.123 + 0.01 * i);
    }

    const auto blob = saveState (a);
    QuorvaneAudioProcessor b;
    // The state is restored into a fresh instance. Each parameter's raw value and each property is
    // then compared with the values in a.
    b.setStateInformation (blob.getData(), (int) blob.getSize());

    for (auto* param : a.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (param)->paramID;
        EXPECT_EQ (b.getValueTreeState().getRawParameterValue (id)->load(), vts.getRawParameterValue (id)->load()) << id;
    }
    for (int i = 0; i < kNumProps; ++i)
    {
        const auto& id = *kPropCatalogue[i].id;
        EXPECT_EQ (b.getValueTreeState().state[id], vts.state[id]) << id.toString();
    }
}

TEST (SavedState, RestoreAfterEditsBringsBackTheSavedValues)
{
    QuorvaneAudioProcessor p;
    p.setProperty (kProp_CurrentPreset_ID, 3);
    p.setProperty (kProp_PresetNotes_ID, "Night bells");
    const auto blob = saveState (p);

    // These edits come after the save, so a restore must undo every one of them.
    p.getValueTreeState().getParameter ("drive")->setValueNotifyingHost (0.9f);
    p.setProperty (kProp_EType_ID, 2);
    p.setProperty (kProp_CurrentPreset_ID, 0);
    p.setProperty (kProp_PresetNotes_ID, "changed");

    p.setStateInformation (blob.getData(), (int) blob.getSize());
    // Drive was at its default raw value of 0 when saved, so the 0.9 set afterwards is gone. The
    // type goes back to 4, the fresh default seen in the layout test.
    EXPECT_EQ (rawValue (p, "drive"), 0.0f);
    EXPECT_EQ ((int) p.getValueTreeState().state[kProp_EType_ID], 4);
    EXPECT_EQ ((int) p.getValueTreeState().state[kProp_CurrentPreset_ID], 3);
    EXPECT_EQ (p.getValueTreeState().state[kProp_PresetNotes_ID].toString(), "Night bells");
}

// Blobs that fail a check leave the state exactly as it was.
TEST (SavedState, RejectedBlobsChangeNothing)
{
    QuorvaneAudioProcessor source;
    // Drive is moved off its default, so the good blob differs from the state of the fresh
    // instances it is restored into.
    source.getValueTreeState().getParameter ("drive")->setValueNotifyingHost (0.5f);
    const auto good = saveState (source);

    // Copies the good blob and overwrites the four length bytes little-endian. For example,
    // 0x80000010 becomes the bytes 10 00 00 80, setting the top bit.
    auto withLength = [&] (uint32_t length)
    {
        juce::MemoryBlock b (good);
        auto* bytes = static_cast<uint8_t*> (b.getData());
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = (uint8_t) (length >> (8 * i));
        return b;
    };
    auto withMagicByte = [&] (uint8_t value)
    {
        juce::MemoryBlock b (good);
        static_cast<uint8_t*> (b.getData())[3] = value;
        return b;
    };
    // Re-encodes the state under a different root tag with copyXmlToBinary, so the header and
    // length are valid and only the tag is wrong.
    auto otherInstrument = [&]
    {
        auto text = xmlOf (good).replace ("APVTSQuorvanepluginin", "SomeOtherSynthState");
        juce::MemoryBlock b;
        juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), b);
        return b;
    };

    // A size of -1 means the block's own size is passed. Any other value is passed as given, so
    // "eight bytes" hands over the header alone.
    struct Case { const char* what; juce::MemoryBlock data; int size; };
    const Case cases[] = {
        { "eight bytes", juce::MemoryBlock (good.getData(), 8), 8 },
        { "empty", juce::MemoryBlock(), 0 },
        { "other magic", withMagicByte (0x22), (int) good.getSize() },
        { "zero length", withLength (0), (int) good.getSize() },
        { "top bit set", withLength (0x80000010u), (int) good.getSize() },
        { "other root tag", otherInstrument(), -1 },
        { "not xml", juce::MemoryBlock ("VC2!\x05\0\0\0hello", 14), 14 },
        { "nested without end", blobOfText ("<APVTSQuorvanepluginin>" + nestedElements (100000) + "</APVTSQuorvanepluginin>"), -1 },
        { "document type", blobOfText ("<!DOCTYPE x [<!ENTITY a \"&b;&b;\"><!ENTITY b \"&a;\">]><APVTSQuorvanepluginin/>"), -1 },
    };

    // Each case starts from a fresh instance prepared at 48 kHz with a note already playing, so
    // the refusal is tested against a running engine.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuorvaneAudioProcessor p;
        p.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        p.processBlock (buffer, midi);
        const auto before = saveState (p);

        // Rejected input must leave the saved blob exactly as it was.
        p.setStateInformation (c.data.getData(), c.size < 0 ? (int) c.data.getSize() : c.size);
        EXPECT_EQ (saveState (p), before);
        // Nothing is asked of the audio thread: the note plays on at full level.
        EXPECT_FALSE (p.isResyncPending());
        p.processBlock (buffer, midi);
        // A fade still at full level and an active engine show the failed restore neither faded
        // nor halted the audio.
        EXPECT_EQ (p.outputFade.load(), 1.0f);
        EXPECT_TRUE (p.engineActive);
    }
}

// The root tag is matched without regard to case, so drive at a normalised 0.5 comes back as 50.
TEST (SavedState, RootTagInOtherCaseIsAccepted)
{
    QuorvaneAudioProcessor source;
    source.getValueTreeState().getParameter ("drive")->setValueNotifyingHost (0.5f);
    auto text = xmlOf (saveState (source)).replace ("APVTSQuorvanepluginin", "apvtsquorvanePLUGININ");
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (text), blob);

    QuorvaneAudioProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (rawValue (p, "drive"), 50.0f);
}

TEST (SavedState, LengthBeyondTheDataParsesWhatIsThere)
{
    QuorvaneAudioProcessor source;
    source.getValueTreeState().getParameter ("drive")->setValueNotifyingHost (0.25f);
    auto blob = saveState (source);
    auto* bytes = static_cast<uint8_t*> (blob.getData());
    // Byte 5 holds bits 8 to 15 of the length, so the field now claims at least 0x7f00 = 32512
    // bytes. The restore still reads the text that is there, and drive comes back as 25.
    bytes[5] = 0x7f; // claims far more text than follows

    QuorvaneAudioProcessor p;
    p.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (rawValue (p, "drive"), 25.0f);
}

TEST (SavedState, MissingPropertiesReadZeroAndUnknownOnesSurvive)
{
    QuorvaneAudioProcessor source;
    auto xml = juce::parseXML (xmlOf (saveState (source)));
    // One known property is removed, and an unknown attribute and an unknown PARAM child are
    // added.
    xml->removeAttribute ("strikehostsync");
    xml->setAttribute ("futureswitch", 7);
    auto* extra = xml->createNewChildElement ("PARAM");
    extra->setAttribute ("id", "futureknob");
    extra->setAttribute ("value", 0.5);
    // A parameter the text lacks keeps its value.
    xml->removeChildElement (xml->getChildByAttribute ("id", "drive"), true);
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);

    QuorvaneAudioProcessor p;
    p.getValueTreeState().getParameter ("drive")->setValueNotifyingHost (0.3f);
    p.setProperty (kProp_StrikeHostSync_ID, 1);
    p.setStateInformation (blob.getData(), (int) blob.getSize());

    // A property missing from the text is removed even though it was set to 1 before the restore,
    // and reading it gives 0.
    EXPECT_FALSE (p.getValueTreeState().state.hasProperty (kProp_StrikeHostSync_ID));
    EXPECT_EQ (p.propertyValue (prStrikeHostSync), 0.0);
    // Drive keeps the normalised 0.3 set before the restore, read as 30, because its PARAM child
    // was removed from the text.
    EXPECT_EQ (rawValue (p, "drive"), 30.0f);

    // The unknown attribute and child are kept in the state and written out again on the next
    // save. Drive is saved in raw units as 30.
    const auto saved = juce::parseXML (xmlOf (saveState (p)));
    EXPECT_EQ (saved->getIntAttribute ("futureswitch"), 7);
    EXPECT_NE (saved->getChildByAttribute ("id", "futureknob"), nullptr);
    ASSERT_NE (saved->getChildByAttribute ("id", "drive"), nullptr);
    EXPECT_EQ (saved->getChildByAttribute ("id", "drive")->getDoubleAttribute ("value"), 30.0);
}
} // namespace

namespace
{
// Crafted values for types and switches are read as integers without undefined
// conversions: huge types are simply unknown (silent), non-finite switches read 0 and
// come back from a roll's undo as they were.
TEST (RestoredState, CraftedTypesAndSwitchesReadAsIntegers)
{
    QuorvaneAudioProcessor source;
    juce::MemoryBlock blob;
    source.getStateInformation (blob);
    auto xml = juce::parseXML (xmlOf (blob));
    // Types far outside any int range, and switches given as infinity and as a fraction.
    xml->setAttribute ("etype", "1e20");
    xml->setAttribute ("gdtype", "-1e20");
    xml->setAttribute ("gdon", "1");
    xml->setAttribute ("spring0on", "inf");
    xml->setAttribute ("spring1on", "0.7");
    juce::MemoryBlock crafted;
    juce::AudioProcessor::copyXmlToBinary (*xml, crafted);

    QuorvaneAudioProcessor p;
    p.setStateInformation (crafted.getData(), (int) crafted.getSize());
    p.prepareToPlay (48000.0, 512);
    // The huge positive type reads above every known type and the huge negative one below 1; the
    // checks fix only that side of the range.
    EXPECT_GT (p.exciterType, 5);
    EXPECT_LT (p.gateDelayType, 1);
    // "inf" and "0.7" both read as switch value 0.
    EXPECT_EQ (p.propertyInt (prSpring0On), 0);
    EXPECT_EQ (p.propertyInt (prSpring1On), 0);

    // The engine's spring-0 switch is recorded before a randomise with all five flags set and its
    // undo.
    const bool spring0Before = p.barNet.springOn (0);
    p.randomise (true, true, true, true, true);
    p.undoRandomise();
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    // Twenty blocks of 512 samples. The note is sent in the first block only, because the MIDI
    // buffer is cleared after each block, and every output sample must be finite.
    for (int b = 0; b < 20; ++b)
    {
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    }
    EXPECT_EQ (p.barNet.springOn (0), spring0Before) << "the undo brings the switch back as it read";
    // The undo writes back the value the switch was read as, 0.0, not the original "inf" text.
    EXPECT_EQ ((double) p.getValueTreeState().state["spring0on"], 0.0);
}
} // namespace
