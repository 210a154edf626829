// quorvane-render: plays a standard MIDI file through the instrument, offline, into a WAV file.
// The processor is driven as a host drives it: prepared, given a play head, and fed
// block by block with the MIDI events that fall into each block.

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
#include <memory>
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
constexpr juce::int64 kMaxMidiFileBytes = 64 * 1024 * 1024;
constexpr juce::int64 kMaxXmlFileBytes = (juce::int64) quorvane::kMaxUntrustedXmlBytes;

juce::String megabytes (juce::int64 bytes)
{
    return juce::String (bytes / (1024 * 1024)) + " MB";
}

// Reads a regular file of at most maxBytes. Devices, fifos and other special files are
// refused before they are opened (reading /dev/zero never ends; a fifo without a
// writer blocks for ever).
juce::MemoryBlock readWholeFile (const juce::File& file, const juce::String& what, const juce::String& arg,
                                 juce::int64 maxBytes)
{
    const juce::String prefix = "cannot read " + what + " " + quoted (arg) + ": ";
    juce::MemoryBlock data;
    juce::String streamError;
    switch (quorvane::readRegularFile (file, (std::size_t) maxBytes, data, &streamError))
    {
        case quorvane::FileRead::ok: return data;
        case quorvane::FileRead::missing: fail (prefix + "no such file");
        case quorvane::FileRead::denied: fail (prefix + "permission denied");
        case quorvane::FileRead::folder: fail (prefix + "it is a folder");
        case quorvane::FileRead::special:
            fail (prefix + "not a regular file (a device, fifo or other special file); only regular files are read");
        case quorvane::FileRead::tooLarge:
            fail (prefix + "the file is larger than " + megabytes (maxBytes) + ", far more than any " + what + " holds");
        case quorvane::FileRead::unreadable: fail (prefix + streamError);
    }
    fail (prefix + "unreadable");
}

//==============================================================================
// The MIDI file, merged into one sequence with times in seconds.
struct Song
{
    juce::MidiMessageSequence events; // no meta events
    double firstTempo = 0.0;          // 0: the file has none
    int timeSigNumerator = 4;
    int timeSigDenominator = 4;
    double lastEventSeconds = 0.0;
};

Song loadSong (const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const auto data = readWholeFile (file, "MIDI file", arg, kMaxMidiFileBytes);
    const juce::String prefix = "cannot read MIDI file " + quoted (arg) + ": ";

    if (data.getSize() == 0)
        fail (prefix + "the file is empty");

    juce::MidiFile midiFile;
    juce::MemoryInputStream in (data, false);
    if (! midiFile.readFrom (in, true))
        fail (prefix + "not a standard MIDI file, or a broken one");
    if (midiFile.getNumTracks() == 0)
        fail (prefix + "the file has no tracks");
    if (midiFile.getTimeFormat() == 0)
        fail (prefix + "the header gives a time division of zero");

    Song song;

    // Tempo and metre as the file starts (the first events by time). What the file says
    // is checked before it is used: every tempo within the range --tempo accepts, and
    // every time signature a musician could write.
    juce::MidiMessageSequence tempos, timeSigs;
    midiFile.findAllTempoEvents (tempos);
    midiFile.findAllTimeSigEvents (timeSigs);
    tempos.sort();
    timeSigs.sort();
    for (const auto* holder : tempos)
    {
        const auto& m = holder->message;
        const double secondsPerQuarter = m.getMetaEventLength() == 3 ? m.getTempoSecondsPerQuarterNote() : 0.0;
        const double bpm = secondsPerQuarter > 0.0 ? 60.0 / secondsPerQuarter : 0.0;
        if (! std::isfinite (bpm) || bpm < 20.0 || bpm > 999.0)
            fail (prefix + "the file sets a tempo of " + (bpm > 0.0 ? juce::String (bpm, 2) + " bpm" : juce::String ("nothing readable"))
                  + "; tempos from 20 to 999 bpm can be played");
        if (song.firstTempo == 0.0)
            song.firstTempo = bpm;
    }
    for (const auto* holder : timeSigs)
    {
        // FF 58 04 nn dd cc bb: the denominator is 2 to the power dd.
        const auto& m = holder->message;
        const auto* d = m.getMetaEventData();
        if (m.getMetaEventLength() < 2 || d[0] < 1 || d[1] > 6)
            fail (prefix + "the file has a time signature that cannot be played (numerator "
                  + juce::String (m.getMetaEventLength() >= 1 ? (int) d[0] : 0) + ", denominator 2^"
                  + juce::String (m.getMetaEventLength() >= 2 ? (int) d[1] : 0) + "); numerators of at least 1 and denominators 1 to 64 can be played");
    }
    if (timeSigs.getNumEvents() > 0)
    {
        const auto* d = timeSigs.getEventPointer (0)->message.getMetaEventData();
        song.timeSigNumerator = d[0];
        song.timeSigDenominator = 1 << d[1];
    }

    // Ticks to seconds through the file's own tempo map, then all tracks into one.
    midiFile.convertTimestampTicksToSeconds();
    for (int t = 0; t < midiFile.getNumTracks(); ++t)
    {
        const auto* track = midiFile.getTrack (t);
        for (const auto* holder : *track)
        {
            const auto& message = holder->message;
            if (message.isMetaEvent())
                continue;
            const double time = message.getTimeStamp();
            if (! std::isfinite (time) || time < 0.0)
                fail (prefix + "an event has a time that cannot be played");
            song.events.addEvent (message);
        }
    }
    song.events.sort();

    if (song.events.getNumEvents() == 0)
        fail (prefix + "the file has no notes or other events to play");
    song.lastEventSeconds = song.events.getEndTime();
    if (! std::isfinite (song.lastEventSeconds) || song.lastEventSeconds < 0.0)
        fail (prefix + "an event has a time that cannot be played");
    return song;
}

//==============================================================================
// The state tag the processor writes, taken from its own saved state.
juce::String stateTagOf (QuorvaneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    if (auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        return xml->getTagName();
    return {};
}

void loadPreset (QuorvaneAudioProcessor& processor, const juce::String& arg)
{
    const auto file = render::fileFromArgument (arg);
    const auto data = readWholeFile (file, "preset", arg, kMaxXmlFileBytes);
    const juce::String prefix = "cannot load preset " + quoted (arg) + ": ";

    juce::String why;
    const auto xml = quorvane::parseUntrustedXml (static_cast<const char*> (data.getData()), data.getSize(), &why);
    if (xml == nullptr)
        fail (prefix + why);

    const auto expected = stateTagOf (processor);
    if (! xml->getTagName().equalsIgnoreCase (expected))
        fail (prefix + "not a Quorvane preset (its root element is <" + xml->getTagName()
              + ">, a preset's is <" + expected + ">)");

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
        fail (prefix + "the state is not Quorvane's (its root element is <" + xml->getTagName() + ">)");

    processor.setStateInformation (data.getData(), (int) data.getSize());
}

// --set ID=VALUE: a parameter in its own units, or a property.
void applySetting (QuorvaneAudioProcessor& processor, const juce::String& id, const juce::String& valueText)
{
    using namespace quorvane;
    const juce::String prefix = "--set " + id + "=" + valueText + ": ";
    auto number = [&]
    {
        const auto text = valueText.trim();
        const std::string s = text.toStdString();
        char* end = nullptr;
        const double v = s.empty() ? 0.0 : std::strtod (s.c_str(), &end);
        if (s.empty() || end == nullptr || *end != '\0' || ! std::isfinite (v))
            fail (prefix + quoted (valueText) + " is not a number");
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
    fail (prefix + "unknown parameter or property ID " + quoted (id)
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

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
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
                      kToolName, raw == nullptr ? "missing" : quoted (raw->toString()).toRawUTF8());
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
    eventSamples.reserve ((size_t) song.events.getNumEvents());
    for (const auto* holder : song.events)
        eventSamples.push_back ((juce::int64) std::llround (holder->message.getTimeStamp() * rate));

    juce::AudioBuffer<float> buffer (2, options.block);
    juce::MidiBuffer midi;
    int nextEvent = 0;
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
        while (nextEvent < song.events.getNumEvents() && eventSamples[(size_t) nextEvent] < done + n)
        {
            const auto offset = std::max<juce::int64> (0, eventSamples[(size_t) nextEvent] - done);
            midi.addEvent (song.events.getEventPointer (nextEvent)->message, (int) offset);
            ++nextEvent;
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

// Renders a phrase of its category through every preset of a folder, one WAV each,
// so that a library can be auditioned. Returns false when any preset failed.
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
    for (const auto& file : files)
    {
        const auto fileName = file.getFileName();
        auto tree = quorvane::readPresetFile (file);
        if (! tree.isValid())
        {
            std::fprintf (stderr, "%s: cannot load preset '%s': not a readable preset file\n", kToolName,
                          file.getFullPathName().toRawUTF8());
            allGood = false;
            continue;
        }

        auto processor = std::make_unique<QuorvaneAudioProcessor>();
        processor->replaceState (tree);

        Song song;
        song.events = render::phraseFor (quorvane::PresetFolders::categoryOf (fileName));
        song.lastEventSeconds = song.events.getEndTime();

        const auto stem = quorvane::PresetFolders::stemOf (fileName);
        const auto outputFile = outFolder.getChildFile ((stem.isEmpty() ? juce::String ("preset") : stem) + ".wav");
        auto quiet = options;
        quiet.quiet = true;
        const auto result = renderSequence (*processor, song, outputFile, outputFile.getFullPathName(), quiet,
                                            options.tempo ? *options.tempo : 120.0);
        warnIfNotFinite (result);
        if (result.nonFinite > 0)
            allGood = false;
        ++written;

        if (! options.quiet)
            std::printf ("%-40s peak %-12s RMS %-12s %s\n", stem.toRawUTF8(), decibels (result.peak).toRawUTF8(),
                         decibels (result.rms).toRawUTF8(), formatSeconds (result.seconds).toRawUTF8());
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
