// The resonator drawing in its main states.
#include "ScreenshotRegistry.h"

#include "LX9_ResonatorView.h"

QUORVANE_SCREENSHOTS (resonator_view)
{
    LX9_ResonatorView view (shots.state);
    view.setSize (448, 653);
    view.syncFromState();
    shots.save (view, "resonator-view");

    // Spring 3 selected with bar 1, a roll done so "Undo" is lit.
    view.setSelectedBar (1);
    view.setSelectedSpring (3);
    view.undoAvailable = true;
    shots.save (view, "resonator-view-spring-selected");

    // Springs 4 and 9 switched off, a roll pending ("Rand" grey), ends moved.
    shots.setProperty (quorvane::kProp_Spring4On_ID, 0);
    shots.setProperty (quorvane::kProp_Spring9On_ID, 0);
    shots.setProperty (quorvane::kProp_Spring0Pos1_ID, 0.0);
    shots.setProperty (quorvane::kProp_Spring0Pos2_ID, 1.0);
    view.syncFromState();
    view.setSelectedSpring (0);
    view.randomiseRequested = true;
    shots.save (view, "resonator-view-springs-off-rand-pending");
}
