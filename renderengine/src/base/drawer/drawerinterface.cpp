/*
 * Shared helpers for the drawers: the guarded draw callback, checks on windows and pictures, and
 * the choice of mip levels. A drawer may ask HasDrawCallback to prepare a surface and call
 * RunDrawCallback later; the callback can be changed in between, so the latter tests it again.
 */
#include "base/drawer/drawerinterface.h"

#include "base/drawer/picturegeometry.h"
#include "renderlog.h"

namespace render {

void IDrawer::SetDrawCallback(DrawCallback pCallback, void* pUserData1, void* pUserData2)
{
    // The function and its data change together, so a callback never runs with the data of
    // another.
    const std::lock_guard lock(m_CallbackMutex);
    m_pDrawCallback = pCallback;
    m_pUserData1 = pUserData1;
    m_pUserData2 = pUserData2;
}

bool IDrawer::HasDrawCallback()
{
    const std::lock_guard lock(m_CallbackMutex);
    return m_pDrawCallback != nullptr;
}

void IDrawer::RunDrawCallback(HWND window, HDC dc)
{
    const std::lock_guard lock(m_CallbackMutex);
    if (m_pDrawCallback)
        m_pDrawCallback(window, dc, m_pUserData1, m_pUserData2);
}

HWND RequireWindow(const std::weak_ptr<IRenderBase>& pRenderBase)
{
    const std::shared_ptr<IRenderBase> pLocked = pRenderBase.lock();
    if (!pLocked)
        throw "the RenderBase is invalid";
    return pLocked->GetWindowHandle();
}

int CheckEightBitYuv(const RenderImage& stImage)
{
    if (!PassesForI420(stImage.eImageFormat) || stImage.BitDepth != BIT_DEPTH_8)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED, "The image format:%d,BitDepth:%d is unsupport!\n",
                           stImage.eImageFormat, stImage.BitDepth);
    return RENDER_OK;
}

uint32_t GetTextureLevel(const std::shared_ptr<IRenderBase>& pRenderBase, bool bAntiAlias, ImageBitDepth BitDepth,
                         uint32_t width, uint32_t height)
{
    constexpr uint32_t kMaxLevels = 5;
    if (!pRenderBase)
        return RENDER_FAIL(1, "The renderbase is nullptr in GetTextureLevel.\n");
    // One level means the full-size picture alone, without smaller copies.
    if (!bAntiAlias || BitDepth == BIT_DEPTH_10)
        return 1;

    uint32_t levels = 1;
    // A level is added only while the halved picture still exceeds the window in both directions.
    // For 1920x1080 in a 400x200 window, 960x540 and 480x270 pass but 240x135 does not, which
    // gives 3 levels, the smallest being 480x270.
    while (levels < kMaxLevels && (width >> levels) > pRenderBase->GetWindowWidth() &&
           (height >> levels) > pRenderBase->GetWindowHeight())
        ++levels;
    return levels;
}

int UploadCoverageImage(const RenderImage& stImage, const std::shared_ptr<IGPURes>& pGPURes)
{
    // Only the first plane is checked, as coverage needs no other.
    if (!stImage.pData[0] || !stImage.uWidth[0] || !stImage.uHeight[0])
        return RENDER_FAIL(RENDER_ERR_INVALID_IMAGE, "invalid image:pData:%p,unWidth:%d,unHeight:%d,device type:%d\n",
                           stImage.pData[0], stImage.uWidth[0], stImage.uHeight[0], stImage.DeviceType);
    if (!pGPURes)
        return RENDER_FAIL(RENDER_ERR_NULL, "pGPURes is nullptr!\n");
    return RENDER_LOG_IF_FAILED(pGPURes->UpdateGPURes(stImage));
}

} // namespace render
