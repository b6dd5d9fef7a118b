// Reads a decoded picture back from the GPU for a screenshot.
#include "base/renderbase/d3d11renderbase.h"
#include "renderlog.h"

namespace render {

bool CD3D11RenderBase::ResetSnapshotTexture(const RenderImage& picture)
{
    D3D11_TEXTURE2D_DESC wanted{};
    wanted.Width = picture.uWidthStride[0];
    wanted.Height = picture.uHeightStride[0];
    wanted.MipLevels = wanted.ArraySize = wanted.SampleDesc.Count = 1;
    wanted.Format = picture.BitDepth == BIT_DEPTH_10 ? DXGI_FORMAT_P010 : DXGI_FORMAT_NV12;
    wanted.Usage = D3D11_USAGE_STAGING;
    wanted.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;

    if (m_pDrawImageMapTex) {
        D3D11_TEXTURE2D_DESC current{};
        m_pDrawImageMapTex->GetDesc(&current);
        if (current.Width == wanted.Width && current.Height == wanted.Height && current.Format == wanted.Format)
            return true;
    }
    if (const HRESULT hr = Device()->CreateTexture2D(&wanted, nullptr, &m_pDrawImageMapTex); FAILED(hr))
        return RENDER_FAIL(false, "Create m_pDrawImageMapTex failed! err:0x%x\n", static_cast<unsigned>(hr));
    return true;
}

bool CD3D11RenderBase::DrawImageSnapshotByGPU(const RenderImage_& picture)
{
    const auto* pDecoded = reinterpret_cast<const D3D11DecoderPicture*>(picture.pData[0]);
    if (!pDecoded || !pDecoded->pOutputView)
        return RENDER_FAIL(false, "the pData is nullptr in DrawImageSnapshotByGPU!\n");
    if (!ResetSnapshotTexture(picture))
        return false;

    ComPtr<ID3D11Resource> pSource;
    D3D11_VIDEO_DECODER_OUTPUT_VIEW_DESC view{};
    pDecoded->pOutputView->GetResource(&pSource);
    pDecoded->pOutputView->GetDesc(&view);

    const auto lock = LockContext();
    ID3D11Texture2D* pStaging = m_pDrawImageMapTex.Get();
    Context()->CopySubresourceRegion(pStaging, 0, 0, 0, 0, pSource.Get(), view.Texture2D.ArraySlice, nullptr);
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (const HRESULT hr = Context()->Map(pStaging, 0, D3D11_MAP_READ, 0, &mapped); FAILED(hr))
        return RENDER_FAIL(false, "LockRect error,error code:0x%0lx\n", hr);
    // The staging texture was made with the picture's own rows.
    const size_t rows = size_t{picture.uHeightStride[0]} + picture.uHeightStride[0] / 2;
    const bool stored =
        m_Snapshot.StoreTwoPlane(picture, static_cast<const uint8_t*>(mapped.pData), mapped.RowPitch, rows);
    Context()->Unmap(pStaging, 0);
    return stored;
}

} // namespace render
