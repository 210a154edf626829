#include "FuzzTargets.h"

#include "PluginProcessor.h"
#include "PresetLibrary.h"

#include <cmath>
#include <memory>

namespace fuzz
{
namespace
{
// One instrument per target, prepared once: a fresh one for every input would spend
// the time on construction instead of on the input.
QuorvaneAudioProcessor& instrument()
{
    static std::unique_ptr<QuorvaneAudioProcessor> p;
    if (p == nullptr)
    {
        p = std::make_unique<QuorvaneAudioProcessor>();
        p->prepareToPlay (48000.0, 256);
    }
    return *p;
}

// Plays a few blocks with a chord and returns whether every sample was finite.
bool playsFinite (QuorvaneAudioProcessor& p, juce::MidiBuffer midi, int blocks = 4)
{
    juce::AudioBuffer<float> buffer (2, 256);
    bool finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        midi.clear();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                finite = finite && std::isfinite (buffer.getSample (ch, i));
    }
    return finite;
}

juce::MidiBuffer chord()
{
    juce::MidiBuffer midi;
    for (int note : { 36, 48, 60, 67 })
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 110), 0);
    return midi;
}
} // namespace

bool stateBlob (const uint8_t* data, size_t size)
{
    auto& p = instrument();
    p.setStateInformation (data, (int) std::min<size_t> (size, 1u << 24));
    // Serve the restore's re-map, then roll and undo on the restored values.
    bool finite = playsFinite (p, chord(), 16);
    p.randomise (true, false, true, false, true);
    p.undoRandomise();
    finite = playsFinite (p, chord(), 16) && finite;
    return finite;
}

bool presetXml (const uint8_t* data, size_t size)
{
    auto& p = instrument();
    // Through the preset library's own reader, as a preset file takes it.
    static const auto file = juce::File::createTempFile (".vmpreset");
    if (! file.replaceWithData (data, size))
        return true;
    const auto tree = quorvane::readPresetFile (file);
    if (! tree.isValid())
        return true;
    {
        const QuorvaneAudioProcessor::ScopedResyncHold hold (p);
        p.replaceState (tree);
        p.requestResync();
    }
    return playsFinite (p, chord(), 16);
}

bool midiStream (const uint8_t* data, size_t size)
{
    auto& p = instrument();
    // Each input byte stream is cut into messages of one to three bytes at given offsets,
    // as a host might deliver them (running status is not expanded by hosts).
    juce::MidiBuffer midi;
    size_t i = 0;
    int position = 0;
    while (i < size)
    {
        const int length = 1 + (data[i] & 3) % 3;
        position = (position + (data[i] >> 2)) % 256;
        ++i;
        const int available = (int) std::min<size_t> ((size_t) length, size - i);
        if (available <= 0)
            break;
        midi.addEvent (data + i, available, position);
        i += (size_t) available;
    }
    const bool finite = playsFinite (p, midi, 2);
    p.runPendingMidiRolls();
    return finite;
}
} // namespace fuzz
