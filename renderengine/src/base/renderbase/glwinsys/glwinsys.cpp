#include "base/renderbase/glwinsys/glwinsys.h"

#include <platform/mutex.h>

namespace render {
namespace {

// Made before the other globals so that it goes after them: handles that are left at unload still take it.
[[gnu::init_priority(101)]] platform::RecursiveMutex mutexGLContext;

} // namespace

CGLWinSys::CGLWinSys(HWND window)
{
    if (!InitImp(window))
        throw "InitImp Failed!";
}

bool CGLWinSys::InitImp(HWND window)
{
    m_pImp.reset(new (std::nothrow) CWGLWinSysImp(window));
    return m_pImp != nullptr;
}

bool CGLWinSys::MakeCurrentContext()
{
    mutexGLContext.lock();
    if (++m_nContextRefCount == 1)
        m_bCurrent = m_pImp->MakeCurrent();
    return m_bCurrent;
}

bool CGLWinSys::DoneCurrentContext()
{
    const std::lock_guard lock(mutexGLContext, std::adopt_lock);
    return --m_nContextRefCount != 0 || m_pImp->DoneCurrent();
}

} // namespace render
