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

    const Window window{1280, 720};
    const Library korvel;
    Port port{korvel, 0, window.Handle()};
};

TEST_F(Fallback, Direct3D9)
{
    EXPECT_TRUE(IsLoaded("d3d9.dll"));
    EXPECT_FALSE(IsLoaded("ddraw.dll")) << "the factory went on, past DirectDraw, to GDI";
}

TEST_F(Fallback, GDI)
{
    EXPECT_FALSE(IsLoaded("d3d9.dll")) << "it was not taken away";
}

} // namespace
} // namespace test
