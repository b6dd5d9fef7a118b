// A window with a render handle on it, and pictures to draw there.
#pragma once

#include <render/renderengine.h>
#include "renderfactory.h"
#include "support/screen.h"

#define ASSERT_OK(call) ASSERT_EQ((call), RENDER_OK)
#define EXPECT_OK(call) EXPECT_EQ((call), RENDER_OK)

namespace test {

constexpr RenderColor ToColor(Rgb color, uint32_t alpha = 255)
{
    return {static_cast<uint32_t>(color.r), static_cast<uint32_t>(color.g), static_cast<uint32_t>(color.b), alpha};
}

// A character of the Basic Multilingual Plane from U+0800 on, such as a Han character.
std::string Utf8Of(unsigned code);

// The engine's error messages since the test began. A failed test prints them.
std::string EngineErrors();

class Canvas {
public:
    // Throws unless the handle really gets the render type. The drawing helpers below expect success.
    explicit Canvas(RenderType type, int width = 200, int height = 100, int x = 0, int y = 0);
    ~Canvas() { RENDER_Destroy(handle); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    render::CRenderFactory& Factory() const { return *static_cast<render::CRenderFactory*>(handle); }
    render::IRenderBase& Base() const { return *Factory().m_pRenderBase; }
    render::IDrawer& VideoDrawer() const { return *Factory().m_pBasicImageDrawer->GetDrawer(); }

    void SetPen(Rgb color, uint32_t width, const RenderColor* fill = nullptr, const DottedAttr* dots = nullptr) const;
    void SetFont(Rgb color, uint32_t size) const;
    void Lines(const std::vector<RenderPoint2D_>& points) const;
    // Without an outline.
    void FillRect(const RenderRect& rect, const RenderColor& fill) const;
    void Text(const char* text, RenderPoint2D_ at, float angle = 0) const;
    void Present() const;

    // One whole frame with the picture.
    void ShowPicture(const render::RenderImage& picture) const;
    // Whether the colour bars of this picture come to fill an area; a white picture goes first, so that the bars of an
    // earlier one cannot pass for them.
    testing::AssertionResult ShowsBars(const render::RenderImage& bars, const RenderRect& area, int tolerance) const;
    // Asks for a screenshot from another thread, and shows the picture until it is answered.
    const render::RenderImage* ScreenShotOf(const render::RenderImage& picture) const;

    Window window;
    void* handle;

private:
    void WarmUp() const;
};

struct Yuv {
    int y, u, v;
    bool operator==(const Yuv&) const = default;
};

// A planar picture in memory, with padded rows. Samples of 10 bits take a word each.
class YuvPicture {
public:
    YuvPicture(uint32_t width, uint32_t height, const std::function<Yuv(uint32_t x, uint32_t y)>& colorAt,
               render::ImageBitDepth depth = render::BIT_DEPTH_8,
               render::ImageFormat format = render::IMAGE_FORMAT_I420);
    YuvPicture(const YuvPicture&) = delete;
    YuvPicture& operator=(const YuvPicture&) = delete;

    render::RenderImage image{};

private:
    std::vector<uint8_t> m_planes[3];
};

// The pixel of an 8-bit I420 picture.
Yuv SampleAt(const render::RenderImage& image, uint32_t x, uint32_t y);

// BT.601, limited range.
inline constexpr Yuv kYuvRed{81, 90, 240}, kYuvGreen{145, 54, 34}, kYuvBlue{41, 240, 110}, kYuvWhite{235, 128, 128};

// Red and green above, blue and white below: a flip, a mirror and crossed chroma all show.
YuvPicture ColorBars(uint32_t width, uint32_t height);
// Where the driver converts YUV, as on DirectDraw and Direct3D 9, Wine leaves the range limited: its white is 235.
inline constexpr int kYuvTolerance = 6, kDriverYuvTolerance = 26;
std::vector<ExpectedPixel> ColorBarsIn(const RenderRect& area, int tolerance = kYuvTolerance);

} // namespace test
