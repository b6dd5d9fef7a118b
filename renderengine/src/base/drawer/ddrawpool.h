#pragma once

#include <array>
#include <ddraw.h>
#include <wrl/client.h>
#include <platform/mutex.h>
#include "singleton.h"

namespace render {

using Microsoft::WRL::ComPtr;

struct DDrawObjInfo {
    ComPtr<IDirectDraw7> lpDD;
    HMONITOR hMonitor = nullptr; // that it was made for
    bool bInUse = false;
};

// DirectDraw objects are dear to make, so one that a drawer is done with waits here for the next on its monitor.
class CDDrawObjSingleton : public Singleton<CDDrawObjSingleton> {
public:
    // Null when none is free.
    ComPtr<IDirectDraw7> Take(HMONITOR hMonitor);
    // A new object, already taken; null when it cannot be made. Without a GUID it is the default device's. When the
    // pool is full the object belongs to the caller alone.
    ComPtr<IDirectDraw7> Create(GUID* pGuid, HMONITOR hMonitor);
    void GiveBack(IDirectDraw7* lpDD);

private:
    friend Singleton;
    CDDrawObjSingleton() = default;

    std::array<DDrawObjInfo, 2048> m_DDrawObjs;
    uint32_t m_uDDrawObjNum = 0;
    platform::Mutex m_DDrawObjMutex;
};

} // namespace render
