// quorvane-render: plays a standard MIDI file through the instrument, offline, into a WAV file.
// The processor is driven as a host drives it: prepared, given a play head, and fed
// block by block with the MIDI events that fall into each block.

#include "MidiFileReader.h"
#include "Phrases.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"
#include "RenderOptions.h"
#include "UntrustedXml.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const char* const kToolName = "quorvane-render";

//==============================================================================
// Failures carry the message printed after "quorvane-render: ".
struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message)
{
    throw Failure { message };
}

juce::String quoted (const juce::String& s)
{
    return "'" + s + "'";
}

// Largest files read, far above any real one: a saved state or preset is about ten
// kilobytes, a long MIDI file a few hundred.
constexpr juce::int64 kMaxMidiFileBytes = (juce::int64) quorvane::kMaxMidiFileBytes;
constexpr juce::int64 kMaxXmlFileBytes = (juce::int64) quorvane::kMaxUntrustedXmlBytes;

juce::String megabytes (juce::int64 bytes)
{
    return juce::String (bytes / (1024 * 1024)) + " MB";
}

// Reads a regular file of at most maxBytes into `data`. Returns an empty string, or
// why the file is not read. Devices, fifos and other special files are refused before
// they are opened (reading /dev/zero never ends; a fifo without a writer blocks for ever).
juce::String readInputFile (const juce::File& file, const juce::String& what, juce::int64 maxBytes,
                            juce::MemoryBlock& data)
{
    juce::String streamError;
    switch (quorvane::readRegularFile (file, (std::size_t) maxBytes, data, &streamError))
    {
        case quorvane::FileRead::ok: return {};
        case quorvane::FileRead::missing: return "no such file";
        case quorvane::FileRead::denied: return "permission denied";
        case quorvane::FileRead::folder: return "it is a folder";
        case quorvane::FileRead::special:
            return "not a regular file (a device, fifo or other special file); only regular files are read";
        case quorvane::FileRead::tooLarge:
            return "the file is larger than " + megabytes (maxBytes) + ", far more than any " + what + " holds";
        case quorvane::FileRead::unreadable: return streamError.isNotEmpty() ? streamError : juce::String ("unreadable");
    }
    return "unreadable";
}

juce::MemoryBlock readWholeFile (const juce::File& file, const juce::String& what, const juce::String& arg,
                                 juce::int64 maxBytes)
{
    juce::MemoryBlock data;
    const auto why = readInputFile (file, what, maxBytes, data);
    if (why.isNotEmpty())
        fail ("cannot read " + what + " " + quoted (arg) + ": " + why);
    return data;
}

//==============================================================================
// The MIDI file, all tracks merged, times in seconds.
using Song = quorvane::MidiFileSong;

Song loadSong (const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const auto data = readWholeFile (file, "MIDI file", arg, kMaxMidiFileBytes);

    Song song;
    juce::String why;
    if (! quorvane::readMidiFileBytes (data.getData(), data.getSize(), song, &why))
        fail ("cannot read MIDI file " + quoted (arg) + ": " + why);
    return song;
}

// A phrase as a song: the same events, in the same order.
Song songOf (const juce::MidiMessageSequence& sequence)
{
    Song song;
    for (const auto* holder : sequence)
    {
        const auto& message = holder->message;
        const auto* bytes = message.getRawData();
        song.events.push_back ({ message.getTimeStamp(), (std::uint32_t) song.bytes.size(),
                                 (std::uint32_t) message.getRawDataSize() });
        song.bytes.insert (song.bytes.end(), bytes, bytes + message.getRawDataSize());
    }
    song.lastEventSeconds = sequence.getEndTime();
    return song;
}

//==============================================================================
// The tag of the instrument's state: the root element of every state and preset it writes.
juce::String stateTagOf (QuorvaneAudioProcessor& processor)
{
    return processor.getValueTreeState().state.getType().toString();
}

// A preset's XML through the reader for text from outside, refused unless its root is
// the instrument's state and the instrument would restore it (no parameter given
// twice). Returns null and says why when it is refused.
std::unique_ptr<juce::XmlElement> parsePreset (const juce::MemoryBlock& data, const juce::String& expectedTag,
                                               juce::String& why)
{
    auto xml = quorvane::parseUntrustedXml (static_cast<const char*> (data.getData()), data.getSize(), &why);
    if (xml == nullptr)
        return nullptr;
    if (! xml->getTagName().equalsIgnoreCase (expectedTag))
    {
        why = "not a Quorvane preset (its root element is <" + render::shownValue (xml->getTagName())
            + ">, a preset's is <" + expectedTag + ">)";
        return nullptr;
    }
    why = quorvane::whyUntrustedStateIsRefused (*xml);
    return why.isEmpty() ? std::move (xml) : nullptr;
}

void loadPreset (QuorvaneAudioProcessor& processor, const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const auto data = readWholeFile (file, "preset", arg, kMaxXmlFileBytes);

    juce::String why;
    const auto xml = parsePreset (data, stateTagOf (processor), why);
    if (xml == nullptr)
        fail ("cannot load preset " + quoted (arg) + ": " + why);

    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

void loadState (QuorvaneAudioProcessor& processor, const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const auto data = readWholeFile (file, "saved state", arg, kMaxXmlFileBytes + 8);
    const juce::String prefix = "cannot load saved state " + quoted (arg) + ": ";

    juce::String why;
    const auto xml = quorvane::xmlFromUntrustedStateBlob (data.getData(), (int) data.getSize(), &why);
    if (xml == nullptr)
        fail (prefix + why);

    const auto expected = stateTagOf (processor);
    if (! xml->getTagName().equalsIgnoreCase (expected))
        fail (prefix + "the state is not Quorvane's (its root element is <" + render::shownValue (xml->getTagName()) + ">)");
    why = quorvane::whyUntrustedStateIsRefused (*xml);
    if (why.isNotEmpty())
        fail (prefix + why);

    processor.setStateInformation (data.getData(), (int) data.getSize());
}

// --set ID=VALUE: a parameter in its own units, or a property.
void applySetting (QuorvaneAudioProcessor& processor, const juce::String& id, const juce::String& valueText)
{
    using namespace quorvane;
    const juce::String prefix = "--set " + render::shownValue (id) + "=" + render::shownValue (valueText) + ": ";
    auto number = [&]
    {
        const auto text = valueText.trim();
        const std::string s = text.toStdString();
        char* end = nullptr;
        const double v = s.empty() ? 0.0 : std::strtod (s.c_str(), &end);
        if (s.empty() || end == nullptr || *end != '\0' || ! std::isfinite (v))
            fail (prefix + quoted (render::shownValue (valueText)) + " is not a number");
        return v;
    };

    for (const auto& spec : kParamCatalogue)
    {
        if (id != spec.id)
            continue;
        const double v = number();
        if (v < spec.min || v > spec.max)
            fail (prefix + "the value is outside " + id + "'s range " + juce::String (spec.min) + " to "
                  + juce::String (spec.max));
        auto* parameter = processor.getValueTreeState().getParameter (spec.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) v));
        return;
    }
    for (const auto& prop : kPropCatalogue)
    {
        if (id != prop.id->toString())
            continue;
        const QuorvaneAudioProcessor::ScopedResyncHold hold (processor);
        if (prop.kind == PropKind::Text)
        {
            processor.setProperty (*prop.id, valueText);
        }
        else
        {
            const double v = number();
            if (prop.kind == PropKind::Int && (v != std::floor (v) || std::abs (v) > 1.0e9))
                fail (prefix + id + " takes a whole number");
            processor.setProperty (*prop.id, prop.kind == PropKind::Int ? juce::var ((int) v) : juce::var (v));
        }
        processor.requestResync();
        return;
    }
    fail (prefix + "unknown parameter or property ID " + quoted (render::shownValue (id))
          + " (the IDs are the PARAM ids and root attributes of a preset written by --save-preset)");
}

// --scl and --kbm: the tuning, each file replacing its half of the present one.
void loadTuning (QuorvaneAudioProcessor& processor, const render::Options& options)
{
    const auto& state = processor.getValueTreeState().state;
    auto scaleText = state[quorvane::kProp_TuningScale_ID].toString();
    auto mapText = state[quorvane::kProp_TuningMap_ID].toString();
    auto read = [] (const juce::String& arg, bool isMap, juce::String& text)
    {
        juce::String why;
        if (! quorvane::loadTuningFile (render::fileFromArgument (arg), isMap, text, why))
            fail ("cannot load " + juce::String (isMap ? "keyboard map " : "scale ") + quoted (arg) + ": " + why);
    };
    if (options.scaleArg.isNotEmpty())
        read (options.scaleArg, false, scaleText);
    if (options.keyboardMapArg.isNotEmpty())
        read (options.keyboardMapArg, true, mapText);

    const auto reading = quorvane::readTuning (scaleText, mapText);
    if (reading.refused)
        fail ("cannot use the tuning: " + reading.reason);
    processor.setTuningTexts (scaleText, mapText);
}

// Writes the processor's present state as a preset file (the XML of its state tree).
void savePreset (QuorvaneAudioProcessor& processor, const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const juce::String prefix = "cannot write preset " + quoted (arg) + ": ";
    if (file.isDirectory())
        fail (prefix + "it is a folder");
    if (! file.getParentDirectory().isDirectory())
        fail (prefix + "the folder " + quoted (file.getParentDirectory().getFullPathName()) + " does not exist");

    const auto xml = processor.copyCurrentState().createXml();
    if (xml == nullptr)
        fail (prefix + "the instrument gave no state");

    juce::TemporaryFile temp (file);
    if (! xml->writeTo (temp.getFile()) || ! temp.overwriteTargetFileWithTemporary())
        fail (prefix + "writing failed");
}

//==============================================================================
// A transport that is always playing at one tempo.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double bpmIn, double rateIn, int numeratorIn, int denominatorIn)
        : bpm (bpmIn), rate (rateIn), numerator (numeratorIn), denominator (denominatorIn)
    {
    }

    void moveTo (juce::int64 samplePosition) noexcept { position = samplePosition; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        const double seconds = (double) position / rate;
        const double ppq = seconds * bpm / 60.0;
        const double quartersPerBar = numerator * 4.0 / denominator;

        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, denominator });
        info.setTimeInSamples (position);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (ppq);
        info.setPpqPositionOfLastBarStart (std::floor (ppq / quartersPerBar) * quartersPerBar);
        info.setBarCount ((juce::int64) std::floor (ppq / quartersPerBar));
        info.setIsPlaying (true);
        return info;
    }

private:
    const double bpm, rate;
    const int numerator, denominator;
    juce::int64 position = 0;
};

//==============================================================================
// The output goes to a temporary file next to the target, moved into place only on
// success. An interrupted render removes it on its way out.
char interruptedTempPath[4096] = {};

extern "C" void removeTempAndExit (int signalNumber)
{
    if (interruptedTempPath[0] != '\0')
        ::unlink (interruptedTempPath);
    ::_exit (128 + signalNumber);
}

void watchTempFile (const juce::File& temp)
{
    const auto path = temp.getFullPathName().toStdString();
    if (path.size() < sizeof (interruptedTempPath))
        std::memcpy (interruptedTempPath, path.c_str(), path.size() + 1);
    std::signal (SIGINT, removeTempAndExit);
    std::signal (SIGTERM, removeTempAndExit);
    std::signal (SIGHUP, removeTempAndExit);
}

void forgetTempFile()
{
    std::signal (SIGINT, SIG_DFL);
    std::signal (SIGTERM, SIG_DFL);
    std::signal (SIGHUP, SIG_DFL);
    interruptedTempPath[0] = '\0';
}

//==============================================================================
juce::String decibels (double linear)
{
    if (linear <= 0.0)
        return "-inf dBFS";
    return juce::String (20.0 * std::log10 (linear), 1) + " dBFS";
}

juce::String formatSeconds (double seconds)
{
    return juce::String (seconds, seconds < 10.0 ? 2 : 1) + " s";
}

class Progress
{
public:
    explicit Progress (bool enabledIn)
        : enabled (enabledIn), toTerminal (::isatty (::fileno (stderr)) != 0)
    {
    }

    // Shown once a render has run for a second: on a terminal ten times a second,
    // otherwise once a second.
    void update (double fraction, double renderedSeconds, double elapsed)
    {
        if (! enabled || elapsed < 1.0)
            return;
        const double interval = toTerminal ? 0.1 : 1.0;
        if (shown && elapsed - lastShown < interval)
            return;
        lastShown = elapsed;
        shown = true;
        std::fprintf (stderr, "\rrendering %5.1f%%  %7.1f s of audio  %6.1f s elapsed ",
                      100.0 * fraction, renderedSeconds, elapsed);
        std::fflush (stderr);
    }

    void finish()
    {
        if (shown)
        {
            std::fputc ('\n', stderr);
            std::fflush (stderr);
        }
        shown = false;
    }

private:
    const bool enabled, toTerminal;
    bool shown = false;
    double lastShown = 0.0;
};

//==============================================================================
// A render longer than this needs --length.
constexpr double kMaxRenderSeconds = 3600.0;

// Most MIDI events handed to the instrument in one block. The framework's MIDI buffer
// searches for each new event's place from its start, so filling one block costs the
// square of its events. The rest of a storm at one instant (100 000 note-ons in one
// tick) waits for the following blocks, this many a block; no real song comes near.
constexpr int kMaxEventsPerBlock = 2048;

juce::String wavOutputArg (const render::Options& options)
{
    if (options.outputArg.isNotEmpty())
        return options.outputArg;
    return render::fileFromArgument (options.inputArg).withFileExtension ("wav").getFullPathName();
}

// Whether two paths name one file, however they are spelt (links, "..", relative paths).
bool sameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const fs::path pa (a.getFullPathName().toStdString()), pb (b.getFullPathName().toStdString());
    std::error_code error;
    if (fs::exists (pa, error) && fs::exists (pb, error))
        return fs::equivalent (pa, pb, error);
    std::error_code ea, eb;
    const auto ca = fs::weakly_canonical (pa, ea), cb = fs::weakly_canonical (pb, eb);
    return ! ea && ! eb ? ca == cb : a == b;
}

// No output may overwrite an input, nor two outputs each other.
void checkOutputsAreNotInputs (const render::Options& options)
{
    struct Named
    {
        juce::String what, arg;
    };
    std::vector<Named> inputs, outputs;
    if (options.inputArg.isNotEmpty())
    {
        inputs.push_back ({ "the MIDI file", options.inputArg });
        outputs.push_back ({ "WAV", wavOutputArg (options) });
    }
    if (options.presetArg.isNotEmpty())
        inputs.push_back ({ "the preset", options.presetArg });
    if (options.stateArg.isNotEmpty())
        inputs.push_back ({ "the saved state", options.stateArg });
    if (options.scaleArg.isNotEmpty())
        inputs.push_back ({ "the scale", options.scaleArg });
    if (options.keyboardMapArg.isNotEmpty())
        inputs.push_back ({ "the keyboard map", options.keyboardMapArg });
    if (options.savePresetArg.isNotEmpty())
        outputs.push_back ({ "preset", options.savePresetArg });

    for (size_t o = 0; o < outputs.size(); ++o)
    {
        const auto out = render::fileFromArgument (outputs[o].arg);
        const juce::String prefix = "cannot write " + quoted (outputs[o].arg) + ": ";
        for (const auto& in : inputs)
            if (sameFile (out, render::fileFromArgument (in.arg)))
                fail (prefix + "it is the same file as " + in.what + " " + quoted (in.arg));
        for (size_t other = o + 1; other < outputs.size(); ++other)
            if (sameFile (out, render::fileFromArgument (outputs[other].arg)))
                fail (prefix + "the " + outputs[o].what + " and " + outputs[other].what
                      + " outputs would be the same file");
    }
}

// What a render measured.
struct RenderResult
{
    double seconds = 0.0;  // of audio
    double elapsed = 0.0;  // of work
    double peak = 0.0;
    double rms = 0.0;
    juce::int64 nonFinite = 0;
    juce::int64 overFullScale = 0; // samples clipped by an integer format
    int bits = 32;
};

// Plays the song through the processor into a WAV file (written beside the target and
// moved into place only when complete).
RenderResult renderSequence (QuorvaneAudioProcessor& processor, const Song& song, const juce::File& outputFile,
                             const juce::String& outputArg, const render::Options& options, double bpm)
{
    const juce::String outputPrefix = "cannot write " + quoted (outputArg) + ": ";
    const double rate = options.rate;

    double seconds = song.lastEventSeconds + options.tailSeconds;
    if (options.lengthSeconds)
        seconds = std::min (seconds, *options.lengthSeconds);
    else if (seconds > kMaxRenderSeconds)
        fail ("cannot render " + quoted (options.inputArg) + ": it would last " + formatSeconds (seconds)
              + " (its last event is at " + formatSeconds (song.lastEventSeconds)
              + "), longer than the limit of one hour; give --length SECONDS to render it anyway");
    const auto totalSamples = (juce::int64) std::ceil (seconds * rate);

    RenderPlayHead playHead (bpm, rate, song.timeSigNumerator, song.timeSigDenominator);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (2, 2, rate, options.block);
    processor.prepareToPlay (rate, options.block);
    if (processor.isEngineHalted())
        fail ("the instrument refused to start at " + juce::String (options.rate) + " Hz");

    // An exciter type the instrument does not know plays nothing, as in a host; say so.
    if (processor.exciterType < 1 || processor.exciterType > 5)
    {
        const auto* raw = processor.getValueTreeState().state.getPropertyPointer ("etype");
        std::fprintf (stderr, "%s: warning: the instrument is silent: its exciter type (property etype = %s) is not "
                              "1 to 5, so nothing drives the resonator\n",
                      kToolName, raw == nullptr ? "missing" : quoted (render::shownValue (raw->toString())).toRawUTF8());
    }

    // Output: a temporary file beside the target.
    juce::TemporaryFile temp (outputFile);
    const auto tempFile = temp.getFile();
    watchTempFile (tempFile);
    std::unique_ptr<juce::AudioFormatWriter> writer;
    {
        auto stream = std::make_unique<juce::FileOutputStream> (tempFile);
        if (stream->failedToOpen())
            fail (outputPrefix + stream->getStatus().getErrorMessage());
        juce::WavAudioFormat wav;
        writer.reset (wav.createWriterFor (stream.get(), rate, 2, options.bits, {}, 0));
        if (writer == nullptr)
            fail (outputPrefix + "the WAV writer refused " + juce::String (options.bits) + "-bit output");
        stream.release(); // now owned by the writer
    }

    // Events to sample positions.
    std::vector<juce::int64> eventSamples;
    eventSamples.reserve (song.events.size());
    for (const auto& event : song.events)
    {
        // Times beyond what a sample count holds (a file of absurd ticks rendered with
        // --length) stay beyond the end.
        const double sample = event.seconds * rate;
        eventSamples.push_back (sample < 9.0e18 ? (juce::int64) std::llround (sample)
                                                : std::numeric_limits<juce::int64>::max());
    }

    juce::AudioBuffer<float> buffer (2, options.block);
    juce::MidiBuffer midi;
    std::size_t nextEvent = 0;
    double peak = 0.0, sumSquares = 0.0;
    juce::int64 nonFinite = 0, overFullScale = 0;

    Progress progress (! options.quiet);
    const auto started = std::chrono::steady_clock::now();
    auto elapsedSeconds = [&started]
    {
        return std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    };

    for (juce::int64 done = 0; done < totalSamples;)
    {
        const int n = (int) std::min<juce::int64> (options.block, totalSamples - done);
        buffer.setSize (2, n, false, false, true);

        midi.clear();
        for (int inBlock = 0; inBlock < kMaxEventsPerBlock && nextEvent < song.events.size()
                              && eventSamples[nextEvent] < done + n;
             ++inBlock, ++nextEvent)
        {
            // Events held back from a crowded block start the next one.
            const auto offset = std::max<juce::int64> (0, eventSamples[nextEvent] - done);
            const auto& event = song.events[nextEvent];
            midi.addEvent (song.dataOf (event), (int) event.size, (int) offset);
        }

        playHead.moveTo (done);
        processor.processBlock (buffer, midi);
        // No message loop runs here: the rolls that controller 104 asked for are carried
        // out between blocks, as the message thread would.
        processor.runPendingMidiRolls();

        for (int ch = 0; ch < 2; ++ch)
        {
            const float* samples = buffer.getReadPointer (ch);
            for (int i = 0; i < n; ++i)
            {
                const double v = samples[i];
                if (! std::isfinite (v))
                {
                    ++nonFinite;
                    continue;
                }
                peak = std::max (peak, std::abs (v));
                sumSquares += v * v;
                if (std::abs (v) > 1.0)
                    ++overFullScale;
            }
        }

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, n))
            fail (outputPrefix + "writing failed (is the disk full?)");

        done += n;
        progress.update ((double) done / (double) totalSamples, (double) done / rate, elapsedSeconds());
    }
    progress.finish();

    RenderResult result;
    result.elapsed = elapsedSeconds();
    processor.releaseResources();
    processor.setPlayHead (nullptr);

    if (! writer->flush())
        fail (outputPrefix + "writing failed (is the disk full?)");
    writer.reset(); // closes the file
    if (! temp.overwriteTargetFileWithTemporary())
        fail (outputPrefix + "cannot move the finished file into place");
    forgetTempFile();

    result.seconds = (double) totalSamples / rate;
    result.peak = peak;
    result.rms = totalSamples > 0 ? std::sqrt (sumSquares / (2.0 * (double) totalSamples)) : 0.0;
    result.nonFinite = nonFinite;
    result.overFullScale = options.bits == 32 ? 0 : overFullScale;
    result.bits = options.bits;
    return result;
}

void warnIfNotFinite (const RenderResult& result)
{
    if (result.nonFinite > 0)
        std::fprintf (stderr, "%s: warning: the instrument produced %lld samples that are not finite numbers\n",
                      kToolName, (long long) result.nonFinite);
    // The limiter lets short overs through; integer formats clip them at full scale.
    if (result.overFullScale > 0)
        std::fprintf (stderr, "%s: warning: %lld samples were above full scale and clipped in the %d-bit file; "
                              "--bits 32 keeps them\n",
                      kToolName, (long long) result.overFullScale, result.bits);
}

void renderSong (QuorvaneAudioProcessor& processor, const render::Options& options)
{
    const Song song = loadSong (options.inputArg);

    const juce::String outputArg = wavOutputArg (options);
    const auto outputFile = render::fileFromArgument (outputArg);
    const juce::String outputPrefix = "cannot write " + quoted (outputArg) + ": ";
    if (outputFile.isDirectory())
        fail (outputPrefix + "it is a folder");
    if (! outputFile.getParentDirectory().isDirectory())
        fail (outputPrefix + "the folder " + quoted (outputFile.getParentDirectory().getFullPathName())
              + " does not exist");

    const double bpm = options.tempo ? *options.tempo
                                     : (song.firstTempo > 0.0 ? song.firstTempo : 120.0);
    const auto result = renderSequence (processor, song, outputFile, outputArg, options, bpm);
    warnIfNotFinite (result);

    if (! options.quiet)
    {
        const juce::String format = options.bits == 32 ? "32-bit float" : juce::String (options.bits) + "-bit";
        // Seconds of audio per second of work.
        const double factor = result.elapsed > 0.0 ? result.seconds / result.elapsed : 0.0;

        juce::String summary;
        summary << "wrote " << outputFile.getFullPathName() << "\n"
                << "  length   " << formatSeconds (result.seconds) << " (" << options.rate << " Hz, "
                << format << " WAV, tempo " << juce::String (bpm, 1) << " bpm)\n"
                << "  peak     " << decibels (result.peak) << "\n"
                << "  RMS      " << decibels (result.rms) << "\n"
                << "  took     " << formatSeconds (result.elapsed) << ", real-time factor " << juce::String (factor, 1)
                << " (seconds of audio per second)\n"
                << "  engine   " << vm::instructionSetName (processor.getInstructionSet()) << " instructions";
        std::printf ("%s\n", summary.toRawUTF8());
    }
}

//==============================================================================
// The WAV files of an audition.

// Longest name of a WAV the audition writes, in UTF-8 bytes without ".wav": well within
// the 255 bytes a file system allows, with room for the temporary name beside it.
constexpr int kMaxWavStemBytes = 120;

// A preset's name as a file name: control characters become '_', path separators and
// ':' become '-', and a name longer than maxBytes is cut there (whole characters only).
juce::String safeStem (const juce::String& stem, int maxBytes = kMaxWavStemBytes)
{
    juce::String safe;
    int bytes = 0;
    for (auto p = stem.getCharPointer(); ! p.isEmpty();)
    {
        juce::juce_wchar c = p.getAndAdvance();
        if (c < 0x20 || (c >= 0x7f && c < 0xa0))
            c = '_';
        else if (c == '/' || c == '\\' || c == ':')
            c = '-';
        bytes += (int) juce::CharPointer_UTF8::getBytesRequiredFor (c);
        if (bytes > maxBytes)
            break;
        safe += c;
    }
    return safe.isEmpty() ? juce::String ("preset") : safe;
}

// Gives each preset of one audition a WAV name of its own, also where case is not told
// apart: a name already given is followed by "-2", "-3", ...
class WavNames
{
public:
    struct Name
    {
        juce::String stem;
        juce::String whyChanged; // empty when the stem is the preset's own
    };

    Name take (const juce::String& presetStem)
    {
        const auto base = safeStem (presetStem);
        Name name { base, {} };
        if (base != presetStem)
            name.whyChanged = presetStem.isEmpty() ? "it has no name"
                            : presetStem.getNumBytesAsUTF8() > (size_t) kMaxWavStemBytes
                                ? "its name is too long for a file"
                                : "its name holds control characters or path separators";
        if (taken.count (key (base)) != 0)
        {
            // Numbers go on from the last one given to this name, so that many presets of
            // one name cost no more than one search each.
            int& number = nextNumber[key (base)];
            for (number = std::max (number, 2);; ++number)
            {
                const juce::String suffix = "-" + juce::String (number);
                name.stem = safeStem (base, kMaxWavStemBytes - suffix.length()) + suffix;
                if (taken.count (key (name.stem)) == 0)
                    break;
            }
            name.whyChanged = "another preset's WAV has its name";
        }
        taken.insert (key (name.stem));
        return name;
    }

private:
    static std::string key (const juce::String& stem) { return stem.toLowerCase().toStdString(); }

    std::set<std::string> taken;
    std::map<std::string, int> nextNumber;
};

// A preset of the auditioned folder as the preset bar loads it (a file of at most the
// bar's size), and refused as --preset refuses it (a special file, text the reader
// refuses, a root that is not the instrument's state): a Failure holding the reason.
juce::ValueTree readFolderPreset (const juce::File& file, const juce::String& expectedTag)
{
    juce::MemoryBlock data;
    auto why = readInputFile (file, "preset", (juce::int64) quorvane::kMaxPresetFileBytes, data);
    if (why.isNotEmpty())
        fail (why);
    if (parsePreset (data, expectedTag, why) == nullptr)
        fail (why);
    auto tree = quorvane::readPresetData (data.getData(), data.getSize(), &why);
    if (! tree.isValid())
        fail (why.isNotEmpty() ? why : juce::String ("not a readable preset file"));
    return tree;
}

// Renders a phrase of its category through every preset of a folder, one WAV each,
// so that a library can be auditioned. A preset that cannot be loaded or rendered is
// named with the reason and the others go on. Returns false when any preset failed.
bool renderPresetFolder (const render::Options& options)
{
    const auto folder = render::fileFromArgument (options.renderPresetsDir);
    const auto outFolder = render::fileFromArgument (options.renderPresetsOut);
    const juce::String folderPrefix = "cannot render the presets of " + quoted (options.renderPresetsDir) + ": ";
    if (! folder.isDirectory())
        fail (folderPrefix + (folder.exists() ? "it is not a folder" : "no such folder"));
    if (outFolder.existsAsFile())
        fail ("cannot write into " + quoted (options.renderPresetsOut) + ": it is a file");
    if (! outFolder.createDirectory())
        fail ("cannot write into " + quoted (options.renderPresetsOut) + ": the folder cannot be created");

    const auto files = quorvane::PresetFolders::listPresets (folder);
    if (files.isEmpty())
        fail (folderPrefix + "it holds no " + quorvane::PresetFolders::extension + " files");

    bool allGood = true;
    int written = 0;
    WavNames names;
    for (const auto& file : files)
    {
        const auto fileName = file.getFileName();
        try
        {
            auto processor = std::make_unique<QuorvaneAudioProcessor>();
            processor->replaceState (readFolderPreset (file, stateTagOf (*processor)));

            const Song song = songOf (render::phraseFor (quorvane::PresetFolders::categoryOf (fileName)));

            const auto name = names.take (quorvane::PresetFolders::stemOf (fileName));
            const auto outputFile = outFolder.getChildFile (name.stem + ".wav");
            if (name.whyChanged.isNotEmpty())
                std::fprintf (stderr, "%s: warning: preset '%s' is written as '%s': %s\n", kToolName,
                              render::shownValue (fileName).toRawUTF8(),
                              render::shownValue (outputFile.getFileName()).toRawUTF8(), name.whyChanged.toRawUTF8());

            auto quiet = options;
            quiet.quiet = true;
            const auto result = renderSequence (*processor, song, outputFile, outputFile.getFullPathName(), quiet,
                                                options.tempo ? *options.tempo : 120.0);
            warnIfNotFinite (result);
            if (result.nonFinite > 0)
                allGood = false;
            ++written;

            if (! options.quiet)
                std::printf ("%-40s peak %-12s RMS %-12s %s\n", name.stem.toRawUTF8(), decibels (result.peak).toRawUTF8(),
                             decibels (result.rms).toRawUTF8(), formatSeconds (result.seconds).toRawUTF8());
        }
        catch (const Failure& failure)
        {
            forgetTempFile();
            std::fprintf (stderr, "%s: cannot render preset '%s': %s\n", kToolName,
                          render::shownValue (fileName).toRawUTF8(), failure.message.toRawUTF8());
            allGood = false;
        }
    }
    if (! options.quiet)
        std::printf ("wrote %d files to %s\n", written, outFolder.getFullPathName().toRawUTF8());
    return allGood;
}

// The framework reports its own assertions through the logger; the tool's output is
// its own messages only.
struct SilentLogger final : juce::Logger
{
    void logMessage (const juce::String&) override {}
};

int run (const render::Options& options)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    SilentLogger silent;
    juce::Logger::setCurrentLogger (&silent);
    struct RestoreLogger
    {
        ~RestoreLogger() { juce::Logger::setCurrentLogger (nullptr); }
    } restoreLogger;

    checkOutputsAreNotInputs (options);

    auto processor = std::make_unique<QuorvaneAudioProcessor>();
    processor->random.setSeed ((juce::int64) options.seed);

    // State first: preparing maps every parameter and property into the engine.
    if (options.presetArg.isNotEmpty())
        loadPreset (*processor, options.presetArg);
    else if (options.stateArg.isNotEmpty())
        loadState (*processor, options.stateArg);
    for (const auto& [id, value] : options.settings)
        applySetting (*processor, id, value);
    if (options.scaleArg.isNotEmpty() || options.keyboardMapArg.isNotEmpty())
        loadTuning (*processor, options);

    if (options.savePresetArg.isNotEmpty())
    {
        savePreset (*processor, options.savePresetArg);
        if (! options.quiet)
            std::printf ("wrote preset %s\n", render::fileFromArgument (options.savePresetArg).getFullPathName().toRawUTF8());
    }

    if (options.inputArg.isNotEmpty())
        renderSong (*processor, options);
    if (options.renderPresetsDir.isNotEmpty())
        return renderPresetFolder (options) ? 0 : 1;
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::String error;
    const auto options = render::parseOptions (argc, argv, error);
    if (! options)
    {
        std::fprintf (stderr, "%s: %s\n", kToolName, error.toRawUTF8());
        return 2;
    }
    if (options->help)
    {
        std::printf ("%s", render::usageText().toRawUTF8());
        return 0;
    }

    try
    {
        return run (*options);
    }
    catch (const Failure& failure)
    {
        forgetTempFile();
        std::fprintf (stderr, "%s: %s\n", kToolName, failure.message.toRawUTF8());
        return 1;
    }
}
