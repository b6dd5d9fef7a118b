#pragma once

#include "base/drawer/picturegeometry.h"
#include "base/drawer/scaleproc.h"
#include "base/renderbase/d3d9renderbase.h"

namespace render {

// Where the Direct3D 9 drawer's picture lies on the device: in the main surface, to be stretched, or in a texture, to
// be drawn as a quad. Only a picture that is already on the GPU can go into the texture.
class CD3D9GPURes {
public:
    enum TextureMode : int32_t {
        MODE_SURFACE = 0,
        MODE_TEXTURE = 1,
    };

    // Throws unless the device has a YUV surface format that it can convert to the display's.
    explicit CD3D9GPURes(CD3D9RenderBase& renderBase);

    int ResetMainSurface(const ImageCommonInfo& stImageInfo);
    // With bAntiAlias the picture is scaled to the show size on its way.
    int UpdateTexturesByCPUDatas(const RenderImage& picture, bool bAntiAlias, uint32_t showWidth, uint32_t showHeight);
    // The texture takes only pSrcRect of the picture, and only into the smallest of its levels.
    int UpdateTexturesByGPUDatas(const RenderImage& picture, const RenderRect* pSrcRect, bool bTexture,
                                 uint32_t uiMipmapLevel);

    TextureMode GetTextureMode() const { return m_eTextureMode; }
    IDirect3DSurface9* GetMainSurface() const { return m_pMainSurface; }
    PixelSize GetSurfaceSize() const { return m_SurfaceSize; }
    IDirect3DTexture9* GetRenderTex() const { return m_pRenderTex.Get(); }
    uint32_t GetFilledLevel() const { return m_uMipmapLevel - 1; }

private:
    void ReleaseMainSurface();
    int FillMainSurface(const RenderImage& picture, bool bAntiAlias);
    void ResetRenderTex(const ImageCommonInfo& stImageInfo, uint32_t uiMipmapLevel);
    int FillRenderTex(IDirect3DSurface9* pPicture, const RenderRect* pSrcRect);

    const D3D9RenderEnv m_D3D9RenderEnv;
    const std::shared_ptr<D3D9WindInfo> m_pD3D9WindInfo;
    int32_t m_nScaleFormat = kNoScaleFormat;
    ScaleHandle m_pScaleHandle;
    IDirect3DSurface9* m_pMainSurface = nullptr; // the next member, or the last GPU picture's own surface
    ComPtr<IDirect3DSurface9> m_pOwnSurface;
    PixelSize m_SurfaceSize{};
    ComPtr<IDirect3DTexture9> m_pRenderTex;
    ImageCommonInfo m_stImageCommonInfo{};
    DWORD m_eSurfaceFormat = 0; // a FourCC
    TextureMode m_eTextureMode = MODE_SURFACE;
    uint32_t m_uMipmapLevel = 1;
};

} // namespace render
