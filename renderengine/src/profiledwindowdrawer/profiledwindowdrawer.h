#pragma once

#include "base/drawer/renderpipelinedrawer.h"

namespace render {

// Shapes a Direct3D 11 window with a mask just before the present: every pixel of the frame is multiplied by the
// mask's value over 255. RENDER_Present draws the one in the factory's m_pProfiledWindowDrawer.
class CProfiledWindowDrawer {
public:
    // One byte for each pixel, rows without gaps, stretched over the window. The pixels are borrowed.
    struct MaskImage {
        const uint8_t* pPixels;
        uint32_t width, height;
    };

    CProfiledWindowDrawer(const std::weak_ptr<IRenderBase>& pRenderBase, RenderType eRenderType, const MaskImage& mask);

    // Uploads the mask anew, so its owner may change it between frames.
    int DrawProfiledWindow();

private:
    std::shared_ptr<IGPURes> CreateProfiledWindowGPURes();

    MaskImage m_stMaskImage;
    std::weak_ptr<IRenderBase> m_pRenderBase;
    std::shared_ptr<CRenderPipelineDrawer> m_pDrawer;
    RenderType m_eRenderType;
    std::shared_ptr<IGPURes> m_pMaskGPURes;
};

} // namespace render
