#include "Phrases.h"

#include <initializer_list>

namespace render
{
namespace
{
struct Note
{
    double start;    // seconds
    double length;   // seconds
    int key;
    int velocity;
};

juce::MidiMessageSequence sequenceOf (std::initializer_list<Note> notes)
{
    juce::MidiMessageSequence sequence;
    for (const auto& n : notes)
    {
        sequence.addEvent (juce::MidiMessage::noteOn (1, n.key, (juce::uint8) n.velocity).withTimeStamp (n.start));
        sequence.addEvent (juce::MidiMessage::noteOff (1, n.key).withTimeStamp (n.start + n.length));
    }
    sequence.sort();
    return sequence;
}
} // namespace

juce::MidiMessageSequence phraseFor (const juce::String& category)
{
    const auto c = category.toLowerCase();

    if (c == "bars") // a mallet run and a ringing last note
        return sequenceOf ({ { 0.00, 0.2, 72, 100 }, { 0.25, 0.2, 76, 80 }, { 0.50, 0.2, 79, 90 },
                             { 0.75, 0.2, 84, 80 }, { 1.00, 0.2, 79, 95 }, { 1.25, 0.2, 76, 80 },
                             { 1.50, 0.2, 72, 90 }, { 1.75, 0.2, 67, 80 }, { 2.00, 1.5, 72, 110 } });
    if (c == "bass") // a line in the low octave
        return sequenceOf ({ { 0.00, 0.4, 36, 110 }, { 0.50, 0.2, 36, 80 }, { 0.75, 0.2, 43, 90 },
                             { 1.00, 0.4, 41, 100 }, { 1.50, 0.2, 39, 85 }, { 1.75, 0.2, 41, 90 },
                             { 2.00, 1.2, 36, 115 } });
    if (c == "leads") // a legato melody with a held top note
        return sequenceOf ({ { 0.00, 0.55, 67, 100 }, { 0.50, 0.30, 69, 90 }, { 0.75, 0.30, 71, 95 },
                             { 1.00, 1.05, 72, 110 }, { 2.00, 0.30, 74, 95 }, { 2.25, 0.30, 71, 90 },
                             { 2.50, 1.20, 67, 105 } });
    if (c == "pads") // two held chords
        return sequenceOf ({ { 0.00, 2.2, 48, 90 }, { 0.02, 2.2, 55, 85 }, { 0.04, 2.2, 60, 85 }, { 0.06, 2.2, 64, 80 },
                             { 2.30, 2.2, 45, 90 }, { 2.32, 2.2, 52, 85 }, { 2.34, 2.2, 57, 85 }, { 2.36, 2.2, 60, 80 } });
    // Strings: an arpeggio up and down (the library's strings are plucked ones;
    // "plucks" is the name older libraries used).
    if (c == "strings" || c == "plucks")
        return sequenceOf ({ { 0.00, 0.2, 60, 100 }, { 0.25, 0.2, 64, 85 }, { 0.50, 0.2, 67, 90 },
                             { 0.75, 0.2, 72, 95 }, { 1.00, 0.2, 76, 85 }, { 1.25, 0.2, 72, 90 },
                             { 1.50, 0.2, 67, 85 }, { 1.75, 0.2, 64, 90 }, { 2.00, 1.0, 60, 110 } });
    if (c == "strikes") // a two-bar pattern on the striker keys
        return sequenceOf ({ { 0.00, 0.10, 36, 115 }, { 0.25, 0.10, 42, 70 }, { 0.50, 0.10, 38, 100 },
                             { 0.75, 0.10, 42, 70 }, { 1.00, 0.10, 36, 110 }, { 1.125, 0.10, 36, 80 },
                             { 1.25, 0.10, 42, 70 }, { 1.50, 0.10, 38, 105 }, { 1.75, 0.10, 47, 80 },
                             { 1.875, 0.10, 50, 80 }, { 2.00, 0.30, 36, 115 }, { 2.00, 0.30, 55, 90 } });
    // Soundscapes ("textures" in older libraries): a drone with a second voice entering.
    if (c == "soundscapes" || c == "textures")
        return sequenceOf ({ { 0.00, 3.5, 48, 95 }, { 1.20, 2.3, 55, 80 }, { 2.40, 1.1, 62, 75 } });

    return sequenceOf ({ { 0.00, 0.45, 60, 100 }, { 0.50, 0.45, 64, 90 }, { 1.00, 0.45, 67, 95 },
                         { 1.50, 1.50, 60, 100 }, { 1.50, 1.50, 64, 90 }, { 1.50, 1.50, 67, 90 } });
}
} // namespace render
