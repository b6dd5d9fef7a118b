#pragma once

#include "elementdrawer/imp/elementdrawerregularimpbase.h"

namespace render {

// Solid and dotted lines of any width, tessellated into the frame's batch.
class CLinesDrawerRegularImp final : public CBatchDrawerRegularImp {
public:
    CLinesDrawerRegularImp(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType);

    // The dashes start afresh at each point. A segment that cannot be tessellated ends the line with RENDER_ERR_DRAW.
    int Draw(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums);
    int Notify() override;

private:
    // What all segments of one line share.
    struct Stroke {
        const ElementInfo& style;
        DeviceMapping toDevice;
        Vec2 halfWidth;
    };
    using AdjustFun = bool (CLinesDrawerRegularImp::*)(const Stroke&, const RenderPoint2D_&, const RenderPoint2D_&);

    bool SetAdjustFun(LineType eLineType);
    bool AdjustSolidLine(const Stroke& stroke, const RenderPoint2D_& from, const RenderPoint2D_& to);
    bool AdjustDottedLine(const Stroke& stroke, const RenderPoint2D_& from, const RenderPoint2D_& to);
    bool AdjustHalfDottedLine(const Stroke&, const RenderPoint2D_&, const RenderPoint2D_&) { return true; }
    void AddDotSquare(const Stroke& stroke, const RenderPointSolid& dash);

    AdjustFun m_AdjustFun = nullptr;
};

} // namespace render
