// The RENDER_* functions and the registry of handles behind them.
#include <render/renderengine.h>

#include <unordered_map>
#include "numeric.h"
#include "renderfactory.h"
#include "renderlog.h"

using namespace render;

namespace {

constexpr int kVersion[] = {2, 0, 0, 68896};
constexpr float kMinArrowRate = 1e-05f, kMaxArrowRate = 10.0f;
// A double, so that adding it to an integer coordinate is done in double and cannot overflow.
constexpr double kUnboundedBoxSize = 10000;

// A registered factory always has a back end; the functions still do not rely on it. The lock is never held while one
// draws or is destroyed.
std::unordered_map<void*, std::shared_ptr<CRenderFactory>> mapRenderHandle;
// Guards the map alone; the drawers of a factory have mutexes of their own.
platform::RecursiveMutex mutexRenderHandle;

// Copies the shared pointer while the lock is held, so the factory cannot vanish between the
// lookup and its use. The handle serves only as a key and is not dereferenced, so an unregistered
// one, null included, ends in a logged failure.
std::shared_ptr<CRenderFactory> FindFactory(void* pHandle)
{
    const std::lock_guard lock(mutexRenderHandle);
    const auto found = mapRenderHandle.find(pHandle);
    if (found == mapRenderHandle.end())
        return RENDER_FAIL(nullptr, "the pHandle:%p not exit!\n", pHandle);
    return found->second;
}

// The call has its own reference to the factory, and so survives a RENDER_Destroy on another thread.
template <typename Use>
int WithFactory(void* pHandle, Use use)
{
    // The registry lock is released again when FindFactory returns, so a long draw on one handle
    // does not hold up calls on others.
    const std::shared_ptr<CRenderFactory> pFactory = FindFactory(pHandle);
    if (!pFactory)
        return RENDER_ERR_INVALID_HANDLE;
    // A failed allocation inside the use comes back as RENDER_ERR_CREATE instead of leaving the
    // interface as an exception.
    try {
        return use(*pFactory);
    } catch (const std::bad_alloc&) {
        return RENDER_FAIL(RENDER_ERR_CREATE, "No Enough memory");
    }
}

// Runs the use on the element drawer with its mutex held, so draws on one handle from several
// threads take turns. The drawer is made on first demand, and a failure to make it is returned
// without running the use.
template <typename Use>
int WithElementDrawer(void* pHandle, Use use)
{
    return WithFactory(pHandle, [&](CRenderFactory& factory) {
        // Takes and releases the same mutex itself, so it has to return before the lock below is
        // taken.
        RENDER_RETURN_IF_FAILED(factory.CreateElementDrawerObj());
        const std::lock_guard lock(factory.m_ElementDrawerMutex);
        return use(*factory.m_pElementDrawer);
    });
}

// Works like WithElementDrawer but with the character drawer's own mutex, so text and shapes on
// one handle do not wait for each other here.
template <typename Use>
int WithCharacterDrawer(void* pHandle, Use use)
{
    return WithFactory(pHandle, [&](CRenderFactory& factory) {
        RENDER_RETURN_IF_FAILED(factory.CreateCharacterDrawerObj());
        const std::lock_guard lock(factory.m_CharacterDrawerMutex);
        return use(*factory.m_pCharacterDrawer);
    });
}

} // namespace

// The handle handed out is the address of the factory, which is also its key in the map. Null
// stands for failure; the reason is only logged.
void* RENDER_CALL RENDER_Create(const InitConfig* pInitConfig)
{
    RENDER_LOG_TRACE("RenderEngine Version:%d.%d.%d.%d\n", kVersion[0], kVersion[1], kVersion[2], kVersion[3]);
    if (!pInitConfig || !pInitConfig->pHWND)
        return RENDER_FAIL(nullptr, "the pInitConfig:%p or pInitConfig->pHWND:%p is invalid!\n", pInitConfig,
                           pInitConfig ? pInitConfig->pHWND : nullptr);

    void* pHandle = nullptr;
    TryCreate("new CRenderFactory throw error, Msg:%s\n", "new CRenderFactory throw error!\n", [&] {
        const auto pFactory = std::make_shared<CRenderFactory>(pInitConfig);
        // The factory's constructor does not throw when no candidate works; the empty
        // m_pRenderBase is the sign of it.
        if (!pFactory->m_pRenderBase)
            throw "no render type works on this window";
        // Comes after the check because C3DInteract throws when it cannot lock its render base.
        // AddActionObj then gives the image drawer its pointer to the model matrix.
        pFactory->m_p3DInteract = std::make_shared<C3DInteract>(pFactory->m_pRenderBase);
        pFactory->m_p3DInteract->AddActionObj(pFactory->m_pBasicImageDrawer);

        // Locked only now, so that making a back end does not block calls on other handles and a
        // factory is registered only when it is complete. The handle is set after the insertion,
        // so an exception before that leaves it null.
        const std::lock_guard lock(mutexRenderHandle);
        mapRenderHandle.emplace(pFactory.get(), pFactory);
        pHandle = pFactory.get();
        RENDER_LOG_DEBUG("Create RenderHandle Success!,pRenderHandle:%p\n", pHandle);
    });
    return pHandle;
}

int32_t RENDER_CALL RENDER_Destroy(void* pHandle)
{
    decltype(mapRenderHandle)::node_type entry; // declared first, so that it goes after the lock
    const std::lock_guard lock(mutexRenderHandle);
    // Unlinks the node without destroying the factory. A call still running elsewhere keeps the
    // factory alive through its own reference, and the last holder destroys it. An unknown handle
    // gives an empty node.
    entry = mapRenderHandle.extract(pHandle);
    if (!entry)
        return RENDER_FAIL(RENDER_ERR_INVALID_HANDLE, "The pHandle %p is not valid,Cannot Destroy it!\n", pHandle);
    return RENDER_OK;
}

// Reports the type that was chosen, which can differ from the one requested. An unknown handle
// gives RENDER_TYPE_NONE.
RenderType RENDER_CALL RENDER_GetRenderType(void* pHandle)
{
    const std::shared_ptr<CRenderFactory> pFactory = FindFactory(pHandle);
    return pFactory ? pFactory->m_Configuration.eRenderType : RENDER_TYPE_NONE;
}

int32_t RENDER_CALL RENDER_ClearScreen(void* pHandle, const RenderColor* pColor)
{
    if (!pColor)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "pColor is NULL\n");
    return WithFactory(pHandle, [&](CRenderFactory& factory) {
        // Kept even when there is no back end to clear.
        factory.m_ClearColor = *pColor;
        // The cast gives both returns one type, as the lambda's deduced return type requires.
        if (!factory.m_pRenderBase)
            return static_cast<int>(RENDER_ERR_UNSUPPORTED);
        return factory.m_pRenderBase->ClearScreen(pColor->r, pColor->g, pColor->b, pColor->a);
    });
}

int32_t RENDER_CALL RENDER_SetElementInfo(void* pHandle, const ElementInfo* pElementInfo)
{
    if (!pElementInfo)
        return RENDER_FAIL(RENDER_ERR_NULL, "The pElementInfo is NULL!\n");
    return WithElementDrawer(pHandle, [&](CElementDrawer& drawer) { return drawer.SetElementInfo(pElementInfo); });
}

int32_t RENDER_CALL RENDER_DrawLines(void* pHandle, const RenderPoint2D_* pPoints, uint32_t uPointsNum)
{
    if (!pPoints || uPointsNum < 2)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "RENDER_DrawLines param invalid:pPoints:%p,uPointsNum:%d\n",
                           pPoints, uPointsNum);
    return WithElementDrawer(pHandle, [&](CElementDrawer& drawer) { return drawer.DrawLines(pPoints, uPointsNum); });
}

int32_t RENDER_CALL RENDER_DrawPolygon(void* pHandle, const RenderPoint2D_* pPoints, uint32_t uPointsNum)
{
    if (!pPoints || uPointsNum < 4)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "RENDER_DrawPolygon param invalid:pPoints:%p,uPointsNum:%d\n",
                           pPoints, uPointsNum);
    return WithElementDrawer(pHandle, [&](CElementDrawer& drawer) { return drawer.DrawPolygon(pPoints, uPointsNum); });
}

int32_t RENDER_CALL RENDER_DrawEllipse(void* pHandle, const RenderRect* pCircumRect)
{
    if (!pCircumRect)
        return RENDER_FAIL(RENDER_ERR_NULL, "pCircumRect is nullptr!\n");
    return WithElementDrawer(pHandle, [&](CElementDrawer& drawer) { return drawer.DrawEllipse(*pCircumRect); });
}

int32_t RENDER_CALL RENDER_DrawArrow(void* pHandle, int32_t eArrowType, const RenderPoint2D_* pPoints,
                                     uint32_t uPointNums, float fRate)
{
    const bool isRateValid = fRate >= kMinArrowRate && fRate <= kMaxArrowRate; // false when it is not a number
    // The type arrives as a plain integer, so its range is checked before the cast to ArrowType
    // below.
    if (!pPoints || uPointNums < 2 || eArrowType < ARROW_TYPE_OPEN || eArrowType > ARROW_TYPE_FILLED || !isRateValid)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM,
                           "RENDER_DrawArrow param invalid:pPoints:%p,uPointNums:%d,eArrowType:%d,fRate:%f\n", pPoints,
                           uPointNums, eArrowType, fRate);
    return WithElementDrawer(pHandle, [&](CElementDrawer& drawer) {
        return drawer.DrawArrow(static_cast<ArrowType>(eArrowType), pPoints, uPointNums, fRate);
    });
}

int32_t RENDER_CALL RENDER_SetFontInfo(void* pHandle, const FontInfo* pFontInfo)
{
    if (!pFontInfo)
        return RENDER_FAIL(RENDER_ERR_NULL, "The pFontInfo is NULL!\n");
    return WithCharacterDrawer(pHandle, [&](CCharacterDrawer& drawer) { return drawer.SetFontInfo(*pFontInfo); });
}

int32_t RENDER_CALL RENDER_DrawCharacters(void* pHandle, const char* pText, const RenderPoint2D_* pDrawLocation,
                                          float angle)
{
    if (!pDrawLocation)
        return RENDER_FAIL(RENDER_ERR_NULL, "the pDrawLocation is NULL ,could not draw null characters!\n");
    const auto [x, y] = *pDrawLocation;
    // An x of 100 gives a right edge of 10100. Near INT32_MAX the edge saturates instead of
    // wrapping round; at INT32_MAX itself left equals right, and the call below refuses the box as
    // invalid.
    const RenderRect box{x, y, ToInt32(x + kUnboundedBoxSize), ToInt32(y + kUnboundedBoxSize)};
    // pText is checked there; the null asks for no corners.
    return RENDER_DrawCharactersByRect(pHandle, pText, &box, angle, nullptr);
}

int32_t RENDER_CALL RENDER_DrawCharactersByRect(void* pHandle, const char* pText, const RenderRect* pDrawActionRect,
                                                float angle, int32_t* pCorners)
{
    if (!pText || !pDrawActionRect)
        return RENDER_FAIL(RENDER_ERR_NULL, "the pText or pDrawActionRect is NULL ,could not draw null characters!\n");
    // Refuses empty rectangles as well as inverted ones: left 10 with right 10 fails.
    if (!IsRectValid(*pDrawActionRect))
        return RENDER_FAIL(RENDER_ERR_NULL, "the Rect is invalid!\n");
    return WithCharacterDrawer(
        pHandle, [&](CCharacterDrawer& drawer) { return drawer.Draw(pText, *pDrawActionRect, angle, pCorners); });
}

// No error code reaches the caller: null text, an unknown handle and a drawer that cannot be made
// all give a rectangle of zeros.
RenderRect RENDER_CALL RENDER_GetCharactersOccupancy(void* pHandle, const char* pText)
{
    RenderRect occupancy{};
    if (pText)
        WithCharacterDrawer(pHandle, [&](CCharacterDrawer& drawer) -> int {
            occupancy = drawer.GetCharactersOccupancy(pText);
            return RENDER_OK;
        });
    return occupancy;
}

// The order matters: the mask scales what is already in the frame, so the notifier goes before it
// and the back end's present comes last.
int32_t RENDER_CALL RENDER_Present(void* pHandle)
{
    return WithFactory(pHandle, [](CRenderFactory& factory) {
        // Null until an element drawer has been asked for.
        if (factory.m_pPresentNotify)
            factory.m_pPresentNotify->NotifyAll();
        if (factory.m_pProfiledWindowDrawer) {
            const std::lock_guard lock(factory.m_ProfiledWindowMutex);
            // A failure returns here, before the back end presents.
            RENDER_RETURN_IF_FAILED(factory.m_pProfiledWindowDrawer->DrawProfiledWindow());
        }
        return factory.m_pRenderBase ? factory.m_pRenderBase->Present() : RENDER_OK;
    });
}

// Takes the place of RENDER_Present for a frame that is not to be shown. The mask is left out, as
// it is drawn only on the way to a present.
int32_t RENDER_CALL RENDER_DiscardFrame(void* pHandle)
{
    return WithFactory(pHandle, [](CRenderFactory& factory) {
        if (factory.m_pPresentNotify)
            factory.m_pPresentNotify->DiscardAll();
        if (factory.m_pRenderBase)
            factory.m_pRenderBase->DiscardFrame();
        return RENDER_OK;
    });
}
