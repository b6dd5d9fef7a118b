// What Wine's Direct3D 11 lacks, supplied from the test's side: a decoder's pictures and the newer swap chains.
#pragma once

#include <optional>
#include <set>
#include "base/renderbase/d3d11renderbase.h"
#include "renderengine/canvas.h"
#include "support/vtablepatch.h"

namespace test {

render::CD3D11RenderBase& D3D11Base(const Canvas& canvas);
ID3D11Device* D3D11Device(const Canvas& canvas);

// An NV12 or P010 picture on the GPU, with the content of a planar one. The snapshot's source is slice 1 of an array
// whose slices are taller than the picture, as a decoder's are.
class DecodedPicture final : ID3D11VideoDecoderOutputView {
public:
    DecodedPicture(ID3D11Device* device, const render::RenderImage& planar);

    render::RenderImage image{};

private:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    void STDMETHODCALLTYPE GetDevice(ID3D11Device**) override {}
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID, UINT*, void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID, UINT, const void*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID, const IUnknown*) override { return E_NOTIMPL; }
    void STDMETHODCALLTYPE GetResource(ID3D11Resource** resource) override { m_slices.CopyTo(resource); }
    void STDMETHODCALLTYPE GetDesc(D3D11_VIDEO_DECODER_OUTPUT_VIEW_DESC* desc) override
    {
        desc->Texture2D.ArraySlice = 1;
    }

    // Makes each two-plane texture a one-channel one that is half as tall again, which maps to the same bytes.
    VtablePatch<&ID3D11Device::CreateTexture2D> m_twoPlaneTextures;
    render::ComPtr<ID3D11Texture2D> m_slices;
    render::ComPtr<ID3D11ShaderResourceView> m_luma, m_chroma;
    render::D3D11DecoderPicture m_record{};
};

// While it lives, new swap chains also have versions 3 and 4, on a display of our choosing. It must outlive them.
class NewerSwapChains {
public:
    explicit NewerSwapChains(const Canvas& canvas);

    std::set<DXGI_COLOR_SPACE_TYPE> supported{DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709};
    std::optional<DXGI_COLOR_SPACE_TYPE> display; // none: the system does not tell
    HRESULT answer = S_OK;                        // to SetColorSpace1

    std::optional<DXGI_COLOR_SPACE_TYPE> chosen;
    std::optional<DXGI_HDR_METADATA_HDR10> metadata;

private:
    // An object with a table of its own, in which only the methods that are patched below can be called.
    struct Blank {
        void* methods[64] = {};
        void** table = methods;
        template <typename Interface>
        Interface* As()
        {
            return reinterpret_cast<Interface*>(&table);
        }
    };

    template <auto Method>
    void Patch(auto* object, auto replacement)
    {
        m_patches.push_back(std::make_shared<VtablePatch<Method>>(object, replacement));
    }

    Blank m_swapChain, m_output;
    std::vector<std::shared_ptr<void>> m_patches;
};

} // namespace test
