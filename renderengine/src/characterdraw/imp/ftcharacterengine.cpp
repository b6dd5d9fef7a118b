/*
 * Loads single characters through FreeType, either as emboldened coverage bitmaps or as bare
 * measurements. Rendering and measuring both start in Prepare, which opens the font if need be and
 * sets size and rotation on the one shared face; the character then lands in that face's only
 * glyph slot. Results are copied out in pixels, so they outlive the next load and Close.
 */
#include "characterdraw/imp/ftcharacterengine.h"

#include FT_BITMAP_H
#include FT_GLYPH_H
#include <platform/handles.h>
#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

constexpr char DEFAULT_FONT_PATH[] = "C:\\Windows\\Fonts\\simhei.ttf";
constexpr const char* FALLBACK_FONT_PATHS[] = {"C:\\Windows\\Fonts\\msyh.ttc"};

constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT | FT_LOAD_ADVANCE_ONLY;
constexpr FT_Pos kUnitsPerPixel = 64;
// Half a pixel in 26.6 units, 32, which FT_Bitmap_Embolden rounds to a whole pixel, so the bitmap
// grows one column wider.
constexpr FT_Pos kEmboldenStrength = kUnitsPerPixel / 2;

float ToPixels(FT_Pos value)
{
    return static_cast<float>(value) / kUnitsPerPixel;
}

// To FreeType's 16.16 format, in which 1.0 is 65536 and 0.5 is 32768.
FT_Fixed ToFixed(double value)
{
    return ToInt32(value * 0x10000);
}

// A bitmap whose pixels FreeType allocates.
struct OwnedBitmap : FT_Bitmap {
    explicit OwnedBitmap(FT_Library owner) : library(owner) { FT_Bitmap_Init(this); }
    // Needs the library still open, so an instance must go out of scope before Close.
    ~OwnedBitmap() { FT_Bitmap_Done(library, this); }
    OwnedBitmap(const OwnedBitmap&) = delete;
    OwnedBitmap& operator=(const OwnedBitmap&) = delete;
    FT_Library library;
};

} // namespace

// One face serves all callers, and its size, rotation and glyph slot change with every request, so
// setting up, loading and copying out must not interleave between threads.
platform::Mutex mutexFreeType;

std::vector<uint8_t> ReadCoverage(FT_Library library, const FT_Bitmap& bitmap)
{
    OwnedBitmap bytes(library);
    // A glyph without pixels, such as a space, ends here. Fewer than two levels would make
    // maxLevel zero and the division below fail.
    if (!bitmap.buffer || FT_Bitmap_Convert(library, &bitmap, &bytes, 1) || bytes.num_grays < 2)
        return {};

    // Emboldening turns two and four bits a pixel into bytes, but keeps their few levels.
    const int maxLevel =
        (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1 ? bitmap.num_grays : bytes.num_grays) - 1;
    std::vector<uint8_t> coverage;
    coverage.reserve(size_t{bytes.width} * bytes.rows);
    for (size_t y = 0; y < bytes.rows; ++y) {
        // With a negative pitch the bottom row comes first.
        const uint8_t* row = bytes.buffer + (bytes.pitch < 0 ? bytes.rows - 1 - y : y) * std::abs(bytes.pitch);
        // Stretches the levels to 0..255: with four levels, 1 becomes 1 * 255 / 3 = 85 and 3
        // becomes 255; a one-bit pixel becomes 0 or 255.
        for (size_t x = 0; x < bytes.width; ++x)
            coverage.push_back(static_cast<uint8_t>(row[x] * UINT8_MAX / maxLevel));
    }
    return coverage;
}

CFTCharacterEngine::InitResult CFTCharacterEngine::Init(const char* path)
{
    // Lets Init be called again without leaking the earlier font. Library and face end up both
    // open or both null.
    Close();
    if (FT_Init_FreeType(&m_Library))
        return RENDER_FAIL(INIT_NO_LIBRARY, "FT_Init_FreeType Failed!\n");
    if (FT_New_Face(m_Library, *path ? path : DEFAULT_FONT_PATH, 0, &m_Face)) {
        Close();
        return RENDER_FAIL(INIT_NO_FACE, "FT_New_Face Failed!!!!\n");
    }
    FT_Int major = 0, minor = 0, patch = 0;
    FT_Library_Version(m_Library, &major, &minor, &patch);
    RENDER_LOG_DEBUG("FT Version:%d.%d.%d\n", major, minor, patch);
    return INIT_READY;
}

bool CFTCharacterEngine::Open()
{
    InitResult result = m_Face ? INIT_READY : Init(DEFAULT_FONT_PATH);
    // Only a missing face moves on to the next path; without a library no other font could open
    // either.
    for (const char* path : FALLBACK_FONT_PATHS)
        if (result == INIT_NO_FACE)
            result = Init(path);
    return result == INIT_READY;
}

void CFTCharacterEngine::Close()
{
    // The face goes first, since FT_Done_FreeType frees the faces that are left. The nulls make a
    // second Close harmless.
    if (m_Face)
        FT_Done_Face(m_Face);
    if (m_Library)
        FT_Done_FreeType(m_Library);
    m_Face = nullptr;
    m_Library = nullptr;
}

bool CFTCharacterEngine::Prepare(uint32_t fontSize, float angle)
{
    if (!Open())
        return false;
    if (FT_Set_Pixel_Sizes(m_Face, 0, fontSize))
        RENDER_LOG_ERROR("FT_Set_Pixel_Sizes Failed!!!\n");
    const double radians = Radians(angle);
    FT_Matrix rotation{ToFixed(std::cos(radians)), ToFixed(-std::sin(radians)), ToFixed(std::sin(radians)),
                       ToFixed(std::cos(radians))};
    // The transform stays on the face, so it is set even for angle 0; otherwise Measure would
    // inherit the rotation of the last Render. It turns the advance too: 10 pixels at 90 degrees
    // become (0, 10).
    FT_Set_Transform(m_Face, &rotation, nullptr);
    return true;
}

std::optional<RenderedGlyph> CFTCharacterEngine::Render(char16_t character, const FontInfo& font, float angle)
{
    if (!Prepare(font.FontSize, angle))
        return RENDER_FAIL(std::nullopt, "the m_Face %p or pFontInfo %p is invalid!\n", static_cast<void*>(m_Face),
                           static_cast<const void*>(&font));
    if (const FT_Error error = FT_Load_Char(m_Face, character, kLoadFlags))
        return RENDER_FAIL(std::nullopt, "FT_Load_Char ERROR,Err:%d!\n", error);

    FT_GlyphSlot slot = m_Face->glyph;
    if (character != u' ') {
        // An embedded bitmap may still be the font's own memory.
        FT_Error error = FT_GlyphSlot_Own_Bitmap(slot);
        if (!error)
            error = FT_Bitmap_Embolden(m_Library, &slot->bitmap, kEmboldenStrength, 0);
        if (error)
            RENDER_LOG_ERROR("FT_Bitmap_Embolden ERROR,Err:%d!\n", error);
    }
    // Width and rows are read after emboldening, so that they match the coverage.
    return RenderedGlyph{{slot->bitmap.width, slot->bitmap.rows, slot->bitmap_left, slot->bitmap_top,
                          ToPixels(slot->advance.x), ToPixels(slot->advance.y)},
                         ReadCoverage(m_Library, slot->bitmap)};
}

std::optional<GlyphExtent> CFTCharacterEngine::Measure(char16_t character, uint32_t fontSize)
{
    if (!Prepare(fontSize, 0))
        return std::nullopt;
    FT_Glyph loaded = nullptr;
    // A character the font lacks has index 0 and is measured as the font's missing-glyph shape.
    if (FT_Load_Glyph(m_Face, FT_Get_Char_Index(m_Face, character), FT_LOAD_DEFAULT) ||
        FT_Get_Glyph(m_Face->glyph, &loaded))
        return GlyphExtent{};

    const platform::Unique<FT_Glyph, &FT_Done_Glyph> glyph(loaded);
    FT_BBox box{};
    FT_Glyph_Get_CBox(glyph.get(), FT_GLYPH_BBOX_SUBPIXELS, &box);
    // The height is the outline's own, not the line's, and drops fractions: yMax 704 and yMin -136
    // give 840 / 64 = 13.
    return GlyphExtent{ToPixels(m_Face->glyph->advance.x),
                       static_cast<int32_t>((box.yMax - box.yMin) / kUnitsPerPixel)};
}

} // namespace render
