// Without the font files the panel shows nothing, and the port still analyses and reports the dropped frames.
#include "front/host/files.h"
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

using namespace testing;

TEST(WithoutFonts, APortGoesOnAndReports)
{
    ASSERT_EQ(GetFileAttributesA("C:\\Windows\\Fonts\\simhei.ttf"), INVALID_FILE_ATTRIBUTES) << "run without-fonts";
    const TempFolder folder;
    const Window window(640, 360);
    const Library korvel;
    for (int round = 0; round < 3; ++round) {
        Port port(korvel, 0, window.Handle());
        port.ReportTo(folder / "report.txt");
        port.Send(KORVEL_STAT_FRAME_DURATION, 40000);
        port.Play(100);
        port.Drop(10);
        port.Play(100);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
        for (int frame = 0; frame < 10; ++frame) {
            Sleep(Port::kNormalMs);
            PumpMessages();
        }
        port.Close();
        // Each pass that analyses the stream draws it next, and the close waits for the pass under way; so a report
        // with the skip shows that the panel was given frames to draw. What a panel presents stays on the screen after
        // its close.
        EXPECT_THAT(folder.Read("report.txt"), ContainsRegex("No Smooth *\n1 +0\n"));
        for (int frame = 0; frame < 10; ++frame) {
            Sleep(Port::kNormalMs);
            PumpMessages();
            EXPECT_FALSE(HasCurve(window.Capture())) << frame;
        }
    }
}

} // namespace
} // namespace test
