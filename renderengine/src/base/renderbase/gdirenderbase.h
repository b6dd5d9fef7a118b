// The GDI back end: it lends the window's own device context, so whatever is drawn shows at once. It supports neither
// clearing, vertical sync nor anti-aliasing.
#pragma once

#include <platform/handles.h>
#include "base/renderbase/renderbaseinterface.h"

namespace render {

class CGDIRenderBase final : public IRenderBase {
public:
    explicit CGDIRenderBase(HWND window) : IRenderBase(window), m_HDC(nullptr, {window}) {}

    int SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget) override;
    HDC GetRenderDC() override;
    int Present() override;
    // What was drawn has already reached the window, and stays until the next frame.
    void DiscardFrame() override;

private:
    platform::UniqueWindowDC m_HDC; // only during a frame
};

} // namespace render
