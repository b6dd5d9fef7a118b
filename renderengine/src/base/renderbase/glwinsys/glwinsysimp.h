// What OpenGL needs from the platform: a context on a window.
#pragma once

#include <platform/handles.h>

namespace render {

class IGLWinSysImpInterface {
public:
    // Each MakeCurrent, a failed one too, is followed by one DoneCurrent on the same thread. That gives the thread back
    // the context that it had before, which may be the host's own.
    virtual bool MakeCurrent() = 0;
    virtual bool DoneCurrent() = 0;
    virtual void SwapBuffers() = 0;
    virtual HDC GetHDC() = 0;
    virtual ~IGLWinSysImpInterface() = default;
};

class CWGLWinSysImp final : public IGLWinSysImpInterface {
public:
    // Gives the window a pixel format, which it keeps for life. Throws when there is no context to be had.
    explicit CWGLWinSysImp(HWND window);

    bool MakeCurrent() override;
    bool DoneCurrent() override;
    void SwapBuffers() override { ::SwapBuffers(m_hDC.get()); }
    HDC GetHDC() override { return m_hDC.get(); }

private:
    platform::UniqueWindowDC m_hDC;
    platform::Unique<HGLRC, &wglDeleteContext> m_hGLRC;
    HDC m_hPreviousDC = nullptr;
    HGLRC m_hPreviousGLRC = nullptr;
};

} // namespace render
