// Glyphs from FreeType: their pixel modes, the font files, and the caches in front of them.
#include <filesystem>
#include "characterdraw/imp/ftcharacterengine.h"
#include "renderengine/d3d11standins.h"

using namespace render;
using namespace test;

namespace {

// Decodes FreeType bitmaps to coverage, then draws text on a Direct3D 11 canvas while the font
// files are withheld or restored. TakeFontAway holds the default font open with no sharing, so
// while its handle lives text must come from the fallback or from the caches, or fail. The tests
// alter real files in the system's font folder, which is why the order of copying, locking,
// renaming and removing matters in them.
constexpr char kDefaultFont[] = "C:\\Windows\\Fonts\\simhei.ttf", kFallbackFont[] = "C:\\Windows\\Fonts\\msyh.ttc";

// While it is held, nobody else can open the default font. A crash cannot leave the file missing.
platform::UniqueHandle TakeFontAway()
{
    // A share mode of 0 refuses later opens, and also makes this open fail if somebody still has
    // the file.
    auto file = platform::AdoptFile(CreateFileA(kDefaultFont, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(file) << "the font file is still open";
    return file;
}

bool HasInk(const Picture& picture, Rgb color)
{
    return picture.Count(color, {0, 0, 200, 100}) > 50;
}

TEST(FreeType, BitmapsAreReadByTheirPitchAndPixelMode)
{
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // Each bitmap is three pixels wide and two rows high. The 99 and 0xFF bytes are padding that
    // must not reach the coverage.
    const struct {
        FT_Pixel_Mode mode;
        // A negative pitch swaps the rows: 1 2 3, 4 5 6 is read as 4 5 6, 1 2 3.
        int pitch;
        // Grey values are stretched to 255: with 4 levels, 1 becomes 1 * 255 / 3 = 85.
        unsigned short levels;
        std::vector<uint8_t> bytes, coverage;
    } cases[] = {
        {FT_PIXEL_MODE_GRAY, 4, 256, {1, 2, 3, 99, 4, 5, 6, 99}, {1, 2, 3, 4, 5, 6}},
        {FT_PIXEL_MODE_GRAY, -4, 256, {1, 2, 3, 99, 4, 5, 6, 99}, {4, 5, 6, 1, 2, 3}},
        {FT_PIXEL_MODE_GRAY, 3, 4, {0, 1, 2, 3, 0, 0}, {0, 85, 170, 255, 0, 0}},
        {FT_PIXEL_MODE_MONO, 2, 0, {0xA0, 0xFF, 0x40, 0xFF}, {255, 0, 255, 0, 255, 0}},
        {FT_PIXEL_MODE_GRAY4, 2, 0, {0xF0, 0x10, 0x00, 0xF0}, {255, 0, 17, 0, 0, 255}},
    };
    for (auto [mode, pitch, levels, bytes, coverage] : cases) {
        // FT_Bitmap takes rows before width. The case is copied by value because the buffer
        // pointer must not be const.
        const FT_Bitmap bitmap{2, 3, pitch, bytes.data(), levels, static_cast<unsigned char>(mode), 0, nullptr};
        EXPECT_EQ(ReadCoverage(library, bitmap), coverage) << mode << ", pitch " << pitch;
    }
    FT_Done_FreeType(library);
}

TEST(FreeType, WithoutAFontTextFailsUntilTheFallbackAppears)
{
    const Canvas canvas(RENDER_TYPE_D3D11);
    const std::string spare = std::string(kFallbackFont) + ".spare";
    std::filesystem::remove(kFallbackFont);
    // The copy has to precede TakeFontAway, after which the default font can no longer be read.
    ASSERT_TRUE(CopyFileA(kDefaultFont, spare.c_str(), FALSE));
    const auto missing = TakeFontAway();

    canvas.SetFont(kRed, 40);
    const RenderPoint2D_ at{10, 10};
    EXPECT_EQ(RENDER_DrawCharacters(canvas.handle, "H", &at, 0), RENDER_ERR_RESOURCE);
    // Even a space, which has no ink, fails without a font.
    EXPECT_EQ(RENDER_DrawCharacters(canvas.handle, " ", &at, 0), RENDER_ERR_RESOURCE);
    EXPECT_EQ(RENDER_GetCharactersOccupancy(canvas.handle, "H"), RenderRect{});
    EXPECT_THAT(EngineErrors(), testing::HasSubstr(" or pFontInfo "));

    // The default font is still held, so this text can only come from the fallback, and the
    // earlier failures must not have been remembered.
    std::filesystem::rename(spare, kFallbackFont);
    canvas.Text("H H", at);
    // Removed before Present, so the glyphs already drawn may not depend on the file any more.
    EXPECT_TRUE(std::filesystem::remove(kFallbackFont));
    canvas.Present();
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) { return HasInk(picture, kRed); }));
}

TEST(FreeType, AGlyphWithoutPixelsFailsItsWholeLine)
{
    const Canvas canvas(RENDER_TYPE_D3D11);
    const RenderPoint2D_ at{10, 10};
    // U+3000 is the ideographic space. The H before it is not kept either, as the Present below
    // finds nothing to draw.
    EXPECT_EQ(RENDER_DrawCharacters(canvas.handle, "H\u3000H", &at, 0), RENDER_ERR_RESOURCE);
    canvas.Text("   ", at);
    EXPECT_EQ(RENDER_Present(canvas.handle), RENDER_ERR_NOTHING_DRAWN);
    EXPECT_EQ(RENDER_GetCharactersOccupancy(canvas.handle, ""), (RenderRect{0, 0, 0, 2}));
}

TEST(FreeType, ASteadyFrameNeedsNoFontAndMakesNoGpuObject)
{
    const Canvas canvas(RENDER_TYPE_D3D11);
    const auto frame = [&](Rgb color) {
        const RenderColor fill = ToColor(kBlue);
        const RenderRect ellipse{150, 10, 190, 50};
        canvas.FillRect({0, 90, 200, 100}, fill);
        canvas.SetPen(kBlue, 2, &fill);
        EXPECT_OK(RENDER_DrawEllipse(canvas.handle, &ellipse));
        // Two sizes in one frame, so the caches must hold both at once.
        for (const uint32_t size : {30, 20}) {
            canvas.SetFont(color, size);
            canvas.Text("Seq 12,", {10, static_cast<int>(size)});
        }
        canvas.Present();
    };
    frame(kRed);

    int made = 0;
    ID3D11Device* device = D3D11Device(canvas);
    using Buffers = VtablePatch<&ID3D11Device::CreateBuffer>;
    using Textures = VtablePatch<&ID3D11Device::CreateTexture2D>;
    const Buffers buffers(device, [&](auto... args) { return ++made, Buffers::original(args...); });
    const Textures textures(device, [&](auto... args) { return ++made, Textures::original(args...); });
    {
        // Only the colour differs from the first frame, so a cache that depended on colour would
        // need the font here. The inner scope gives the file back before the new glyph H is drawn.
        const auto missing = TakeFontAway();
        frame(kGreen);
    }
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(canvas.window.Shows([](const Picture& picture) { return HasInk(picture, kGreen); }));
    canvas.Text("HH", {0, 0});
    EXPECT_EQ(made, 0) << "a new glyph goes into the atlas that there is";
}

} // namespace
