#pragma once

#include "base/renderbase/renderbaseinterface.h"
#include "elementdrawer/presentnotify.h"
#include "renderlog.h"

namespace render {

// Draws shapes on one kind of back end. The style and what it points at are borrowed for the call.
class IElementDrawImpInterface {
public:
    virtual int DrawLines(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums) = 0;
    virtual int DrawEllipse(const ElementInfo& stElementInfo, const RenderRect& stCircumRect) = 0;
    // A BGRA picture, stretched over the destination.
    virtual int DrawBitmap(const ElementInfo& stElementInfo, const RenderImage& stImage, const RenderRect* pSrcRect,
                           RenderRect stDestRect) = 0;
    virtual int DrawPolygon(const ElementInfo& stElementInfo, const RenderPoint2D_* pPoints, uint32_t uPointNums) = 0;
    virtual ~IElementDrawImpInterface() = default;

    void SetPresentNotify(std::shared_ptr<CPresentNotify> pPresentNotify)
    {
        m_pPresentNotify = std::move(pPresentNotify);
    }

protected:
    static int CheckPoints(const RenderPoint2D_* pPoints, uint32_t uPointNums)
    {
        if (!pPoints || uPointNums == 0)
            return RENDER_FAIL(RENDER_ERR_NULL, "Invalid Params.pPoints:%p,uPointNums:%d\n", pPoints, uPointNums);
        return RENDER_OK;
    }

    std::shared_ptr<CPresentNotify> m_pPresentNotify;
};

} // namespace render
