#pragma once

#include <unordered_map>
#include "base/drawer/renderpipelinedrawer.h"
#include "characterdraw/imp/characterdrawimpinterface.h"
#include "characterdraw/imp/ftcharacterengine.h"

namespace render {

struct CharFontData {
    uint32_t fontSize;
    float angle;
    GlyphPlacement placement;
    std::shared_ptr<IGPURes> pGPURes; // empty for a space
};

// Text on Direct3D 11 and OpenGL: one textured quad for each character. Glyphs and their measurements are cached, so
// text that has been drawn before costs no FreeType work and no new texture.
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
    };

    int CreateCharData(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle);
    int GetGlyph(const FreeTypeScope& freeType, const FontInfo& font, char16_t character, CharFontData& glyph);
    void CacheGlyph(char16_t character, const CharFontData& glyph);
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
    // Both caches are used only under mutexFreeType.
    std::unordered_map<char16_t, std::vector<CharFontData>> m_mapCharFontData;
    std::unordered_map<uint64_t, GlyphExtent> m_mapCharExtent; // by font size and character
};

} // namespace render
