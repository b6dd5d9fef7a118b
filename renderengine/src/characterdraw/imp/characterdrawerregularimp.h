#pragma once

#include <unordered_map>
#include "base/drawer/renderpipelinedrawer.h"
#include "characterdraw/glyphatlas.h"
#include "characterdraw/imp/characterdrawimpinterface.h"
#include "characterdraw/imp/ftcharacterengine.h"

namespace render {

struct CharFontData {
    uint32_t fontSize;
    float angle;
    GlyphPlacement placement;
    std::shared_ptr<IGPURes> pGPURes; // empty for a space; the atlas's, or its own when the atlas cannot take it
    AtlasPlace atlasPlace;            // of the bitmap in pGPURes
};

// Text on Direct3D 11 and OpenGL: one textured quad for each character, and one draw for the line. The glyphs are
// packed into one atlas texture for each drawer, so that a line needs no change of texture, which under Wine costs
// about as much as drawing the glyph. Glyphs and their measurements are cached, so text that has been drawn before
// costs no FreeType work and no upload.
class CCharacterDrawerRegularImp : public ICharacterDrawImpInterfaec {
public:
    CCharacterDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    // When one glyph cannot be had, nothing of the line is drawn.
    int Draw(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle) override;
    CharactersOccupancy GetCharactersOccupancy(const FontInfo& font, std::u16string_view text) override;

private:
    struct CharQuad {
        std::array<Vec3, 6> vertices;
        std::shared_ptr<IGPURes> pGPURes;
        // Texels: the atlas may grow taller while a line is laid out, which moves its texture coordinates.
        AtlasPlace atlasPlace;
        uint32_t width, rows;
    };

    int CreateCharData(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle);
    int LayOutLine(const FreeTypeScope& freeType, const FontInfo& font, std::u16string_view text, int32_t x, int32_t y,
                   float angle, bool* pAtlasFull);
    int GetGlyph(const FreeTypeScope& freeType, const FontInfo& font, char16_t character, CharFontData& glyph,
                 bool* pAtlasFull);
    int PlaceCoverage(const RenderedGlyph& rendered, CharFontData& glyph, bool* pAtlasFull);
    void CacheGlyph(char16_t character, const CharFontData& glyph);
    void ClearAtlas();
    int UploadAtlas();
    std::array<Vec2, 6> TexCoordsOf(const CharQuad& quad) const;
    std::optional<GlyphExtent> GetExtent(const FreeTypeScope& freeType, char16_t character, uint32_t fontSize);
    std::shared_ptr<IGPURes> CreateCharacterGPURes();

    std::shared_ptr<IRenderBase> m_pRenderBase; // first, so that it outlives the textures
    std::vector<CharQuad> m_vecCharQuads;       // of the call in progress
    // The upload of the call in progress, kept for their capacity.
    std::vector<Vec3> m_vecVertices;
    std::vector<Vec2> m_vecTexCoords;
    std::vector<RenderColor> m_vecColors;
    std::shared_ptr<CRenderPipelineDrawer> m_pDrawer;
    RenderType m_eRenderType;
    // The atlas and both caches are used only under mutexFreeType. Cached glyphs may point into the atlas, so the two
    // are emptied together.
    CGlyphAtlas m_GlyphAtlas;
    std::shared_ptr<IGPURes> m_pAtlasGPURes; // made at the first glyph
    std::unordered_map<char16_t, std::vector<CharFontData>> m_mapCharFontData;
    std::unordered_map<uint64_t, GlyphExtent> m_mapCharExtent; // by font size and character
};

} // namespace render
