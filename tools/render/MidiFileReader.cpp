#include "MidiFileReader.h"

#include <algorithm>
#include <cmath>

namespace quorvane
{
namespace
{
struct Refusal
{
    juce::String reason;
};

[[noreturn]] void refuse (const juce::String& reason)
{
    throw Refusal { reason };
}

const juce::String kBroken = "not a standard MIDI file, or a broken one";

// The bytes not yet read.
struct Cursor
{
    const std::uint8_t* p;
    std::size_t left;

    bool take (std::size_t n, const std::uint8_t*& start) noexcept
    {
        if (left < n)
            return false;
        start = p;
        p += n;
        left -= n;
        return true;
    }

    bool bigEndian (std::size_t n, std::uint32_t& value) noexcept
    {
        const std::uint8_t* d = nullptr;
        if (! take (n, d))
            return false;
        value = 0;
        for (std::size_t i = 0; i < n; ++i)
            value = (value << 8) | d[i];
        return true;
    }

    // A variable-length quantity of at most four bytes (at most 0x0fffffff).
    bool variableLength (std::uint32_t& value) noexcept
    {
        value = 0;
        for (std::size_t i = 0; i < 4 && i < left; ++i)
        {
            const std::uint8_t byte = p[i];
            value = (value << 7) | (byte & 0x7fu);
            if ((byte & 0x80u) == 0)
            {
                p += i + 1;
                left -= i + 1;
                return true;
            }
        }
        return false;
    }

    void skip (std::size_t n) noexcept
    {
        n = std::min (n, left);
        p += n;
        left -= n;
    }
};

constexpr std::uint32_t fourCC (const char* s) noexcept
{
    return ((std::uint32_t) (std::uint8_t) s[0] << 24) | ((std::uint32_t) (std::uint8_t) s[1] << 16)
         | ((std::uint32_t) (std::uint8_t) s[2] << 8) | (std::uint32_t) (std::uint8_t) s[3];
}

enum class Kind : std::uint8_t
{
    channel,       // 0x80 to 0xef
    system,        // system-exclusive and the other system messages
    tempo,         // meta event 0x51: the bytes hold the event's data
    timeSignature, // meta event 0x58: the bytes hold the event's data
    otherMeta      // no bytes kept
};

// An event of one track while it is read, time in ticks.
struct TrackEvent
{
    std::int64_t tick;
    std::uint32_t offset;
    std::uint32_t size;
    Kind kind;
};

// An event of the merged song.
struct SongEvent
{
    std::int64_t tick;
    double seconds;
    std::uint32_t offset;
    std::uint32_t size;
};

// Length of a message from its status byte; system-exclusive (0xf0), escape (0xf7) and
// meta (0xff) events carry their own length.
int messageLength (std::uint8_t status) noexcept
{
    switch (status & 0xf0)
    {
        case 0xc0:
        case 0xd0: return 2;
        case 0xf0: return status == 0xf2 ? 3 : (status == 0xf1 || status == 0xf3 ? 2 : 1);
        default: return 3;
    }
}

class Reader
{
public:
    Reader (const std::uint8_t* data, std::size_t size) : in { data, size } {}

    void read (MidiFileSong& song)
    {
        readHeader();
        if (tracksRead == 0)
            refuse ("the file has no tracks");
        if (timeFormat == 0)
            refuse ("the header gives a time division of zero");

        checkTempos (song);
        checkTimeSignatures (song);
        convertTicksToSeconds();

        // All tracks into one, in time order; at one time, in the order of the tracks.
        std::stable_sort (events.begin(), events.end(),
                          [] (const SongEvent& a, const SongEvent& b) { return a.seconds < b.seconds; });
        if (events.empty())
            refuse ("the file has no notes or other events to play");

        song.events.clear();
        song.events.reserve (events.size());
        for (const auto& e : events)
            song.events.push_back ({ e.seconds, e.offset, e.size });
        song.lastEventSeconds = events.back().seconds;
        song.bytes = std::move (bytes);
    }

private:
    void readHeader()
    {
        std::uint32_t word = 0;
        if (! in.bigEndian (4, word))
            refuse (kBroken);
        if (word != fourCC ("MThd"))
        {
            // A RIFF wrapper holds the header within its first words.
            bool found = false;
            if (word == fourCC ("RIFF"))
                for (int i = 0; i < 8 && ! found; ++i)
                {
                    if (! in.bigEndian (4, word))
                        refuse (kBroken);
                    found = word == fourCC ("MThd");
                }
            if (! found)
                refuse (kBroken);
        }

        std::uint32_t headerLength = 0, fileType = 0, numTracks = 0, division = 0;
        if (! in.bigEndian (4, headerLength) || headerLength > in.left)
            refuse (kBroken);
        if (! in.bigEndian (2, fileType) || fileType > 2)
            refuse (kBroken);
        if (! in.bigEndian (2, numTracks) || (fileType == 0 && numTracks != 1))
            refuse (kBroken);
        if (! in.bigEndian (2, division))
            refuse (kBroken);
        timeFormat = (std::int16_t) (std::uint16_t) division;
        if (headerLength > 6)
            in.skip (headerLength - 6);

        // Exactly the chunks the header announces, and nothing after them.
        for (std::uint32_t t = 0; t < numTracks; ++t)
        {
            std::uint32_t type = 0, length = 0;
            const std::uint8_t* chunk = nullptr;
            if (! in.bigEndian (4, type) || ! in.bigEndian (4, length) || ! in.take (length, chunk))
                refuse (kBroken);
            if (type == fourCC ("MTrk"))
                readTrack (chunk, length);
        }
        if (in.left != 0)
            refuse (kBroken);
    }

    void countEvent()
    {
        if (++eventCount > kMaxMidiFileEvents)
            refuse ("the file holds more than " + juce::String ((juce::int64) kMaxMidiFileEvents)
                    + " events, far more than any song");
    }

    std::uint32_t keep (const std::uint8_t* data, std::size_t n)
    {
        const auto offset = (std::uint32_t) bytes.size();
        bytes.insert (bytes.end(), data, data + n);
        return offset;
    }

    // One track chunk. A track ends where it can no longer be read (a length running
    // past its end, or a data byte with no status to run on).
    void readTrack (const std::uint8_t* data, std::size_t size)
    {
        ++tracksRead;
        track.clear();
        Cursor c { data, size };
        std::int64_t tick = 0;
        std::uint8_t runningStatus = 0;

        while (c.left > 0)
        {
            std::uint32_t delta = 0;
            if (! c.variableLength (delta))
                break;
            tick += delta;
            if (c.left == 0)
                break;

            std::uint8_t status = c.p[0];
            if (status < 0x80)
            {
                if (runningStatus < 0x80)
                    break;
                status = runningStatus;
            }
            else
            {
                c.skip (1);
            }

            if (status == 0xf0 || status == 0xf7)
            {
                std::uint32_t length = 0;
                if (! c.variableLength (length))
                    break;
                const std::size_t available = std::min<std::size_t> (length, c.left);
                if (status == 0xf0)
                {
                    // Played as the message F0 followed by the event's bytes.
                    countEvent();
                    const std::uint8_t f0 = 0xf0;
                    const auto offset = keep (&f0, 1);
                    keep (c.p, available);
                    track.push_back ({ tick, offset, (std::uint32_t) (available + 1), Kind::system });
                }
                // An escape event (F7) carries bytes for a device as they are; nothing here plays them.
                c.skip (available);
                continue;
            }

            if (status == 0xff)
            {
                std::uint32_t length = 0;
                if (c.left == 0)
                    break;
                const std::uint8_t type = c.p[0];
                c.skip (1);
                if (! c.variableLength (length))
                    break;
                const std::size_t available = std::min<std::size_t> (length, c.left);
                countEvent();
                if (type == 0x51 || type == 0x58)
                    track.push_back ({ tick, keep (c.p, available), (std::uint32_t) available,
                                       type == 0x51 ? Kind::tempo : Kind::timeSignature });
                else
                    track.push_back ({ tick, 0, 0, Kind::otherMeta });
                c.skip (available);
                continue;
            }

            // A channel or other system message: the data bytes that are there, zeros
            // for those the track lacks.
            const int length = messageLength (status);
            std::uint8_t message[3] = { status, 0, 0 };
            for (int i = 1; i < length && c.left > 0; ++i)
            {
                message[i] = c.p[0];
                c.skip (1);
            }
            countEvent();
            track.push_back ({ tick, keep (message, (std::size_t) length), (std::uint32_t) length,
                               status < 0xf0 ? Kind::channel : Kind::system });
            if (status < 0xf0)
                runningStatus = status;
        }

        // At one time, note-offs before note-ons: a key released and struck again at
        // one instant is struck, not silenced.
        std::stable_sort (track.begin(), track.end(), [this] (const TrackEvent& a, const TrackEvent& b)
        {
            if (a.tick != b.tick)
                return a.tick < b.tick;
            return isNoteOff (a) && isNoteOn (b);
        });

        // A note still sounding when its key strikes again ends there, as a sequencer
        // plays an unended note: one table of open keys for the whole track.
        bool open[16][256] = {};
        for (const auto& e : track)
        {
            switch (e.kind)
            {
                case Kind::tempo: tempos.push_back (e); break;
                case Kind::timeSignature: timeSignatures.push_back (e); break;
                case Kind::otherMeta: break;
                case Kind::channel:
                case Kind::system:
                {
                    if (e.kind == Kind::channel && (isNoteOn (e) || isNoteOff (e)))
                    {
                        const auto* m = bytes.data() + e.offset;
                        bool& keyOpen = open[m[0] & 0x0f][m[1]];
                        if (isNoteOn (e))
                        {
                            if (keyOpen)
                            {
                                const std::uint8_t off[3] = { (std::uint8_t) (0x80 | (m[0] & 0x0f)), m[1], 0 };
                                events.push_back ({ e.tick, 0.0, keep (off, 3), 3 });
                            }
                            keyOpen = true;
                        }
                        else
                        {
                            keyOpen = false;
                        }
                    }
                    events.push_back ({ e.tick, 0.0, e.offset, e.size });
                    break;
                }
            }
        }
    }

    bool isNoteOn (const TrackEvent& e) const noexcept
    {
        const auto* m = bytes.data() + e.offset;
        return e.kind == Kind::channel && (m[0] & 0xf0) == 0x90 && m[2] != 0;
    }

    bool isNoteOff (const TrackEvent& e) const noexcept
    {
        const auto* m = bytes.data() + e.offset;
        return e.kind == Kind::channel && ((m[0] & 0xf0) == 0x80 || ((m[0] & 0xf0) == 0x90 && m[2] == 0));
    }

    static void sortByTick (std::vector<TrackEvent>& list)
    {
        std::stable_sort (list.begin(), list.end(), [] (const TrackEvent& a, const TrackEvent& b) { return a.tick < b.tick; });
    }

    // Every tempo within the range --tempo accepts; the first one (by time) is the song's.
    void checkTempos (MidiFileSong& song)
    {
        sortByTick (tempos);
        for (const auto& e : tempos)
        {
            const auto* d = bytes.data() + e.offset;
            const double secondsPerQuarter = e.size == 3 ? (double) ((d[0] << 16) | (d[1] << 8) | d[2]) / 1000000.0 : 0.0;
            const double bpm = secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 0.0;
            if (! std::isfinite (bpm) || bpm < 20.0 || bpm > 999.0)
                refuse ("the file sets a tempo of " + (bpm > 0.0 ? juce::String (bpm, 2) + " bpm" : juce::String ("nothing readable"))
                        + "; tempos from 20 to 999 bpm can be played");
            if (song.firstTempo == 0.0)
                song.firstTempo = bpm;
        }
    }

    // FF 58 04 nn dd cc bb: the denominator is 2 to the power dd.
    void checkTimeSignatures (MidiFileSong& song)
    {
        sortByTick (timeSignatures);
        for (const auto& e : timeSignatures)
        {
            const auto* d = bytes.data() + e.offset;
            if (e.size < 2 || d[0] < 1 || d[1] > 6)
                refuse ("the file has a time signature that cannot be played (numerator "
                        + juce::String (e.size >= 1 ? (int) d[0] : 0) + ", denominator 2^"
                        + juce::String (e.size >= 2 ? (int) d[1] : 0)
                        + "); numerators of at least 1 and denominators 1 to 64 can be played");
        }
        if (! timeSignatures.empty())
        {
            const auto* d = bytes.data() + timeSignatures.front().offset;
            song.timeSigNumerator = d[0];
            song.timeSigDenominator = 1 << d[1];
        }
    }

    // Ticks to seconds through the file's tempo map. The map's breaks are the times of
    // its tempo and time-signature events; the seconds elapsed at each break are summed
    // once, and each event adds its distance from the last break before it.
    void convertTicksToSeconds()
    {
        if (timeFormat < 0)
        {
            // SMPTE: frames per second times ticks per frame.
            const int ticksPerSecond = -(timeFormat >> 8) * (timeFormat & 0xff);
            if (ticksPerSecond <= 0 && ! events.empty())
                refuse ("an event has a time that cannot be played");
            for (auto& e : events)
                e.seconds = (double) e.tick / ticksPerSecond;
        }
        else
        {
            struct Break
            {
                std::int64_t tick;
                double seconds;       // elapsed at the break
                double secondsPerTick; // from the break on
            };
            std::vector<Break> breaks;
            breaks.reserve (tempos.size() + timeSignatures.size());

            // Tempos and time signatures in time order (at one time, tempos first, in
            // the order of the tracks: the last tempo at a time holds from there).
            std::vector<TrackEvent> map (tempos);
            map.insert (map.end(), timeSignatures.begin(), timeSignatures.end());
            sortByTick (map);

            const double tickLength = 1.0 / (timeFormat & 0x7fff);
            double secondsPerTick = 0.5 * tickLength;
            double elapsed = 0.0;
            std::int64_t lastTick = 0;
            for (std::size_t i = 0; i < map.size();)
            {
                const std::int64_t tick = map[i].tick;
                elapsed += (double) (tick - lastTick) * secondsPerTick;
                lastTick = tick;
                for (; i < map.size() && map[i].tick == tick; ++i)
                    if (map[i].kind == Kind::tempo)
                    {
                        const auto* d = bytes.data() + map[i].offset;
                        secondsPerTick = tickLength * ((double) ((d[0] << 16) | (d[1] << 8) | d[2]) / 1000000.0);
                    }
                breaks.push_back ({ tick, elapsed, secondsPerTick });
            }

            const double firstSecondsPerTick = 0.5 * tickLength;
            for (auto& e : events)
            {
                // The last break strictly before the event.
                const auto after = std::lower_bound (breaks.begin(), breaks.end(), e.tick,
                                                     [] (const Break& b, std::int64_t t) { return b.tick < t; });
                if (after == breaks.begin())
                    e.seconds = (double) e.tick * firstSecondsPerTick;
                else
                {
                    const auto& b = *(after - 1);
                    e.seconds = b.seconds + (double) (e.tick - b.tick) * b.secondsPerTick;
                }
            }
        }

        for (const auto& e : events)
            if (! std::isfinite (e.seconds) || e.seconds < 0.0)
                refuse ("an event has a time that cannot be played");
    }

    Cursor in;
    int timeFormat = 0;
    int tracksRead = 0;
    std::size_t eventCount = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<TrackEvent> track, tempos, timeSignatures;
    std::vector<SongEvent> events;
};
} // namespace

bool readMidiFileBytes (const void* data, std::size_t size, MidiFileSong& out, juce::String* why)
{
    try
    {
        if (data == nullptr || size == 0)
            refuse ("the file is empty");
        if (size > kMaxMidiFileBytes)
            refuse ("the file is larger than " + juce::String ((juce::int64) (kMaxMidiFileBytes / (1024 * 1024)))
                    + " MB, far more than any MIDI file holds");

        MidiFileSong song;
        Reader reader (static_cast<const std::uint8_t*> (data), size);
        reader.read (song);
        out = std::move (song);
        return true;
    }
    catch (const Refusal& refusal)
    {
        if (why != nullptr)
            *why = refusal.reason;
        return false;
    }
}
} // namespace quorvane
