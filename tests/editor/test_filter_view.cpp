// The filter panel: its two pages, the filter switch's hold on the envelope,
// and the envelope picture following its sliders.
#include "LX9_FilterView.h"
#include "PanelTestKit.h"

#include <gtest/gtest.h>

#include <memory>

using namespace quorvane;

namespace
{
// Fixture built fresh for each test: members are initialised in declaration order, so the
// processor exists before its state reference is taken and the view is built on that state.
struct FilterViewTest : ::testing::Test
{
    QuorvaneAudioProcessor processor;
    juce::AudioProcessorValueTreeState& state = processor.getValueTreeState();
    LX9_FilterView view { state };

    // 488 by 331 is the size the main window gives the filter panel, and the pixel rectangles
    // probed by the snapshot tests below assume this size.
    void SetUp() override { view.setBounds (0, 0, 488, 331); }

    // Buttons take the mouse through their Component interface.
    void click (juce::Button& b) { edtest::click (b, b.getWidth() / 2.0f, b.getHeight() / 2.0f); }

    // Returns whether all four envelope sliders are enabled. Along the way it records a failure if
    // only some of them are enabled, or if the envelope picture disagrees with the sliders. The
    // return value still follows the sliders, so a mixed state fails the calling test without
    // stopping it.
    bool envelopeLive()
    {
        const bool sliders = view.attackSlider.isEnabled() && view.decaySlider.isEnabled()
                             && view.sustainSlider.isEnabled() && view.releaseSlider.isEnabled();
        const bool anySlider = view.attackSlider.isEnabled() || view.decaySlider.isEnabled()
                               || view.sustainSlider.isEnabled() || view.releaseSlider.isEnabled();
        EXPECT_EQ (sliders, anySlider) << "the four sliders go together";
        EXPECT_EQ (sliders, view.envelopeView.enabled) << "the picture goes with the sliders";
        return sliders;
    }
};

// Highest brightness of any pixel in r, scanning rows and columns up to but not including the
// bottom and right edges, so an empty rectangle gives 0. The tests treat above 0.6 as a lit
// caption and below 0.56 as a dimmed one, leaving a gap between the two.
float brightestIn (const juce::Image& image, juce::Rectangle<int> r)
{
    float b = 0.0f;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            b = std::max (b, image.getPixelAt (x, y).getBrightness());
    return b;
}
} // namespace

TEST_F (FilterViewTest, SwitchingTheFilterOffDisablesTheEnvelopeAndOnRestoresIt)
{
    // Written straight into the tree with no undo manager, before the counter below starts, so
    // this write is not counted.
    state.state.setProperty (kProp_CutoffEnvOn_ID, 1, nullptr);
    view.setVCF (true);
    view.setEnvelope (true);
    EXPECT_TRUE (envelopeLive());

    // Counts property writes to the tree from here on; the zero expected at the end shows that
    // turning the filter off and on again does not touch the envelope property.
    paneltest::PropertyCounter writes (state.state);
    view.setVCF (false);
    EXPECT_FALSE (envelopeLive());
    EXPECT_FALSE (view.cutoff.slider.isEnabled());
    EXPECT_FALSE (view.resonance.slider.isEnabled());
    EXPECT_FALSE (view.envSwitch.isEnabled);
    EXPECT_FALSE (view.wahSwitch.isEnabled);
    EXPECT_FALSE (view.modWheelSwitch.isEnabled);
    EXPECT_TRUE (view.envSwitch.isOn) << "the envelope switch keeps its state";
    // The caption takes its dim grey while the filter is off and goes back to vm_textcolour when
    // the filter is switched on again.
    EXPECT_EQ (view.cutoff.label.findColour (juce::Label::textColourId), juce::Colour (0xff888888));

    view.setVCF (true);
    EXPECT_TRUE (envelopeLive());
    EXPECT_TRUE (view.cutoff.slider.isEnabled());
    EXPECT_EQ (view.cutoff.label.findColour (juce::Label::textColourId), juce::Colour (vm_textcolour));
    EXPECT_EQ (writes.count, 0) << "\"cutoffenvon\" is left alone";
    // Still 1: the filter switch only disables the envelope controls and never clears the stored
    // envelope setting.
    EXPECT_EQ ((int) state.state[kProp_CutoffEnvOn_ID], 1);
}

TEST_F (FilterViewTest, TheEnvelopeIsLiveOnlyWithBothSwitchesOn)
{
    // Each row is { filter on, envelope on, envelope expected live }, and only the last row, with
    // both switches on, is live.
    const bool cases[4][3] = { { false, false, false }, { false, true, false }, { true, false, false }, { true, true, true } };
    for (const auto& c : cases)
    {
        // The previous row's settings are still in place, so each row changes the view from
        // whatever state came before it.
        view.setVCF (c[0]);
        view.setEnvelope (c[1]);
        EXPECT_EQ (envelopeLive(), c[2]) << "vcf " << c[0] << " envelope " << c[1];
        // Applying the same pair with the setters in the opposite order shows that the outcome
        // depends on the two values, not on which setter ran last.
        view.setEnvelope (c[1]);
        view.setVCF (c[0]);
        EXPECT_EQ (envelopeLive(), c[2]) << "in the other order";
    }
}

TEST_F (FilterViewTest, ThePageButtonsSwapTheControls)
{
    // A new panel opens on page 1, the equaliser page; the filter controls stay hidden until page
    // 2 is chosen.
    EXPECT_EQ (view.getPage(), 1);
    EXPECT_TRUE (view.eqView.isVisible());
    EXPECT_TRUE (view.eqSwitch.isVisible());
    EXPECT_FALSE (view.cutoff.isVisible());
    EXPECT_TRUE (view.eqPageButton.getToggleState());

    // The click goes through the button's mouse handling, so this also covers the button's hit
    // area at its centre.
    click (view.vcfPageButton);
    EXPECT_EQ (view.getPage(), 2);
    EXPECT_FALSE (view.eqView.isVisible());
    EXPECT_FALSE (view.eqSwitch.isVisible());
    // Every filter-page control, the envelope picture included, must show on page 2.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &view.cutoff, &view.resonance, &view.attackSlider, &view.decaySlider, &view.sustainSlider,
             &view.releaseSlider, &view.envSwitch, &view.modWheelSwitch, &view.envelopeView, &view.vcfSwitch,
             &view.wahSwitch })
        EXPECT_TRUE (c->isVisible());
    EXPECT_TRUE (view.vcfPageButton.getToggleState());
    EXPECT_FALSE (view.eqPageButton.getToggleState());

    // The page already shown: stays.
    click (view.vcfPageButton);
    EXPECT_EQ (view.getPage(), 2);
    EXPECT_TRUE (view.vcfPageButton.getToggleState());

    // Going back to page 1 hides the page-2 controls again, shown here by the envelope picture.
    click (view.eqPageButton);
    EXPECT_EQ (view.getPage(), 1);
    EXPECT_TRUE (view.eqView.isVisible());
    EXPECT_FALSE (view.envelopeView.isVisible());
}

TEST_F (FilterViewTest, ThePictureFollowsTheEnvelopeSliders)
{
    // Each value is set through the tree and read straight back without pumping messages, so the
    // picture has to follow its parameters synchronously.
    state.getParameterAsValue (kParam_FilterAttack_ID).setValue (0.5);
    state.getParameterAsValue (kParam_FilterDecay_ID).setValue (2.0);
    state.getParameterAsValue (kParam_FilterSustain_ID).setValue (0.25);
    state.getParameterAsValue (kParam_FilterRelease_ID).setValue (1.5);
    EXPECT_FLOAT_EQ (view.envelopeView.attack, 0.5f);
    EXPECT_FLOAT_EQ (view.envelopeView.decay, 2.0f);
    EXPECT_FLOAT_EQ (view.envelopeView.sustain, 0.25f);
    EXPECT_FLOAT_EQ (view.envelopeView.release, 1.5f);
}

TEST_F (FilterViewTest, CaptionsDimWithTheirSwitches)
{
    // The captions probed below sit on page 2, so that page is shown before any snapshot is taken.
    click (view.vcfPageButton);
    view.setVCF (true);
    view.setEnvelope (false);
    auto image = paneltest::snapshot (view);
    // { 63, 82, 80, 20 } is the "Mod wheel" caption, which depends on the filter switch; { 175,
    // 220, 60, 18 } is "Attack", which depends on both the filter and the envelope switches.
    EXPECT_GT (brightestIn (image, { 63, 82, 80, 20 }), 0.6f) << "Mod wheel bright with the filter on";
    EXPECT_LT (brightestIn (image, { 175, 220, 60, 18 }), 0.56f) << "Attack dim with the envelope off";
    view.setEnvelope (true);
    image = paneltest::snapshot (view);
    EXPECT_GT (brightestIn (image, { 175, 220, 60, 18 }), 0.6f);
    // With the filter off, both captions dim, including Attack even though the envelope switch is
    // still on.
    view.setVCF (false);
    image = paneltest::snapshot (view);
    EXPECT_LT (brightestIn (image, { 63, 82, 80, 20 }), 0.56f);
    EXPECT_LT (brightestIn (image, { 175, 220, 60, 18 }), 0.56f);
}

TEST_F (FilterViewTest, TheDividerSitsBetweenThePageButtons)
{
    // Taken on page 1, the default page: every pixel of column 245 from y = 21 to y = 38 must be
    // exactly vm_textcolour.
    const auto image = paneltest::snapshot (view);
    for (int y = 21; y < 39; ++y)
        EXPECT_EQ (image.getPixelAt (245, y), juce::Colour (vm_textcolour)) << "y = " << y;
}

TEST_F (FilterViewTest, EqualiserScaleDimsWithTheEqualiser)
{
    // { 40, 138, 30, 20 } is part of the equaliser's scale, which lights and dims with the
    // equaliser switch, and the graph reports itself disabled as well.
    view.setEQ (true);
    EXPECT_GT (brightestIn (paneltest::snapshot (view), { 40, 138, 30, 20 }), 0.6f);
    view.setEQ (false);
    EXPECT_LT (brightestIn (paneltest::snapshot (view), { 40, 138, 30, 20 }), 0.56f);
    EXPECT_FALSE (view.eqView.isEQEnabled());
}
