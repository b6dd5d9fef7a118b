#pragma once

#include "elementdrawer/imp/elementdrawerregularimpbase.h"

namespace render {

// Fills convex polygons, as fans of triangles in the frame's batch.
class CPolygonDrawerRegularImp final : public CBatchDrawerRegularImp {
public:
    CPolygonDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    // The style must have a fill colour.
    int Draw(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums);
};

} // namespace render
