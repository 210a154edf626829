// The resonator set-up and control panels.
#include "ScreenshotRegistry.h"

#include "LX9_ResControlView.h"
#include "LX9_ResSetupView.h"

namespace
{
// Lets every spring switch finish its animation.
void settle (LX9_ResSetupView& setup)
{
    // Drives each spring switch's timer callback seven times directly instead of waiting on a
    // running timer, so the switches are drawn in their final state before the shot is saved.
    for (auto& sw : setup.springSwitches)
        for (int tick = 0; tick < 7; ++tick)
            sw.timerCallback();
}
} // namespace

QUORVANE_SCREENSHOTS (resonator_panels)
{
    LX9_ResSetupView setup (shots.state);
    setup.setSize (488, 331);
    setup.syncFromState();
    settle (setup);
    shots.save (setup, "res-setup-bar1-spring1");

    // State changes reach the view only through syncFromState, so the properties are set first and
    // the view is synced after.
    shots.setProperty (juce::Identifier ("bar2stiffness"), 150.0);
    shots.setProperty (juce::Identifier ("spring6on"), 0);
    setup.syncFromState();
    setup.setSelectedBar (2);
    setup.setSelectedSpring (6);
    // The locked look and the pressed plus button are set straight on the view's fields after
    // settling, since shots only capture what is drawn.
    setup.lockButtons[2].unlocked = false;
    settle (setup);
    setup.pressedSpringPlus = true;
    shots.save (setup, "res-setup-bar3-spring7-off");

    LX9_ResControlView control (shots.state);
    control.setSize (488, 318);
    shots.setParameter (quorvane::kParam_InputBar_ID, 2.0f);
    shots.setParameter (quorvane::kParam_InputMov_ID, 30.0f);
    shots.save (control, "res-control-silent");

    // Levels as the editor would hold them while a chord rings.
    const float levels[6][2] = { { 0.9f, 0.9f }, { 0.75f, 0.7f }, { 0.55f, 0.6f }, { 0.95f, 0.92f }, { 0.3f, 0.25f }, { 0.0f, 0.1f } };
    for (int i = 0; i < 6; ++i)
    {
        // Each meter gets 0.015 on top of its listed level, so the last meter's first level draws
        // at 0.015 rather than at zero.
        control.meters[i].levelA = levels[i][0] + 0.015f;
        control.meters[i].levelB = levels[i][1] + 0.015f;
    }
    control.limiterView.reduction = 0.36f;
    shots.save (control, "res-control-playing");
}
