/*
 * Draws through the DirectDraw renderer and checks the window's pixels, the returned codes and the
 * calls that reach DirectDraw. The fixture holds a DirectDraw object and surface of its own.
 * Patches placed on them also catch the drawer's calls, so a test can refuse formats, lose
 * surfaces or count waits without touching the drawer. Each patch works until its scope ends, and
 * tests that count calls first show a picture or build the canvas, so that earlier work stays out
 * of the count.
 */
#include "base/drawer/ddrawer.h"
#include "renderengine/canvas.h"
#include "renderengine/drivers.h"

using namespace render;
using namespace test;

namespace {

struct DDraw : testing::Test {
    using CreateSurface = VtablePatch<&IDirectDraw7::CreateSurface>;
    using Lock = VtablePatch<&IDirectDrawSurface7::Lock>;

    testing::AssertionResult ShowsBars(const RenderImage& image, RenderRect area = {0, 0, 200, 100}) const
    {
        return canvas.ShowsBars(image, area, kDriverYuvTolerance);
    }

    // The cast to a reference throws if the canvas holds another kind of drawer, so a silent
    // fallback to another renderer cannot pass unnoticed.
    CDDrawer& Drawer() const { return dynamic_cast<CDDrawer&>(canvas.VideoDrawer()); }

    DirectDraw directDraw;
    // The window lies away from the screen's corner, so a blit that took window coordinates for
    // screen coordinates would miss it.
    Canvas canvas{RENDER_TYPE_DDRAW, 200, 100, 60, 40};
    const YuvPicture bars = ColorBars(70, 48);
};

TEST_F(DDraw, ShapesAndTextSucceedAndDrawNothing)
{
    ASSERT_TRUE(ShowsBars(bars.image));
    const RenderColor black = ToColor(kBlack);
    // A pen 200 wide along the middle of a window 100 high would blacken all of it, so any drawing
    // at all would destroy the bars.
    canvas.SetPen(kBlack, 200);
    canvas.Lines({{0, 50}, {200, 50}});
    canvas.Text("H", {0, 0});
    EXPECT_EQ(RENDER_ClearScreen(canvas.handle, &black), RENDER_ERR_UNSUPPORTED);
    canvas.Present();
    // A picture blitted after them, between the places that are read, shows that what came before it has had its turn.
    const RenderRect after{120, 65, 180, 90};
    // The bars must survive everywhere else, while the middle of this rectangle, (150, 77), turns
    // green.
    ASSERT_OK(Drawer().SetDrawRects(nullptr, &after));
    ASSERT_OK(Drawer().DrawImage(YuvPicture(16, 16, [](uint32_t, uint32_t) { return kYuvGreen; }).image));
    std::vector<ExpectedPixel> pixels = ColorBarsIn({0, 0, 200, 100}, kDriverYuvTolerance);
    pixels.push_back({150, 77, kGreen, kDriverYuvTolerance});
    EXPECT_TRUE(canvas.window.Shows(pixels));
}

TEST_F(DDraw, TheDestinationFollowsTheWindow)
{
    const RenderRect inset{40, 20, 160, 80};
    // Given in window coordinates and set once; after the window has moved, the same rectangle has
    // to be found at its new place.
    ASSERT_OK(Drawer().SetDrawRects(nullptr, &inset));
    EXPECT_TRUE(ShowsBars(bars.image, inset));

    const auto moveTo = [&](int x, int y) {
        SetWindowPos(canvas.window.Handle(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    };
    // A window of 200 by 100 at this position lies wholly above and to the left of the screen's
    // origin.
    moveTo(-300, -300);
    {
        // Any lock would fail here, so a draw that still succeeds has not tried to write the
        // picture.
        const Lock never(directDraw.Surface().Get(), [](auto...) { return DDERR_GENERIC; });
        EXPECT_OK(Drawer().DrawImage(bars.image));
    }
    moveTo(400, 300);
    // Lets the window handle the messages of its move before the next picture is placed.
    PumpMessages();
    EXPECT_TRUE(ShowsBars(bars.image, inset));
}

// An odd picture is widened to an even surface, its last row and column repeated. Wine's YV12 blit tints the bottom
// edge of a surface whose chroma has an odd number of rows, even pictures too, so the corner is read on YUY2 only.
TEST_F(DDraw, PicturesOfOddSizeKeepTheirColours)
{
    constexpr DWORD kYV12 = MAKEFOURCC('Y', 'V', '1', '2'), kYUY2 = MAKEFOURCC('Y', 'U', 'Y', '2');
    for (const DWORD format : {kYV12, kYUY2}) {
        const CreateSurface patch(directDraw.Object(), [&](auto self, DDSURFACEDESC2* desc, auto... rest) {
            // Only surfaces with a four-character code are filtered; the others, such as the
            // primary surface, are made as usual.
            if (desc->ddpfPixelFormat.dwFlags == DDPF_FOURCC && desc->ddpfPixelFormat.dwFourCC != format)
                return DDERR_INVALIDPIXELFORMAT;
            return CreateSurface::original(self, desc, rest...);
        });
        // An odd height alone, an odd width alone, and both; the even surfaces for them are 70 by
        // 50, 72 by 48 and 72 by 50.
        for (const auto [width, height] : {PixelSize{70, 49}, PixelSize{71, 48}, PixelSize{71, 49}}) {
            SCOPED_TRACE(testing::Message() << width << "x" << height << (format == kYV12 ? " in YV12" : " in YUY2"));
            std::vector<ExpectedPixel> pixels = ColorBarsIn({0, 0, 200, 100}, kDriverYuvTolerance);
            if (format == kYUY2)
                pixels.push_back({197, 97, kWhite, kDriverYuvTolerance});
            // Covers the bars of the previous round with green first, so that old pixels cannot
            // pass for the new picture.
            canvas.ShowPicture(YuvPicture(16, 16, [](uint32_t, uint32_t) { return kYuvGreen; }).image);
            ASSERT_TRUE(canvas.window.Shows({{100, 50, kGreen, kDriverYuvTolerance}}));
            ASSERT_OK(Drawer().DrawImage(ColorBars(width, height).image));
            EXPECT_TRUE(canvas.window.Shows(pixels));
        }
    }
}

TEST_F(DDraw, PackedSurfacesServeWhereYV12DoesNot)
{
    // Captured by reference, so assigning it changes the answer for later draws without a new
    // patch. Zero refuses every such format, and the draw fails.
    DWORD accepted = 0;
    std::vector<PixelSize> made;
    const CreateSurface patch(directDraw.Object(), [&](auto self, DDSURFACEDESC2* desc, auto... rest) {
        if (desc->ddpfPixelFormat.dwFlags != DDPF_FOURCC)
            return CreateSurface::original(self, desc, rest...);
        if (desc->ddpfPixelFormat.dwFourCC != accepted)
            return DDERR_INVALIDPIXELFORMAT;
        made.push_back({static_cast<int32_t>(desc->dwWidth), static_cast<int32_t>(desc->dwHeight)});
        return CreateSurface::original(self, desc, rest...);
    });
    EXPECT_EQ(Drawer().DrawImage(bars.image), RENDER_ERR_DRAW);
    accepted = MAKEFOURCC('U', 'Y', 'V', 'Y');
    EXPECT_TRUE(ShowsBars(bars.image));
    accepted = MAKEFOURCC('Y', 'U', 'Y', '2');
    EXPECT_TRUE(ShowsBars(bars.image));

    made.clear();
    const YuvPicture large = ColorBars(1280, 720);
    // Scaling to a quarter gives 320 by 180, which still covers the 200 by 100 window; halving
    // once more would give 160 by 90 and would not.
    Drawer().SetDownScale(true);
    EXPECT_TRUE(ShowsBars(large.image));
    canvas.ShowPicture(large.image);
    // Two draws of the large picture leave one entry of its scaled size, so the second draw reused
    // the surface.
    EXPECT_THAT(made, testing::ElementsAre(PixelSize{16, 16}, PixelSize{320, 180}));
}

TEST_F(DDraw, ALostSurfaceIsRestoredOrElseEverythingIsMadeAgain)
{
    // Has the surfaces made before the patches count anything, so that later counts belong to the
    // losses alone.
    canvas.ShowPicture(bars.image);
    int losses = 0, restores = 0, made = 0;
    const ComPtr<IDirectDrawSurface7> surface = directDraw.Surface();
    // The given number of locks fail and the following ones go through; the counter may fall below
    // zero, which still means no loss.
    const Lock lock(surface.Get(),
                    [&](auto... args) { return losses-- > 0 ? DDERR_SURFACELOST : Lock::original(args...); });
    const VtablePatch<&IDirectDrawSurface7::Restore> restore(surface.Get(), [&](auto) { return ++restores, DD_OK; });
    const CreateSurface create(directDraw.Object(),
                               [&](auto... args) { return ++made, CreateSurface::original(args...); });

    // One loss: both surfaces are restored, the second lock succeeds and nothing is made.
    losses = 1;
    canvas.ShowPicture(bars.image);
    EXPECT_EQ(restores, 2);
    EXPECT_EQ(made, 0);
    // The lock after the restore is lost as well, so restoring is given up and both surfaces are
    // made again.
    losses = 2;
    canvas.ShowPicture(bars.image);
    EXPECT_EQ(made, 2);
    {
        // Every blit is lost here, so the drawer must stop with an error after one round of
        // restores, not go on trying. Once the patch is gone, the bars appear again.
        const VtablePatch<&IDirectDrawSurface7::Blt> blit(surface.Get(), [](auto...) { return DDERR_SURFACELOST; });
        restores = 0;
        EXPECT_EQ(Drawer().DrawImage(bars.image), RENDER_ERR_DRAW);
        EXPECT_EQ(restores, 2);
    }
    EXPECT_TRUE(ShowsBars(bars.image));
}

TEST_F(DDraw, VerticalSyncWaitsBeforeEachBlit)
{
    int waits = 0;
    // Returns at once and only counts. The picture shown before the setting adds nothing and the
    // two after it add one each, which makes 2.
    const VtablePatch<&IDirectDraw7::WaitForVerticalBlank> patch(directDraw.Object(),
                                                                 [&](auto...) { return ++waits, DD_OK; });
    canvas.ShowPicture(bars.image);
    ASSERT_OK(Drawer().SetVerticalSync(true));
    canvas.ShowPicture(bars.image);
    canvas.ShowPicture(bars.image);
    EXPECT_EQ(waits, 2);
}

TEST_F(DDraw, AnObjectServesOneDrawerAtATimeAndIsThenReused)
{
    using Cooperate = VtablePatch<&IDirectDraw7::SetCooperativeLevel>;
    std::vector<IDirectDraw7*> taken;
    const Cooperate patch(directDraw.Object(), [&](IDirectDraw7* self, HWND window, DWORD flags) {
        // Calls without a window are passed on but not listed, so the list holds one object for
        // each canvas that takes one. The fixture's canvas came before the patch and is not in it.
        if (window)
            taken.push_back(self);
        return Cooperate::original(self, window, flags);
    });
    // Held in an optional so that it can be destroyed while the second canvas still has its
    // object; the third must then get the first one's object back.
    std::optional<Canvas> first(std::in_place, RENDER_TYPE_DDRAW, 50, 50, 300, 0);
    const Canvas second(RENDER_TYPE_DDRAW, 50, 50, 400, 0);
    first.reset();
    const Canvas third(RENDER_TYPE_DDRAW, 50, 50, 500, 0);
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_NE(taken[1], taken[0]);
    EXPECT_EQ(taken[2], taken[0]);
}

TEST(Monitors, KnowWhereAWindowLies)
{
    const Window window(640, 480, 100, 50);
    DDrawMonitorList monitors;
    GUID guid{};
    EXPECT_TRUE(monitors.GetMonitorGUID(window.Handle(), &guid));
    EXPECT_FALSE(guid == GUID{});
    EXPECT_FALSE(monitors.IsMonitorChanged(window.Handle()));
    // Asked twice, because the first question must not itself change what the list remembers of
    // the window.
    EXPECT_FALSE(monitors.IsMonitorChanged(window.Handle()));

    RECT area{};
    DDrawMonitorList::GetWindowScreenRect(window.Handle(), &area);
    // The edges, not the size: 100 + 640 = 740 and 50 + 480 = 530. The bit cast relies on both
    // structures holding four 32-bit edges in the same order.
    EXPECT_EQ(std::bit_cast<RenderRect>(area), (RenderRect{100, 50, 740, 530}));
}

} // namespace
