// The panel on a machine that lacks a library. Each test needs a run of its own, from which Wine takes that library
// away: see CMakeLists.txt.
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

bool IsLoaded(const char* library)
{
    return GetModuleHandleA(library) != nullptr;
}

struct InkRun {
    int left, right;
};

std::ostream& operator<<(std::ostream& out, const std::vector<InkRun>& runs)
{
    for (const auto& [left, right] : runs)
        out << " [" << left << ", " << right << ")";
    return out;
}

// The stretches of x across an area, given for 1920 by 1080, that have ink, where a stretch ends only at a gap at
// least minGap wide, so that it holds a whole text with its word spaces.
std::vector<InkRun> InkRuns(const Picture& picture, RECT reference, int minGap)
{
    constexpr int kDark = 45;
    const RECT area = Scaled(picture, reference);
    std::vector<InkRun> runs;
    for (int x = area.left; x < area.right; ++x) {
        bool inked = false;
        for (int y = area.top; y < area.bottom && !inked; ++y)
            inked = !IsNear(picture.At(x, y), kBlack, kDark);
        if (!inked)
            continue;
        if (runs.empty() || x - runs.back().right >= minGap)
            runs.push_back({x, x + 1});
        runs.back().right = x + 1;
    }
    return runs;
}

class Fallback : public testing::Test {
protected:
    void SetUp() override
    {
        port.Play(100);
        port.Play(1, 240);
        port.Play(50);
        port.Show(KORVEL_CURVE_RENDER_INTERVAL);

        // Only GDI and Direct3D 9 show this: DirectDraw draws no panel, and the other two fill its background.
        constexpr RECT kTitle{40, 97, 400, 125}, kFirstErrorRow{40, 807, 1000, 830}, kEmpty{1200, 950, 1300, 1000};
        ASSERT_TRUE(window.Shows([&](const Picture& picture) {
            return HasCurve(picture) && Ink(picture, kTitle) > 0 && Ink(picture, kFirstErrorRow) > 0 &&
                   picture.Count(kPanelBackground, Scaled(picture, kEmpty)) == 0;
        }));
    }

    // These back ends measure text as 0 wide, so the panel has to space the columns of an error row by itself. At
    // half size the characters have to shrink too, or the last column runs into the overview.
    void ExpectErrorRowColumnsApart()
    {
        // "Unsmooth:", "2024-03-07 08:09:10", "Seq 101," and "Network fluctuation reaches 240 ms", then the overview's
        // "Start Time" on the same line.
        constexpr RECT kFirstErrorRow{0, 800, 1920, 832};
        for (const SIZE size : {SIZE{1280, 720}, SIZE{960, 540}}) {
            SCOPED_TRACE(testing::Message() << size.cx << " by " << size.cy);
            window.Resize(size.cx, size.cy);
            std::vector<InkRun> texts;
            EXPECT_TRUE(window.Shows([&](const Picture& picture) {
                const int wordSpace = Scaled(picture, {0, 0, 24, 0}).right;
                texts = InkRuns(picture, kFirstErrorRow, wordSpace);
                return picture.width == size.cx && texts.size() == 5;
            })) << "texts:"
                << texts;
        }
    }

    Window window{1280, 720};
    const Library korvel;
    Port port{korvel, 0, window.Handle()};
};

TEST_F(Fallback, Direct3D9)
{
    EXPECT_TRUE(IsLoaded("d3d9.dll"));
    EXPECT_FALSE(IsLoaded("ddraw.dll")) << "the factory went on, past DirectDraw, to GDI";
    ExpectErrorRowColumnsApart();
}

TEST_F(Fallback, GDI)
{
    EXPECT_FALSE(IsLoaded("d3d9.dll")) << "it was not taken away";
    ExpectErrorRowColumnsApart();
}

} // namespace
} // namespace test
