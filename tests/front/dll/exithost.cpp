// Exits with the library loaded and a panel drawn. It passes by neither hanging nor crashing.
//
//     exithost closed       the port has been closed
//     exithost open         the panel is drawing as fast as it can
//     exithost closedlate   the same, and another DLL closes the port while the process exits
#include <cstdio>
#include <string_view>
#include "front/host/panel.h"
#include "front/host/port.h"

int main(int argc, char** argv)
{
    const std::string_view mode = argc == 2 ? argv[1] : "";
    if (!LoadLibraryA("exitwitness.dll"))
        return EXIT_FAILURE;
    const test::Window window(640, 360);
    const test::Library korvel;
    test::Port port(korvel, 0, window.Handle());
    port.Send(KORVEL_STAT_FRAME_DURATION, 1000);
    port.Play(200);
    port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    if (!window.Shows(test::HasCurve))
        return EXIT_FAILURE;

    if (mode == "closed")
        port.Close();
    if (mode == "closedlate" && !LoadLibraryA("exitcloser.dll"))
        return EXIT_FAILURE;
    std::puts("exiting");
    std::fflush(stdout);
    // Unlike returning, this leaves the library and the window as they are.
    std::exit(EXIT_SUCCESS);
}
