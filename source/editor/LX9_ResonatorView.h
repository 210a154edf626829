#pragma once
// The resonator drawing: five tapered bars round a common centre and up to ten
// springs between neighbouring bars. Clicking selects a bar or a spring,
// dragging a spring end's dot slides it along its bar (the position property is
// written once, when the mouse is released), and "Rand"/"Undo" raise requests
// that the editor carries out.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

class LX9_ResonatorView : public juce::Component
{
public:
    static constexpr int kNumBars = 5;
    static constexpr int kNumSprings = 10;

    // Which mouse coordinate moves a spring end along its segment.
    enum class Axis { x, y };

    // The segment an end of a spring slides along: its dot at position t lies at
    // start + t * (end - start).
    struct Segment
    {
        juce::Point<float> start, end;
        Axis axis;
        juce::Point<float> pointAt (float t) const noexcept { return start + (end - start) * t; }
    };

    explicit LX9_ResonatorView (juce::AudioProcessorValueTreeState& state);

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    //==============================================================================
    // Geometry (absolute view coordinates, y downwards)
    static juce::AffineTransform barTransform (int bar);
    static juce::Path makeBarPath (int bar);
    const juce::Path& getBarPath (int bar) const { return barPaths[(size_t) bar]; }
    // end is 0 for end 1 of the spring, 1 for end 2.
    const Segment& getSegment (int spring, int end) const { return segments[(size_t) spring][(size_t) end]; }
    juce::Point<float> getEndDot (int spring, int end) const;

    //==============================================================================
    // What the editor reads and writes
    float getSpringPos (int spring, int end) const { return springPos[(size_t) spring][(size_t) end]; }
    // Stored clamped to [0, 1] (a NaN reads as 0).
    void setSpringPos (int spring, int end, double position);

    bool isSpringOn (int spring) const { return springOn[(size_t) spring]; }
    // A spring switched off also loses the hit areas of its last drawing, so an
    // invisible spring cannot be clicked or dragged.
    void setSpringOn (int spring, bool on);

    int getSelectedBar() const { return selectedBar; }
    int getSelectedSpring() const { return selectedSpring; }
    void setSelectedBar (int bar) { selectedBar = juce::jlimit (0, kNumBars - 1, bar); }
    void setSelectedSpring (int spring) { selectedSpring = juce::jlimit (0, kNumSprings - 1, spring); }

    bool barPicked = false;          // a bar was clicked; the editor passes it on and clears this
    bool springPicked = false;       // the same for a spring
    bool randomiseRequested = false; // "Rand" clicked; cleared once the editor has rolled
    bool undoRequested = false;      // "Undo" clicked while undo was available
    bool undoAvailable = false;      // set by the editor after a roll, cleared after undo and on sync

    // Mirrors a spring property from the state tree: a position reloads the five
    // springs of its group (0 to 4 or 5 to 9), an on/off switch shows or hides
    // its spring. False for any other property.
    bool propertyChanged (const juce::Identifier& id);
    // Mirrors every spring property; nothing is left to undo afterwards.
    void syncFromState();

    // The property an end writes: "spring<s>pos1" for end 0, "spring<s>pos2" for end 1.
    static const juce::Identifier& positionProperty (int spring, int end);

private:
    void clearHitAreas (int spring);
    // The first grabbed end in the order end 1 of spring 0, end 2 of spring 0, end 1 of spring 1, ...
    bool firstGrabbedEnd (int& spring, int& end) const;

    juce::AudioProcessorValueTreeState& state;

    std::array<std::array<float, 2>, kNumSprings> springPos {};
    std::array<juce::Path, kNumBars> barPaths;
    std::array<std::array<Segment, 2>, kNumSprings> segments {};
    std::array<std::array<juce::Path, 2>, kNumSprings> endRings;
    std::array<juce::Path, kNumSprings> springHits;
    int selectedBar = 0;
    int selectedSpring = 0;
    std::array<std::array<bool, 2>, kNumSprings> grabbed {};
    std::array<bool, kNumSprings> springOn {};
    bool dragMoved = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LX9_ResonatorView)
};
