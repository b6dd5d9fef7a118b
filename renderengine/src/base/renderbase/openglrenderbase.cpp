/*
 * Runs frames in OpenGL on one window. SetRenderTarget binds the window or the off-screen
 * framebuffer, sets the viewport and clears on the first draw of a frame; Present then copies a
 * pending off-screen picture to the window, runs the draw callback, swaps the buffers and answers
 * a screenshot. The draw count and the commit state, both kept in the base class, link the two
 * calls. Texture units are handed out from a table that is sized once, when the context is made.
 */
#include "base/renderbase/openglrenderbase.h"

#include <algorithm>
#include "base/renderbase/openglerror.h"

namespace render {
namespace {

constexpr GLuint kWindowFrameBuffer = 0;

// glGetString gives null on an error. The empty text is fit for a string_view and for %s, and it
// sorts before any version, so such a context is refused as too old.
const char* ContextText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : "";
}

void RequireSupportedVersion()
{
    const char *version = ContextText(GL_VERSION), *language = ContextText(GL_SHADING_LANGUAGE_VERSION);
    RENDER_LOG_INFO("OpenGL Vendor:%s,Version:%s,Shader Language Version:%s\n", ContextText(GL_VENDOR), version,
                    language);
    if (!IsGLVersionSupported(version, language))
        throw "OpenGL is version is too low, unsupport!";
}

} // namespace

std::shared_ptr<CGLWinSys> RequireGLWinSys(const std::weak_ptr<IRenderBase>& pRenderBase, const char* goneText,
                                           const char* otherKindText)
{
    const std::shared_ptr<IRenderBase> pLocked = pRenderBase.lock();
    if (!pLocked)
        throw goneText;
    if (!dynamic_cast<COpenGLRenderBase*>(pLocked.get()))
        throw otherKindText;
    // GetRenderEnv returns a void pointer, so this cast is right only because the dynamic_cast has
    // proved the back end's class. The result shares ownership and keeps the context usable after
    // pLocked is gone.
    return static_cast<CGLWinSys*>(pLocked->GetRenderEnv())->shared_from_this();
}

COpenGLRenderBase::COpenGLRenderBase(HWND window) : IRenderBase(window)
{
    m_pGLWinSys = std::make_shared<CGLWinSys>(window);
    const GLContextScope context(*m_pGLWinSys);
    // GLEW looks up its function pointers in the current context, so the test of the bracket has
    // to come first, and no call that GLEW supplies may come before this line.
    if (!context || glewInit() != GLEW_OK)
        throw "glewInit Failed!";
    RequireSupportedVersion();

    GLint TexUnitMax = 0;
    glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &TexUnitMax);
    m_vecTextureUnits.resize(TexUnitMax);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (GLEW_VERSION_3_0 || GLEW_ARB_framebuffer_object)
        m_pOffScreenRes = std::make_shared<COpenGLOffScreenRes>(m_pGLWinSys);
    TakeGLError(); // GLEW's probing may have left one
}

void COpenGLRenderBase::BindFrameBuffer(GLuint uFrameBuffer)
{
    // Without framebuffer objects the function is null, and there is only the window.
    if (m_pOffScreenRes)
        glBindFramebuffer(GL_FRAMEBUFFER, uFrameBuffer);
}

void COpenGLRenderBase::Clear(GLbitfield buffers)
{
    const auto [r, g, b, a] = ToUnitColor(m_stClearColor);
    glClearColor(r, g, b, a);
    glClear(buffers);
}

int COpenGLRenderBase::ClearScreen(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "OpenGL MakeCurrentContext Failed!\n");
    // Kept after this call as well: SetRenderTarget clears later frames with the same colour.
    m_stClearColor = {r, g, b, a};
    BindFrameBuffer(kWindowFrameBuffer);
    Clear(GL_COLOR_BUFFER_BIT);
    if (LogGLError("glClear(GL_COLOR_BUFFER_BIT)"))
        return RENDER_ERR_GL;
    m_pGLWinSys->SwapBuffers();
    return RENDER_OK;
}

int COpenGLRenderBase::SetRenderTarget(const std::shared_ptr<IGPURes>& pTarget)
{
    const auto* pOffScreen = dynamic_cast<const COpenGLOffScreenRes*>(pTarget.get());
    if (pTarget && !(pOffScreen && pOffScreen->IsBuilt()))
        return RENDER_FAIL(RENDER_ERR_NULL, "The OffScreenRes is nullptr!\n");
    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "OpenGL MakeCurrentContext Failed!\n");

    ViewPort area{};
    if (pOffScreen) {
        area.Width = pOffScreen->GetImageCommonInfo().uWidth;
        area.Height = pOffScreen->GetImageCommonInfo().uHeight;
    } else {
        GetViewPort(&area);
        RENDER_LOG_TRACE("viewport:(%d,%d,%d,%d)\n", area.LeftX, area.LeftY, area.Width, area.Height);
    }
    BindFrameBuffer(pOffScreen ? pOffScreen->GetFrameBuffer() : kWindowFrameBuffer);
    glViewport(area.LeftX, area.LeftY, area.Width, area.Height);
    m_nCommitState = pOffScreen ? COMMIT_PENDING : COMMIT_DONE;
    // glClear ignores the viewport, so the bars around a fitted picture are cleared too. Later
    // draws of the frame skip this and add to what is already there.
    if (CountDraw()) {
        Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (LogGLError("glClear"))
            return RENDER_ERR_GL;
    }
    return RENDER_OK;
}

int COpenGLRenderBase::CommitDataToRenderTarget()
{
    if (!m_pOffScreenRes || !m_pOffScreenRes->IsBuilt())
        return RENDER_FAIL(RENDER_ERR_NULL, "The m_pOffScreenRes is nullptr, could not Commit FBO to RenderTarget!\n");
    const ImageCommonInfo& source = m_pOffScreenRes->GetImageCommonInfo();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_pOffScreenRes->GetFrameBuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, kWindowFrameBuffer);
    // The whole off-screen picture is stretched over the whole window. The viewport plays no part
    // in a blit, so neither SetViewPort nor the display ratio changes this step.
    glBlitFramebuffer(0, 0, source.uWidth, source.uHeight, 0, 0, m_nWindowWidth, m_nWindowHeight, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    BindFrameBuffer(kWindowFrameBuffer);
    return LogGLError("glBlitFramebuffer") ? RENDER_ERR_GL : RENDER_OK;
}

int COpenGLRenderBase::Present()
{
    // Taking the count and zeroing it in one step ends the frame here, even when a later step
    // fails, so the next draw clears its target again.
    if (m_nDrawCount.exchange(0) == 0)
        return RENDER_FAIL(RENDER_ERR_NOTHING_DRAWN, "Draw Nothing, Do not present!\n");

    const GLContextScope context(*m_pGLWinSys);
    if (!context)
        return RENDER_FAIL(RENDER_ERR_GL_CONTEXT, "OpenGL MakeCurrentContext Failed!\n");
    // The copy covers the whole window, so it has to come before the callback, or it would wipe
    // out what the callback drew.
    RENDER_RETURN_IF_FAILED(CommitIfPending());
    if (m_pDrawCallback)
        RunDrawCallback();
    m_pGLWinSys->SwapBuffers();
    SignalScreenShot();
    return RENDER_OK;
}

bool COpenGLRenderBase::AllocTextureUnits(int32_t n, uint32_t* units)
{
    if (n <= 0 || !units)
        return RENDER_FAIL(false, "The TextureNum :%d or uTexturesUnit:%p is invalid!\n", n, units);

    const auto TexUnitMax = static_cast<uint32_t>(m_vecTextureUnits.size());
    for (int32_t i = 0; i < n; ++i) {
        // When no unit is free, find returns the end, whose index equals the table's size, and the
        // test below catches it. With units 0 and 2 taken, a request for two gets 1 and 3.
        const auto unit =
            static_cast<uint32_t>(std::ranges::find(m_vecTextureUnits, false) - m_vecTextureUnits.begin());
        if (unit >= TexUnitMax)
            return RENDER_FAIL(false, "the uiNewTextureUnit:%d >= TexUnitMax:%d\n", unit, TexUnitMax);
        m_vecTextureUnits[unit] = true;
        units[i] = unit;
        RENDER_LOG_TRACE("uTexturesUnit[%d]:%d\n", i, unit);
    }
    return true;
}

void COpenGLRenderBase::ReleaseTextureUnits(int32_t n, const uint32_t* units)
{
    // A number outside the table is logged and passed over, and the rest are still freed. Nothing
    // records who took a unit, so a caller must give back only its own.
    for (int32_t i = 0; i < n; ++i) {
        if (units[i] < m_vecTextureUnits.size())
            m_vecTextureUnits[units[i]] = false;
        else
            RENDER_LOG_ERROR("Texture unit uTexturesUnit[%d]:%d invalid!\n", i, units[i]);
    }
}

} // namespace render
