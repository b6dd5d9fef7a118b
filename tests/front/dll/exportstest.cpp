/*
 * Checks the export table of the loaded library, first through GetProcAddress and then in the
 * image's own headers, so that callers bound by name or by ordinal reach the same functions.
 */
#include <gmock/gmock.h>
#include "front/host/library.h"

namespace test {
namespace {

TEST(Exports, AreExactlyTheSeventeenAtTheirOrdinals)
{
    const Library korvel;
    WORD ordinal = 0;
    // The order of this list is the contract: the first name must have ordinal 1 and the last 17.
    for (const std::string name : {"SetPrintOptions", "SetPrintPort", "SetLogLevel", "LogDebug", "LogTrace", "LogInfo",
                                   "LogWarn", "LogError", "LogFatal", "SetDiagHwnd", "SendStatisticMessage", "OpenDiag",
                                   "CloseDiag", "OverlayCurve", "ExportReport", "SetParam", "SetFileNameEncodeType"})
        EXPECT_EQ(GetProcAddress(korvel.Handle(), ("KORVEL_" + name).c_str()),
                  GetProcAddress(korvel.Handle(), MAKEINTRESOURCEA(++ordinal)))
            << name;

    const auto* image = reinterpret_cast<const char*>(korvel.Handle());
    const auto* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const DWORD offset = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT].VirtualAddress;
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(image + offset);
    // Equal counts of functions and names leave no room for an extra export without a name.
    EXPECT_EQ(exports->NumberOfFunctions, 17u);
    EXPECT_EQ(exports->NumberOfNames, 17u);
}

} // namespace
} // namespace test
