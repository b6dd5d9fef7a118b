#include "characterdraw/imp/characterdrawerregularimp.h"

#include "base/drawer/devicemapping.h"
#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

// Characters that come after this many are drawn, but not kept.
constexpr size_t kMaxCachedCharacters = 501;
// Sizes and angles kept of one character. Dragging a window's edge goes through every font size.
constexpr size_t kMaxCachedVariants = 8;
constexpr size_t kMaxCachedExtents = 4096;

// Two triangles. Drawn as a strip, these six would cover the second one twice and darken half of each glyph.
constexpr std::array<Vec2, 6> kQuadTexCoords{{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 1}, {1, 0}}};
constexpr RenderPipelineAttris kPipelineAttris{.eShaderName = SHADER_NAME::Text,
                                               .eGeometryType = GEOMETRY_TRIANGLE_LIST};

// The box stays upright: FreeType has turned the bitmap inside it.
std::array<Vec3, 6> PlaceGlyph(const GlyphPlacement& glyph, Vec2 pen, const DeviceMapping& toDevice)
{
    const Vec2 corner{pen.x + static_cast<float>(glyph.left), pen.y - static_cast<float>(glyph.top)};
    std::array<Vec3, 6> vertices{};
    std::ranges::transform(kQuadTexCoords, vertices.begin(), [&](Vec2 unit) {
        return toDevice(corner.x + unit.x * static_cast<float>(glyph.width),
                        corner.y + unit.y * static_cast<float>(glyph.rows))
            .xyz();
    });
    return vertices;
}

} // namespace

CCharacterDrawerRegularImp::CCharacterDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase,
                                                       RenderType eRenderType)
    : m_pRenderBase(pRenderBase.lock()), m_eRenderType(eRenderType)
{
    if (!m_pRenderBase)
        throw "The pRenderBase is invalid!";
    m_pDrawer = std::make_shared<CRenderPipelineDrawer>(m_pRenderBase, eRenderType);
    if (m_pDrawer->SetPipeline(kPipelineAttris) != RENDER_OK)
        throw "Create Shader or Drawer Failed!";
}

int CCharacterDrawerRegularImp::Draw(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y, float angle)
{
    if (font.FontSize == 0)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "The FontSize is 0 in Character Regular draw\n");
    if (CreateCharData(font, text, x, y, angle) != RENDER_OK)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "CreateCharData Failed!\n");

    if (m_vecCharQuads.empty())
        return RENDER_OK;

    // One upload for the line, and one draw for each run of quads with the same texture: a single one for a line
    // whose glyphs are all in the atlas.
    constexpr uint32_t kQuadVertices = kQuadTexCoords.size();
    m_vecVertices.clear();
    m_vecTexCoords.clear();
    for (const CharQuad& quad : m_vecCharQuads) {
        m_vecVertices.insert(m_vecVertices.end(), quad.vertices.begin(), quad.vertices.end());
        const std::array<Vec2, 6> texCoords = TexCoordsOf(quad);
        m_vecTexCoords.insert(m_vecTexCoords.end(), texCoords.begin(), texCoords.end());
    }
    m_vecColors.assign(m_vecVertices.size(), font.stColor);
    const VerAndTexCoords stVerAndTexCoords{static_cast<uint32_t>(m_vecVertices.size()), m_vecVertices.data(),
                                            m_vecTexCoords.data(), m_vecColors.data()};
    RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(SHADER_NAME::Text, stVerAndTexCoords));
    for (size_t first = 0, end = 0; first < m_vecCharQuads.size(); first = end) {
        const std::shared_ptr<IGPURes>& pGPURes = m_vecCharQuads[first].pGPURes;
        for (end = first + 1; end < m_vecCharQuads.size() && m_vecCharQuads[end].pGPURes == pGPURes;)
            ++end;
        const VertexRange range{static_cast<uint32_t>(first * kQuadVertices),
                                static_cast<uint32_t>((end - first) * kQuadVertices)};
        RENDER_RETURN_IF_FAILED(m_pDrawer->DrawImage(pGPURes, range));
    }
    return RENDER_OK;
}

// A line that fills the atlas is laid out once more in an emptied one; what still does not fit then gets textures of
// its own.
int CCharacterDrawerRegularImp::CreateCharData(const FontInfo& font, std::u16string_view text, int32_t x, int32_t y,
                                               float angle)
{
    const FreeTypeScope freeType;
    bool bAtlasFull = false;
    RENDER_RETURN_IF_FAILED(LayOutLine(freeType, font, text, x, y, angle, &bAtlasFull));
    if (bAtlasFull) {
        ClearAtlas();
        RENDER_RETURN_IF_FAILED(LayOutLine(freeType, font, text, x, y, angle, nullptr));
    }
    return m_GlyphAtlas.IsChanged() ? UploadAtlas() : RENDER_OK;
}

// Stops at the first glyph that does not fit the atlas, when pAtlasFull is given.
int CCharacterDrawerRegularImp::LayOutLine(const FreeTypeScope& freeType, const FontInfo& font,
                                           std::u16string_view text, int32_t x, int32_t y, float angle,
                                           bool* pAtlasFull)
{
    m_vecCharQuads.clear();
    // The pen starts on the baseline, one line height below the corner as the text sees it.
    const float down = Radians(angle - 90), height = static_cast<float>(font.uFontHeight);
    Vec2 pen{std::cos(down) * height + static_cast<float>(x), static_cast<float>(y) - std::sin(down) * height};
    const DeviceMapping toDevice(m_pRenderBase->GetWindowWidth(), m_pRenderBase->GetWindowHeight());

    for (const char16_t character : text.substr(0, kMaxLineLength)) {
        CharFontData glyph{font.FontSize, angle, {}, nullptr, {}};
        RENDER_RETURN_IF_FAILED(GetGlyph(freeType, font, character, glyph, pAtlasFull));
        if (pAtlasFull && *pAtlasFull)
            return RENDER_OK;
        if (glyph.pGPURes)
            m_vecCharQuads.push_back({PlaceGlyph(glyph.placement, pen, toDevice), glyph.pGPURes, glyph.atlasPlace,
                                      glyph.placement.width, glyph.placement.rows});
        pen.x += glyph.placement.advanceX;
        pen.y -= glyph.placement.advanceY;
    }
    return RENDER_OK;
}

// Completes a record that names the font's size and the angle.
int CCharacterDrawerRegularImp::GetGlyph(const FreeTypeScope& freeType, const FontInfo& font, char16_t character,
                                         CharFontData& glyph, bool* pAtlasFull)
{
    if (const auto found = m_mapCharFontData.find(character); found != m_mapCharFontData.end()) {
        for (const CharFontData& cached : found->second) {
            if (cached.fontSize == glyph.fontSize && cached.angle == glyph.angle) {
                glyph = cached;
                return RENDER_OK;
            }
        }
    }

    const std::optional<RenderedGlyph> rendered = freeType->Render(character, font, glyph.angle);
    if (!rendered)
        return RENDER_ERR_INVALID_IMAGE;
    glyph.placement = rendered->placement;
    if (character != u' ') {
        RENDER_RETURN_IF_FAILED(PlaceCoverage(*rendered, glyph, pAtlasFull));
        if (pAtlasFull && *pAtlasFull)
            return RENDER_OK;
    }
    CacheGlyph(character, glyph);
    return RENDER_OK;
}

// Into the atlas when there is room, else into a texture of the glyph's own: for one that is bigger than the atlas,
// or, when pAtlasFull is not given, for one more than an emptied atlas takes.
int CCharacterDrawerRegularImp::PlaceCoverage(const RenderedGlyph& rendered, CharFontData& glyph, bool* pAtlasFull)
{
    const uint32_t width = glyph.placement.width, rows = glyph.placement.rows;
    const RenderImage charImage = MakePackedImage(IMAGE_FORMAT_GRAY8, rendered.coverage.data(), width, rows);
    if (!rendered.coverage.empty() && CGlyphAtlas::Fits(width, rows)) {
        if (!m_pAtlasGPURes && !(m_pAtlasGPURes = CreateCharacterGPURes()))
            return RENDER_ERR_RESOURCE;
        if (const std::optional<AtlasPlace> place = m_GlyphAtlas.Add(rendered.coverage.data(), width, rows)) {
            glyph.pGPURes = m_pAtlasGPURes;
            glyph.atlasPlace = *place;
            return RENDER_OK;
        }
        if (pAtlasFull) {
            *pAtlasFull = true;
            return RENDER_OK;
        }
    }

    glyph.pGPURes = CreateCharacterGPURes();
    glyph.atlasPlace = {};
    if (const int result = UploadCoverageImage(charImage, glyph.pGPURes))
        return LogFailedCall(result, "UploadCharacterImageData(charImage, charData.fontData.pGPURes)");
    return RENDER_OK;
}

void CCharacterDrawerRegularImp::CacheGlyph(char16_t character, const CharFontData& glyph)
{
    if (m_mapCharFontData.size() >= kMaxCachedCharacters && !m_mapCharFontData.contains(character))
        return;
    std::vector<CharFontData>& variants = m_mapCharFontData[character];
    if (variants.size() == kMaxCachedVariants)
        variants.erase(variants.begin());
    variants.push_back(glyph);
}

void CCharacterDrawerRegularImp::ClearAtlas()
{
    m_GlyphAtlas.Clear();
    m_mapCharFontData.clear();
}

// The whole image, which is one texture of the same size unless it has grown: cheaper under Wine than a copy of each
// glyph that was added.
int CCharacterDrawerRegularImp::UploadAtlas()
{
    const RenderImage atlasImage =
        MakePackedImage(IMAGE_FORMAT_GRAY8, m_GlyphAtlas.Pixels(), m_GlyphAtlas.Width(), m_GlyphAtlas.Height());
    if (const int result = UploadCoverageImage(atlasImage, m_pAtlasGPURes))
        return LogFailedCall(result, "UploadCoverageImage(atlasImage, m_pAtlasGPURes)");
    m_GlyphAtlas.MarkUploaded();
    return RENDER_OK;
}

std::array<Vec2, 6> CCharacterDrawerRegularImp::TexCoordsOf(const CharQuad& quad) const
{
    const bool inAtlas = quad.pGPURes == m_pAtlasGPURes;
    const float textureWidth = static_cast<float>(inAtlas ? m_GlyphAtlas.Width() : quad.width);
    const float textureHeight = static_cast<float>(inAtlas ? m_GlyphAtlas.Height() : quad.rows);
    std::array<Vec2, 6> texCoords{};
    std::ranges::transform(kQuadTexCoords, texCoords.begin(), [&](Vec2 unit) {
        return Vec2{(static_cast<float>(quad.atlasPlace.x) + unit.x * static_cast<float>(quad.width)) / textureWidth,
                    (static_cast<float>(quad.atlasPlace.y) + unit.y * static_cast<float>(quad.rows)) / textureHeight};
    });
    return texCoords;
}

std::shared_ptr<IGPURes> CCharacterDrawerRegularImp::CreateCharacterGPURes()
{
    std::shared_ptr<IGPURes> pGPURes;
    TryCreate("Create CreateCharacterGPURes Failed,Msg:%s\n", "Create CreateCharacterGPURes Failed!\n",
              [&] { pGPURes = MakeGPURes(m_pRenderBase, m_eRenderType); });
    return pGPURes;
}

CharactersOccupancy CCharacterDrawerRegularImp::GetCharactersOccupancy(const FontInfo& font, std::u16string_view text)
{
    constexpr int32_t kLineGap = 2;
    const FreeTypeScope freeType;
    if (text.empty() && !freeType->Open())
        return {};

    CharactersOccupancy occupancy;
    float width = 0;
    int32_t tallest = 0;
    for (const char16_t character : text.substr(0, kMaxLineLength)) {
        const std::optional<GlyphExtent> extent = GetExtent(freeType, character, font.FontSize);
        if (!extent)
            return {};
        width += extent->advance;
        tallest = std::max(tallest, extent->height);
        occupancy.charWidths.push_back(ToInt32(std::ceil(extent->advance)));
    }
    occupancy.width = ToInt32(std::ceil(width));
    occupancy.height = tallest + kLineGap;
    return occupancy;
}

// Every text is measured before it is drawn, to see whether it wraps.
std::optional<GlyphExtent> CCharacterDrawerRegularImp::GetExtent(const FreeTypeScope& freeType, char16_t character,
                                                                 uint32_t fontSize)
{
    const uint64_t key = uint64_t{fontSize} << 16 | character;
    if (const auto found = m_mapCharExtent.find(key); found != m_mapCharExtent.end())
        return found->second;

    const std::optional<GlyphExtent> extent = freeType->Measure(character, fontSize);
    if (m_mapCharExtent.size() == kMaxCachedExtents)
        m_mapCharExtent.clear();
    if (extent)
        m_mapCharExtent.emplace(key, *extent);
    return extent;
}

} // namespace render
