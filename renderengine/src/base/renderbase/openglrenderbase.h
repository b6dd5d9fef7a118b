// The OpenGL back end: a double-buffered context on the window, OpenGL 2.0 or later. It has no vertical sync and no
// anti-aliasing, and lends no device context. Its draw callback is in opengldrawcallback.cpp.
#pragma once

#include <string_view>
#include <vector>
#include "base/renderbase/opengloffscreenres.h"

namespace render {

// Each operation takes its own bracket, unless it says otherwise.
class COpenGLRenderBase final : public IRenderBase {
public:
    // Throws when the window can have no context, or only one that is too old.
    explicit COpenGLRenderBase(HWND window);

    int SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget) override;
    int Present() override;
    int ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t a) override;
    void* GetRenderEnv() override { return m_pGLWinSys.get(); }
    // Empty on an OpenGL 2 without framebuffer objects.
    std::shared_ptr<IGPURes> GetOffScreenRes() override { return m_pOffScreenRes; }

    // The caller of these three holds a bracket.
    int CommitDataToRenderTarget() override;
    // Gives the lowest free units. When they run out, those already written to `units` stay taken.
    bool AllocTextureUnits(int32_t n, uint32_t* units);
    void ReleaseTextureUnits(int32_t n, const uint32_t* units);

private:
    void BindFrameBuffer(GLuint uFrameBuffer);
    void Clear(GLbitfield buffers);
    void RunDrawCallback();

    std::shared_ptr<COpenGLOffScreenRes> m_pOffScreenRes;
    RenderColor m_stClearColor{0, 0, 0, 255};
    std::vector<bool> m_vecTextureUnits; // which are taken; one entry for each unit of the context
};

// From the texts that a context gives as GL_VERSION and GL_SHADING_LANGUAGE_VERSION.
constexpr bool IsGLVersionSupported(std::string_view version, std::string_view shadingLanguageVersion)
{
    return version >= "2.0.0" && shadingLanguageVersion >= "1.10";
}

// For constructors: throws the first text when the back end is gone, and the second when it is not OpenGL's.
std::shared_ptr<CGLWinSys> RequireGLWinSys(const std::weak_ptr<IRenderBase>& pRenderBase,
                                           const char* goneText = "The pRenderBase is invalid!",
                                           const char* otherKindText = "The m_pGLWinSys is invalid!");

} // namespace render
