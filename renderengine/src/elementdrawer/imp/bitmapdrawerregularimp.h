#pragma once

#include "elementdrawer/imp/elementdrawerregularimpbase.h"

namespace render {

// Draws a BGRA picture at once, as a textured quad.
class CBitmapDrawerRegularImp : public IElementDrawerRegularImpBase {
public:
    CBitmapDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType)
        : IElementDrawerRegularImpBase(eRenderType, pRenderBase)
    {
    }

    // With a source rectangle the picture's rows run bottom-up; without one the last source stays in force.
    int Draw(const ElementInfo& stElementInfo, const RenderImage& stImage, const RenderRect* pSrcRect,
             const RenderRect* pDestRect);

private:
    // True when the quad changed.
    bool UpdateVerAndTexCoords(const RenderImage& stImage, const RenderRect* pSrcRect, const RenderRect* pDestRect);

    bool m_bVerticesUploaded = false;
    std::array<Vec3, 4> m_QuadVertices = DefaultQuadVertices;
    std::array<Vec2, 4> m_QuadTexCoords = DefaultQuadTexCoords;
};

} // namespace render
