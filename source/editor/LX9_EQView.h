#pragma once
// The three-band equaliser graph: a low shelf, a mid peak and a high shelf,
// each with a corner point the user drags. A drag writes the band's frequency
// and gain parameters; the points move when those parameters come back
// (mirrorParameter), so automation and presets move the graph too.

#include <juce_audio_processors/juce_audio_processors.h>

class LX9_EQView : public juce::Component
{
public:
    enum Band { low = 0, mid = 1, high = 2 };

    explicit LX9_EQView (juce::AudioProcessorValueTreeState& state);
    ~LX9_EQView() override;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // The band a press at view x drags: the mid band owns 122 to 270 inclusive.
    static Band bandAt (float x) noexcept { return x < 122.0f ? low : (x > 270.0f ? high : mid); }
    // Frequency (Hz) and gain (dB) a drag of the band to (x, y) asks for.
    static double frequencyAt (Band band, float x) noexcept;
    static double gainAt (Band band, float y) noexcept;

    // The corner point of a band for a parameter value (the inverse of the drag
    // maps): "eqlowfreq" moves the low point's x, "eqlowgain" its y, and so on.
    // Other IDs change nothing. Returns whether a coordinate moved.
    bool mirrorParameter (const juce::String& parameterID, float value);

    // Mirrors "eqon": while off the mouse does nothing and the outlines are dim.
    void setEQEnabled (bool on) { enabled = on; }
    bool isEQEnabled() const noexcept { return enabled; }

    Band getBand() const noexcept { return band; }
    juce::Point<float> getLowPoint() const noexcept { return { lowX, lowY }; }
    juce::Point<float> getMidPoint() const noexcept { return { midX, midY }; }
    juce::Point<float> getHighPoint() const noexcept { return { highX, highY }; }

    // The three band outlines with their corners rounded, as painted.
    juce::Path lowOutline() const;
    juce::Path midOutline() const;
    juce::Path highOutline() const;

private:
    juce::RangedAudioParameter* frequencyParameter (Band) const;
    juce::RangedAudioParameter* gainParameter (Band) const;
    void endGestures();

    juce::AudioProcessorValueTreeState* state;
    Band band = low;
    float lowX = 40.0f, lowY = 150.0f;
    float midX = 200.0f, midY = 30.0f;
    float highX = 350.0f, highY = 171.0f;
    bool enabled = true;
    // The band whose two change gestures are open, if any: they are always
    // closed at mouse-up, even when the equaliser was switched off meanwhile.
    int gestureBand = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_EQView)
};
