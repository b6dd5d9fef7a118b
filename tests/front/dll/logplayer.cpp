// A player of its own that logs to a file which other players may be writing too.
//
//     logplayer BASE NAME LINES   logs LINES lines "NAME <number>" to the module "M" at BASE, says "written" on its
//                                 standard output, and keeps its file open until its standard input ends
#include <cstdio>
#include <cstdlib>
#include "front/host/library.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return std::puts("usage: logplayer BASE NAME LINES"), EXIT_FAILURE;
    const test::Library korvel;
    if (korvel.SetPrintOptions("M", argv[1], 0) != KORVEL_OK || korvel.SetLogLevel("M", KORVEL_LEVEL_INFO) != KORVEL_OK)
        return EXIT_FAILURE;
    for (int line = 0; line < std::atoi(argv[3]); ++line)
        test::Log(korvel.LogInfo, "M", "%s %d\n", argv[2], line);
    std::puts("written");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return EXIT_SUCCESS;
}
