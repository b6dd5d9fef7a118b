/*
 * Provides the surface or the texture that the Direct3D 9 drawer shows. A picture in memory is
 * copied or scaled into an own offscreen surface, in the first YUV format that the device can
 * create and convert. A picture on the GPU either serves as the main surface itself or is
 * stretched into one level of a render-target texture. The chosen mode persists: after a picture
 * in texture mode, pictures in memory are refused until a GPU picture has used the surface mode.
 */
#include "base/drawer/d3d9gpures.h"

#include "renderlog.h"

namespace render {
namespace {

constexpr DWORD kP010 = MAKEFOURCC('P', '0', '1', '0'), kYV12 = MAKEFOURCC('Y', 'V', '1', '2');

// The surface formats in the order of preference, and the same to the scale handle. 8-bit pictures skip the first.
constexpr DWORD D3D9SurfaceFourCCs[] = {kP010, kYV12, D3DFMT_YUY2, D3DFMT_UYVY};
// ResetMainSurface reads both tables with the same index, so a new format needs an entry at the
// same place in each. P010 has no scale format.
constexpr int32_t D3D9ScaleFormats[] = {kNoScaleFormat, SCALE_PIXFMT_YUV420P, SCALE_PIXFMT_YUYV422,
                                        SCALE_PIXFMT_UYVY422};

// An ordinary 8-bit picture, with which the constructor tests whether the device supports one of
// the surface formats.
constexpr ImageCommonInfo kProbe{720, 576, BIT_DEPTH_8, DEVICE_TYPE_CPU, IMAGE_FORMAT_I420};

constexpr PixelSize SizeOf(const ImageCommonInfo& info)
{
    return {static_cast<int32_t>(info.uWidth), static_cast<int32_t>(info.uHeight)};
}

bool CanBeRead(const RenderImage& picture)
{
    if (!PassesForI420(picture.eImageFormat))
        return RENDER_FAIL(false, "The image format:%d is unsupport!\n", picture.eImageFormat);
    return HasI420Planes(picture) || RENDER_FAIL(false, "The picture lacks a plane!\n");
}

// Ten-bit pictures go into P010, or into the 8-bit samples of YV12, but not into the packed
// formats. Eight-bit pictures have no case for P010, as ResetMainSurface does not offer it to
// them. A pair without a case gives false.
bool CopyDataToSurface(DWORD fourCC, const LockedSurface& surface, const RenderImage& picture)
{
    const bool isTenBit = picture.BitDepth == BIT_DEPTH_10;
    if (isTenBit && fourCC == kP010)
        CopyTenBitsToP010(surface, picture);
    else if (isTenBit && fourCC == kYV12)
        CopyTenBitsToYV12(surface, picture);
    else if (!isTenBit && fourCC == kYV12)
        CopyToSurface(CopyI420ToYV12, surface, picture);
    else if (!isTenBit && fourCC == D3DFMT_YUY2)
        CopyToSurface(CopyI420ToYUY2, surface, picture);
    else if (!isTenBit && fourCC == D3DFMT_UYVY)
        CopyToSurface(CopyI420ToUYVY, surface, picture);
    else
        return false;
    return true;
}

} // namespace

CD3D9GPURes::CD3D9GPURes(CD3D9RenderBase& renderBase)
    : m_D3D9RenderEnv(*static_cast<D3D9RenderEnv*>(renderBase.GetRenderEnv())),
      m_pD3D9WindInfo(renderBase.GetWindInfo())
{
    if (!m_pD3D9WindInfo)
        throw "m_pD3D9RenderEnv->pd3d9-> or m_pD3DD is nullptr";
    // A device without a usable YUV format is refused here instead of at the first picture. The
    // trial surface is released at once, because each picture brings its own size.
    if (ResetMainSurface(kProbe) != RENDER_OK)
        throw "ResetMainSurface failed!";
    ReleaseMainSurface();
}

// The scale handle goes with the surface whose size and format it served. For a picture on the GPU
// m_pOwnSurface is empty, and only the pointer to the picture's surface is cleared.
void CD3D9GPURes::ReleaseMainSurface()
{
    m_pScaleHandle.reset();
    m_nScaleFormat = kNoScaleFormat;
    m_pMainSurface = nullptr;
    m_pOwnSurface.Reset();
    m_SurfaceSize = {};
}

int CD3D9GPURes::ResetMainSurface(const ImageCommonInfo& stImageInfo)
{
    ReleaseMainSurface();
    // A picture on the GPU brings its own surface, so releasing the old one is all there is to do.
    if (stImageInfo.DeviceType == DEVICE_TYPE_GPU)
        return RENDER_OK;

    const D3D9WindInfo& window = *m_pD3D9WindInfo;
    // Ten bits start at P010, index 0, and fall back to the 8-bit formats. Eight bits start at
    // YV12, index 1.
    for (int i = stImageInfo.BitDepth == BIT_DEPTH_10 ? 0 : 1; i < std::ssize(D3D9SurfaceFourCCs); ++i) {
        const auto format = static_cast<D3DFORMAT>(D3D9SurfaceFourCCs[i]);
        // Declared inside the loop, so a surface that fails the conversion check is released
        // before the next format is tried.
        ComPtr<IDirect3DSurface9> pSurface;
        const HRESULT hr = m_D3D9RenderEnv.pd3d9Device->CreateOffscreenPlainSurface(
            stImageInfo.uWidth, stImageInfo.uHeight, format, D3DPOOL_DEFAULT, &pSurface, nullptr);
        if (FAILED(hr)) {
            RENDER_LOG_ERROR("CD3DRender::CreateMainSurface CreateOffscreenPlainSurface Failed, ErorCode[%ld]\n", hr);
            continue;
        }
        // Being able to create the surface is not enough: StretchRect must also convert its format
        // to that of the display.
        if (FAILED(m_D3D9RenderEnv.pd3d9->CheckDeviceFormatConversion(window.uAdapter, window.eDeviceType, format,
                                                                      window.stDisplayMode.Format)))
            continue;

        RENDER_LOG_DEBUG("CreateMainSurface Success. Format is %d\n", i);
        m_pOwnSurface = pSurface;
        m_pMainSurface = pSurface.Get();
        m_SurfaceSize = SizeOf(stImageInfo);
        m_eSurfaceFormat = format;
        m_nScaleFormat = D3D9ScaleFormats[i];
        return RENDER_OK;
    }
    return RENDER_ERR_RESOURCE;
}

int CD3D9GPURes::UpdateTexturesByCPUDatas(const RenderImage& picture, bool bAntiAlias, uint32_t showWidth,
                                          uint32_t showHeight)
{
    if (m_eTextureMode == MODE_TEXTURE)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED, "A picture in memory cannot be drawn in texture mode!\n");

    const ImageCommonInfo stImageInfo = CommonInfoOf(picture);
    if (stImageInfo != m_stImageCommonInfo) {
        RENDER_RETURN_IF_FAILED(ResetMainSurface(stImageInfo));
        // Recorded only after success, so a failed reset is repeated for the next picture.
        m_stImageCommonInfo = stImageInfo;
    }

    // The surface takes the size of the picture, or with anti-aliasing the size shown: a 1920x1080
    // picture shown at 960x540 gets a surface of 960x540. m_stImageCommonInfo keeps describing the
    // picture, while m_SurfaceSize tells what was really made.
    ImageCommonInfo stShowInfo = stImageInfo;
    if (bAntiAlias) {
        stShowInfo.uWidth = showWidth;
        stShowInfo.uHeight = showHeight;
    }
    if (SizeOf(stShowInfo) != m_SurfaceSize)
        ResetMainSurface(stShowInfo);
    // A failed reset leaves no surface, so this test also catches a failure of the call above.
    if (!m_pMainSurface)
        return RENDER_FAIL(RENDER_ERR_NULL, "The MainSurface is nullptr!\n");
    return FillMainSurface(picture, bAntiAlias);
}

int CD3D9GPURes::FillMainSurface(const RenderImage& picture, bool bAntiAlias)
{
    D3DLOCKED_RECT rect{};
    if (const HRESULT hr = m_pMainSurface->LockRect(&rect, nullptr, 0); FAILED(hr))
        return RENDER_FAIL(RENDER_ERR_LOCK_SURFACE, "Render LockRect failed,0x%x.\n", static_cast<unsigned>(hr));
    // Made only after LockRect has succeeded, and kept until the method returns, so the failures
    // below need no unlocking of their own.
    const D3D9SurfaceLock locked(m_pMainSurface);
    // The pitch is passed on because a row of the surface may take more bytes than its pixels
    // need.
    const LockedSurface surface{static_cast<uint8_t*>(rect.pBits), rect.Pitch, m_SurfaceSize.width,
                                m_SurfaceSize.height};

    // Different sizes need the scaler, equal ones a plain copy into the format of the surface.
    if (m_SurfaceSize != SizeOf(picture)) {
        if (!CanBeRead(picture) || !ScaleToSurface(m_pScaleHandle, m_nScaleFormat, surface, picture))
            return RENDER_FAIL(RENDER_ERR_UPLOAD, "Render RectMapInit failed.\n");
    } else if (!CanBeRead(picture) || !CopyDataToSurface(m_eSurfaceFormat, surface, picture)) {
        return RENDER_FAIL(bAntiAlias ? RENDER_ERR_UPLOAD : RENDER_ERR_COPY_TO_SURFACE,
                           "Render CopyDataToSurface failed.\n");
    }
    return RENDER_OK;
}

int CD3D9GPURes::UpdateTexturesByGPUDatas(const RenderImage& picture, const RenderRect* pSrcRect, bool bTexture,
                                          uint32_t uiMipmapLevel)
{
    const ImageCommonInfo stImageInfo = CommonInfoOf(picture);
    // A change of the level count alone also needs a new texture. A failure is only logged by
    // ResetRenderTex; FillRenderTex then finds no texture and reports it.
    if (bTexture && (stImageInfo != m_stImageCommonInfo || !m_pRenderTex || uiMipmapLevel != m_uMipmapLevel))
        ResetRenderTex(stImageInfo, uiMipmapLevel);
    m_stImageCommonInfo = stImageInfo;
    m_eTextureMode = bTexture ? MODE_TEXTURE : MODE_SURFACE;
    // Has to come before the surface mode sets m_pMainSurface and m_SurfaceSize, since it clears
    // both.
    ReleaseMainSurface();

    auto* pPicture = reinterpret_cast<IDirect3DSurface9*>(picture.pData[0]);
    if (bTexture)
        return FillRenderTex(pPicture, pSrcRect);

    m_pRenderTex.Reset();
    m_uMipmapLevel = 1;
    // The surface belongs to the picture and must last until the drawer has stretched it. A null
    // one is reported by StretchMainSurface.
    m_pMainSurface = pPicture;
    // The size of the picture rather than of the decoder's surface, so a crop in picture pixels
    // maps one to one.
    m_SurfaceSize = SizeOf(picture);
    return RENDER_OK;
}

// Direct3D 9 stretches into a texture only if it is a render target, hence the usage flag.
void CD3D9GPURes::ResetRenderTex(const ImageCommonInfo& stImageInfo, uint32_t uiMipmapLevel)
{
    const HRESULT hr = m_D3D9RenderEnv.pd3d9Device->CreateTexture(stImageInfo.uWidth, stImageInfo.uHeight,
                                                                  uiMipmapLevel, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                                                  D3DPOOL_DEFAULT, &m_pRenderTex, nullptr);
    if (FAILED(hr))
        RENDER_LOG_ERROR("Failed to create texture. (hr=0x%lx)\n", hr);
    m_uMipmapLevel = uiMipmapLevel;
}

int CD3D9GPURes::FillRenderTex(IDirect3DSurface9* pPicture, const RenderRect* pSrcRect)
{
    if (!m_pRenderTex)
        return RENDER_FAIL(RENDER_ERR_NULL, "the RenderTex is null!\n");
    if (!pPicture)
        return RENDER_FAIL(RENDER_ERR_UPLOAD, "The picture lacks its surface!\n");

    ComPtr<IDirect3DSurface9> pLevel;
    // Only this level is written. DrawTexturedQuad limits the sampler with the same
    // GetFilledLevel, so the two must stay in step.
    if (const HRESULT hr = m_pRenderTex->GetSurfaceLevel(GetFilledLevel(), &pLevel); FAILED(hr))
        return RENDER_FAIL(RENDER_ERR_UPLOAD, "Failed IDirect3DTexture9_GetSurfaceLevel: 0x%0lx\n", hr);
    // Without a destination rectangle the source fills the whole level and is scaled to its size:
    // level 1 of a 1920x1080 texture has 960x540 pixels. The conversion from YUV to RGB happens in
    // this call too.
    const HRESULT hr =
        m_D3D9RenderEnv.pd3d9Device->StretchRect(pPicture, AsRect(pSrcRect), pLevel.Get(), nullptr, D3DTEXF_NONE);
    if (FAILED(hr))
        return RENDER_FAIL(RENDER_ERR_UPLOAD, "StretchRect failed: 0x%0lx\n", hr);
    return RENDER_OK;
}

} // namespace render
