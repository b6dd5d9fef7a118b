// The GDI back end, and the shapes and text that it shares with Direct3D 9.
#include "elementdrawer/imp/elementdrawgdimp.h"
#include "renderengine/canvas.h"

using namespace render;
using namespace test;

namespace {

// Draws pictures, shapes, bitmaps and text through the GDI back end and reads the window's pixels
// back. Each test gets a fresh canvas and the same 64 by 48 colour bars. Several tests rely on one
// rule: the first shape of a frame that has no picture paints the window black, which gives the
// pixels around later drawing a known colour.
struct GDI : testing::Test {
    Canvas canvas{RENDER_TYPE_GDI};
    const YuvPicture bars = ColorBars(64, 48);
};

TEST_F(GDI, PictureCoversTheEvenPartOfAWindowThatIsLargeEnough)
{
    // Only 202 by 100 of these pixels are covered; 202 * 3 = 606 is rounded up to 608 bytes a row.
    canvas.window.Resize(203, 101); // rows of 606 bytes, which need padding
    // The line is there for the black background, against which the uncovered column 202 and row
    // 100 are checked.
    canvas.Lines({{0, 0}, {1, 1}});
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 202, 100})));
    EXPECT_TRUE(canvas.window.Shows({{201, 99, kWhite, 6}, {202, 99, kBlack}, {201, 100, kBlack}}));

    // At 9 pixels wide the picture is left out and the black stays.
    canvas.window.Resize(9, 100);
    canvas.Lines({{0, 0}, {1, 1}});
    canvas.ShowPicture(bars.image);
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows({{4, 20, kBlack}}));
}

TEST_F(GDI, ACropOutsideThePictureAndAnOddPictureAreRefused)
{
    // The crop starts at x = 64, the first column past the 64 pixel wide picture.
    const RenderRect outside{64, 0, 80, 4800};
    ASSERT_OK(canvas.VideoDrawer().SetDrawRects(&outside, nullptr));
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image), RENDER_ERR_DRAW);
    EXPECT_THAT(EngineErrors(), testing::HasSubstr("Clip YUV Error!"));

    ASSERT_OK(canvas.VideoDrawer().SetDrawRects(nullptr, nullptr));
    canvas.ShowPicture(bars.image);
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(ColorBars(63, 48).image), RENDER_ERR_DRAW);
    EXPECT_THAT(EngineErrors(), testing::HasSubstr("Init Scale Handle Error!"));
    // A refused picture must not spoil the next good one.
    canvas.ShowPicture(bars.image);
}

TEST_F(GDI, OnlyTheFirstShapeOfAFrameWithoutAPicturePaintsItBlack)
{
    canvas.SetPen(kWhite, 4);
    // With a picture in the frame, the line leaves the bars alone: (20, 80) is still blue.
    ASSERT_OK(canvas.VideoDrawer().DrawImage(bars.image));
    canvas.Lines({{0, 20}, {200, 20}});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{20, 20, kWhite}, {20, 80, kBlue, 6}}));

    canvas.Lines({{0, 30}, {200, 30}});
    // The second shape must not paint black again, or the line at y = 30 would vanish.
    canvas.Lines({{0, 40}, {200, 40}});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{20, 20, kBlack}, {20, 30, kWhite}, {20, 40, kWhite}, {20, 80, kBlack}}));
}

TEST_F(GDI, TheLineWidthChoosesTheHatchOfAnEllipse)
{
    const RenderColor fill = ToColor(kBlue);
    // HS_VERTICAL is passed as the line width, and the brush takes its hatch from that number.
    canvas.SetPen(kGreen, HS_VERTICAL, &fill);
    // Swapped corners are accepted, but a rectangle without height is refused.
    const RenderRect reversed{190, 95, 10, 5}, flat{10, 50, 190, 50};
    ASSERT_OK(RENDER_DrawEllipse(canvas.handle, &reversed));
    EXPECT_EQ(RENDER_DrawEllipse(canvas.handle, &flat), RENDER_ERR_NULL);
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        // One column in eight, in each row alike.
        return picture.Count(kBlue, {60, 40, 140, 41}) == 10 && picture.Count(kBlue, {60, 40, 140, 60}) == 200;
    }));
}

TEST_F(GDI, BitmapIsBottomUpAndItsWhiteIsTransparent)
{
    // The first two pixels, red and white, form the bottom row. Each pixel is stretched to 50 by
    // 40. Pure white at the lower right lets the green line through, while 0xFEFEFE at the upper
    // right is painted.
    const uint32_t rows[] = {0xFF0000, 0xFFFFFF, 0x0000FF, 0xFEFEFE};
    const RenderImage bitmap = MakePackedImage(IMAGE_FORMAT_BGRA, reinterpret_cast<const uint8_t*>(rows), 2, 2);
    canvas.SetPen(kGreen, 10);
    canvas.Lines({{0, 70}, {200, 70}});
    ASSERT_OK(CElementDrawGDImp(canvas.Factory().m_pRenderBase).DrawBitmap({}, bitmap, nullptr, {20, 10, 120, 90}));
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows(
        {{25, 15, kBlue}, {115, 15, kWhite}, {25, 70, kRed}, {115, 70, kGreen}, {115, 85, kBlack}, {125, 15, kBlack}}));
}

TEST_F(GDI, TextIsAsTallAsItsLineAndIsNeitherMeasuredNorWrapped)
{
    // The 60, not the size of 8, sets the height: ink taller than 30 rows could not come from 8,
    // and it ends by 10 + 60 = 70.
    const FontInfo font{0, 8, ToColor(kRed), 0, 60, FW_BOLD};
    ASSERT_OK(RENDER_SetFontInfo(canvas.handle, &font));
    EXPECT_EQ(RENDER_GetCharactersOccupancy(canvas.handle, "HHH"), RenderRect{});
    // The box is 20 wide, yet ink beyond x = 80 shows that the line runs on past it.
    const RenderRect narrow{10, 10, 30, 100};
    ASSERT_OK(RENDER_DrawCharactersByRect(canvas.handle, "HHH", &narrow, 0, nullptr));
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        const RECT ink = picture.Bounds(kRed, 60);
        return ink.right > 80 && ink.bottom - ink.top > 30 && ink.bottom <= 70;
    }));
}

TEST_F(GDI, HasNoPolygonsAndNoClearing)
{
    const RenderPoint2D_ square[] = {{0, 0}, {50, 0}, {50, 50}, {0, 50}};
    const RenderColor red = ToColor(kRed);
    EXPECT_EQ(RENDER_DrawPolygon(canvas.handle, square, std::size(square)), RENDER_ERR_UNSUPPORTED);
    EXPECT_EQ(RENDER_ClearScreen(canvas.handle, &red), RENDER_ERR_UNSUPPORTED);
    // Presenting an empty frame succeeds here, whereas Direct3D 11 answers
    // RENDER_ERR_NOTHING_DRAWN.
    EXPECT_OK(RENDER_Present(canvas.handle));
}

} // namespace
