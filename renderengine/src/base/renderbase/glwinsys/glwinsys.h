#pragma once

#include <atomic>
#include "base/renderbase/glwinsys/glwinsysimp.h"

namespace render {

// A window's OpenGL context, for any thread to use. Whatever owns OpenGL objects shares it, so that it outlives them.
//
// Every OpenGL call is made inside a bracket, which holds the one lock of all windows. Brackets of one window nest,
// and only the outermost switches contexts. Those of different windows must not be nested.
class CGLWinSys : public std::enable_shared_from_this<CGLWinSys> {
public:
    // Throws when the window can have no context.
    explicit CGLWinSys(HWND window);

    // They come in pairs, also when the first fails; see GLContextScope.
    bool MakeCurrentContext();
    bool DoneCurrentContext();

    void SwapBuffers() { m_pImp->SwapBuffers(); }
    HDC GetHDC() { return m_pImp->GetHDC(); }

private:
    bool InitImp(HWND window);

    std::shared_ptr<IGLWinSysImpInterface> m_pImp;
    std::atomic<int32_t> m_nContextRefCount = 0;
    bool m_bCurrent = false; // how the outermost bracket fared
};

// A bracket. False when the context could not be made current, as after the window's end. No OpenGL call may be made
// then: it would reach whichever context the thread has, the host's perhaps.
class GLContextScope {
public:
    explicit GLContextScope(CGLWinSys& winSys) : m_winSys(winSys), m_bCurrent(winSys.MakeCurrentContext()) {}
    ~GLContextScope() { m_winSys.DoneCurrentContext(); }
    GLContextScope(const GLContextScope&) = delete;
    GLContextScope& operator=(const GLContextScope&) = delete;

    explicit operator bool() const { return m_bCurrent; }

private:
    CGLWinSys& m_winSys;
    bool m_bCurrent;
};

} // namespace render
