// The renderer's MIDI file reader: what it accepts, what it refuses and why, and that
// well-formed files give the events the framework's own reader gives them.
#include "MidiFileReader.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Each int is cast to a byte and keeps only its low 8 bits, so character literals and status
// values up to 0xff can be mixed in one list.
void append (Bytes& out, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        out.push_back ((std::uint8_t) b);
}

Bytes bytesOf (std::initializer_list<int> list)
{
    Bytes out;
    append (out, list);
    return out;
}

// Writes a MIDI variable-length quantity: 7 bits per byte, most significant group first, with the
// high bit set on every byte but the last. The do-while makes zero come out as the single byte
// 0x00. Example: 480 splits low-first into 0x60 and 0x03 and is written as 0x83 0x60. Five groups
// cover any 32-bit value.
void appendVariableLength (Bytes& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int n = 0;
    do
    {
        groups[n++] = (std::uint8_t) (value & 0x7f);
        value >>= 7;
    } while (value != 0);
    while (n > 0)
    {
        --n;
        out.push_back ((std::uint8_t) (groups[n] | (n > 0 ? 0x80 : 0)));
    }
}

// Writes the low `bytes` bytes of value, most significant first; 6 in four bytes gives 00 00 00
// 06.
void appendBigEndian (Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back ((std::uint8_t) (value >> (8 * i)));
}

// A track's body: (delta, bytes) pairs; an end-of-track meta event is appended.
struct Event
{
    std::uint32_t delta;
    Bytes bytes;
};

// Each event's bytes are copied exactly as given, so a test can write running status or malformed
// data on purpose. Every body ends with a zero-delta end-of-track event.
Bytes trackBody (const std::vector<Event>& events)
{
    Bytes body;
    for (const auto& e : events)
    {
        appendVariableLength (body, e.delta);
        body.insert (body.end(), e.bytes.begin(), e.bytes.end());
    }
    append (body, { 0x00, 0xff, 0x2f, 0x00 });
    return body;
}

// The header is "MThd", a length of 6, then format, track count and division, each as 16 bits. The
// division is masked to 16 bits so SMPTE values such as 0xe728 pass through unchanged. Each track
// chunk's length is its body's real size.
Bytes midiFile (const std::vector<std::vector<Event>>& tracks, int division = 480, int format = 1)
{
    Bytes file;
    append (file, { 'M', 'T', 'h', 'd' });
    appendBigEndian (file, 6, 4);
    appendBigEndian (file, (std::uint32_t) format, 2);
    appendBigEndian (file, (std::uint32_t) tracks.size(), 2);
    appendBigEndian (file, (std::uint32_t) division & 0xffff, 2);
    for (const auto& t : tracks)
    {
        const auto body = trackBody (t);
        append (file, { 'M', 'T', 'r', 'k' });
        appendBigEndian (file, (std::uint32_t) body.size(), 4);
        file.insert (file.end(), body.begin(), body.end());
    }
    return file;
}

// The result of one read: whether it succeeded, the reason given on refusal, and the song that was
// filled in.
struct Read
{
    bool ok = false;
    juce::String why;
    quorvane::MidiFileSong song;
};

Read readBytes (const Bytes& file)
{
    Read r;
    // The reason pointer is passed so that a refusal's message is captured in why.
    r.ok = quorvane::readMidiFileBytes (file.data(), file.size(), r.song, &r.why);
    return r;
}

// The played events as (seconds, bytes).
std::vector<std::pair<double, Bytes>> eventsOf (const quorvane::MidiFileSong& song)
{
    std::vector<std::pair<double, Bytes>> list;
    for (const auto& e : song.events)
        list.emplace_back (e.seconds, Bytes (song.dataOf (e), song.dataOf (e) + e.size));
    return list;
}

// What the framework's reader makes of a file: every track with matching note-offs,
// times through the tempo map, meta events dropped, all tracks merged in time order.
std::vector<std::pair<double, Bytes>> frameworkEventsOf (const Bytes& file)
{
    juce::MidiFile midi;
    juce::MemoryInputStream in (file.data(), file.size(), false);
    // The second argument asks the framework to add matching note-offs. A file it cannot read
    // gives an empty list.
    if (! midi.readFrom (in, true))
        return {};
    // Ticks become seconds here through the file's tempo map, so the comparison covers timing as
    // well as bytes.
    midi.convertTimestampTicksToSeconds();
    juce::MidiMessageSequence merged;
    for (int t = 0; t < midi.getNumTracks(); ++t)
        for (const auto* holder : *midi.getTrack (t))
            if (! holder->message.isMetaEvent())
                merged.addEvent (holder->message);
    // Tracks were added one after another, so sorting is needed to interleave them by time.
    merged.sort();
    std::vector<std::pair<double, Bytes>> list;
    for (const auto* holder : merged)
    {
        const auto& m = holder->message;
        list.emplace_back (m.getTimeStamp(), Bytes (m.getRawData(), m.getRawData() + m.getRawDataSize()));
    }
    return list;
}

// Key 60 struck at velocity 100 and released at velocity 64 on the first channel.
const Bytes noteOn60 { 0x90, 60, 100 };
const Bytes noteOff60 { 0x80, 60, 64 };

//==============================================================================
TEST (MidiFileReader, RefusesWhatIsNotAPlayableFile)
{
    // One note held for 480 ticks, one beat at the default division.
    const auto note = std::vector<Event> { { 0, noteOn60 }, { 480, noteOff60 } };
    auto trailing = midiFile ({ note });
    trailing.push_back (0);
    auto truncated = midiFile ({ note });
    // Cutting three bytes removes most of the end-of-track event, so the chunk claims more bytes
    // than the file holds.
    truncated.resize (truncated.size() - 3);
    auto twoTracksFormat0 = midiFile ({ note, note }, 480, 0);
    auto noTrackChunks = midiFile ({ note });
    // The header takes 8 + 6 bytes, so byte 14 is the first letter of the first track chunk's ID.
    noTrackChunks[14] = 'X'; // "MTrk" becomes "XTrk": a chunk of another kind

    struct Case
    {
        const char* name;
        Bytes file;
        const char* reason;
    };
    // Each reason is only required to be part of the message. In the tempo cases 0xffffff
    // microseconds per beat is about 3.6 bpm and 1 microsecond is 60 000 000 bpm. 0xe700 asks for
    // SMPTE timing with zero ticks per frame.
    const std::vector<Case> cases {
        { "empty", {}, "empty" },
        { "text", Bytes (40, 'x'), "not a standard MIDI file" },
        { "header only", Bytes { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1 }, "not a standard MIDI file" },
        { "bytes after the tracks", trailing, "not a standard MIDI file" },
        { "a track cut short", truncated, "not a standard MIDI file" },
        { "format 0 with two tracks", twoTracksFormat0, "not a standard MIDI file" },
        { "no track chunk", noTrackChunks, "no tracks" },
        { "division zero", midiFile ({ note }, 0), "time division of zero" },
        { "SMPTE without ticks per frame", midiFile ({ note }, 0xe700), "time that cannot be played" },
        { "tempo too slow", midiFile ({ { { 0, { 0xff, 0x51, 0x03, 0xff, 0xff, 0xff } }, { 0, noteOn60 } } }), "20 to 999 bpm" },
        { "tempo too fast", midiFile ({ { { 0, { 0xff, 0x51, 0x03, 0x00, 0x00, 0x01 } }, { 0, noteOn60 } } }), "20 to 999 bpm" },
        { "tempo of two bytes", midiFile ({ { { 0, { 0xff, 0x51, 0x02, 0x07, 0xa1 } }, { 0, noteOn60 } } }), "nothing readable" },
        { "time signature 4/2^127", midiFile ({ { { 0, { 0xff, 0x58, 0x04, 0x04, 0x7f, 0x18, 0x08 } }, { 0, noteOn60 } } }), "time signature" },
        { "time signature 0/4", midiFile ({ { { 0, { 0xff, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08 } }, { 0, noteOn60 } } }), "time signature" },
        { "only meta events", midiFile ({ { { 0, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 } } } }), "no notes or other events" },
        { "only an escape event", midiFile ({ { { 0, { 0xf7, 0x02, 0x90, 0x3c } } } }), "no notes or other events" },
    };
    for (const auto& c : cases)
    {
        quorvane::MidiFileSong song;
        // 77 is a value the reader would not leave behind, so it shows whether a refused file
        // still wrote into the song.
        song.firstTempo = 77.0;
        juce::String why;
        EXPECT_FALSE (quorvane::readMidiFileBytes (c.file.data(), c.file.size(), song, &why)) << c.name;
        EXPECT_TRUE (why.contains (c.reason)) << c.name << ": " << why;
        EXPECT_EQ (song.firstTempo, 77.0) << c.name << ": a refusal changed the output";
        // Refusal messages are held to 200 characters.
        EXPECT_LE (why.length(), 200) << c.name;
    }
}

// 0x07a120 is 500 000 microseconds per beat (120 bpm) and 0x0f4240 is 1 000 000 (60 bpm). The
// note-on at tick 480 is 0.5 s. The note-off at tick 1440 is 960 ticks at 120 bpm (1 s) plus 480
// ticks at 60 bpm (1 s), which is 2 s. The controller at tick 1920 comes at 3 s. Meta events are
// not counted, which leaves three events.
TEST (MidiFileReader, ReadsTempoMetreAndTimes)
{
    // 120 bpm for two beats (1 s), then 60 bpm: beat 3 falls at 2 s; a time signature
    // in the conductor track, notes in another track.
    const auto file = midiFile ({ { { 0, { 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20 } },
                                    { 0, { 0xff, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08 } },
                                    { 960, { 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40 } } },
                                  { { 480, noteOn60 }, { 960, noteOff60 }, { 480, { 0xb0, 1, 64 } } } });
    const auto r = readBytes (file);
    ASSERT_TRUE (r.ok) << r.why;
    EXPECT_DOUBLE_EQ (r.song.firstTempo, 120.0);
    EXPECT_EQ (r.song.timeSigNumerator, 6);
    EXPECT_EQ (r.song.timeSigDenominator, 8);
    const auto events = eventsOf (r.song);
    ASSERT_EQ (events.size(), 3u);
    EXPECT_DOUBLE_EQ (events[0].first, 0.5);
    EXPECT_DOUBLE_EQ (events[1].first, 2.0);
    EXPECT_DOUBLE_EQ (events[2].first, 3.0);
    EXPECT_EQ (events[2].second, (Bytes { 0xb0, 1, 64 }));
    EXPECT_DOUBLE_EQ (r.song.lastEventSeconds, 3.0);
}

// Running-status data bytes come out with the last status byte restored. A system-exclusive event
// is kept with its length field removed. An escape event is dropped without clearing running
// status, so 64 80 still becomes a note-on.
TEST (MidiFileReader, ReadsRunningStatusSysexAndSkipsEscapes)
{
    const auto file = midiFile ({ { { 0, noteOn60 },
                                    { 10, { 62, 90 } },               // running status
                                    { 0, { 0xf0, 0x03, 0x7e, 0x01, 0xf7 } },
                                    { 0, { 0xf7, 0x02, 0xf8, 0xfa } },  // escape: not played
                                    { 0, { 64, 80 } },                 // running status survives
                                    { 0, { 0xc0, 5 } } } });
    const auto r = readBytes (file);
    ASSERT_TRUE (r.ok) << r.why;
    const auto events = eventsOf (r.song);
    ASSERT_EQ (events.size(), 5u);
    EXPECT_EQ (events[1].second, (Bytes { 0x90, 62, 90 }));
    EXPECT_EQ (events[2].second, (Bytes { 0xf0, 0x7e, 0x01, 0xf7 }));
    EXPECT_EQ (events[3].second, (Bytes { 0x90, 64, 80 }));
    EXPECT_EQ (events[4].second, (Bytes { 0xc0, 5 }));
}

// A key struck again while still sounding gets a release of velocity 0 placed before the new
// strike. Key 50 on the second channel ends up with one release, put ahead of its second strike.
TEST (MidiFileReader, EndsAnUnendedNoteWhereItsKeyStrikesAgain)
{
    // Three strikes of one key without a release, then the release; and at one tick a
    // release listed after the strike of the same key comes first.
    const auto file = midiFile ({ { { 0, noteOn60 }, { 100, noteOn60 }, { 100, noteOn60 }, { 100, noteOff60 },
                                    { 100, { 0x91, 50, 100 } }, { 100, { 0x91, 50, 90 } }, { 0, { 0x81, 50, 0 } } } });
    const auto r = readBytes (file);
    ASSERT_TRUE (r.ok) << r.why;
    const auto events = eventsOf (r.song);
    const std::vector<Bytes> expected { noteOn60, { 0x80, 60, 0 }, noteOn60, { 0x80, 60, 0 }, noteOn60, noteOff60,
                                        { 0x91, 50, 100 }, { 0x81, 50, 0 }, { 0x91, 50, 90 } };
    ASSERT_EQ (events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (events[i].second, expected[i]) << "event " << i;
}

// One explicit note-on followed by kMaxMidiFileEvents running-status strikes gives more events
// than the limit. The header is format 0 with one track and a division of 0x01e0 (480).
TEST (MidiFileReader, RefusesMoreEventsThanItsLimit)
{
    Bytes body;
    append (body, { 0x00, 0x90, 60, 100 });
    for (std::size_t i = 0; i < quorvane::kMaxMidiFileEvents; ++i)
        append (body, { 0x00, 60, 100 });
    Bytes file;
    append (file, { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0, 'M', 'T', 'r', 'k' });
    appendBigEndian (file, (std::uint32_t) body.size(), 4);
    file.insert (file.end(), body.begin(), body.end());
    const auto r = readBytes (file);
    EXPECT_FALSE (r.ok);
    EXPECT_TRUE (r.why.contains ("more than 2000000 events")) << r.why;
}

// The escape is not played, so two events remain. System exclusive is played, so there are three.
// The sysex length counts its closing 0xf7, which is the +1. In the storm each of the 48 keys is
// struck first without a release, so 100 000 - 48 releases are added. Repeated strikes of one key
// add 199 999 releases.
TEST (MidiFileReader, ReadsLongEventsAndStormsOfNotes)
{
    struct Case
    {
        const char* name;
        Bytes file;
        std::size_t events;
    };
    // One escape and one system-exclusive event of 10 MB each, 100 000 note-ons in one
    // tick (48 keys: each strike after the first ends the key's last note), 200 000
    // strikes of one key.
    const Bytes tenMegabytes (10 * 1024 * 1024, 0x40);
    Bytes escape { 0xf7 }, sysex { 0xf0 };
    appendVariableLength (escape, (std::uint32_t) tenMegabytes.size());
    appendVariableLength (sysex, (std::uint32_t) tenMegabytes.size() + 1);
    escape.insert (escape.end(), tenMegabytes.begin(), tenMegabytes.end());
    sysex.insert (sysex.end(), tenMegabytes.begin(), tenMegabytes.end());
    sysex.push_back (0xf7);

    std::vector<Event> storm, repeats;
    for (int i = 0; i < 100000; ++i)
        storm.push_back ({ 0, bytesOf ({ 0x90, 36 + i % 48, 100 }) });
    for (int i = 0; i < 200000; ++i)
        repeats.push_back ({ 1, noteOn60 });

    const std::vector<Case> cases {
        { "10 MB escape", midiFile ({ { { 0, noteOn60 }, { 0, escape }, { 480, noteOff60 } } }), 2 },
        { "10 MB system exclusive", midiFile ({ { { 0, noteOn60 }, { 0, sysex }, { 480, noteOff60 } } }), 3 },
        { "100 000 note-ons in one tick", midiFile ({ storm }), 100000 + (100000 - 48) },
        { "200 000 strikes of one key", midiFile ({ repeats }), 200000 + 199999 },
    };
    for (const auto& c : cases)
    {
        const auto r = readBytes (c.file);
        ASSERT_TRUE (r.ok) << c.name << ": " << r.why;
        EXPECT_EQ (r.song.events.size(), c.events) << c.name;
    }
}

// Well-formed files of every kind give exactly the framework reader's events (times,
// bytes and order), so that songs render as they did.
TEST (MidiFileReader, GivesTheFrameworkReadersEventsForWellFormedFiles)
{
    // A fixed seed gives the same generated files on every run.
    std::mt19937 random (7);
    auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };

    auto randomTrack = [&] (int n, bool withMeta, int keys)
    {
        std::vector<Event> events;
        for (int i = 0; i < n; ++i)
        {
            // Zero is listed three times, so many events share a tick and ordering within a tick
            // gets tested.
            const std::uint32_t delta = (std::uint32_t) std::vector<int> { 0, 0, 0, 30, 60, 120, 240 }[(size_t) pick (7)];
            const int channel = pick (2);
            const int kind = pick (100);
            const int key = 60 + pick (keys);
            // Out of 100, 45 are note-ons (velocity may be 0), 30 note-offs, then controllers,
            // pitch bends and channel pressure. Tempo and time signature appear only in tracks
            // with meta events. Otherwise those rolls fall through to a text meta event, and the
            // rest become system exclusive.
            if (kind < 45)
                events.push_back ({ delta, bytesOf ({ 0x90 | channel, key, std::vector<int> { 0, 50, 100, 127 }[(size_t) pick (4)] }) });
            else if (kind < 75)
                events.push_back ({ delta, bytesOf ({ 0x80 | channel, key, 64 }) });
            else if (kind < 82)
                events.push_back ({ delta, bytesOf ({ 0xb0 | channel, key, pick (128) }) });
            else if (kind < 87)
                events.push_back ({ delta, bytesOf ({ 0xe0 | channel, pick (128), pick (128) }) });
            else if (kind < 90)
                events.push_back ({ delta, bytesOf ({ 0xd0 | channel, pick (128) }) });
            else if (kind < 93 && withMeta)
            {
                // 300 000 to 1 499 999 microseconds per beat is about 200 down to 40 bpm, inside
                // the accepted range.
                const auto microseconds = (std::uint32_t) (300000 + pick (1200000));
                events.push_back ({ delta, bytesOf ({ 0xff, 0x51, 0x03, (int) (microseconds >> 16), (int) ((microseconds >> 8) & 0xff),
                                             (int) (microseconds & 0xff) }) });
            }
            else if (kind < 95 && withMeta)
                events.push_back ({ delta, bytesOf ({ 0xff, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08 }) });
            else if (kind < 97)
                events.push_back ({ delta, bytesOf ({ 0xff, 0x01, 0x02, 'h', 'i' }) });
            else
                events.push_back ({ delta, bytesOf ({ 0xf0, 0x04, 0x7e, 0x7f, 0x09, 0xf7 }) });
        }
        return events;
    };

    struct Case
    {
        const char* name;
        Bytes file;
    };
    std::vector<Case> cases {
        { "three tracks with tempo changes", midiFile ({ randomTrack (400, true, 20), randomTrack (400, false, 20), randomTrack (400, true, 20) }) },
        { "format 0", midiFile ({ randomTrack (600, true, 30) }, 96, 0) },
        { "two keys struck over and over", midiFile ({ randomTrack (500, false, 2), randomTrack (300, true, 2) }) },
        { "SMPTE 25 frames of 40 ticks", midiFile ({ randomTrack (400, false, 12) }, 0xe728) },
        { "format 2", midiFile ({ randomTrack (200, true, 8), randomTrack (200, true, 8) }, 240, 2) },
    };
    // The same song inside a RIFF wrapper.
    {
        const auto plain = midiFile ({ randomTrack (300, true, 10) });
        // RIFF and data sizes are left at zero, and the plain file follows the data chunk tag
        // directly.
        Bytes riff { 'R', 'I', 'F', 'F', 0, 0, 0, 0, 'R', 'M', 'I', 'D', 'd', 'a', 't', 'a', 0, 0, 0, 0 };
        riff.insert (riff.end(), plain.begin(), plain.end());
        cases.push_back ({ "RIFF wrapper", riff });
    }

    for (const auto& c : cases)
    {
        const auto r = readBytes (c.file);
        ASSERT_TRUE (r.ok) << c.name << ": " << r.why;
        const auto expected = frameworkEventsOf (c.file);
        const auto events = eventsOf (r.song);
        ASSERT_EQ (events.size(), expected.size()) << c.name;
        for (size_t i = 0; i < events.size(); ++i)
        {
            // Times are compared for exact equality, not within a tolerance.
            EXPECT_EQ (events[i].first, expected[i].first) << c.name << ", event " << i;
            EXPECT_EQ (events[i].second, expected[i].second) << c.name << ", event " << i;
        }
    }
}
} // namespace
