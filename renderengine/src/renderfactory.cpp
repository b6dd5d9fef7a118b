/*
 * Chooses a back end for a window and makes the drawers that work on it. The constructor walks the
 * candidate types and keeps the first that yields both a render base and an image drawer; an empty
 * m_pRenderBase afterwards means that none did. The element and character drawers are made later,
 * on demand, for the type chosen here.
 */
#include "renderfactory.h"

#include "base/renderbase/d3d11renderbase.h"
#include "base/renderbase/d3d9renderbase.h"
#include "base/renderbase/ddrawrenderbase.h"
#include "base/renderbase/gdirenderbase.h"
#include "base/renderbase/openglrenderbase.h"
#include "rendercaps.h"
#include "renderlog.h"

namespace render {

CRenderFactory::CRenderFactory(const InitConfig* pInitConfig) : m_Configuration(*pInitConfig)
{
    for (const RenderType type :
         CandidatesFor(pInitConfig->eRenderType, CRenderCaps::GetInstance().GetSupportedRenderTypes())) {
        // Set before the attempt, because TryCandidate reads the type from the configuration and
        // hands the configuration to the image drawer. If no candidate works, the last one tried
        // stays here.
        m_Configuration.eRenderType = type;
        if (TryCandidate())
            break;
    }
    RENDER_LOG_INFO("The final renderType:%d\n", m_Configuration.eRenderType);
}

bool CRenderFactory::TryCandidate()
{
    const RenderType type = m_Configuration.eRenderType;
    if (InitRenderBaseObj(type, static_cast<HWND>(m_Configuration.pHWND)) != RENDER_OK) {
        RENDER_LOG_WARN("InitRenderBaseObj RenderType:%d Failed!\n", type);
        return false;
    }

    try {
        RenderImage blank{};
        blank.DeviceType = m_Configuration.eDeviceType;
        // The member is assigned only if the constructor succeeds, so a throw leaves it empty.
        m_pBasicImageDrawer = std::make_shared<CBasicImageDrawer>(blank, m_pRenderBase, m_Configuration);
        return true;
    } catch (const char* text) {
        RENDER_LOG_ERROR("Try Create basicimagedrawer failed.rendertype:%d,Msg:%s\n", type, text);
    } catch (...) {
        RENDER_LOG_ERROR("Try Create basicimagedrawer failed!\n");
    }
    // Drops the back end of the failed attempt before the next is tried on the same window.
    // Without this, a failure of the last candidate would look like success to RENDER_Create,
    // which tests this pointer.
    m_pRenderBase = nullptr;
    return false;
}

int CRenderFactory::InitRenderBaseObj(RenderType renderType, HWND window)
{
    return TryCreate("InitRenderBaseObj Failed,Msg:%s\n", "InitRenderBaseObj Failed!\n", [&] {
        switch (renderType) {
        case RENDER_TYPE_D3D11:
            m_pRenderBase = std::make_shared<CD3D11RenderBase>(nullptr, nullptr, window);
            return RENDER_OK;
        case RENDER_TYPE_D3D9:
            m_pRenderBase = std::make_shared<CD3D9RenderBase>(nullptr, window);
            return RENDER_OK;
        case RENDER_TYPE_DDRAW:
            m_pRenderBase = std::make_shared<CDDrawRenderBase>(window);
            return RENDER_OK;
        case RENDER_TYPE_GDI:
            m_pRenderBase = std::make_shared<CGDIRenderBase>(window);
            return RENDER_OK;
        case RENDER_TYPE_OPENGL:
            m_pRenderBase = std::make_shared<COpenGLRenderBase>(window);
            return RENDER_OK;
        default:
            return RENDER_ERR_UNSUPPORTED;
        }
    });
}

int CRenderFactory::CreateElementDrawerObj()
{
    const std::lock_guard lock(m_ElementDrawerMutex);
    if (m_pElementDrawer)
        return RENDER_OK;

    RENDER_LOG_DEBUG("Enter CreateElementDrawerObj\n");
    return TryCreate("Create CPointsDrawer Failed,Msg:%s\n",
                     "Create CPointsDrawer Failed!, maybe no enough system resources!\n", [&] {
                         auto pDrawer = std::make_shared<CElementDrawer>(m_pRenderBase, m_Configuration.eRenderType);
                         m_pPresentNotify = std::make_shared<CPresentNotify>();
                         pDrawer->SetPresentNotify(m_pPresentNotify);
                         // Assigned last, since this pointer marks the drawer as made. If a step
                         // above throws, it stays null and the next call starts over with a new
                         // notifier.
                         m_pElementDrawer = std::move(pDrawer);
                     });
}

int CRenderFactory::CreateCharacterDrawerObj()
{
    const std::lock_guard lock(m_CharacterDrawerMutex);
    if (m_pCharacterDrawer)
        return RENDER_OK;

    const RenderType type = m_Configuration.eRenderType;
    try {
        m_pCharacterDrawer = std::make_shared<CCharacterDrawer>(m_pRenderBase, type);
        return RENDER_OK;
    } catch (const char* text) {
        RENDER_LOG_ERROR("Create RenderType:%d CharacterDrawer Failed, Msg:%s\n", type, text);
    } catch (...) {
        RENDER_LOG_ERROR("Create RenderType:%d CharacterDrawer Failed!, maybe no enough system resources!\n", type);
    }
    // Reached only from the handlers above, so whatever was thrown, running out of memory
    // included, becomes this one code.
    return RENDER_ERR_CREATE;
}

} // namespace render
