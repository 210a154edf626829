// The filter panel on both pages, with its switches on and off.
#include "ScreenshotRegistry.h"

#include "LX9_FilterView.h"

namespace
{
// Same settling as the other panels: read the state, then tick each of the five switches seven
// times so its animation finishes.
void settle (LX9_FilterView& view)
{
    view.syncFromState();
    for (auto* sw : { &view.envSwitch, &view.modWheelSwitch, &view.eqSwitch, &view.vcfSwitch, &view.wahSwitch })
        for (int tick = 0; tick < 7; ++tick)
            sw->timerCallback();
}
} // namespace

QUORVANE_SCREENSHOTS (filter_view)
{
    LX9_FilterView view (shots.state);
    view.setSize (488, 331);

    // Values are in each parameter's own units; setParameter converts them to 0..1.
    shots.setParameter (quorvane::kParam_EQLowFreq_ID, 150.0f);
    shots.setParameter (quorvane::kParam_EQLowGain_ID, 4.0f);
    shots.setParameter (quorvane::kParam_EQMidFreq_ID, 1500.0f);
    shots.setParameter (quorvane::kParam_EQMidGain_ID, -12.0f);
    shots.setParameter (quorvane::kParam_EQHighFreq_ID, 9000.0f);
    shots.setParameter (quorvane::kParam_EQHighGain_ID, 6.0f);
    shots.setProperty (quorvane::kProp_EQOn_ID, 1);
    settle (view);
    shots.save (view, "filter-eq");
    shots.setProperty (quorvane::kProp_EQOn_ID, 0);
    settle (view);
    shots.save (view, "filter-eq-off");

    // The toggle is set without notification, so UpdateToggleState is called directly to switch
    // the view to the VCF page.
    view.vcfPageButton.setToggleState (true, juce::dontSendNotification);
    view.UpdateToggleState (&view.vcfPageButton);
    shots.setParameter (quorvane::kParam_FilterAttack_ID, 0.3f);
    shots.setParameter (quorvane::kParam_FilterDecay_ID, 2.5f);
    shots.setParameter (quorvane::kParam_FilterSustain_ID, 0.6f);
    shots.setParameter (quorvane::kParam_FilterRelease_ID, 1.2f);
    shots.setProperty (quorvane::kProp_VCFOn_ID, 1);
    shots.setProperty (quorvane::kProp_CutoffEnvOn_ID, 1);
    shots.setProperty (quorvane::kProp_WahOn_ID, 1);
    settle (view);
    shots.save (view, "filter-vcf");
    // Switches go off one at a time: first the envelope, then the VCF with the envelope still off.
    shots.setProperty (quorvane::kProp_CutoffEnvOn_ID, 0);
    settle (view);
    shots.save (view, "filter-vcf-envelope-off");
    shots.setProperty (quorvane::kProp_VCFOn_ID, 0);
    settle (view);
    shots.save (view, "filter-vcf-off");
}
