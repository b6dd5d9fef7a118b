// What the engine has bound on a Direct3D 11 context. Every window draws through the shared context, so a draw binds
// only what differs from the last draw of any window, and each setter compares before it calls the context.
#pragma once

#include <array>
#include <memory>
#include <d3d11.h>

namespace render {

// Used under the context's mutex. Whoever binds on the context without it must call Forget.
class D3D11ContextState {
public:
    explicit D3D11ContextState(ID3D11DeviceContext* pContext) : m_pContext(pContext) {}

    // The next of each setter binds whatever it is given.
    void Forget() { m_bound = {}; }

    void SetShaders(ID3D11VertexShader* pVertex, ID3D11PixelShader* pPixel, ID3D11InputLayout* pLayout);
    void SetPixelConstants(const std::array<ID3D11Buffer*, 2>& buffers);
    void SetVertexBuffer(ID3D11Buffer* pBuffer, UINT stride);
    void SetIndexBuffer(ID3D11Buffer* pBuffer);
    // Binds views to the pixel shader's first slots; a glyph drawn twice in a row keeps its texture bound.
    void SetPixelResources(UINT count, ID3D11ShaderResourceView* const* pViews);
    void SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology);
    void SetRenderTarget(ID3D11RenderTargetView* pView, const D3D11_VIEWPORT& viewport);
    void SetBlendState(ID3D11BlendState* pState);

private:
    // Null and zero stand for unknown, not for nothing bound: a draw always binds what it needs.
    struct Bound {
        ID3D11VertexShader* pVertexShader = nullptr;
        ID3D11PixelShader* pPixelShader = nullptr;
        ID3D11InputLayout* pLayout = nullptr;
        std::array<ID3D11Buffer*, 2> pixelConstants{};
        bool bPixelConstantsKnown = false;
        ID3D11Buffer* pVertexBuffer = nullptr;
        UINT uStride = 0;
        ID3D11Buffer* pIndexBuffer = nullptr;
        std::array<ID3D11ShaderResourceView*, 3> pixelResources{}; // as many as a picture has planes
        UINT uPixelResources = 0;
        D3D11_PRIMITIVE_TOPOLOGY topology = D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED;
        ID3D11RenderTargetView* pTarget = nullptr;
        D3D11_VIEWPORT viewport{};
        ID3D11BlendState* pBlendState = nullptr;
    };

    ID3D11DeviceContext* m_pContext;
    Bound m_bound;
};

// The one record of a context, shared by all that draw through it while any of them lives.
std::shared_ptr<D3D11ContextState> ContextStateOf(ID3D11DeviceContext* pContext);

} // namespace render
