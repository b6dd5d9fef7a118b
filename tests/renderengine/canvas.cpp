/*
 * Opens a window with an engine handle for a given back end, and gives the tests short calls that
 * draw on it and record any error as a test failure. Construction fails unless the requested back
 * end was obtained and, except on DirectDraw, its output has been seen on the screen. Drawing
 * collects in the engine until Present, and the tests then read the window back. The rest makes
 * YUV pictures from a colour function, together with the pixels to expect when they are shown. A
 * listener gathers the engine's error messages during each test and prints them if it fails.
 */
#include "renderengine/canvas.h"

#include <future>
#include "renderlog.h"

using namespace render;

namespace test {
namespace {

class EngineLog : public testing::EmptyTestEventListener {
public:
    // Static, because the log table takes a plain function, which has no object to work on. The
    // engine may report from several threads, hence the lock.
    static inline platform::Mutex mutex;
    static inline std::string errors;

private:
    static void RENDER_CALL Append(const char*, const char* file, int32_t line, const char* format, va_list args)
    {
        constexpr size_t kEnough = 8000;
        char text[2000];
        vsnprintf(text, sizeof text, format, args);
        const std::lock_guard lock(mutex);
        // The length is checked before appending, so the text may pass the limit by one message. A
        // message itself is cut at 1999 characters.
        if (errors.size() < kEnough)
            errors += file + (':' + std::to_string(line)) + ": " + text;
    }

    // GoogleTest calls this before it constructs the fixture, and OnTestEnd after it has destroyed
    // it, so messages from creating and destroying the canvas are caught too.
    void OnTestStart(const testing::TestInfo&) override
    {
        errors.clear();
        GetRenderLogTable().error = Append;
    }

    void OnTestEnd(const testing::TestInfo& info) override
    {
        GetRenderLogTable().error = nullptr;
        if (info.result()->Failed())
            std::printf("The engine said:\n%s\n", errors.c_str());
    }
};

// Runs during static initialisation, so the listener is in place before the first test. GoogleTest
// takes ownership of it, and the comma expression merely supplies a value for the variable.
const bool g_listening = (testing::UnitTest::GetInstance()->listeners().Append(new EngineLog), true);

} // namespace

std::string EngineErrors()
{
    const std::lock_guard lock(EngineLog::mutex);
    return EngineLog::errors;
}

std::string Utf8Of(unsigned code)
{
    // The three-byte form of UTF-8, right for codes from 0x800 to 0xFFFF. 0x56FD is split into 5,
    // 0x1B and 0x3D and becomes E5 9B BD.
    return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
            static_cast<char>(0x80 | (code & 0x3F))};
}

Canvas::Canvas(RenderType type, int width, int height, int x, int y) : window(width, height, x, y)
{
    const InitConfig config{type, window.Handle(), DEVICE_TYPE_CPU};
    handle = RENDER_Create(&config);
    // The destructor does not run when a constructor throws, so the handle is destroyed here
    // first.
    if (const RenderType got = RENDER_GetRenderType(handle); got != type) {
        RENDER_Destroy(handle);
        throw std::runtime_error("asked for render type " + std::to_string(type) + " and got " + std::to_string(got));
    }
    // The warm-up waits until it sees a line on the screen, and DirectDraw is in none of the
    // suites that look for lines there.
    if (type != RENDER_TYPE_DDRAW)
        WarmUp();
}

// Wine gives a window its pixel format with the first present, and then wipes it from the window's own thread. A test
// that presents only once must come after that.
void Canvas::WarmUp() const
{
    // With drawers of its own, so that the handle's are still to be made.
    CElementDrawer drawer(Factory().m_pRenderBase, RENDER_GetRenderType(handle));
    // Presenting through the handle does not reach this separate drawer, so it has its own
    // notifier, which is told to draw the batch just before Present.
    const auto batches = std::make_shared<CPresentNotify>();
    drawer.SetPresentNotify(batches);
    // Each colour differs from the one before, so a match proves that a new frame has arrived.
    // Black comes last and leaves the corner as the tests expect an empty window to be.
    for (const Rgb color : {kWhite, kBlue, kBlack}) {
        const ElementInfo style{8, ToColor(color), LINE_TYPE_SOLID, nullptr, nullptr};
        const RenderPoint2D_ line[] = {{0, 0}, {8, 0}};
        drawer.SetElementInfo(&style);
        const bool shown = WaitUntil([&] {
            drawer.DrawLines(line, 2);
            batches->NotifyAll();
            Present();
            return IsNear(window.Capture().At(2, 2), color);
        });
        if (!shown)
            throw std::runtime_error("nothing that is presented reaches the screen");
    }
}

void Canvas::SetPen(Rgb color, uint32_t width, const RenderColor* fill, const DottedAttr* dots) const
{
    // The line type follows from whether dots are given, and a null fill leaves shapes as
    // outlines.
    const ElementInfo style{width, ToColor(color), dots ? LINE_TYPE_DOTTED : LINE_TYPE_SOLID, dots, fill};
    EXPECT_OK(RENDER_SetElementInfo(handle, &style));
}

void Canvas::SetFont(Rgb color, uint32_t size) const
{
    const FontInfo font{0, size, ToColor(color), 0, size, FW_BOLD};
    EXPECT_OK(RENDER_SetFontInfo(handle, &font));
}

void Canvas::Lines(const std::vector<RenderPoint2D_>& points) const
{
    EXPECT_OK(RENDER_DrawLines(handle, points.data(), points.size()));
}

void Canvas::FillRect(const RenderRect& rect, const RenderColor& fill) const
{
    // Replaces the style set by SetPen, so an outline drawn afterwards needs SetPen again.
    const ElementInfo style{1, {}, LINE_TYPE_SOLID, nullptr, &fill};
    const RenderPoint2D_ corners[] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    EXPECT_OK(RENDER_SetElementInfo(handle, &style));
    EXPECT_OK(RENDER_DrawPolygon(handle, corners, std::size(corners)));
}

void Canvas::Text(const char* text, RenderPoint2D_ at, float angle) const
{
    EXPECT_OK(RENDER_DrawCharacters(handle, text, &at, angle));
}

void Canvas::Present() const
{
    EXPECT_OK(RENDER_Present(handle));
}

void Canvas::ShowPicture(const RenderImage& picture) const
{
    bool changed = false;
    // Must come before the drawing, as this is where the engine notices that the window has
    // changed its size.
    EXPECT_OK(Base().CheckWindows(changed));
    EXPECT_OK(VideoDrawer().DrawImage(picture));
    Present();
}

testing::AssertionResult Canvas::ShowsBars(const RenderImage& bars, const RenderRect& area, int tolerance) const
{
    // White first, so that bars left from an earlier call cannot pass for the new ones.
    ShowPicture(YuvPicture(16, 16, [](uint32_t, uint32_t) { return kYuvWhite; }).image);
    EXPECT_TRUE(window.Shows({{area.left + 8, area.top + 8, kWhite, tolerance}}));
    ShowPicture(bars);
    return window.Shows(ColorBarsIn(area, tolerance));
}

const RenderImage* Canvas::ScreenShotOf(const RenderImage& picture) const
{
    // Once beforehand, so that a slow first frame does not use up the screenshot's patience.
    ShowPicture(picture);
    // ScreenShot waits for a frame to be drawn, so it needs a thread of its own while this one
    // draws. The picture is shown only once the request is waiting, or the frame could go by
    // unseen.
    auto shot = std::async(std::launch::async, [&] { return Base().ScreenShot(); });
    EXPECT_TRUE(WaitUntil([&] { return Base().IsScreenShotWaiting(); }));
    ShowPicture(picture);
    return shot.get();
}

YuvPicture::YuvPicture(uint32_t width, uint32_t height, const std::function<Yuv(uint32_t, uint32_t)>& colorAt,
                       ImageBitDepth depth, ImageFormat format)
{
    image.eImageFormat = format;
    image.BitDepth = depth;
    // Adds 17 to 32 samples of padding and gives a multiple of 16: a width of 64 becomes 96, and
    // 88 becomes 112.
    const uint32_t bytes = depth == BIT_DEPTH_10 ? 2 : 1, paddedWidth = (width + 32) & ~15u;
    constexpr int Yuv::*kComponents[] = {&Yuv::y, &Yuv::u, &Yuv::v};
    for (int plane = 0; plane < 3; ++plane) {
        const uint32_t step = plane > 0 && format != IMAGE_FORMAT_I444 ? 2 : 1;
        image.uWidth[plane] = width / step;
        image.uHeight[plane] = image.uHeightStride[plane] = height / step;
        image.uWidthStride[plane] = paddedWidth / step * bytes;
        // The padding keeps this filler, so a reader that takes the width for the stride gets
        // wrong colours. The image points into these vectors and is valid as long as they are.
        m_planes[plane].assign(image.uWidthStride[plane] * image.uHeight[plane], 0xEE);
        image.pData[plane] = m_planes[plane].data();
        for (uint32_t y = 0; y < image.uHeight[plane]; ++y) {
            for (uint32_t x = 0; x < image.uWidth[plane]; ++x) {
                // A halved plane takes the colour at the top left of each block of 2 by 2 and does
                // not average.
                const int sample = colorAt(x * step, y * step).*kComponents[plane];
                // Copies the low bytes of the integer, one or two of them, which relies on
                // little-endian order.
                std::memcpy(&m_planes[plane][y * image.uWidthStride[plane] + x * bytes], &sample, bytes);
            }
        }
    }
}

Yuv SampleAt(const RenderImage& image, uint32_t x, uint32_t y)
{
    // Holds for 8-bit pictures with chroma halved both ways: (63, 47) reads chroma column 31 of
    // row 23.
    return {image.pData[0][y * image.uWidthStride[0] + x], image.pData[1][y / 2 * image.uWidthStride[1] + x / 2],
            image.pData[2][y / 2 * image.uWidthStride[2] + x / 2]};
}

YuvPicture ColorBars(uint32_t width, uint32_t height)
{
    return YuvPicture(width, height, [=](uint32_t x, uint32_t y) {
        constexpr Yuv kBars[2][2] = {{kYuvRed, kYuvGreen}, {kYuvBlue, kYuvWhite}};
        // The comparisons serve as indices 0 and 1. At 64 by 48, (63, 0) gives row 0 and column 1,
        // which is green.
        return kBars[y >= height / 2][x >= width / 2];
    });
}

std::vector<ExpectedPixel> ColorBarsIn(const RenderRect& area, int tolerance)
{
    // Close to the edges and close to the middle, so that a picture in the wrong place or of the wrong size fails.
    constexpr int kMargin = 8;
    // For an area of 200 by 100 the points are at 8 and 192 across and 8 and 92 down, and then at
    // 92 and 108 across and 42 and 58 down.
    const int middleX = (area.left + area.right) / 2, middleY = (area.top + area.bottom) / 2;
    std::vector<ExpectedPixel> pixels;
    for (const RenderRect& r :
         {RenderRect{area.left + kMargin, area.top + kMargin, area.right - kMargin, area.bottom - kMargin},
          RenderRect{middleX - kMargin, middleY - kMargin, middleX + kMargin, middleY + kMargin}})
        pixels.insert(pixels.end(), {{r.left, r.top, kRed, tolerance},
                                     {r.right, r.top, kGreen, tolerance},
                                     {r.left, r.bottom, kBlue, tolerance},
                                     {r.right, r.bottom, kWhite, tolerance}});
    return pixels;
}

} // namespace test
