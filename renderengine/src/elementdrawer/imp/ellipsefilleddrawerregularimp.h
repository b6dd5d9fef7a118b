#pragma once

#include "elementdrawer/imp/elementdrawerregularimpbase.h"

namespace render {

// Fills an ellipse at once, as a fan of 360 triangles.
class CEllipseFilledDrawerRegularImp : public IElementDrawerRegularImpBase {
public:
    CEllipseFilledDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    // The style must have a fill colour.
    int Draw(const ElementInfo& stElementInfo, const RenderRect& stCircumRect);

private:
    bool CanReuseUpload(const RenderColor& fill, const RenderRect& stCircumRect) const;
    bool CreateEllipseVertices(const RenderRect& stCircumRect);
    int Upload(const RenderColor& fill, const RenderRect& stCircumRect);

    // The last upload, and what it was made for.
    bool m_bVerticesUploaded = false;
    RenderRect m_CircumRect{};
    Vec2 m_WindowSize{};
    std::vector<Vec3> m_vertices;
    std::vector<RenderColor> m_verticesColor;
};

} // namespace render
