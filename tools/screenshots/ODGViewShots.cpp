// The drive, gate and delay panel in its main states.
#include "ScreenshotRegistry.h"

#include "LX9_ODGView.h"

namespace
{
// Writes the five properties that shape the panel, then has the view read them back before the
// switches settle.
void show (ScreenshotContext& shots, LX9_ODGView& view, int gdtype, bool gdon, bool hostsync, bool lfo2on, bool addlfos)
{
    shots.setProperty (quorvane::kProp_GDType_ID, gdtype);
    shots.setProperty (quorvane::kProp_GDOn_ID, gdon ? 1 : 0);
    shots.setProperty (quorvane::kProp_HostSyncOn_ID, hostsync ? 1 : 0);
    shots.setProperty (quorvane::kProp_LFO2On_ID, lfo2on ? 1 : 0);
    shots.setProperty (quorvane::kProp_AddLFOs_ID, addlfos ? 1 : 0);
    view.syncFromState();
    // Let every switch finish its animation.
    for (auto* sw : { &view.gdSwitch, &view.hostSyncSwitch, &view.lfo2Switch, &view.addLfosSwitch })
        for (int tick = 0; tick < 7; ++tick)
            sw->timerCallback();
}
} // namespace

QUORVANE_SCREENSHOTS (odg)
{
    LX9_ODGView view (shots.processor, shots.state);
    view.setSize (448, 318);
    // The drive stays at 35 for all five shots.
    shots.setParameter (quorvane::kParam_Drive_ID, 35.0f);

    show (shots, view, 1, true, false, false, false);
    shots.save (view, "odg-delay-on");
    show (shots, view, 1, true, true, false, false);
    shots.save (view, "odg-delay-hostsync");
    show (shots, view, 2, true, false, true, true);
    shots.save (view, "odg-gate-lfo2");
    show (shots, view, 2, true, true, false, false);
    shots.save (view, "odg-gate-hostsync");
    // The gate is off while LFO2 is on, to show the panel with the gate switched off.
    show (shots, view, 2, false, false, true, false);
    shots.save (view, "odg-gate-off");
}
