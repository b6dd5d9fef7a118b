// The overview's counts in the windows of today's full-screen players, up to 3840 by 2160. These runs have a screen of
// that size to themselves, and one of them has no Direct3D, so that GDI draws: see CMakeLists.txt. Each leaves what it
// read at each size in <test name>-<width>x<height>.bmp, for a person to look at.
#include <string>
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

// The panel is laid out for 1920 by 1080 and scaled from there. The overview begins at three quarters of the band's
// width, after the text margin. "Skip Frames" and "Unsmooth" share one line, and their counts the line below it, in
// the small font.
constexpr int kBandWidth = 1872, kTextMargin = 40;
constexpr int kOverviewLeft = kBandWidth * 3 / 4 + kTextMargin;
constexpr int kLabelY = 888, kCountY = 915, kLineAdvance = 27;
constexpr int kSmallFontSize = 14;

struct ScreenSize {
    int width, height;
};

// The reference, and the usual sizes of a full-screen player today.
constexpr ScreenSize kSizes[] = {{1920, 1080}, {2560, 1440}, {3840, 2160}};

bool IsLoaded(const char* library)
{
    return GetModuleHandleA(library) != nullptr;
}

// What one line of the overview shows at one size.
struct OverviewLine {
    int fontSize = 0;
    int overviewLeft = 0;
    std::vector<InkRun> texts; // stretches of ink apart by at least the font's size
};

std::ostream& operator<<(std::ostream& out, const OverviewLine& line)
{
    return out << "font size " << line.fontSize << ", overview from x " << line.overviewLeft
               << ", texts:" << line.texts;
}

OverviewLine ReadLine(const Picture& picture, int y)
{
    OverviewLine line;
    line.fontSize = picture.height * kSmallFontSize / 1080;
    line.overviewLeft = Scaled(picture, {kOverviewLeft, 0, 0, 0}).left;
    // From well left of the overview, where nothing else is drawn on these lines, to the window's right edge.
    line.texts = InkRuns(picture, {kOverviewLeft - 200, y, 1920, y + kLineAdvance}, line.fontSize);
    return line;
}

// Two texts with a gap of at least the font's size between them, the second ending inside the window.
bool StandApart(const Picture& picture, const OverviewLine& line)
{
    return line.texts.size() == 2 && line.texts[1].right < picture.width;
}

// The labels, whose first begins where the overview does.
bool LabelsStandApart(const Picture& picture, const OverviewLine& line)
{
    return StandApart(picture, line) && line.texts[0].left >= line.overviewLeft &&
           line.texts[0].left < line.overviewLeft + line.fontSize / 2;
}

class Overview : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_GE(GetSystemMetrics(SM_CXSCREEN), kSizes[2].width) << "the screen is too small for the largest window";
        ASSERT_GE(GetSystemMetrics(SM_CYSCREEN), kSizes[2].height) << "the screen is too small for the largest window";
        port.Play(100);
        port.Play(1, 240);
        port.Play(50);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);
    }

    void ExpectLabelsAndCountsApart()
    {
        const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
        for (const auto& [width, height] : kSizes) {
            SCOPED_TRACE(testing::Message() << width << " by " << height);
            window.Resize(width, height);
            Picture last;
            OverviewLine labels, counts;
            EXPECT_TRUE(window.Shows([&](const Picture& picture) {
                last = picture;
                labels = ReadLine(picture, kLabelY);
                counts = ReadLine(picture, kCountY);
                return picture.width == width && LabelsStandApart(picture, labels) && StandApart(picture, counts);
            })) << "labels: "
                << labels << "\ncounts: " << counts;
            last.SaveBmp(name + '-' + std::to_string(width) + 'x' + std::to_string(height) + ".bmp");
        }
    }

    Window window{kSizes[0].width, kSizes[0].height};
    const Library korvel;
    Port port{korvel, 0, window.Handle()};
};

TEST_F(Overview, Direct3D11)
{
    EXPECT_TRUE(IsLoaded("d3d11.dll"));
    ExpectLabelsAndCountsApart();
}

TEST_F(Overview, GDI)
{
    EXPECT_FALSE(IsLoaded("d3d11.dll") || IsLoaded("d3d9.dll")) << "they were not taken away";
    ExpectLabelsAndCountsApart();
}

} // namespace
} // namespace test
