// The draw callback of the OpenGL back end, and the state that it is given to draw in.
#include "base/renderbase/openglerror.h"
#include "base/renderbase/openglrenderbase.h"

namespace render {
namespace {

constexpr GLenum kCapabilitiesOff[] = {GL_FOG,          GL_ALPHA_TEST, GL_DEPTH_TEST, GL_SCISSOR_TEST,
                                       GL_STENCIL_TEST, GL_CULL_FACE,  GL_LIGHTING,   GL_DITHER};

// Plain blended drawing in window pixels, from the lower left corner. What the callback changes is undone afterwards.
class CallbackStateScope {
public:
    CallbackStateScope(int32_t width, int32_t height)
    {
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, 0, height, 0, -1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glLoadIdentity();

        for (const GLenum capability : kCapabilitiesOff)
            glDisable(capability);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
    }

    ~CallbackStateScope()
    {
        for (const GLenum matrix : {GL_MODELVIEW, GL_PROJECTION}) {
            glMatrixMode(matrix);
            glPopMatrix();
        }
        glPopClientAttrib();
        glPopAttrib();
    }

    CallbackStateScope(const CallbackStateScope&) = delete;
    CallbackStateScope& operator=(const CallbackStateScope&) = delete;
};

} // namespace

void COpenGLRenderBase::RunDrawCallback()
{
    {
        const CallbackStateScope state(m_nWindowWidth, m_nWindowHeight);
        if (const GLenum error = TakeGLError())
            RENDER_LOG_ERROR("Before CallBack, have gl error:0x%x\n", error);
        RENDER_LOG_TRACE("Enter callback,m_pHWND:%p,drawable:%p,userdata1:%p,userdata2:%p\n", m_pHWND,
                         m_pGLWinSys->GetHDC(), m_pUserData1, m_pUserData2);
        m_pDrawCallback(m_pHWND, m_pGLWinSys->GetHDC(), m_pUserData1, m_pUserData2);
        if (const GLenum error = TakeGLError())
            RENDER_LOG_ERROR("In CallBack, have gl error:0x%x\n", error);
    }
    glFinish();
    RENDER_LOG_TRACE("GL errcode:0x%x\n", TakeGLError());
}

} // namespace render
