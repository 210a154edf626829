/*
 * Turns the renderer's command line into an Options value and checks every value and every mix of
 * options before anything is rendered. parseOptions walks argv once. Bare words become the single
 * MIDI input, and the fixed flags set booleans. Every other option must be known to takesValue; it
 * takes its value after "=" or from the next argument, and parseInteger or parseNumber checks it
 * against a range. After the loop the mode is settled: --help returns at once, --render-presets
 * refuses the single-file options, and any other run needs a MIDI file or --save-preset. Each
 * message that repeats user text passes it through shownValue.
 */
#include "RenderOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace render
{
namespace
{
// Succeeds only when the whole trimmed text is one finite double. strtod must use up every
// character, so "12abc" fails. A range error that sets errno fails, and so does "inf" or "nan"
// through isfinite. value is written only on success.
bool parseNumber (const juce::String& text, double& value)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno only on error, so it is cleared first; a value left over from an earlier
    // call would otherwise read as a range failure.
    errno = 0;
    const double v = std::strtod (s.c_str(), &end);
    if (errno != 0 || end == nullptr || *end != '\0' || ! std::isfinite (v))
        return false;
    value = v;
    return true;
}

// Base 10 only, so "0x10" stops at 'x' and fails. A sign is accepted, so "-5" parses and the range
// checks in parseOptions reject it. A number beyond long long sets errno and fails. "4294967296"
// parses here, and the --seed check then turns it down.
bool parseInteger (const juce::String& text, long long& value)
{
    const std::string s = text.trim().toStdString();
    if (s.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll (s.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0')
        return false;
    value = v;
    return true;
}

// Every option that needs a value. A dash argument that matches neither this list nor the flags
// checked earlier in parseOptions is reported as unknown.
bool takesValue (const juce::String& name)
{
    return name == "-o" || name == "--output" || name == "--rate" || name == "--bits"
        || name == "--block" || name == "--preset" || name == "--state" || name == "--tail"
        || name == "--length" || name == "--tempo" || name == "--save-preset" || name == "--seed"
        || name == "--set" || name == "--scl" || name == "--kbm";
}
} // namespace

juce::String usageText()
{
    return "Usage: quorvane-render [options] INPUT.mid\n"
           "       quorvane-render [--preset FILE | --state FILE] --save-preset FILE.xml\n"
           "       quorvane-render [options] --render-presets FOLDER OUTFOLDER\n"
           "\n"
           "Plays a standard MIDI file through the Quorvane instrument and writes a WAV file.\n"
           "\n"
           "Options:\n"
           "  -o, --output FILE     WAV file to write (default: INPUT with the extension .wav)\n"
           "      --rate HZ         sample rate: 44100, 48000, 88200 or 96000 (default 48000)\n"
           "      --bits N          16 or 24 (integer PCM) or 32 (floating point) (default 24)\n"
           "      --block N         samples per processing block, 1 to 8192 (default 512)\n"
           "      --preset FILE     start from a preset file (XML)\n"
           "      --state FILE      start from a saved plug-in state, as a host stores it\n"
           "      --save-preset FILE  write the starting state (the default instrument, or\n"
           "                        what --preset or --state loaded) as a preset file;\n"
           "                        without a MIDI file nothing is rendered\n"
           "      --scl FILE        tune to a Scala scale file (.scl); without --kbm, note 60\n"
           "                        is its degree 0 at 261.625565 Hz\n"
           "      --kbm FILE        map the keys with a Scala keyboard mapping file (.kbm);\n"
           "                        both apply after the preset or state is loaded, and\n"
           "                        --save-preset keeps them\n"
           "      --render-presets FOLDER OUTFOLDER\n"
           "                        play a short phrase of its category (Bars, Bass, Leads,\n"
           "                        Pads, Strikes, Strings, Soundscapes) through every preset\n"
           "                        file of FOLDER into OUTFOLDER/NAME.wav, to audition a library;\n"
           "                        a preset that cannot be loaded is named with the reason\n"
           "                        and skipped, and the exit status is then 1\n"
           "      --tempo BPM       tempo the instrument is told (default: the first tempo\n"
           "                        of the MIDI file, else 120)\n"
           "      --tail SECONDS    time rendered after the last MIDI event (default 2)\n"
           "      --length SECONDS  stop after this many seconds at most (renders longer than\n"
           "                        an hour need it)\n"
           "      --seed N          seed of the randomiser that MIDI controller 104 rolls,\n"
           "                        0 to 4294967295 (default 1): the same seed, the same render\n"
           "      --set ID=VALUE    set a parameter (in its own units) or property by its ID\n"
           "                        after the preset or state is loaded; may be repeated\n"
           "  -q, --quiet           print nothing but errors\n"
           "  -h, --help            show this text\n"
           "\n"
           "Without --preset or --state the default instrument plays.\n";
}

// getChildFile keeps an absolute path as it is, so only relative paths depend on the working
// directory.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// Counts characters, not UTF-8 bytes, and tests the limit before reading the next one. A value of
// exactly 40 characters is shown whole; one of 41 becomes its first 40 followed by "...". The
// control test covers both C0 (below 0x20) and DEL with C1 (0x7f to 0x9f).
juce::String shownValue (const juce::String& value)
{
    juce::String shown;
    int count = 0;
    for (auto p = value.getCharPointer(); ! p.isEmpty(); ++count)
    {
        if (count == kMaxShownValueLength)
            return shown + "...";
        const juce::juce_wchar c = p.getAndAdvance();
        const bool control = c < 0x20 || (c >= 0x7f && c < 0xa0);
        shown += control ? (juce::juce_wchar) '?' : c;
    }
    return shown;
}

std::optional<Options> parseOptions (int argc, const char* const* argv, juce::String& error)
{
    Options options;
    bool inputSeen = false;
    bool optionsEnded = false;

    // Starts at 1 because argv[0] is the program's own name.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg = juce::String::fromUTF8 (argv[i]);

        // A word without a leading '-', a lone "-", or anything after "--" is the MIDI file. A
        // second such word is an error; it does not replace the first.
        if (optionsEnded || ! arg.startsWith ("-") || arg == "-")
        {
            if (inputSeen)
            {
                error = "only one MIDI file can be rendered at a time (got '" + shownValue (options.inputArg)
                      + "' and '" + shownValue (arg) + "')";
                return std::nullopt;
            }
            options.inputArg = arg;
            inputSeen = true;
            continue;
        }

        // After "--" even a name like "-take1.mid" is taken as the input file.
        if (arg == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help")
        {
            options.help = true;
            continue;
        }
        if (arg == "-q" || arg == "--quiet")
        {
            options.quiet = true;
            continue;
        }
        // Needs two more arguments: with argc 3 and --render-presets at i = 1, only argv[2] is
        // left and the check fails. Both are consumed by pre-incrementing i, so the loop skips
        // them, and they are taken even if they start with '-'.
        if (arg == "--render-presets")
        {
            if (i + 2 >= argc)
            {
                error = "option --render-presets needs a preset folder and an output folder (see --help)";
                return std::nullopt;
            }
            options.renderPresetsDir = juce::String::fromUTF8 (argv[++i]);
            options.renderPresetsOut = juce::String::fromUTF8 (argv[++i]);
            if (options.renderPresetsDir.isEmpty() || options.renderPresetsOut.isEmpty())
            {
                error = "option --render-presets needs a preset folder and an output folder (see --help)";
                return std::nullopt;
            }
            continue;
        }

        // "--name value" or "--name=value"
        juce::String name = arg, value;
        bool hasValue = false;
        // Only long options split, and only at the first '='. "--set=drive=40" gives the name
        // "--set" and the value "drive=40", which keeps the second '=' for --set. "-o=x" keeps the
        // whole text as its name and is reported as unknown.
        if (arg.startsWith ("--") && arg.containsChar ('='))
        {
            name = arg.upToFirstOccurrenceOf ("=", false, false);
            value = arg.fromFirstOccurrenceOf ("=", false, false);
            hasValue = true;
        }

        if (! takesValue (name))
        {
            error = "unknown option '" + shownValue (arg) + "' (see --help)";
            return std::nullopt;
        }
        // A value from the next argument is taken as it stands, even if it starts with '-': "-o
        // --rate" names the output file "--rate".
        if (! hasValue)
        {
            if (i + 1 >= argc)
            {
                error = "option " + name + " needs a value (see --help)";
                return std::nullopt;
            }
            value = juce::String::fromUTF8 (argv[++i]);
        }

        // An empty value can come from "--output=" or an empty quoted argument. The four file
        // options reject it; the numeric options fail it in their parsers.
        if (name == "-o" || name == "--output")
        {
            if (value.isEmpty())
            {
                error = "option " + name + " needs a file name";
                return std::nullopt;
            }
            options.outputArg = value;
        }
        else if (name == "--save-preset")
        {
            if (value.isEmpty())
            {
                error = "option " + name + " needs a file name";
                return std::nullopt;
            }
            options.savePresetArg = value;
        }
        else if (name == "--scl" || name == "--kbm")
        {
            if (value.isEmpty())
            {
                error = "option " + name + " needs a file name";
                return std::nullopt;
            }
            (name == "--scl" ? options.scaleArg : options.keyboardMapArg) = value;
        }
        else if (name == "--preset" || name == "--state")
        {
            if (value.isEmpty())
            {
                error = "option " + name + " needs a file name";
                return std::nullopt;
            }
            (name == "--preset" ? options.presetArg : options.stateArg) = value;
        }
        else if (name == "--rate")
        {
            long long rate = 0;
            if (! parseInteger (value, rate) || (rate != 44100 && rate != 48000 && rate != 88200 && rate != 96000))
            {
                error = "unsupported sample rate '" + shownValue (value) + "': use 44100, 48000, 88200 or 96000";
                return std::nullopt;
            }
            options.rate = (int) rate;
        }
        else if (name == "--bits")
        {
            long long bits = 0;
            if (! parseInteger (value, bits) || (bits != 16 && bits != 24 && bits != 32))
            {
                error = "unsupported sample format '" + shownValue (value) + "' for --bits: use 16, 24 or 32 (floating point)";
                return std::nullopt;
            }
            options.bits = (int) bits;
        }
        else if (name == "--block")
        {
            long long block = 0;
            if (! parseInteger (value, block) || block < 1 || block > 8192)
            {
                error = "block size '" + shownValue (value) + "' is not a whole number from 1 to 8192";
                return std::nullopt;
            }
            options.block = (int) block;
        }
        else if (name == "--tail")
        {
            double tail = 0.0;
            // A tail of 0 is allowed and means nothing is rendered after the last event, while
            // --length must be above 0.
            if (! parseNumber (value, tail) || tail < 0.0 || tail > 3600.0)
            {
                error = "tail '" + shownValue (value) + "' is not a number of seconds from 0 to 3600";
                return std::nullopt;
            }
            options.tailSeconds = tail;
        }
        else if (name == "--length")
        {
            double length = 0.0;
            if (! parseNumber (value, length) || length <= 0.0 || length > 86400.0)
            {
                error = "length '" + shownValue (value) + "' is not a positive number of seconds (at most 86400)";
                return std::nullopt;
            }
            options.lengthSeconds = length;
        }
        else if (name == "--seed")
        {
            long long seed = 0;
            // Parsing into long long first lets negative or too-large seeds be rejected rather
            // than wrapped. The accepted range 0..4294967295 is exactly that of uint32, so the
            // cast keeps the value.
            if (! parseInteger (value, seed) || seed < 0 || seed > 4294967295LL)
            {
                error = "seed '" + shownValue (value) + "' for --seed is not a whole number from 0 to 4294967295";
                return std::nullopt;
            }
            options.seed = (juce::uint32) seed;
        }
        else if (name == "--set")
        {
            // The ID is the text before the first '=', trimmed; the value is everything after it,
            // untrimmed. So "drive = 40" gives ID "drive" and value " 40". "=40" fails on its
            // empty ID and "drive" fails for lack of '='. Repeats of one ID stay as separate
            // entries in the order given.
            const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
            if (! value.containsChar ('=') || id.isEmpty())
            {
                error = "option --set needs ID=VALUE, for example --set drive=40 (got '" + shownValue (value) + "')";
                return std::nullopt;
            }
            options.settings.emplace_back (id, value.fromFirstOccurrenceOf ("=", false, false));
        }
        else if (name == "--tempo")
        {
            double bpm = 0.0;
            if (! parseNumber (value, bpm) || bpm < 20.0 || bpm > 999.0)
            {
                error = "tempo '" + shownValue (value) + "' is not a number of beats per minute from 20 to 999";
                return std::nullopt;
            }
            options.tempo = bpm;
        }
    }

    // --help overrides the checks below, so "--help" with no MIDI file, or with --preset and
    // --state together, still succeeds. Errors found inside the loop, such as an unknown option,
    // still fail.
    if (options.help)
        return options;

    // Audition mode refuses the single-file options but keeps rate, bits, block, tail, length,
    // tempo, seed, --set and quiet. The --preset/--state check below is not needed here, since
    // both are refused already.
    if (options.renderPresetsDir.isNotEmpty())
    {
        if (inputSeen || options.outputArg.isNotEmpty() || options.presetArg.isNotEmpty()
            || options.stateArg.isNotEmpty() || options.savePresetArg.isNotEmpty()
            || options.scaleArg.isNotEmpty() || options.keyboardMapArg.isNotEmpty())
        {
            error = "--render-presets renders the presets of a folder: it takes no MIDI file, -o, --preset, --state, --save-preset, --scl or --kbm";
            return std::nullopt;
        }
        return options;
    }
    // A MIDI file may be left out only when --save-preset is given; that run writes the preset and
    // renders nothing.
    if (! inputSeen && options.savePresetArg.isEmpty())
    {
        error = "no MIDI file given (see --help)";
        return std::nullopt;
    }
    if (options.presetArg.isNotEmpty() && options.stateArg.isNotEmpty())
    {
        error = "--preset and --state cannot be used together";
        return std::nullopt;
    }
    return options;
}
} // namespace render
