// Logs and reports that the disk refuses: the host goes on, and so does logging once the path is usable.
#include <fstream>
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// CTest makes this folder beforehand, with "full.log" and "full.txt" linked to the device that is always full.
fs::path FullDisk()
{
    return BuiltLibrary().parent_path() / "fulldisk";
}

class BadDisk : public Test {
protected:
    // Logs a line that the file refuses, and then one through a path that works.
    void ExpectLoggingGoesOn(const fs::path& refused)
    {
        ASSERT_EQ(korvel.SetPrintOptions("M", refused.string().c_str(), 1), KORVEL_OK);
        ASSERT_EQ(korvel.SetLogLevel("M", KORVEL_LEVEL_INFO), KORVEL_OK);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(Log(korvel.LogInfo, "M", "refused %d %s\n", i, std::string(100, 'r').c_str()), KORVEL_OK);
        ASSERT_EQ(korvel.SetPrintOptions("M", (folder / "good").string().c_str(), 0), KORVEL_OK);
        ASSERT_EQ(Log(korvel.LogInfo, "M", "written\n"), KORVEL_OK);
        EXPECT_THAT(folder.Read("good.log"), EndsWith("written\n"));
    }

    const TempFolder folder;
    const Library korvel;
};

TEST_F(BadDisk, AFullDiskRefusesLines)
{
    const platform::UniqueHandle file = platform::AdoptFile(CreateFileW(
        (FullDisk() / "full.log").c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file) << "CTest makes it";
    DWORD written = 0;
    ASSERT_FALSE(WriteFile(file.get(), "x", 1, &written, nullptr));
    ASSERT_EQ(GetLastError(), ERROR_DISK_FULL);
    ExpectLoggingGoesOn(FullDisk() / "full");
}

// A read-only file would not do: as root, Wine writes it all the same.
TEST_F(BadDisk, AFileThatAnotherProcessHoldsIsLeftAsItIs)
{
    folder.Write("locked.log", "before\n");
    {
        const platform::UniqueHandle lock = platform::AdoptFile(
            CreateFileW((folder / "locked.log").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        ExpectLoggingGoesOn(folder / "locked");
    }
    EXPECT_EQ(folder.Read("locked.log"), "before\n");
}

TEST_F(BadDisk, AFolderInTheFilesPlaceOrAFileInAFoldersPlace)
{
    fs::create_directory(folder / "folder.log");
    ExpectLoggingGoesOn(folder / "folder");
    folder.Write("file", "");
    ExpectLoggingGoesOn(folder / "file" / "app");
    EXPECT_EQ(folder.Read("file"), "");
}

// The report is written at close, when the disk is full; the port closes and the next one reports as before.
TEST_F(BadDisk, AReportOnAFullDiskIsGivenUp)
{
    const Window window(320, 180);
    for (const fs::path& report : {FullDisk() / "full.txt", folder / "report.txt"}) {
        Port port(korvel, 0, window.Handle());
        port.ReportTo(report);
        port.Play(50);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        ASSERT_TRUE(window.Shows(HasCurve));
        port.Close();
    }
    EXPECT_THAT(folder.Read("report.txt"), HasSubstr(Today()));
}

} // namespace
} // namespace test
