#pragma once

#include "base/drawer/d3d9gpures.h"
#include "base/drawer/drawerinterface.h"

namespace render {

// Video through Direct3D 9. A picture in memory, of 8 or 10 bits, is copied into a YUV surface and stretched into the
// back buffer. An 8-bit picture on the GPU is stretched from its own surface, or drawn as a quad over the whole window
// when anti-aliasing or texture coordinates ask for it. There are no shaders.
class CD3D9Drawer final : public IDrawer {
public:
    explicit CD3D9Drawer(const std::weak_ptr<IRenderBase>& pRenderBase);

    int SetDrawRects(const RenderRect* pSrc, const RenderRect* pDst) override;
    // Only the four texture coordinates count, in the order of DefaultQuadTexCoords.
    int SetVerAndTexCoords(SHADER_NAME eShaderName, const VerAndTexCoords& coords) override;
    int DrawImage(const RenderImage& stImage) override;

private:
    int Upload(const std::shared_ptr<CD3D9RenderBase>& pRenderBase, const RenderImage& stImage);
    int StretchMainSurface(PixelSize picture, IDirect3DSurface9* pBackBuffer);
    int DrawRenderTex(PixelSize window, IDirect3DSurface9* pBackBuffer);
    int SetVertices(PixelSize window);
    bool DrawTexturedQuad(IDirect3DTexture9* pTexture, IDirect3DSurface9* pTarget);

    IDirect3DDevice9Ex* m_pDevice = nullptr; // the back end's
    std::shared_ptr<CD3D9GPURes> m_pD3D9GPURes;
    std::optional<RenderRect> m_SrcRect, m_DstRect;
    bool m_bSetVertices = false; // the texture coordinates are not the default ones
    std::array<Vec2, 4> m_TexCoords = DefaultQuadTexCoords;
    ComPtr<IDirect3DVertexBuffer9> m_pVertexBuffer;
    PixelSize m_QuadSize{}; // of the window that the vertex buffer was filled for
};

} // namespace render
