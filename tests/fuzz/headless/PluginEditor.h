#pragma once
// The fuzz build plays the instrument without its window. This header stands in for the
// editor's, so that the processor compiles and links without the editor's sources and
// the drawing modules they need; the generic editor it names is never opened.

#include <juce_audio_processors/juce_audio_processors.h>

class QuorvaneAudioProcessorEditor : public juce::GenericAudioProcessorEditor
{
public:
    QuorvaneAudioProcessorEditor (juce::AudioProcessor& processor, juce::AudioProcessorValueTreeState&)
        : juce::GenericAudioProcessorEditor (processor)
    {
    }
};
