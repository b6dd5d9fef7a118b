/*
 * Gives OpenGL an off-screen framebuffer whose colour lands in a renderbuffer. The constructor
 * makes only the two names; ResetRes gives the renderbuffer its storage, attaches it, and records
 * the size once the framebuffer is complete. IsBuilt goes by that recorded size, and through it so
 * do SetRenderTarget and CommitDataToRenderTarget of the back end.
 */
#include "base/renderbase/opengloffscreenres.h"

#include "base/renderbase/openglerror.h"

namespace render {

COpenGLOffScreenRes::COpenGLOffScreenRes(std::shared_ptr<CGLWinSys> pGLWinSys) : m_pGLWinSys(std::move(pGLWinSys))
{
    if (!m_pGLWinSys)
        throw RENDER_FAIL("The pGLWinSys is invalid!", "The pGLWinSys is invalid!\n");
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        throw RENDER_FAIL("MakeCurrentContext Failed!", "MakeCurrentContext Failed!\n");
    m_uRenderBuffer = GLRenderBuffer(*m_pGLWinSys);
    m_uFrameBuffer = GLFrameBuffer(*m_pGLWinSys);
}

int COpenGLOffScreenRes::ResetRes(const ImageCommonInfo& info)
{
    if (info == m_stImageCommonInfo)
        return RENDER_OK;
    if (info != ImageMidInfo(info.uWidth, info.uHeight) || info.uWidth == 0 || info.uHeight == 0)
        return RENDER_FAIL(
            RENDER_ERR_INVALID_PARAM,
            "the stImageInfo {width:%d,height:%d, BitDepth:%d,imageFormat:%d,DeviceType:%d}is invalid!\n", info.uWidth,
            info.uHeight, info.BitDepth, info.m_eImageFormat, info.DeviceType);
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "Make CurrentContext Failed!\n");

    // Forgotten before anything is changed, so that a failure below leaves the object unbuilt, and
    // a repeat of the same request is tried again and not taken as done.
    m_stImageCommonInfo = {};
    glBindRenderbuffer(GL_RENDERBUFFER, m_uRenderBuffer.Name());
    // A size that is refused leaves the previous storage, with which the framebuffer is still complete.
    const bool refused = RENDER_GL_FAILED(glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA, info.uWidth, info.uHeight));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);

    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uFrameBuffer.Name());
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_uRenderBuffer.Name());
    const GLenum status = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    // This leaves the window bound for drawing, so the framebuffer has to be bound again before a
    // draw can go into it.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    if (refused || status != GL_FRAMEBUFFER_COMPLETE) {
        RENDER_LOG_WARN("glCheckFramebufferStatus failed. status:0x%x\n", status);
        return RENDER_ERR_GL;
    }
    m_stImageCommonInfo = info;
    return RENDER_OK;
}

} // namespace render
