/*
 * Shows pictures in the back buffer of a window through Direct3D 9. DrawImage has Upload put the
 * picture into the GPU resources, which settles their mode, and then stretches the main surface or
 * draws the render texture as a quad. After a successful draw come the draw callback and the
 * snapshot. Rectangles and texture coordinates are set beforehand and stay in force for later
 * pictures. The vertex buffer is kept between draws and refilled when the window size changes.
 */
#include "base/drawer/d3d9drawer.h"

#include <cstring>
#include "renderlog.h"

namespace render {
namespace {

constexpr int32_t kSurfaceAlignment = 4;

// The order of the members is the layout that kQuadFormat announces: a transformed position with
// its rhw, then one pair of texture coordinates. Changing one means changing the other.
struct QuadVertex {
    float x, y, z, rhw, u, v;
};
using Quad = std::array<QuadVertex, 4>;
// XYZRHW says that the positions are already in window pixels, so the device applies no
// transformation to them.
constexpr DWORD kQuadFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;

// A clockwise fan from the top-left corner. Direct3D 9 has the centres of its pixels on whole coordinates.
Quad BuildQuadVertices(PixelSize window, const std::array<Vec2, 4>& tex)
{
    // The half pixel moves the edges of the quad onto the edges of the pixels. In a window of
    // 1920x1080 the quad runs from -0.5 to 1919.5 and from -0.5 to 1079.5, which covers each pixel
    // centre.
    const auto corner = [](int32_t x, int32_t y, Vec2 uv) {
        return QuadVertex{static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0, 1, uv.x, uv.y};
    };
    // The corners go top left, top right, bottom right, bottom left, while the coordinates come as
    // top right, bottom right, top left, bottom left. Hence the indices 2, 0, 1, 3.
    return {corner(0, 0, tex[2]), corner(window.width, 0, tex[0]), corner(window.width, window.height, tex[1]),
            corner(0, window.height, tex[3])};
}

// Tests how the coordinates lie to each other, not their exact values: the right side must have
// the larger x and the bottom the larger y. A mirrored picture, with x of 0 at the top right and 1
// at the top left, fails the first comparison.
bool HasDefaultOrientation(const Vec2* tex)
{
    return tex[0].x > tex[2].x && tex[0].x > tex[3].x && tex[1].y > tex[0].y && tex[3].y > tex[0].y;
}

PixelSize WindowSizeOf(IRenderBase& renderBase)
{
    return {static_cast<int32_t>(renderBase.GetWindowWidth()), static_cast<int32_t>(renderBase.GetWindowHeight())};
}

// The scale handle reads only 8-bit samples, so a 10-bit picture keeps its size.
PixelSize FitSurfaceToWindow(const RenderImage& picture, PixelSize window)
{
    return picture.BitDepth == BIT_DEPTH_10 ? SizeOf(picture) : FitToWindow(SizeOf(picture), window, kSurfaceAlignment);
}

const RenderRect* PointerTo(const std::optional<RenderRect>& rect)
{
    return rect ? &*rect : nullptr;
}

// The device is shared and outlives the drawer, so it must not keep the quad's resources.
void EndQuadScene(IDirect3DDevice9Ex* pDevice)
{
    pDevice->SetStreamSource(0, nullptr, 0, 0);
    pDevice->SetTexture(0, nullptr);
    pDevice->EndScene();
}

} // namespace

// Throws when the render base is gone or is not the Direct3D 9 one, so a constructed drawer has
// its device and its resources.
CD3D9Drawer::CD3D9Drawer(const std::weak_ptr<IRenderBase>& pRenderBase) : IDrawer(pRenderBase)
{
    const auto pD3D9RenderBase = std::dynamic_pointer_cast<CD3D9RenderBase>(pRenderBase.lock());
    if (!pD3D9RenderBase)
        throw "pD3D9RenderBase is nullptr";
    m_pDevice = static_cast<D3D9RenderEnv*>(pD3D9RenderBase->GetRenderEnv())->pd3d9Device;
    m_pD3D9GPURes = std::make_shared<CD3D9GPURes>(*pD3D9RenderBase);
}

// The rectangles are copied, so the caller's need not outlive the call. A null pointer clears the
// stored one; without a source rectangle the whole picture is used.
int CD3D9Drawer::SetDrawRects(const RenderRect* pSrc, const RenderRect* pDst)
{
    m_SrcRect = pSrc ? std::optional(*pSrc) : std::nullopt;
    m_DstRect = pDst ? std::optional(*pDst) : std::nullopt;
    return RENDER_OK;
}

int CD3D9Drawer::SetVerAndTexCoords(SHADER_NAME eShaderName, const VerAndTexCoords& coords)
{
    if (eShaderName != SHADER_NAME::None)
        return RENDER_FAIL(RENDER_ERR_INVALID_PARAM, "D3D9 unsupport shader mode!\n");
    if (coords.uVerNum != m_TexCoords.size() || !coords.pTexCoords)
        return RENDER_FAIL(RENDER_ERR_UNSUPPORTED,
                           "SetVerAndTexCoords Failed in D3D9,the uVerNum only support 4,pVertices:%p!\n",
                           coords.pVertices);

    // Default coordinates need no quad. Dropping the buffer and the flag lets 8-bit GPU pictures
    // be stretched directly again, unless anti-aliasing is on.
    if (HasDefaultOrientation(coords.pTexCoords)) {
        m_pVertexBuffer.Reset();
        m_TexCoords = DefaultQuadTexCoords;
        m_bSetVertices = false;
        return RENDER_OK;
    }

    const std::shared_ptr<IRenderBase> pRenderBase = m_pRenderBase.lock();
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "Invalid weak Ptr!\n");
    // Copied first, because SetVertices builds the quad from m_TexCoords.
    std::copy_n(coords.pTexCoords, m_TexCoords.size(), m_TexCoords.begin());
    RENDER_RETURN_IF_FAILED(SetVertices(WindowSizeOf(*pRenderBase)));
    m_bSetVertices = true;
    return RENDER_OK;
}

// A failure leaves no buffer.
int CD3D9Drawer::SetVertices(PixelSize window)
{
    const Quad quad = BuildQuadVertices(window, m_TexCoords);
    // The buffer is moved out of the member, so each early return below leaves the member empty
    // and DrawRenderTex tries again. An existing buffer is reused, as its size is always that of
    // four vertices.
    ComPtr<IDirect3DVertexBuffer9> pBuffer;
    pBuffer.Swap(m_pVertexBuffer);
    if (!pBuffer) {
        const HRESULT hr = m_pDevice->CreateVertexBuffer(sizeof quad, D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC,
                                                         kQuadFormat, D3DPOOL_DEFAULT, &pBuffer, nullptr);
        if (FAILED(hr))
            return RENDER_FAIL(RENDER_ERR_RESOURCE, "Failed to create vertex buffer. (hr=0x%lx)\n", hr);
    }

    void* pVertices = nullptr;
    // Discarding gives up the old content, so the lock need not wait for a draw that still reads
    // it. Direct3D allows this flag only on buffers created as dynamic.
    if (const HRESULT hr = pBuffer->Lock(0, 0, &pVertices, D3DLOCK_DISCARD); FAILED(hr))
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "Vertex Lock failed: 0x%0lx\n", hr);
    std::memcpy(pVertices, &quad, sizeof quad);
    if (const HRESULT hr = pBuffer->Unlock(); FAILED(hr))
        return RENDER_FAIL(RENDER_ERR_RESOURCE, "Vertex Unlock failed: 0x%0lx\n", hr);

    // Stored together with the window size, which DrawRenderTex compares to find out whether the
    // positions still fit.
    m_pVertexBuffer = pBuffer;
    m_QuadSize = window;
    return RENDER_OK;
}

int CD3D9Drawer::DrawImage(const RenderImage& stImage)
{
    RENDER_LOG_TRACE("Enter D3D9 Draw Image, Device:%d,BitDepth:%d\n", stImage.DeviceType, stImage.BitDepth);
    const auto pRenderBase = std::dynamic_pointer_cast<CD3D9RenderBase>(m_pRenderBase.lock());
    if (!pRenderBase)
        return RENDER_FAIL(RENDER_ERR_NULL, "Get D3D9REnderBase Failed!\n");
    RENDER_RETURN_IF_FAILED(Upload(pRenderBase, stImage));

    pRenderBase->SetRenderTarget(nullptr);
    IDirect3DSurface9* pBackBuffer = pRenderBase->GetSwapchainBackbufferPtr();
    if (!pBackBuffer)
        return RENDER_ERR_NULL;
    const int result = m_pD3D9GPURes->GetTextureMode() == CD3D9GPURes::MODE_TEXTURE
                           ? DrawRenderTex(WindowSizeOf(*pRenderBase), pBackBuffer)
                           : StretchMainSurface(SizeOf(stImage), pBackBuffer);
    if (result != RENDER_OK)
        return RENDER_FAIL(result, "Draw image Failed,errcode:0x%x.\n", result);

    // CountPicture runs for each picture drawn, with or without a callback, and the callback is
    // skipped when it returns true. The temporary from BorrowDC lives until the end of the
    // statement, so the callback has its device context for the whole call.
    if (const bool isFirst = pRenderBase->CountPicture(); !isFirst && HasDrawCallback())
        RunDrawCallback(pRenderBase->GetWindowHandle(), BorrowDC(pBackBuffer).get());
    pRenderBase->OfferSnapshot(stImage);
    return RENDER_OK;
}

int CD3D9Drawer::Upload(const std::shared_ptr<CD3D9RenderBase>& pRenderBase, const RenderImage& stImage)
{
    const bool bAntiAlias = pRenderBase->IsAntiAliasOn();
    if (stImage.DeviceType == DEVICE_TYPE_CPU) {
        // This size takes effect only with anti-aliasing. Without it the surface has the size of
        // the picture.
        const auto [showWidth, showHeight] = FitSurfaceToWindow(stImage, WindowSizeOf(*pRenderBase));
        return m_pD3D9GPURes->UpdateTexturesByCPUDatas(stImage, bAntiAlias, showWidth, showHeight);
    }
    if (stImage.DeviceType != DEVICE_TYPE_GPU || stImage.BitDepth != BIT_DEPTH_8)
        return RENDER_ERR_UNSUPPORTED;

    // A decoder's surface is often larger than its picture.
    const auto [width, height] = SizeOf(stImage);
    // With no rectangle set, the source is the picture's own area, so a picture of 1920x1080 in a
    // surface of 1920x1088 is taken without the last 8 rows. Only the texture path uses this
    // value; StretchMainSurface applies m_SrcRect itself.
    const RenderRect source = ClampCrop(m_SrcRect.value_or(RenderRect{0, 0, width, height}), {width, height});
    return m_pD3D9GPURes->UpdateTexturesByGPUDatas(
        stImage, &source, bAntiAlias || m_bSetVertices,
        GetTextureLevel(pRenderBase, bAntiAlias, BIT_DEPTH_8, width, height));
}

int CD3D9Drawer::StretchMainSurface(PixelSize picture, IDirect3DSurface9* pBackBuffer)
{
    IDirect3DSurface9* pMainSurface = m_pD3D9GPURes->GetMainSurface();
    if (!pMainSurface)
        return RENDER_ERR_TEXTURE;
    const D3D9TargetScope target(m_pDevice, pBackBuffer);
    if (!target.IsBound())
        return RENDER_ERR_RENDER_TARGET;

    // The crop is in pixels of the picture, but the surface may have been made in the size shown
    // in the window. It is therefore converted from one size to the other.
    const RenderRect crop = m_SrcRect.value_or(RenderRect{0, 0, picture.width, picture.height});
    const std::optional<RenderRect> source = MapToSurface(&crop, picture, m_pD3D9GPURes->GetSurfaceSize());
    if (FAILED(m_pDevice->StretchRect(pMainSurface, AsRect(PointerTo(source)), pBackBuffer,
                                      AsRect(PointerTo(m_DstRect)), D3DTEXF_NONE)))
        return RENDER_FAIL(RENDER_ERR_DRAW, "Render StretchRect failed.\n");
    return RENDER_OK;
}

int CD3D9Drawer::DrawRenderTex(PixelSize window, IDirect3DSurface9* pBackBuffer)
{
    IDirect3DTexture9* pTexture = m_pD3D9GPURes->GetRenderTex();
    if (!pTexture)
        return RENDER_ERR_TEXTURE;
    // The vertices hold window pixels, so a resize makes them stale. The buffer is also missing
    // before the first quad and after a failed fill.
    if ((!m_pVertexBuffer || window != m_QuadSize) && SetVertices(window) != RENDER_OK)
        return RENDER_ERR_NO_VERTICES;
    return DrawTexturedQuad(pTexture, pBackBuffer) ? RENDER_OK : RENDER_ERR_DRAW;
}

bool CD3D9Drawer::DrawTexturedQuad(IDirect3DTexture9* pTexture, IDirect3DSurface9* pTarget)
{
    const D3D9TargetScope target(m_pDevice, pTarget);
    if (!target.IsBound() || RENDER_HRESULT_FAILED(m_pDevice->BeginScene()))
        return false;
    // Made only once BeginScene has succeeded, and ends the scene on each return below. Being
    // declared after the target, it is destroyed first, so the scene ends before the target's
    // scope does.
    const platform::Unique<IDirect3DDevice9Ex*, &EndQuadScene> scene(m_pDevice);

    // Set for each draw, since other users of the shared device may have changed the sampler.
    for (const D3DSAMPLERSTATETYPE filter : {D3DSAMP_MINFILTER, D3DSAMP_MAGFILTER, D3DSAMP_MIPFILTER})
        m_pDevice->SetSamplerState(0, filter, D3DTEXF_LINEAR);
    // The larger levels are empty, and texture coordinates that zoom in would select them.
    m_pDevice->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, m_pD3D9GPURes->GetFilledLevel());

    if (const HRESULT hr = m_pDevice->SetTexture(0, pTexture); FAILED(hr))
        return RENDER_FAIL(false, "SetTexture  failed: 0x%0lx\n", hr);
    if (const HRESULT hr = m_pDevice->SetFVF(kQuadFormat); FAILED(hr))
        return RENDER_FAIL(false, "SetFVF  failed: 0x%0lx\n", hr);
    if (const HRESULT hr = m_pDevice->SetStreamSource(0, m_pVertexBuffer.Get(), 0, sizeof(QuadVertex)); FAILED(hr))
        return RENDER_FAIL(false, "SetStreamSource  failed: 0x%0lx\n", hr);
    // Two triangles from four vertices: 0, 1, 2 and 0, 2, 3.
    if (const HRESULT hr = m_pDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2); FAILED(hr))
        return RENDER_FAIL(false, "DrawPrimitive  failed: 0x%0lx\n", hr);
    return true;
}

} // namespace render
