#include "base/renderbase/gdirenderbase.h"

#include "renderlog.h"

namespace render {

int CGDIRenderBase::SetRenderTarget(const std::shared_ptr<IGPURes>&)
{
    CountDraw();
    return RENDER_OK;
}

HDC CGDIRenderBase::GetRenderDC()
{
    if (!m_HDC)
        m_HDC.reset(GetDC(m_pHWND));
    if (!m_HDC)
        RENDER_LOG_ERROR("GDI Render Failed, hDC is NULL.\n");
    return BeginDrawOnDC(m_HDC.get());
}

int CGDIRenderBase::Present()
{
    DiscardFrame();
    SignalScreenShot();
    return RENDER_OK;
}

void CGDIRenderBase::DiscardFrame()
{
    m_HDC.reset();
    IRenderBase::DiscardFrame();
}

} // namespace render
