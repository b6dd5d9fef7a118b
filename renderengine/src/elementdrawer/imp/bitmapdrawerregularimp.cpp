/*
 * Draws a BGRA image as a textured strip of four vertices. The last corners and texture
 * coordinates are kept, so repeated draws to the same place skip the vertex upload and only hand
 * over the image.
 */
#include "elementdrawer/imp/bitmapdrawerregularimp.h"

#include "renderlog.h"

namespace render {

bool CBitmapDrawerRegularImp::UpdateVerAndTexCoords(const RenderImage& stImage, const RenderRect* pSrcRect,
                                                    const RenderRect* pDestRect)
{
    const DeviceMapping toDevice = WindowMapping();
    const auto [left, top, right, bottom] = *pDestRect;
    // Strip order, right edge first. The texture coordinates below must follow it vertex by
    // vertex; they pair the destination's top with the source's bottom.
    const std::array vertices{toDevice({right, top}).xyz(), toDevice({right, bottom}).xyz(),
                              toDevice({left, top}).xyz(), toDevice({left, bottom}).xyz()};

    std::array texCoords = m_QuadTexCoords;
    if (pSrcRect) {
        const auto texel = [&](int32_t x, int32_t y) {
            return Vec2{static_cast<float>(x) / static_cast<float>(stImage.uWidth[0]),
                        static_cast<float>(y) / static_cast<float>(stImage.uHeight[0])};
        };
        // Texels become fractions of the image: x = 50 in a width of 200 gives 0.25.
        texCoords = {texel(pSrcRect->right, pSrcRect->bottom), texel(pSrcRect->right, pSrcRect->top),
                     texel(pSrcRect->left, pSrcRect->bottom), texel(pSrcRect->left, pSrcRect->top)};
    }

    // Compared in device coordinates, so a changed window mapping counts as well as a moved
    // rectangle.
    const bool changed = vertices != m_QuadVertices || texCoords != m_QuadTexCoords;
    m_QuadVertices = vertices;
    m_QuadTexCoords = texCoords;
    return changed;
}

int CBitmapDrawerRegularImp::Draw(const ElementInfo& /*stElementInfo*/, const RenderImage& stImage,
                                  const RenderRect* pSrcRect, const RenderRect* pDestRect)
{
    if (stImage.eImageFormat != IMAGE_FORMAT_BGRA)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED, "stImage.eImageFormat not support in bitmap Drawer!\n");
    // Without a usable mapping there is nothing to draw on, which is not an error.
    if (!WindowMapping().IsValid())
        return RENDER_OK;

    // The update comes first in the condition because it must run on every call; behind the flag
    // it would be skipped whenever an upload is still due.
    if (UpdateVerAndTexCoords(stImage, pSrcRect, pDestRect) || !m_bVerticesUploaded) {
        // Cleared until the upload succeeds. After a failure the stored coordinates already equal
        // the next call's, so only this flag makes that call try again.
        m_bVerticesUploaded = false;
        if (SetPipeline(SHADER_NAME::Bitmap_BGRA8, GEOMETRY_TRIANGLE_STRIP) != RENDER_OK)
            return RENDER_FAIL(RENDER_ERR_SHADER, "CBitmapDrawerRegularImp Bind Soft Shader Failed!\n");
        // The shader ignores the colours, but its vertex format has one for each vertex.
        constexpr std::array<RenderColor, 4> colors{};
        const VerAndTexCoords stVerAndTexCoords{colors.size(), m_QuadVertices.data(), m_QuadTexCoords.data(),
                                                colors.data()};
        RENDER_RETURN_IF_FAILED(m_pDrawer->SetVerAndTexCoords(SHADER_NAME::Bitmap_BGRA8, stVerAndTexCoords));
        m_bVerticesUploaded = true;
    }
    return RENDER_LOG_IF_FAILED(m_pDrawer->DrawImage(stImage));
}

} // namespace render
