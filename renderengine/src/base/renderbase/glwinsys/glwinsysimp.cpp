#include "base/renderbase/glwinsys/glwinsysimp.h"

#include "renderlog.h"

namespace render {
namespace {

constexpr PIXELFORMATDESCRIPTOR kPixelFormat = [] {
    PIXELFORMATDESCRIPTOR format{};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 24;
    format.cStencilBits = 8;
    format.iLayerType = PFD_MAIN_PLANE;
    return format;
}();

} // namespace

CWGLWinSysImp::CWGLWinSysImp(HWND window) : m_hDC(GetDC(window), {window})
{
    if (!m_hDC)
        throw "Get DC failed.";
    if (!SetPixelFormat(m_hDC.get(), ChoosePixelFormat(m_hDC.get(), &kPixelFormat), &kPixelFormat))
        throw "SetPixelFormat failed.";
    m_hGLRC.reset(wglCreateContext(m_hDC.get()));
    if (!m_hGLRC)
        throw "wglCreateContext failed.";
}

bool CWGLWinSysImp::MakeCurrent()
{
    m_hPreviousDC = wglGetCurrentDC();
    m_hPreviousGLRC = wglGetCurrentContext();
    if (!wglMakeCurrent(m_hDC.get(), m_hGLRC.get()))
        return RENDER_FAIL(false, "wglMakeCurrent failed! iRet:0x%x\n", static_cast<unsigned>(GetLastError()));
    return true;
}

bool CWGLWinSysImp::DoneCurrent()
{
    // Ours must be let go even when the previous context cannot be had back, or no other thread could take it.
    return (m_hPreviousGLRC && wglMakeCurrent(m_hPreviousDC, m_hPreviousGLRC)) || wglMakeCurrent(nullptr, nullptr);
}

} // namespace render
