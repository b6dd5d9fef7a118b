// Glyph bitmaps and measurements from FreeType.
#pragma once

#include <optional>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <platform/mutex.h>
#include <render/types.h>
#include "singleton.h"

namespace render {

// Held by every use of CFTCharacterEngine, and taken before the back end's lock.
extern platform::Mutex mutexFreeType;

// Pixels, with y upwards as in FreeType.
struct GlyphPlacement {
    uint32_t width = 0, rows = 0;
    int32_t left = 0, top = 0; // of the bitmap, from the pen
    float advanceX = 0, advanceY = 0;
};

struct RenderedGlyph {
    GlyphPlacement placement;
    std::vector<uint8_t> coverage; // 0..255, top row first, without gaps
};

struct GlyphExtent {
    float advance = 0;
    int32_t height = 0;
};

// One byte of coverage for each pixel, whatever the bitmap's pitch and pixel mode: fonts with embedded bitmaps give
// one bit for each. Empty when it has no pixels or cannot be read.
std::vector<uint8_t> ReadCoverage(FT_Library library, const FT_Bitmap& bitmap);

// The font is opened when a glyph is asked for, and stays open, holding its file, until Close.
class CFTCharacterEngine : public Singleton<CFTCharacterEngine> {
public:
    enum InitResult {
        INIT_READY = 0,
        INIT_NO_LIBRARY = 1,
        INIT_NO_FACE = 2
    };

    ~CFTCharacterEngine() override { Close(); }

    // An empty path means the default font.
    InitResult Init(const char* path);
    // The default font, or else a fallback. True at once when a font is open.
    bool Open();
    void Close();

    // At the font's size, emboldened, and turned counter-clockwise by the angle in degrees. Nothing without a font or
    // when it fails.
    std::optional<RenderedGlyph> Render(char16_t character, const FontInfo& font, float angle);
    // Nothing without a font; all zero for a glyph that cannot be loaded.
    std::optional<GlyphExtent> Measure(char16_t character, uint32_t fontSize);

private:
    bool Prepare(uint32_t fontSize, float angle);

    FT_Library m_Library = nullptr;
    FT_Face m_Face = nullptr;
};

// Has the engine to itself for a scope, and leaves it closed.
class FreeTypeScope {
public:
    FreeTypeScope() = default;
    ~FreeTypeScope() { m_engine.Close(); }

    CFTCharacterEngine* operator->() const { return &m_engine; }

private:
    const std::lock_guard<platform::Mutex> m_lock{mutexFreeType};
    CFTCharacterEngine& m_engine = CFTCharacterEngine::GetInstance();
};

} // namespace render
