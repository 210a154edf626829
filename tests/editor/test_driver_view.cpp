// The exciter panel: type buttons, which controls each type shows, and its picture.
#include "LX9_DriverView.h"
#include "PanelTestKit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace
{
struct DriverViewTest : ::testing::Test
{
    QuorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    LX9_DriverView view { processor, state };

    // The picture tests read fixed pixel coordinates, so they rely on these 448 by 331 bounds
    // being set before every test.
    void SetUp() override { view.setBounds (0, 0, 448, 331); }

    // Takes the processor's resync request, as the audio thread would.
    bool resyncRequested()
    {
        // Compares the processor's running count with the last count seen and stores it. Each call
        // therefore reports only requests made since the previous call. For example, a count of 3
        // with 2 seen returns true, and the next call returns false.
        const auto count = processor.resyncRequestCount();
        const bool asked = count != requestsSeen;
        requestsSeen = count;
        return asked;
    }
    uint32_t requestsSeen = 0;

    // Buttons take the mouse through their Component interface.
    void click (juce::Button& b) { edtest::click (b, b.getWidth() / 2.0f, b.getHeight() / 2.0f); }

    // Writes the property straight into the state tree with no undo manager. The panel does not
    // react by itself; its controls change only when setEType or setVisibleKnobs runs the rules
    // again.
    void setMPE (bool on) { state.state.setProperty (kProp_MPEModeOn_ID, on ? 1 : 0, nullptr); }

    // Visibility of the controls in the order of the table below.
    std::vector<bool> shown()
    {
        // Must follow the same order as the table comment in the first test, or the expected
        // vectors would compare against the wrong controls.
        std::vector<bool> v;
        for (juce::Component* c : std::initializer_list<juce::Component*> {
                 &view.stringSustain, &view.stringTone, &view.inharmonicity, &view.chorus, &view.pluckSlider,
                 &view.pickupSlider, &view.randomisation, &view.strikeRate, &view.strikeSyncSwitch, &view.sawAttack,
                 &view.sawDecay, &view.sawRelease, &view.portamento, &view.sawTone, &view.polySwitch })
            v.push_back (c->isVisible());
        return v;
    }
};
} // namespace

TEST_F (DriverViewTest, EachTypeShowsItsOwnControlsWithAndWithoutMPE)
{
    struct Case
    {
        int type;
        bool mpe;
        std::vector<bool> shown; // sustain tone inharm chorus pluck pickup | rand rate sync | att dec rel porta tone poly
    };
    // Only type 1 differs with MPE: portamento, tone and polyphony are hidden. Type 3 hides the
    // chorus, and type 5 alone shows the three strike controls.
    const Case cases[] = {
        { 1, false, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1 } },
        { 1, true, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0 } },
        { 2, false, { 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 2, true, { 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 3, false, { 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 3, true, { 1, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 4, false, { 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 4, true, { 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 5, false, { 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 } },
        { 5, true, { 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        // MPE is set before setEType because setEType is what applies the visibility rules.
        setMPE (c.mpe);
        view.setEType (c.type);
        EXPECT_EQ (view.getType(), c.type);
        EXPECT_EQ (shown(), c.shown) << "type " << c.type << (c.mpe ? " with MPE" : " without MPE");
        // Types count from 1 and buttons from index 0, so type 3 is typeButtons[2]. The loop below
        // checks that the other four are off.
        EXPECT_TRUE (view.typeButtons[(size_t) c.type - 1].getToggleState());
        for (int i = 0; i < 5; ++i)
        {
            if (i != c.type - 1)
            {
                EXPECT_FALSE (view.typeButtons[(size_t) i].getToggleState());
            }
        }
    }
}

// 0 and 6 lie just outside types 1 to 5. Each is tried after three valid starting types, with and
// without MPE.
TEST_F (DriverViewTest, TypesOutsideTheListChangeNothing)
{
    for (bool mpe : { false, true })
        for (int start : { 1, 3, 5 })
            for (int bad : { 0, 6 })
            {
                setMPE (mpe);
                view.setEType (start);
                const auto before = shown();
                view.setEType (bad);
                EXPECT_EQ (view.getType(), start);
                EXPECT_EQ (shown(), before) << "etype " << bad << " after " << start;
                EXPECT_TRUE (view.typeButtons[(size_t) start - 1].getToggleState());
            }
}

TEST_F (DriverViewTest, MPEIsReadOnlyWhenTheRulesRun)
{
    view.setEType (1);
    // MPE is switched on after the type is chosen, so the portamento shown for sawtooth without
    // MPE stays until the rules are run.
    setMPE (true);
    EXPECT_TRUE (view.portamento.isVisible()) << "nothing changes until the rules run again";
    view.setVisibleKnobs();
    EXPECT_FALSE (view.portamento.isVisible());
}

TEST_F (DriverViewTest, ChoosingATypeWritesItAndAsksTheEngineToSwitchOnce)
{
    view.setEType (4);
    // The state is brought in line with the panel before the counter is created, so only the
    // click's write is counted.
    state.state.setProperty (kProp_EType_ID, 4, nullptr);
    paneltest::PropertyCounter writes (state.state);

    // Drains any resync requests left over from setup, so the next check sees only the click.
    resyncRequested();
    click (view.typeButtons[2]); // "Bowed string"
    EXPECT_EQ ((int) state.state[kProp_EType_ID], 3);
    EXPECT_EQ (writes.count, 1);
    EXPECT_TRUE (resyncRequested());
    EXPECT_TRUE (view.typeButtons[2].getToggleState());
    EXPECT_FALSE (view.typeButtons[3].getToggleState());
    // Clicking writes the state and asks for a resync, but the panel's own type changes only when
    // setEType is called.
    EXPECT_EQ (view.getType(), 4) << "the panel waits for the editor's setEType";

    // The same button again: stays on, same value, no notification, no resync.
    click (view.typeButtons[2]);
    EXPECT_TRUE (view.typeButtons[2].getToggleState());
    EXPECT_EQ (writes.count, 1);
    EXPECT_FALSE (resyncRequested());
}

TEST_F (DriverViewTest, AChosenTypeReachesTheEngineBehindTheResync)
{
    // Two inputs and two outputs at 48 kHz with 512-sample blocks. The ASSERT_NE makes sure that
    // type 2 can only be reached through the switch.
    processor.setPlayConfigDetails (2, 2, 48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    ASSERT_NE (processor.exciterType, 2);
    click (view.typeButtons[1]); // "Plucked string"
    EXPECT_TRUE (processor.isResyncPending());
    juce::AudioBuffer<float> buffer (2, 512);
    // 24 blocks of 512 samples at 48 kHz are 12288 samples, about 0.256 s.
    for (int block = 0; block < 24; ++block) // a quarter of a second: the fade, the switch, the fade back
    {
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (processor.exciterType, 2);
    EXPECT_FALSE (processor.isResyncPending());
}

//==============================================================================
namespace
{
// Returns the highest HSB brightness inside r, scanning its rows and columns. An empty rectangle
// gives 0.
float brightestIn (const juce::Image& image, juce::Rectangle<int> r)
{
    float b = 0.0f;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            b = std::max (b, image.getPixelAt (x, y).getBrightness());
    return b;
}
} // namespace

TEST_F (DriverViewTest, TheBarIsDrawnThickerThanTheStrings)
{
    // The same pixel is read under type 4 and then type 2, so the difference comes only from the
    // drawn shape.
    view.setEType (4);
    auto image = paneltest::snapshot (view);
    // Between the two sliders' thumbs' reach, below the string's 5 pixels.
    const auto barPixel = image.getPixelAt (200, 266);
    view.setEType (2);
    image = paneltest::snapshot (view);
    const auto stringPixel = image.getPixelAt (200, 266);
    EXPECT_GT (barPixel.getBrightness(), stringPixel.getBrightness() + 0.05f);
    // The rectangle covers x 200 to 239 and rows 259 to 261.
    EXPECT_GT (brightestIn (image, { 200, 259, 40, 3 }), 0.45f) << "the string's lit top";
}

TEST_F (DriverViewTest, CaptionsFollowTheTypeAndMPE)
{
    // Bowed string without MPE: the bow-force note where the chorus knob would be.
    view.setEType (3);
    setMPE (false);
    EXPECT_GT (brightestIn (paneltest::snapshot (view), { 306, 161, 120, 42 }), 0.6f);
    setMPE (true);
    // Without setVisibleKnobs the MPE change would not reach the caption.
    view.setVisibleKnobs();
    EXPECT_LT (brightestIn (paneltest::snapshot (view), { 306, 161, 120, 42 }), 0.2f);

    // Sawtooth: "Polyphonic" only without MPE.
    view.setEType (1);
    EXPECT_LT (brightestIn (paneltest::snapshot (view), { 360, 255, 80, 20 }), 0.2f);
    setMPE (false);
    view.setVisibleKnobs();
    EXPECT_GT (brightestIn (paneltest::snapshot (view), { 360, 255, 80, 20 }), 0.6f);
}

TEST_F (DriverViewTest, RulesFrameTheButtonColumn)
{
    const auto image = paneltest::snapshot (view);
    // Both rule pixels are at x 70, at y 82 and y 263, bounding the button column from above and
    // below.
    EXPECT_EQ (image.getPixelAt (70, 82), juce::Colour (vm_textcolour));
    EXPECT_EQ (image.getPixelAt (70, 263), juce::Colour (vm_textcolour));
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (vm_backcolour)) << "outside the rounded corner";
}
