#pragma once

#include <platform/mutex.h>
#include "basicimagedrawer.h"
#include "characterdraw/characterdrawer.h"
#include "elementdrawer/elementdrawer.h"
#include "profiledwindowdrawer/profiledwindowdrawer.h"

namespace render {

// What a render handle points at: a window's back end and everything that draws with it.
struct CRenderFactory {
    // Takes the first candidate whose back end and image drawer can both be made. Both stay empty when there is none.
    explicit CRenderFactory(const InitConfig* pInitConfig);

    // Each makes its drawer unless it exists; after a failure the next call tries again. They take their own mutex.
    int CreateElementDrawerObj();
    int CreateCharacterDrawerObj();

    std::shared_ptr<IRenderBase> m_pRenderBase; // first, so that it goes last
    std::shared_ptr<CBasicImageDrawer> m_pBasicImageDrawer;
    RenderColor m_ClearColor{};
    std::shared_ptr<C3DInteract> m_p3DInteract;

    // Each mutex guards the making and every use of the drawer above it. They never nest.
    std::shared_ptr<CElementDrawer> m_pElementDrawer;
    std::shared_ptr<CPresentNotify> m_pPresentNotify;
    platform::Mutex m_ElementDrawerMutex;
    std::shared_ptr<CCharacterDrawer> m_pCharacterDrawer;
    platform::Mutex m_CharacterDrawerMutex;
    std::shared_ptr<CProfiledWindowDrawer> m_pProfiledWindowDrawer;
    platform::Mutex m_ProfiledWindowMutex;

    InitConfig m_Configuration; // with the render type that was chosen

private:
    int InitRenderBaseObj(RenderType renderType, HWND window);
    bool TryCandidate();
};

} // namespace render
