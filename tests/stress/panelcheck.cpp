/*
 * Opens a port on a new window, plays into it, and looks for the curve while the port is still
 * open.
 */
#include "stress/panelcheck.h"

#include "front/host/panel.h"
#include "front/host/port.h"

namespace stress {

bool DrawsAPanel(const test::Library& korvel, uint32_t port)
{
    const test::Window window(480, 270);
    test::Port player(korvel, port, window.Handle());
    player.Play(100);
    player.Show(KORVEL_CURVE_RENDER_INTERVAL);
    const bool drawn = window.Shows(test::HasCurve);
    player.Close();
    return drawn;
}

} // namespace stress
