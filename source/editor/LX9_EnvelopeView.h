#pragma once
// A small picture of the filter's cutoff envelope: attack rise, decay to the
// sustain level, a sustain stretch of fixed length, and the release.

#include <juce_gui_basics/juce_gui_basics.h>

class LX9_EnvelopeView : public juce::Component
{
public:
    LX9_EnvelopeView() = default;

    void paint (juce::Graphics&) override;

    // The envelope's outline for a view of width w and height h (not closed).
    static juce::Path envelopePath (float attack, float decay, float sustain, float release, float w, float h);

    // In the units of the filter envelope parameters (seconds, level 0 to 1).
    float attack = 1.0f;
    float decay = 5.0f;
    float sustain = 1.0f;
    float release = 1.0f;
    // Bright while the envelope acts on the filter, dim otherwise.
    bool enabled = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_EnvelopeView)
};
