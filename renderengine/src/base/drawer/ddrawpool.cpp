/*
 * Keeps DirectDraw objects for reuse, each tied to the monitor it was made for. A drawer asks Take
 * first, calls Create when that gives null, and ends with GiveBack. Entries are not removed: the
 * pool keeps its reference, and only the in-use flag changes, under the mutex.
 */
#include "base/drawer/ddrawpool.h"

#include <span>
#include "renderlog.h"
#include "systemlibrary.h"

namespace render {

ComPtr<IDirectDraw7> CDDrawObjSingleton::Take(HMONITOR hMonitor)
{
    const std::lock_guard lock(m_DDrawObjMutex);
    for (DDrawObjInfo& entry : std::span(m_DDrawObjs).first(m_uDDrawObjNum)) {
        if (!entry.bInUse && entry.hMonitor == hMonitor) {
            entry.bInUse = true;
            return entry.lpDD;
        }
    }
    return nullptr;
}

ComPtr<IDirectDraw7> CDDrawObjSingleton::Create(GUID* pGuid, HMONITOR hMonitor)
{
    // Looked up once; if the function is not found, each call logs E_NOINTERFACE and gives null.
    static const auto create = FindSystemFunction<decltype(&DirectDrawCreateEx)>(L"ddraw.dll", "DirectDrawCreateEx");
    ComPtr<IDirectDraw7> lpDD;
    void** ppDD = reinterpret_cast<void**>(lpDD.GetAddressOf());
    if (LogFailedHresult(create ? create(pGuid, ppDD, IID_IDirectDraw7, nullptr) : E_NOINTERFACE, "DirectDrawCreateEx"))
        return nullptr;

    const std::lock_guard lock(m_DDrawObjMutex);
    if (m_uDDrawObjNum < m_DDrawObjs.size())
        m_DDrawObjs[m_uDDrawObjNum++] = {lpDD, hMonitor, true};
    else
        RENDER_LOG_ERROR("ddraw obj num %d is too large.\n", m_uDDrawObjNum);
    return lpDD;
}

void CDDrawObjSingleton::GiveBack(IDirectDraw7* lpDD)
{
    // It lets go of the host's window while that still exists. Wine 8 can crash when it has to do so afterwards.
    lpDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL | DDSCL_MULTITHREADED);

    // Marked free only after the cooperative level is reset, or the reset could hit its next user.
    // An object that did not fit into the pool matches no entry.
    const std::lock_guard lock(m_DDrawObjMutex);
    for (DDrawObjInfo& entry : std::span(m_DDrawObjs).first(m_uDDrawObjNum)) {
        if (entry.lpDD.Get() == lpDD)
            entry.bInUse = false;
    }
}

} // namespace render
