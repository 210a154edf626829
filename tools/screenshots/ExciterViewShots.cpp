// The exciter panel with each exciter type, and the types whose controls change with MPE.
#include "ScreenshotRegistry.h"

#include "LX9_DriverView.h"

namespace
{
// Writes MPE mode and exciter type into the shared state, and the view reads them back. Seven
// manual timer ticks per switch run each switch's animation, since no message loop is running.
void show (ScreenshotContext& shots, LX9_DriverView& view, int etype, bool mpe)
{
    shots.setProperty (quorvane::kProp_MPEModeOn_ID, mpe ? 1 : 0);
    shots.setProperty (quorvane::kProp_EType_ID, etype);
    view.syncFromState();
    for (auto* sw : { &view.polySwitch, &view.strikeSyncSwitch })
        for (int tick = 0; tick < 7; ++tick)
            sw->timerCallback();
}
} // namespace

QUORVANE_SCREENSHOTS (exciter_view)
{
    LX9_DriverView view (shots.processor, shots.state);
    view.setSize (448, 331);
    // Poly on and host sync off hold for every shot until host sync is turned on for the last
    // strikers shot.
    shots.setProperty (quorvane::kProp_PolyOn_ID, 1);
    shots.setProperty (quorvane::kProp_StrikeHostSync_ID, 0);

    // Indexed by etype - 1: type 1 is "sawtooth" and type 5 is "strikers".
    const char* const names[] = { "sawtooth", "plucked-string", "bowed-string", "pitched-bar", "strikers" };
    for (int etype = 1; etype <= 5; ++etype)
    {
        show (shots, view, etype, false);
        shots.save (view, juce::String ("exciter-") + names[etype - 1]);
    }
    // MPE shots only for types 1 and 3, whose controls change with MPE.
    show (shots, view, 1, true);
    shots.save (view, "exciter-sawtooth-mpe");
    show (shots, view, 3, true);
    shots.save (view, "exciter-bowed-string-mpe");
    shots.setProperty (quorvane::kProp_StrikeHostSync_ID, 1);
    show (shots, view, 5, false);
    shots.save (view, "exciter-strikers-hostsync");
}
