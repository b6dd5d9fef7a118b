// The panel on a machine that lacks a library. Each test needs a run of its own, from which Wine takes that library
// away: see CMakeLists.txt.
#include <cstring>
#include <map>
#include "front/host/panel.h"
#include "front/host/port.h"

namespace test {
namespace {

bool IsLoaded(const char* library)
{
    return GetModuleHandleA(library) != nullptr;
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
    // half size the characters have to shrink too, or the last column runs into the overview. A time suffix widens
    // the time's column.
    void ExpectErrorRowColumnsApart()
    {
        // "Unsmooth:", "2024-03-07 08:09:10" and its suffix, "Seq 101," and "Network fluctuation reaches 240 ms",
        // then the overview's "Start Time" on the same line.
        constexpr RECT kFirstErrorRow{0, 800, 1920, 832};
        std::map<LONG, InkRun> plainTimes;
        for (const char* suffix : {"", "+08:00"}) {
            if (*suffix) {
                ASSERT_EQ(korvel.SetParam(0, KORVEL_PARAM_ANOMALY_TIME_SUFFIX, suffix, std::strlen(suffix)), 0);
            }
            for (const SIZE size : {SIZE{1280, 720}, SIZE{960, 540}}) {
                SCOPED_TRACE(testing::Message() << size.cx << " by " << size.cy << ", suffix \"" << suffix << '"');
                window.Resize(size.cx, size.cy);
                std::vector<InkRun> texts;
                EXPECT_TRUE(window.Shows([&](const Picture& picture) {
                    const int wordSpace = Scaled(picture, {0, 0, 24, 0}).right;
                    texts = InkRuns(picture, kFirstErrorRow, wordSpace);
                    return picture.width == size.cx && texts.size() == 5 &&
                           (!*suffix || texts[1].right > plainTimes[size.cx].right);
                })) << "texts:"
                    << texts;
                if (!*suffix && texts.size() > 1)
                    plainTimes[size.cx] = texts[1];
            }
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
