#pragma once

#include "base/drawer/drawerinterface.h"
#include "base/renderbase/openglobject.h"

namespace render {

// A framebuffer object to draw a frame into, which Present stretches over the window.
class COpenGLOffScreenRes : public IGPURes {
public:
    // It has no storage until the first ResetRes. Throws when the context cannot be made current.
    explicit COpenGLOffScreenRes(std::shared_ptr<CGLWinSys> pGLWinSys);

    const uint32_t* GetResourceUnit() override { return &m_uTextureUnit; }
    const uint32_t* GetResourceID() override { return &m_uRenderBuffer.Name(); }
    uint32_t GetResourceNum() override { return 1; }
    // Takes only what ImageMidInfo describes.
    int ResetRes(const ImageCommonInfo& info) override;
    // Only takes the picture's size.
    int UpdateGPURes(const RenderImage& stImage) override { return ResetRes(CommonInfoOf(stImage)); }

    bool IsBuilt() const { return m_stImageCommonInfo.uWidth != 0; }
    GLuint GetFrameBuffer() const { return m_uFrameBuffer.Name(); }

private:
    GLFrameBuffer m_uFrameBuffer;
    GLRenderBuffer m_uRenderBuffer;
    uint32_t m_uTextureUnit = 0;
    std::shared_ptr<CGLWinSys> m_pGLWinSys;
};

} // namespace render
