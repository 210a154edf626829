// A seeded random-mutation driver for the three fuzz targets: it replays the committed
// corpus, then mutates it for a bounded time. Built with the address and
// undefined-behaviour sanitizers, which stop the run at the first fault.
//
//     quorvane_fuzz TARGET CORPUS_FOLDER SECONDS [SEED]
//
// TARGET is state, preset or midi. An input that gives a non-finite output is written
// next to the corpus as failure-TARGET-N.bin and the run fails.
#include "FuzzTargets.h"

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Pieces of markup and numbers that reach interesting branches quickly.
const char* const kTokens[] = {
    "<a>", "</a>", "<a/>", "<!DOCTYPE x [<!ENTITY a \"&a;\">]>", "&a;", "&amp;", "<![CDATA[", "]]>", "<!--", "-->",
    "<?xml version=\"1.0\"?>", "\"", "'", "=", "<PARAM id=\"", "\" value=\"", "nan", "inf", "-inf", "1e20", "-1e308",
    "0", "-1", "2147483648", "etype=\"", "gdtype=\"", "spring0on=\"", "bar0stiffness=\"", "\xff\xfe", "\xc3\xa9",
};

struct Mutator
{
    explicit Mutator (uint32_t seed) : rng (seed) {}

    // Draws uniformly from 0 to n - 1; for n == 0 it returns 0 without drawing, so callers may
    // pass an empty size. For example, below (b.size() + 1) picks an insert position that can also
    // be the end.
    size_t below (size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t> (0, n - 1) (rng); }

    // Applies 1 to 4 random edits to a copy of `in`. `corpus` only supplies splice material, so it
    // must not be empty when case 6 is drawn.
    Bytes mutate (const Bytes& in, const std::vector<Bytes>& corpus)
    {
        Bytes b = in;
        const int steps = 1 + (int) below (4);
        for (int s = 0; s < steps; ++s)
        {
            // Each of the eight cases is equally likely; value 7 falls to the truncate case.
            switch (below (8))
            {
                case 0: // flip a bit
                    if (! b.empty())
                        b[below (b.size())] ^= (uint8_t) (1u << below (8));
                    break;
                case 1: // a random byte
                    if (! b.empty())
                        b[below (b.size())] = (uint8_t) below (256);
                    break;
                case 2: // insert random bytes
                {
                    // at may equal b.size(), so the bytes can also be appended at the end.
                    const size_t at = below (b.size() + 1), n = 1 + below (8);
                    for (size_t i = 0; i < n; ++i)
                        b.insert (b.begin() + (std::ptrdiff_t) at, (uint8_t) below (256));
                    break;
                }
                case 3: // delete a range
                    if (! b.empty())
                    {
                        // n is at most b.size() - at, so the erase never passes the end: with 10
                        // bytes and at = 7, n is 1 to 3.
                        const size_t at = below (b.size()), n = 1 + below (std::min<size_t> (64, b.size() - at));
                        b.erase (b.begin() + (std::ptrdiff_t) at, b.begin() + (std::ptrdiff_t) (at + n));
                    }
                    break;
                case 4: // repeat a range many times (deep nesting, long runs)
                    if (! b.empty())
                    {
                        // The piece is 1 to 16 bytes and is copied out first, because each insert
                        // below shifts the bytes it came from.
                        const size_t at = below (b.size()), n = 1 + below (std::min<size_t> (16, b.size() - at));
                        const Bytes piece (b.begin() + (std::ptrdiff_t) at, b.begin() + (std::ptrdiff_t) (at + n));
                        const size_t times = 1 + below (2000);
                        // The size check only stops further copies; the last insert can still
                        // overshoot kMaxSize by less than one piece, which the final clamp
                        // removes.
                        for (size_t t = 0; t < times && b.size() < kMaxSize; ++t)
                            b.insert (b.begin() + (std::ptrdiff_t) at, piece.begin(), piece.end());
                    }
                    break;
                case 5: // a token
                {
                    // Strings are copied without their terminator, so only the token's own bytes
                    // are inserted.
                    const std::string t = kTokens[below (sizeof (kTokens) / sizeof (kTokens[0]))];
                    b.insert (b.begin() + (std::ptrdiff_t) below (b.size() + 1), t.begin(), t.end());
                    break;
                }
                case 6: // splice with another input
                {
                    const Bytes& other = corpus[below (corpus.size())];
                    if (! other.empty())
                    {
                        // As in delete, n never exceeds other.size() - from, so the copied range
                        // stays inside `other`.
                        const size_t from = below (other.size()), n = 1 + below (other.size() - from);
                        b.insert (b.begin() + (std::ptrdiff_t) below (b.size() + 1), other.begin() + (std::ptrdiff_t) from,
                                  other.begin() + (std::ptrdiff_t) (from + n));
                    }
                    break;
                }
                default: // truncate
                    b.resize (below (b.size() + 1));
                    break;
            }
        }
        // Inserts can grow the input past the cap, so the result is cut to 256 KiB before it
        // reaches a target.
        if (b.size() > kMaxSize)
            b.resize (kMaxSize);
        return b;
    }

    // Cap on a mutated input, also used as the stop condition while repeating a range.
    static constexpr size_t kMaxSize = 256 * 1024;
    std::mt19937 rng;
};
} // namespace

int main (int argc, char* argv[])
{
    if (argc < 4)
    {
        std::fprintf (stderr, "usage: quorvane_fuzz state|preset|midi CORPUS_FOLDER SECONDS [SEED]\n");
        return 2;
    }
    const std::string name = argv[1];
    // A missing or unknown name leaves nullptr, which is reported as a usage error with exit code
    // 2.
    bool (*target) (const uint8_t*, size_t) = name == "state"    ? fuzz::stateBlob
                                              : name == "preset" ? fuzz::presetXml
                                              : name == "midi"   ? fuzz::midiStream
                                                                 : nullptr;
    if (target == nullptr)
    {
        std::fprintf (stderr, "quorvane_fuzz: unknown target '%s'\n", name.c_str());
        return 2;
    }
    // The corpus path is resolved against the working directory.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const double seconds = std::atof (argv[3]);
    // The seed defaults to 1, so a run without one replays the same mutations.
    const auto seed = (uint32_t) (argc > 4 ? std::strtoul (argv[4], nullptr, 10) : 1u);

    const juce::ScopedJuceInitialiser_GUI framework;
    struct Silent : juce::Logger
    {
        void logMessage (const juce::String&) override {}
    } silent;
    // The logger is a local; it is unset before main returns so the framework keeps no pointer to
    // it.
    juce::Logger::setCurrentLogger (&silent);

    std::vector<Bytes> corpus;
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false))
    {
        juce::MemoryBlock block;
        if (file.loadFileAsData (block))
            corpus.emplace_back (static_cast<const uint8_t*> (block.getData()),
                                 static_cast<const uint8_t*> (block.getData()) + block.getSize());
    }
    // A single empty input makes `corpus` non-empty, so picking a base input and splicing still
    // work.
    if (corpus.empty())
        corpus.emplace_back();

    int failures = 0;
    // Targets return false on a non-finite output. Each failure increments the count and gets its
    // own file in the corpus folder's parent, e.g. failure-midi-1.bin.
    auto run = [&] (const Bytes& input)
    {
        if (target (input.data(), input.size()))
            return;
        const auto out = folder.getParentDirectory().getChildFile ("failure-" + juce::String (name) + "-"
                                                                  + juce::String (++failures) + ".bin");
        out.replaceWithData (input.data(), input.size());
        std::fprintf (stderr, "quorvane_fuzz: %s: non-finite output; input saved as %s\n", name.c_str(),
                      out.getFullPathName().toRawUTF8());
    };

    // Every corpus input is replayed, even after a failure, before any mutation.
    for (const auto& input : corpus)
        run (input);

    Mutator mutator (seed);
    long runs = 0;
    const auto start = std::chrono::steady_clock::now();
    // Mutation stops at the first failure or once the time limit has passed; a SECONDS of 0 skips
    // it.
    while (failures == 0
           && std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() < seconds)
    {
        run (mutator.mutate (corpus[mutator.below (corpus.size())], corpus));
        ++runs;
    }
    std::printf ("quorvane_fuzz: %s: %zu corpus inputs, %ld mutated inputs in %.0f s, seed %u: %s\n", name.c_str(),
                 corpus.size(), runs, seconds, seed, failures == 0 ? "no fault" : "FAULTS");
    juce::Logger::setCurrentLogger (nullptr);
    // Exit code 1 means at least one input gave a non-finite output.
    return failures == 0 ? 0 : 1;
}
