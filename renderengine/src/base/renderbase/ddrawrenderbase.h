// The DirectDraw back end. It supports only video, which its drawer blits to the screen by itself. It lends no device
// context, so shapes and text succeed and draw nothing.
#pragma once

#include "base/renderbase/renderbaseinterface.h"

namespace render {

class CDDrawRenderBase final : public IRenderBase {
public:
    explicit CDDrawRenderBase(HWND window) : IRenderBase(window) {}

    int SetRenderTarget(const std::shared_ptr<IGPURes>&) override { return RENDER_ERR_UNSUPPORTED; }
    int Present() override
    {
        SignalScreenShot();
        return RENDER_OK;
    }
};

} // namespace render
