// What the back ends have in common, read back from the screen on each of them.
#include <thread>
#include "base/drawer/ddrawer.h"
#include "elementdrawer/imp/elementdrawregularimp.h"
#include "renderengine/canvas.h"
#include "renderengine/drivers.h"
#include "support/allocations.h"
#include "support/usage.h"

using namespace render;
using namespace test;

namespace {

// Each test's back end is the parameter. The suites hold those that draw video, those that also draw shapes and text,
// those that do so with triangles, and those that copy video into a surface or bitmap and blit it.
struct BackEnd : testing::TestWithParam<RenderType> {
    // Members are built in declaration order, so this object exists before the canvas and outlives
    // it. For the other back ends it stays null.
    std::unique_ptr<DirectDraw> directDraw = GetParam() == RENDER_TYPE_DDRAW ? std::make_unique<DirectDraw>() : nullptr;
    Canvas canvas{GetParam()};
    // Set once per back end, so that the tests can share one list of expected pixels and vary just
    // how far a colour may lie from it.
    const int tolerance =
        GetParam() == RENDER_TYPE_D3D9 || GetParam() == RENDER_TYPE_DDRAW ? kDriverYuvTolerance : kYuvTolerance;
};
using Video = BackEnd;
using Shapes = BackEnd;
using Triangles = BackEnd;
using Blits = BackEnd;

std::string NameOf(const testing::TestParamInfo<RenderType>& info)
{
    // Indexed by the numeric value of the render type, so the order must follow that enumeration.
    // The empty entries belong to values that no suite below uses. GoogleTest accepts neither an
    // empty nor a repeated name, so a back end that is added to a suite needs its own entry here.
    constexpr const char* kNames[] = {"", "GDI", "DirectDraw", "D3D9", "D3D11", "", "", "OpenGL"};
    return kNames[info.param];
}

// The four suite names are aliases of one fixture type, but the GoogleTest macros work with the
// name as it is written. Each alias therefore has its own tests and its own list of back ends.
INSTANTIATE_TEST_SUITE_P(, Video,
                         testing::Values(RENDER_TYPE_D3D11, RENDER_TYPE_D3D9, RENDER_TYPE_DDRAW, RENDER_TYPE_GDI,
                                         RENDER_TYPE_OPENGL),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(, Shapes,
                         testing::Values(RENDER_TYPE_D3D11, RENDER_TYPE_D3D9, RENDER_TYPE_GDI, RENDER_TYPE_OPENGL),
                         NameOf);
INSTANTIATE_TEST_SUITE_P(, Triangles, testing::Values(RENDER_TYPE_D3D11, RENDER_TYPE_OPENGL), NameOf);
INSTANTIATE_TEST_SUITE_P(, Blits, testing::Values(RENDER_TYPE_D3D9, RENDER_TYPE_DDRAW, RENDER_TYPE_GDI), NameOf);

// Whether everything of a colour lies inside `outer` and reaches at least to `inner` on each side.
std::function<bool(const Picture&)> InkBetween(Rgb color, RECT inner, RECT outer)
{
    // Captured by value, because the returned function is called after the arguments are gone.
    return [=](const Picture& picture) {
        // Each side is tested by itself. With an inner left of 56 and an outer left of 50, the ink
        // has to begin between 50 and 56. Ink that is missing at one end fails against the inner
        // rectangle, and a stray pixel fails against the outer one.
        const RECT ink = picture.Bounds(color, 60);
        return outer.left <= ink.left && ink.left <= inner.left && outer.top <= ink.top && ink.top <= inner.top &&
               inner.right <= ink.right && ink.right <= outer.right && inner.bottom <= ink.bottom &&
               ink.bottom <= outer.bottom;
    };
}

TEST_P(Video, PictureFillsTheWindowAtAnySize)
{
    // One picture has the size of the window, one must be shrunk, and one must be stretched by a
    // different factor in each direction, since the picture fills the window whatever its
    // proportions.
    for (const SIZE size : {SIZE{200, 100}, SIZE{720, 576}, SIZE{88, 92}}) {
        // White goes first because the bars of the previous size would look the same as the new
        // ones. At (8, 8) the bars are red, so white there proves that the old bars are gone.
        const YuvPicture white(size.cx, size.cy, [](uint32_t, uint32_t) { return kYuvWhite; });
        canvas.ShowPicture(white.image);
        ASSERT_TRUE(canvas.window.Shows({{8, 8, kWhite, tolerance}}));
        canvas.ShowPicture(ColorBars(size.cx, size.cy).image);
        EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100}, tolerance))) << size.cx;
    }
}

TEST_P(Video, PictureFollowsAResize)
{
    const YuvPicture bars = ColorBars(160, 120);
    // Drawn once at the old size, so that whatever the back end sizes by its window exists already
    // and has to change.
    canvas.ShowPicture(bars.image);
    canvas.window.Resize(320, 240);
    // The predicate shows the picture anew each time it is called, so the check does not depend on
    // the very first frame after the resize having the new size.
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        canvas.ShowPicture(bars.image);
        return std::ranges::all_of(ColorBarsIn({0, 0, 320, 240}, tolerance), [&](const ExpectedPixel& pixel) {
            return IsNear(picture.At(pixel.x, pixel.y), pixel.color, pixel.tolerance);
        });
    }));
}

TEST_P(Video, ScreenShotCatchesThePicture)
{
    const YuvPicture bars = ColorBars(64, 48);
    const RenderImage* shot = canvas.ScreenShotOf(bars.image);
    ASSERT_NE(shot, nullptr);
    // The shot must have memory of its own and not point at the samples that were passed in.
    EXPECT_NE(shot->pData[0], bars.image.pData[0]);
    // The rows come out without padding: the source has a stride of (64 + 32) & ~15 = 96 bytes,
    // the shot one of 64.
    EXPECT_EQ(shot->uWidthStride[0], 64u);
    // Compared without a tolerance, since the shot holds the YUV samples themselves and not
    // colours that were converted for the screen.
    EXPECT_EQ(SampleAt(*shot, 0, 0), kYuvRed);
    EXPECT_EQ(SampleAt(*shot, 63, 0), kYuvGreen);
    EXPECT_EQ(SampleAt(*shot, 0, 47), kYuvBlue);
}

// Runs a round until the caches of the engine and the system are warm, and then many times more, which must cost
// nothing.
void ExpectFlatUsage(int warmUps, int rounds, const std::function<void()>& round)
{
    // Bytes get some room, while handles and GDI objects get none. Over 1000 rounds even 17 bytes
    // kept per round add up to 17000, which is more than the 16384 allowed. Over 10 rounds the
    // same limit lets about 1600 bytes per round pass, so the number of rounds decides how fine
    // the test is.
    constexpr int64_t kHeapNoise = 16 << 10, kAddressSpaceNoise = 8 << 20;
    for (int i = 0; i < warmUps; ++i)
        round();
    // The baseline is taken after the warm-up, so what the first rounds create and keep for reuse
    // does not count as growth.
    const int handles = KernelHandleCount(), gdiObjects = GdiObjectCount();
    const int64_t heap = HeapBytes(), addressSpace = AddressSpaceBytes();
    ASSERT_GT(gdiObjects, 0); // the stock objects, or else nothing is being counted

    for (int i = 0; i < rounds; ++i)
        round();
    EXPECT_LE(KernelHandleCount(), handles);
    EXPECT_LE(GdiObjectCount(), gdiObjects);
    EXPECT_LE(HeapBytes() - heap, kHeapNoise);
    EXPECT_LE(AddressSpaceBytes() - addressSpace, kAddressSpaceNoise);
}

// The assertions return from this function alone, so after a failure the caller goes on with its
// next round. DirectDraw runs this too, so the calls for shapes and text must succeed there as
// well, although the Shapes suite leaves it out.
void DrawOneOfEverything(void* handle, const RenderImage& picture)
{
    const RenderColor fill = ToColor(kBlue);
    // The fill is passed by pointer. With one set, the ellipse takes the path for filled shapes as
    // well as the one for outlines.
    const ElementInfo style{2, ToColor(kRed), LINE_TYPE_SOLID, nullptr, &fill};
    const FontInfo font{0, 12, fill, 0, 12, FW_BOLD};
    const RenderPoint2D_ line[] = {{0, 0}, {20, 20}};
    const RenderRect ellipse{2, 2, 20, 20};
    ASSERT_OK(RENDER_SetElementInfo(handle, &style));
    ASSERT_OK(RENDER_SetFontInfo(handle, &font));
    // The picture goes straight to the image drawer of the factory behind the handle, while the
    // shapes and the text go through the public functions.
    ASSERT_OK(static_cast<CRenderFactory*>(handle)->m_pBasicImageDrawer->GetDrawer()->DrawImage(picture));
    ASSERT_OK(RENDER_DrawLines(handle, line, std::size(line)));
    ASSERT_OK(RENDER_DrawEllipse(handle, &ellipse));
    // The array decays to a pointer to its first point, so the text starts at (0, 0).
    ASSERT_OK(RENDER_DrawCharacters(handle, "H", line, 0));
    ASSERT_OK(RENDER_Present(handle));
}

TEST_P(Video, NothingGrowsOverAThousandFramesOrOverManyHandles)
{
    const YuvPicture bars = ColorBars(32, 32);
    // A window of its own beside the fixture's, because this test creates and destroys handles
    // itself.
    const Window window(32, 32, 300, 0);
    const InitConfig config{GetParam(), window.Handle(), DEVICE_TYPE_CPU};
    const auto playFrames = [&](const std::function<void(void*)>& play) {
        void* handle = RENDER_Create(&config);
        // Creation may hand back another render type than the one asked for, and the figures would
        // then be those of the wrong back end.
        ASSERT_EQ(RENDER_GetRenderType(handle), GetParam());
        play(handle);
        ASSERT_OK(RENDER_Destroy(handle));
    };
    const auto oneFrame = [&](void* handle) { DrawOneOfEverything(handle, bars.image); };

    // One handle plays all 1050 frames here, which catches what a frame leaves behind. The second
    // measurement makes a new handle in each round and catches what creating and destroying one
    // leaves behind.
    playFrames([&](void* handle) { ExpectFlatUsage(50, 1000, [&] { oneFrame(handle); }); });
    // Wine's shader compiler keeps some kilobytes for each compilation, so this also shows that a handle compiles
    // nothing that an earlier one has compiled.
    ExpectFlatUsage(3, 10, [&] { playFrames(oneFrame); });
}

// A crop that sticks out of the picture shows the part inside it.
TEST_P(Blits, CropFillsTheWindow)
{
    // Each crop, once limited to the 480 by 240 picture, covers the bars. The second starts at odd
    // coordinates, which fall between the halved chroma samples. The third begins at (-40, -20),
    // and its inner part is (0, 0) to (200, 100). The last reaches to (520, 290) and is cut at
    // (480, 240), which again leaves 200 by 100.
    const struct {
        RenderPoint2D_ bars;
        RenderRect crop;
    } kCases[] = {
        {{240, 40}, {240, 40, 440, 140}},
        {{240, 40}, {241, 41, 440, 140}},
        {{0, 0}, {-40, -20, 200, 100}},
        {{280, 140}, {280, 140, 520, 290}},
    };
    const YuvPicture bars = ColorBars(200, 100);
    for (const auto& c : kCases) {
        // The bars in a black picture.
        const YuvPicture picture(480, 240, [&](uint32_t x, uint32_t y) {
            // The subtraction is unsigned, so one comparison tests both ends of the range. For
            // bars at 240, x = 239 gives 4294967295 and x = 440 gives 200, and both fall outside.
            return x - c.bars.x < 200 && y - c.bars.y < 100 ? SampleAt(bars.image, x - c.bars.x, y - c.bars.y)
                                                            : Yuv{16, 128, 128};
        });
        // Takes away the crop of the previous case, so that the whole picture is drawn first.
        ASSERT_OK(canvas.VideoDrawer().SetDrawRects(nullptr, nullptr));
        canvas.ShowPicture(picture.image);
        // Window point (20, 80) shows picture point (48, 192), which lies outside the bars in all
        // four cases. In the cropped view the same point is blue, so black here proves that the
        // bars of the previous case are gone.
        ASSERT_TRUE(canvas.window.Shows({{20, 80, kBlack, tolerance}}));
        ASSERT_OK(canvas.VideoDrawer().SetDrawRects(&c.crop, nullptr));
        canvas.ShowPicture(picture.image);
        EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100}, tolerance))) << &c - kCases;
    }
}

TEST_P(Blits, PicturesThatCannotBeReadAreRefusedAndTheNextIsDrawn)
{
    const YuvPicture bars = ColorBars(64, 48);
    const bool isD3D9 = GetParam() == RENDER_TYPE_D3D9;
    // These are copies of the description alone: their plane pointers still lead to the samples of
    // the bars, which therefore must outlive them.
    RenderImage twoPlanes = bars.image, shortRows = bars.image, bgra = bars.image;
    twoPlanes.eImageFormat = IMAGE_FORMAT_NV12;
    twoPlanes.pData[2] = nullptr;
    // The chroma rows of a picture 64 wide hold 32 samples, so a stride of 8 bytes cannot be
    // right.
    shortRows.uWidthStride[1] = 8;
    bgra.eImageFormat = IMAGE_FORMAT_BGRA;

    // Counted around the refused pictures, so that a bitmap or device context that stays behind on
    // an error path shows up.
    const int gdiObjects = GdiObjectCount();
    for (const RenderImage& broken : {twoPlanes, shortRows})
        EXPECT_EQ(canvas.VideoDrawer().DrawImage(broken), isD3D9 ? RENDER_ERR_COPY_TO_SURFACE : RENDER_ERR_DRAW);
    // D3D9 reports any picture that it cannot copy in the same way, while the other two tell an
    // unsupported format from a failed draw.
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(bgra), isD3D9 ? RENDER_ERR_COPY_TO_SURFACE : RENDER_ERR_UNSUPPORTED);
    EXPECT_LE(GdiObjectCount(), gdiObjects);

    // Of the same size and format as the last, so that a surface left locked would be met again.
    EXPECT_NE(canvas.VideoDrawer().DrawImage(shortRows), RENDER_OK);
    // A good picture of the same size must still come through after all the refusals.
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100}, tolerance)));
}

// Makes the scale handle shrink a large picture, which on GDI it always does.
void ScaleInSoftware(const Canvas& canvas)
{
    // The back end is recognised by the type of its objects: DirectDraw by its video drawer, D3D9
    // by its base. GDI matches neither cast and needs no setting.
    if (auto* drawer = dynamic_cast<CDDrawer*>(&canvas.VideoDrawer()))
        drawer->SetDownScale(true);
    else if (dynamic_cast<CD3D9RenderBase*>(&canvas.Base()))
        EnableD3D9AntiAlias(canvas.Base());
}

TEST_P(Blits, SoftwareScalingShowsItsResultOrFails)
{
    // Much larger than the window of 200 by 100 in both directions, so drawing it means shrinking
    // it.
    const YuvPicture bars = ColorBars(1280, 1080);
    ScaleInSoftware(canvas);
    // A reference to the function pointer in the shared instance, so the replacement holds for the
    // whole process until it is put back. What comes before that must be an EXPECT, because an
    // ASSERT that fails would return with the failing function still in place.
    auto& process = CScaleSymbol::GetInstance().m_pfnProcess;
    process = [](SCALE_HANDLE*, const SCALE_PICTURE*, SCALE_PICTURE*) -> int32_t { return SCALE_ERR_BAD_CALL; };
    // Calls the drawer directly because ShowPicture expects success, and here the error of the
    // scaler has to come through to the caller.
    EXPECT_EQ(canvas.VideoDrawer().DrawImage(bars.image),
              GetParam() == RENDER_TYPE_D3D9 ? RENDER_ERR_UPLOAD : RENDER_ERR_DRAW);

    process = SCALE_Process;
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({0, 0, 200, 100}, tolerance)));

    // The crop begins below the middle row, 540, and lies evenly around the middle column, 640, so
    // it holds blue on the left and white on the right. One window pixel covers 3.2 columns: x =
    // 92 shows column 614, which is blue, and x = 108 shows column 665, which is white.
    const RenderRect blueAndWhite{320, 600, 960, 1080};
    ASSERT_OK(canvas.VideoDrawer().SetDrawRects(&blueAndWhite, nullptr));
    canvas.ShowPicture(bars.image);
    EXPECT_TRUE(
        canvas.window.Shows({{8, 8, kBlue, tolerance}, {92, 92, kBlue, tolerance}, {108, 8, kWhite, tolerance}}));
}

TEST_P(Blits, CallbackDrawsOverThePicture)
{
    struct Calls {
        HWND window = nullptr;
        int count = 0;
    } calls;
    RECT patch{20, 10, 60, 30};
    // The two pointers are handed back to the callback at each call, so the counter and the patch
    // must live as long as pictures are drawn in this test. The callback raises the count and
    // keeps the window it was given.
    canvas.VideoDrawer().SetDrawCallback(
        [](HWND window, HDC dc, void* pCalls, void* pPatch) {
            *static_cast<Calls*>(pCalls) = {window, static_cast<Calls*>(pCalls)->count + 1};
            FillRect(dc, static_cast<RECT*>(pPatch), static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        },
        &calls, &patch);

    const YuvPicture bars = ColorBars(64, 48);
    // The first width is the one the window already has, and the second is a real change of size.
    for (const int width : {200, 280}) {
        calls = {};
        canvas.window.Resize(width, 100);
        canvas.ShowPicture(bars.image);
        // One call for one picture. D3D9 calls back on a later frame, so the window handle is
        // compared after the repeated drawing below and not here.
        EXPECT_EQ(calls.count, GetParam() == RENDER_TYPE_D3D9 ? 0 : 1); // not on a new swap chain
        // The counted area lies inside the red bar, which ends at (100, 50), so its white pixels
        // can come from the patch alone: 40 by 20 of them, neither cut off nor spread. The green
        // pixel near the right edge shows that the picture spans the new width.
        EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
            canvas.ShowPicture(bars.image);
            return picture.Count(kWhite, {0, 0, 80, 40}) == 40 * 20 &&
                   IsNear(picture.At(width - 8, 8), kGreen, tolerance);
        }));
        EXPECT_EQ(calls.window, canvas.window.Handle());
    }
}

TEST_P(Shapes, LinesHaveTheirPlaceWidthAndColour)
{
    canvas.SetPen(kRed, 8);
    canvas.Lines({{20, 20}, {120, 20}, {120, 80}});
    // The pen changes in the middle of the frame, and the first lines must keep the pen they were
    // drawn with.
    canvas.SetPen(kBlue, 2);
    canvas.Lines({{150, 10}, {150, 90}});
    canvas.Present();
    // A pen of width 8 around y = 20 covers 16 to 24, so 17 and 22 are red while 14 and 25 are
    // black. The upright part around x = 120 ends before 125 in the same way. Point (70, 50) is
    // the middle of the straight way from the last point back to the first, so it would be red if
    // the open line were closed.
    EXPECT_TRUE(canvas.window.Shows({{70, 17, kRed},
                                     {70, 22, kRed},
                                     {70, 14, kBlack},
                                     {70, 25, kBlack},
                                     {117, 60, kRed},
                                     {125, 60, kBlack},
                                     {70, 50, kBlack},
                                     {150, 50, kBlue},
                                     {153, 50, kBlack}}));
}

TEST_P(Shapes, DottedLinesHaveGaps)
{
    const DottedAttr dots{1.0f, 20};
    canvas.SetPen(kGreen, 1, nullptr, &dots);
    canvas.Lines({{0, 50}, {200, 50}});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        // Two rows are counted, since a line of width 1 at y = 50 may fall on either. The upper
        // bound rules out a solid line, which would give 200 pixels, and the lower one a line that
        // is mostly gaps.
        const int inked = picture.Count(kGreen, {0, 49, 200, 51});
        return inked > 80 && inked < 170;
    }));
}

TEST_P(Shapes, EllipseWithoutFillingIsOnlyItsOutline)
{
    canvas.SetPen(kGreen, 4);
    const RenderRect rect{40, 10, 160, 90};
    ASSERT_OK(RENDER_DrawEllipse(canvas.handle, &rect));
    canvas.Present();
    // The outline stays within the rectangle: 159 and 89 are the last column and row before its
    // right and bottom edges. The centre must be empty, and so must (45, 15), which is inside the
    // rectangle but outside the curve.
    EXPECT_TRUE(canvas.window.Shows({{40, 50, kGreen},
                                     {159, 50, kGreen},
                                     {100, 10, kGreen},
                                     {100, 89, kGreen},
                                     {100, 50, kBlack},
                                     {45, 15, kBlack}}));
}

TEST_P(Shapes, OpenArrowsHaveHeadsAtTheirEnds)
{
    canvas.SetPen(kRed, 3);
    const RenderPoint2D_ single[] = {{20, 25}, {180, 25}}, both[] = {{20, 75}, {180, 75}};
    ASSERT_OK(RENDER_DrawArrow(canvas.handle, ARROW_TYPE_OPEN, single, 2, 4.0f));
    ASSERT_OK(RENDER_DrawArrow(canvas.handle, ARROW_TYPE_DOUBLE, both, 2, 4.0f));
    canvas.Present();
    // The arms of a head are probed 26 pixels behind its tip, at 154 = 180 - 26 and at 46 = 20 +
    // 26. Black at (154, 18), between an arm and the shaft, shows that the head is open. Black at
    // (46, 10) shows that the single arrow has no head at its start, where the double one has both
    // arms.
    EXPECT_TRUE(canvas.window.Shows({{100, 25, kRed},
                                     {154, 10, kRed},
                                     {154, 39, kRed},
                                     {154, 18, kBlack},
                                     {46, 10, kBlack},
                                     {154, 60, kRed},
                                     {46, 60, kRed},
                                     {46, 89, kRed}}));
}

TEST_P(Shapes, TextHasItsPlaceAndColour)
{
    canvas.SetFont(kGreen, 30);
    canvas.Text("HH\nHH", {50, 20});
    canvas.Present();
    // A single line of size 30 from y = 20 would end near 50, so ink that reaches at least to 72
    // shows that the line break was followed.
    EXPECT_TRUE(canvas.window.Shows(InkBetween(kGreen, {56, 32, 78, 72}, {50, 20, 100, 82})));
}

TEST_P(Shapes, EachFrameStartsCleanAndFollowsAResize)
{
    canvas.SetPen(kRed, 10);
    canvas.Lines({{0, 20}, {200, 20}});
    canvas.Present();
    // Red must have been on the screen, or finding none of it later would prove nothing.
    ASSERT_TRUE(canvas.window.Shows({{100, 20, kRed}}));

    canvas.window.Resize(400, 300);
    canvas.SetPen(kBlue, 10);
    // Draws a frame at each call, as the new size may take more than one to arrive. The line at y
    // = 250 lies below the old height of 100, so it appears only when the drawing area has grown.
    // With a width of 10 it covers 245 to 255, and the two rectangles allow one pixel either way.
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        canvas.Lines({{0, 250}, {400, 250}});
        canvas.Present();
        return picture.Count(kRed, {0, 0, 400, 300}) == 0 &&
               InkBetween(kBlue, {0, 246, 400, 254}, {0, 244, 400, 256})(picture);
    }));
}

TEST_P(Shapes, DiscardedFramesLeaveNothingAndDoNotHoldUpAResize)
{
    canvas.SetPen(kRed, 10);
    canvas.SetFont(kRed, 30);
    // Together these lines would overflow the batch several times.
    std::vector<RenderPoint2D_> zigzag;
    for (int x = 0; x < 2000; ++x)
        zigzag.push_back({x, 20 + x % 2});
    // Nothing is presented in this loop, so discarding is all that empties the batch between the
    // frames.
    for (int frame = 0; frame < 100; ++frame) {
        canvas.Lines(zigzag);
        canvas.Text("H", {10, 40});
        ASSERT_OK(RENDER_DiscardFrame(canvas.handle));
    }

    canvas.window.Resize(400, 300);
    canvas.SetPen(kBlue, 10);
    canvas.Lines({{0, 250}, {400, 250}});
    canvas.Present();
    // The engine must have taken over the new width by the first present that follows the
    // discarded frames.
    EXPECT_EQ(canvas.Base().GetWindowWidth(), 400u);
    // Mesa's software driver sizes its buffer at the first draw after a swap, and a discarded frame does not swap.
    if (GetParam() == RENDER_TYPE_OPENGL) {
        canvas.Lines({{0, 250}, {400, 250}});
        canvas.Present();
    }
    // The blue point lies outside the old 200 by 100 window. Red is searched for with a wide
    // tolerance, so that faint remains of the discarded frames count too.
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        return IsNear(picture.At(350, 250), kBlue) && picture.Count(kRed, {0, 0, 400, 300}, 100) == 0;
    }));
}

TEST_P(Shapes, TwoWindowsDrawFromTwoThreads)
{
    // Placed to the right of the first window, because the contents are read from the screen and
    // one window must not cover the other.
    const Canvas other(GetParam(), 200, 100, 300, 0);
    const auto draw = [](const Canvas& on, Rgb color) {
        for (int frame = 0; frame < 20; ++frame) {
            on.SetPen(color, 10);
            on.Lines({{0, 20}, {200, 20}});
            // The size grows from 20 to 39, so both threads ask for new glyphs in each frame
            // instead of reusing those of the last.
            on.SetFont(color, 20 + frame);
            on.Text("H", {10, 40});
            on.Present();
        }
    };
    {
        // The threads are joined when they go out of scope, so both windows hold their last frame
        // before anything is read. In that frame the line covers y 15 to 25, and the H has size 39
        // and stands at y = 40, which gives the bounds below.
        const std::jthread first([&] { draw(canvas, kRed); }), second([&] { draw(other, kBlue); });
    }
    EXPECT_TRUE(canvas.window.Shows(InkBetween(kRed, {0, 16, 200, 68}, {0, 14, 200, 82})));
    EXPECT_TRUE(other.window.Shows(InkBetween(kBlue, {0, 16, 200, 68}, {0, 14, 200, 82})));
    EXPECT_EQ(canvas.window.Capture().Count(kBlue, {0, 0, 200, 100}, 100), 0);
}

TEST_P(Shapes, DrawingResumesAfterAWindowWithoutArea)
{
    canvas.SetPen(kRed, 10);
    canvas.window.Resize(0, 0);
    const RenderPoint2D_ line[] = {{0, 20}, {200, 20}};
    // What drawing lines and presenting return without an area is left open. Text alone has to
    // report an error.
    RENDER_DrawLines(canvas.handle, line, 2);
    EXPECT_NE(RENDER_DrawCharacters(canvas.handle, "H", line, 0), RENDER_OK);
    RENDER_Present(canvas.handle);

    canvas.window.Resize(200, 100);
    // The new line is at y = 70 and the earlier one was at 20, so red at 70 can come from the
    // drawing after the resize alone.
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        canvas.Lines({{0, 70}, {200, 70}});
        canvas.Present();
        return IsNear(picture.At(100, 70), kRed);
    }));
}

TEST_P(Triangles, ClearColourShowsAtOnceAndStartsEachFrame)
{
    const RenderColor background{10, 20, 90, 0};
    ASSERT_OK(RENDER_ClearScreen(canvas.handle, &background));
    ASSERT_TRUE(canvas.window.Shows({{100, 50, {10, 20, 90}}}));
    // Clearing has reached the screen by itself and has put nothing into the batch, so there is
    // nothing to present.
    EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_NOTHING_DRAWN);

    canvas.FillRect({0, 0, 100, 100}, ToColor(kRed));
    canvas.FillRect({50, 0, 150, 100}, ToColor(kGreen, 128));
    canvas.Present();
    // An alpha of 128 is about half. Green over red gives 255 * 127 / 255 = 127 red and 128 green.
    // Green over the background of 10, 20, 90 gives 5, 10 + 128 = 138 and 45. Columns 49 and 150
    // lie just outside the green rectangle and keep what was there.
    EXPECT_TRUE(canvas.window.Shows(
        {{49, 50, kRed}, {50, 50, {127, 128, 0}}, {149, 50, {5, 138, 45}}, {150, 50, {10, 20, 90}}}));
}

// Each of the first two shapes runs out of memory after some of its triangles, which the next shape of the same kind
// must not draw in its own colour.
TEST_P(Triangles, AShapeThatRunsOutOfMemoryLeavesTheBatchAsItWas)
{
    const RenderColor black = ToColor(kBlack), red = ToColor(kRed), blue = ToColor(kBlue);
    // The line has 101 points. The fan has one more, its tip at (0, 0), and spreads down to the
    // row y = 60.
    std::vector<RenderPoint2D_> line, fan{{0, 0}};
    for (int32_t x = 0; x <= 200; x += 2) {
        line.push_back({x, 20});
        fan.push_back({x, 60});
    }
    const RenderPoint2D_ corner[] = {{150, 70}, {200, 70}, {200, 100}, {150, 100}};
    // Returns the result of the polygon instead of checking it, because the same call must succeed
    // in two places and fail in one.
    const auto fill = [&](const RenderColor& color, const RenderPoint2D_* points, size_t count) {
        const ElementInfo style{1, {}, LINE_TYPE_SOLID, nullptr, &color};
        EXPECT_OK(RENDER_SetElementInfo(canvas.handle, &style));
        return RENDER_DrawPolygon(canvas.handle, points, count);
    };
    // Both drawers are made beforehand, so that only the shapes allocate.
    canvas.Lines({{0, 90}, {10, 90}});
    ASSERT_OK(fill(blue, corner, std::size(corner)));
    canvas.Present();

    ASSERT_OK(RENDER_ClearScreen(canvas.handle, &black));
    {
        // The block limits the failing allocations to the two red shapes, so that the blue ones
        // after it can be stored again.
        ThreadAllocations allocations;
        allocations.FailFrom(4096);
        canvas.SetPen(kRed, 6);
        EXPECT_EQ(RENDER_DrawLines(canvas.handle, line.data(), line.size()), RENDER_ERR_CREATE);
        EXPECT_EQ(fill(red, fan.data(), fan.size()), RENDER_ERR_CREATE);
    }
    canvas.SetPen(kBlue, 6);
    canvas.Lines({{0, 90}, {140, 90}});
    ASSERT_OK(fill(blue, corner, std::size(corner)));
    canvas.Present();
    // Points (10, 20) and (20, 50) lie on the line and in the fan that failed. Triangles left in
    // the batch would turn them blue together with the next shape. The other two points show that
    // the shapes drawn afterwards are complete; the blue line stops at 140, so (190, 90) belongs
    // to the polygon alone.
    EXPECT_TRUE(canvas.window.Shows({{10, 20, kBlack}, {20, 50, kBlack}, {70, 90, kBlue}, {190, 90, kBlue}}));
}

TEST_P(Triangles, FilledShapesHaveTheirFillingAndOutline)
{
    const RenderColor fill = ToColor(kBlue);
    canvas.SetPen(kGreen, 4, &fill);
    const RenderPoint2D_ diamond[] = {{40, 10}, {75, 50}, {40, 90}, {5, 50}},
                         arrow[] = {{190, 95}, {170, 95}, {170, 10}};
    const RenderRect ellipse{90, 10, 140, 90};
    ASSERT_OK(RENDER_DrawPolygon(canvas.handle, diamond, 4));
    ASSERT_OK(RENDER_DrawEllipse(canvas.handle, &ellipse));
    ASSERT_OK(RENDER_DrawArrow(canvas.handle, ARROW_TYPE_FILLED, arrow, 3, 4.0f));
    canvas.Present();
    // Point (22, 30) is the middle of the edge from the last corner of the diamond to its first,
    // so the outline must be closed without repeating a point. The arrow bends, and its head
    // follows the last part, which runs upwards: (162, 38) and (178, 38) lie evenly about x = 170,
    // and (178, 55) is already behind the head.
    EXPECT_TRUE(canvas.window.Shows({{30, 50, kBlue},
                                     {50, 50, kBlue},
                                     {22, 30, kGreen},
                                     {57, 70, kGreen},
                                     {8, 12, kBlack},
                                     {115, 50, kBlue},
                                     {134, 49, kBlue},
                                     {90, 50, kGreen},
                                     {93, 13, kBlack},
                                     {162, 38, kGreen},
                                     {178, 38, kGreen},
                                     {178, 55, kBlack}}));
}

TEST_P(Triangles, AnEllipseThatSticksOutTakesANewFilling)
{
    const RenderRect ellipse{100, 0, 300, 100};
    // The rectangle is the same three times. The second round repeats the first exactly and the
    // third changes only the filling, so anything kept from an earlier ellipse must not bring its
    // colour along. The right half lies outside the window, and (180, 50) is inside the visible
    // part.
    for (const Rgb color : {kRed, kRed, kBlue}) {
        const RenderColor fill = ToColor(color);
        canvas.SetPen(kGreen, 1, &fill);
        ASSERT_OK(RENDER_DrawEllipse(canvas.handle, &ellipse));
        canvas.Present();
        EXPECT_TRUE(canvas.window.Shows({{180, 50, color}}));
    }
}

TEST_P(Triangles, BatchedShapesLieOverTextDrawnLater)
{
    canvas.FillRect({0, 0, 100, 100}, ToColor(kBlue));
    canvas.SetFont(kRed, 40);
    canvas.Text("HHHHH", {20, 20});
    canvas.Present();
    // All 10000 pixels of the square stay blue although the text was drawn after it, while its
    // letters show to the right of x = 100. Within a frame, the order of the calls therefore does
    // not decide what lies on top between shapes and text.
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        return picture.Count(kBlue, {0, 0, 100, 100}) == 100 * 100 && picture.Count(kRed, {100, 0, 200, 100}) > 50;
    }));
}

TEST_P(Triangles, BitmapIsStretchedCroppedAndBlended)
{
    // Two rows of four pixels, written as alpha, red, green, blue from the highest byte down,
    // which in little-endian memory gives the order BGRA. The last two are white with alpha 0x80
    // and come out as grey 128 over black.
    const uint32_t rows[] = {0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00,
                             0xFF0000FF, 0xFF0000FF, 0x80FFFFFF, 0x80FFFFFF};
    RenderImage bitmap = MakePackedImage(IMAGE_FORMAT_BGRA, reinterpret_cast<const uint8_t*>(rows), 4, 2);
    CElementDrawRegularImp drawer(canvas.Factory().m_pRenderBase, GetParam());
    const RenderRect leftHalf{0, 0, 2, 2};
    ASSERT_OK(drawer.DrawBitmap({}, bitmap, nullptr, {0, 0, 100, 100}));
    ASSERT_OK(drawer.DrawBitmap({}, bitmap, &leftHalf, {120, 0, 200, 100}));
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows({{10, 10, kRed},
                                     {90, 10, kGreen},
                                     {10, 90, kBlue},
                                     {90, 90, {128, 128, 128}},
                                     {110, 50, kBlack},
                                     {160, 10, kBlue},
                                     {160, 90, kRed}}));
    // The pixels stay as they are and just the declared format changes, which is enough for the
    // drawer to refuse them.
    bitmap.eImageFormat = IMAGE_FORMAT_RGB32;
    EXPECT_EQ(drawer.DrawBitmap({}, bitmap, nullptr, {0, 0, 100, 100}), RENDER_ERR_UNSUPPORTED);
}

TEST_P(Triangles, TextWrapsInItsBoxAndEndsAtItsBottom)
{
    canvas.SetFont(kWhite, 30);
    const int32_t two = RENDER_GetCharactersOccupancy(canvas.handle, "HH").right;
    // The box below is built from this width, so a senseless value stops the test here.
    ASSERT_THAT(two, testing::AllOf(testing::Gt(25), testing::Lt(55)));

    // Five pixels wider than two letters, so a third does not fit and the eight need four lines.
    // The height is 85, which holds two lines of 30 but not three, so the last two lines are
    // dropped.
    const RenderRect box{20, 10, 20 + two + 5, 95};
    int32_t corners[8];
    ASSERT_OK(RENDER_DrawCharactersByRect(canvas.handle, "HHHHHHHH", &box, 0, corners));
    canvas.Present();
    // Pairs of x and y: top left, bottom left, bottom right, top right. They enclose the text that
    // was drawn and not the box, so the bottom is 10 + 2 * 30 = 70 instead of 95.
    EXPECT_THAT(corners, testing::ElementsAre(20, 10, 20, 70, 20 + two, 70, 20 + two, 10));
    EXPECT_TRUE(canvas.window.Shows(InkBetween(kWhite, {25, 22, 15 + two, 68}, {20, 10, 22 + two, 71})));
}

TEST_P(Triangles, TextTurnsCounterClockwise)
{
    canvas.SetFont(kWhite, 20);
    canvas.Text("HHHH", {50, 90}, 90);
    canvas.Present();
    // The text starts at y = 90 and must run upwards from there. Turned the other way it would go
    // down and out of the window.
    EXPECT_TRUE(canvas.window.Shows(InkBetween(kWhite, {59, 50, 68, 85}, {50, 25, 72, 91})));
}

// The soft edge of a round glyph shows any part of its quad that was blended twice.
TEST_P(Triangles, BothHalvesOfAGlyphAreEquallyDark)
{
    canvas.SetFont(kWhite, 80);
    canvas.Text("O", {20, 0});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) {
        const RECT ink = picture.Bounds(kWhite, 200);
        const LONG middle = (ink.top + ink.bottom) / 2;
        // Averages the pixels that are neither empty nor full, which make up the edge. If there
        // are none, the result is 0 / 0, and the comparison with that is false, so a picture
        // without soft edges does not pass.
        const auto meanEdge = [&](LONG top, LONG bottom) {
            double sum = 0, count = 0;
            for (LONG y = top; y < bottom; ++y)
                for (LONG x = ink.left; x < ink.right; ++x)
                    if (const int value = picture.At(x, y).r; value > 0 && value < 255)
                        sum += value, ++count;
            return sum / count;
        };
        // The upper and the lower half of an O have like edges, so their means should differ by
        // little. Blending part of the quad twice brightens the edge there and moves one mean away
        // from the other.
        return ink.right > 0 && std::abs(meanEdge(ink.top, middle) - meanEdge(middle, ink.bottom)) < 8;
    }));
}

// The glyphs of a line share one upload and one texture, and each is drawn from its own part of both.
TEST_P(Triangles, EachGlyphOfALineIsDrawnInItsOwnPlace)
{
    canvas.SetFont(kWhite, 40);
    const int32_t dash = RENDER_GetCharactersOccupancy(canvas.handle, "-").right;
    ASSERT_GT(dash, 5);
    // Drawn alone at the place it will have after the dash, to serve as the measure for the second
    // frame.
    canvas.Text("H", {20 + dash, 10});
    canvas.Present();
    RECT alone{};
    // The bounds are written at each call, so the ones that remain are those of the accepted
    // picture.
    ASSERT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        alone = picture.Bounds(kWhite, 200);
        return alone.right > alone.left + 10;
    }));

    canvas.Text("-H", {20, 10});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        const RECT ink = picture.Bounds(kWhite, 200);
        const LONG quarter = (alone.bottom - alone.top) / 4;
        const auto inkBeforeH = [&](LONG top, LONG bottom) {
            // Counts ink to the left of the H in a band of rows. The dash must appear in the
            // middle half of the letter's height and not in the quarter above or below it, which
            // would happen if it were drawn from the wrong part of the texture.
            return picture.Count(kWhite, {0, top, alone.left - 1, bottom}, 200);
        };
        // The H stays where it was drawn alone, and the dash is a bar before it, halfway down.
        return std::abs(ink.right - alone.right) <= 1 && std::abs(ink.top - alone.top) <= 1 &&
               std::abs(ink.bottom - alone.bottom) <= 1 &&
               inkBeforeH(alone.top + quarter, alone.bottom - quarter) > 0 &&
               inkBeforeH(alone.top, alone.top + quarter) == 0 && inkBeforeH(alone.bottom - quarter, alone.bottom) == 0;
    }));
}

TEST_P(Triangles, TextKeepsWorkingForAnyNumberOfGlyphsAndSizes)
{
    for (uint32_t size = 8; size < 20; ++size) {
        canvas.SetFont(kRed, size);
        canvas.Text("The quick brown fox", {0, 0});
    }
    std::string han; // more characters than the cache takes
    // A run of 520 different Chinese characters. A break follows the codes divisible by 130, here
    // 20020, 20150, 20280 and 20410, so they make five lines in a single call.
    for (unsigned code = 0x4E00; code < 0x4E00 + 520; ++code) {
        han += Utf8Of(code);
        if (code % 130 == 0)
            han += '\n';
    }
    canvas.Text(han.c_str(), {0, 0});
    canvas.Present();

    // The same text and bounds as in the test of place and colour, so a cache that has been filled
    // must give what a new one gives.
    canvas.SetFont(kGreen, 30);
    canvas.Text("HH\nHH", {50, 20});
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows(InkBetween(kGreen, {56, 32, 78, 72}, {50, 20, 100, 82})));
}

// A new drawer's atlas holds only these lines' glyphs, in their order. One that has filled up and been emptied many
// times has them in other places, beside other glyphs, in a taller image. Text turned by an angle lies at fractions of
// a pixel, where a glyph's edge is sampled together with whatever lies beside it.
TEST_P(Triangles, TextLooksTheSameWhateverItsAtlasHeldBefore)
{
    // Placed below the fixture's window, which is 100 high, so that both can be read from the
    // screen.
    const Canvas fresh(GetParam(), 200, 100, 0, 110);
    // Downwards, so that the last sizes leave shelves that the lines' glyphs share.
    for (uint32_t size = 80; size >= 10; size -= 2) {
        canvas.SetFont(kRed, size);
        canvas.Text("The quick brown fox jumps over the lazy dog 0123456789", {0, 0});
    }
    // Ends the red frame, so that the comparison starts from a new one.
    canvas.Present();
    const auto draw = [](const Canvas& on) {
        on.SetFont(kWhite, 25);
        on.Text("Seq 1024: 40 ms", {4, 4});
        on.Text("lost 7%", {10, 60}, 30);
        on.Present();
    };
    draw(fresh);
    Picture expected;
    // The reference is accepted only when both texts are there, the straight one above y = 40 and
    // the turned one below it. Otherwise two empty windows would count as equal.
    ASSERT_TRUE(fresh.window.Shows([&](const Picture& picture) {
        expected = picture;
        return picture.Count(kWhite, {0, 0, 200, 40}, 60) > 200 && picture.Count(kWhite, {0, 40, 200, 100}, 60) > 100;
    }));

    draw(canvas);
    EXPECT_TRUE(canvas.window.Shows([&](const Picture& picture) {
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (!IsNear(picture.At(x, y), expected.At(x, y), 2))
                    return false;
        return true;
    }));
}

// These glyphs overflow an empty atlas, and the line is laid out again with textures of their own for what it cannot
// take.
TEST_P(Triangles, ALineOfMoreGlyphsThanTheAtlasTakesIsDrawnWhole)
{
    constexpr int kGlyphs = 8;
    const Canvas wide(GetParam(), 1700, 240, 0, 110);
    wide.SetFont(kWhite, 200);
    std::string line;
    std::vector<RECT> cells;
    std::vector<int> inks;
    for (int i = 0; i < kGlyphs; ++i) {
        // The left end of this glyph in the whole line: the margin of 10 plus the width of the
        // glyphs before it. Each glyph is thus measured where it will stand later.
        const int32_t x = 10 + (i > 0 ? RENDER_GetCharactersOccupancy(wide.handle, line.c_str()).right : 0);
        const std::string glyph = Utf8Of(0x56FD + i * 37);
        line += glyph;
        wide.Text(glyph.c_str(), {x, 10});
        wide.Present();
        ASSERT_TRUE(wide.window.Shows([&](const Picture& picture) {
            const RECT ink = picture.Bounds(kWhite, 60);
            // Ink to the left of x still belongs to the previous glyph, so the picture is refused
            // until the new one shows. The two lists grow after this check, so a glyph adds one
            // entry however often the predicate is called.
            if (ink.left < x || ink.right - ink.left < 100)
                return false;
            cells.push_back({ink.left - 1, ink.top - 1, ink.right + 1, ink.bottom + 1});
            inks.push_back(picture.Count(kWhite, ink, 60));
            return true;
        })) << "glyph "
            << i << " alone";
    }

    wide.Text(line.c_str(), {10, 10});
    wide.Present();
    EXPECT_TRUE(wide.window.Shows([&](const Picture& picture) {
        int total = 0;
        for (int i = 0; i < kGlyphs; ++i) {
            const int ink = picture.Count(kWhite, cells[i], 60);
            // Allows a difference of one fiftieth from the ink of the glyph alone.
            if (std::abs(ink - inks[i]) > inks[i] / 50)
                return false;
            total += ink;
        }
        // The ink of the whole window must match that of the cells together, which shows that
        // nothing was drawn between or beside them.
        return std::abs(picture.Count(kWhite, {0, 0, picture.width, picture.height}, 60) - total) < total / 50;
    }));
}

TEST_P(Triangles, DisplayRatioLetterboxesThePicture)
{
    // A ratio of 1 to 1 in a window of 200 by 100 leaves a square of 100 in the middle, from x =
    // 50 to 150. Columns 48 and 152, just beside it, must stay black.
    canvas.Base().SetDisplayRatio(1, 1);
    canvas.ShowPicture(ColorBars(64, 64).image);
    EXPECT_TRUE(canvas.window.Shows(ColorBarsIn({50, 0, 150, 100})));
    EXPECT_TRUE(canvas.window.Shows({{48, 20, kBlack}, {152, 20, kBlack}}));
}

} // namespace
