/*
 * Setters skip the context call when their arguments match the record, and otherwise bind first
 * and then update the record. The comparison is by pointer and value, so it holds only while binds
 * go through these setters or Forget follows the ones that don't. ContextStateOf gives the users
 * of one context the same record, so a bind made for one window is seen by the next. The setters
 * take no lock themselves; the mutex in ContextStateOf guards only its map.
 */
#include "base/renderbase/d3d11contextstate.h"

#include <algorithm>
#include <map>
#include <platform/mutex.h>

namespace render {

// A bound object cannot be released and its address reused while it stays bound: the context holds a reference.
void D3D11ContextState::SetShaders(ID3D11VertexShader* pVertex, ID3D11PixelShader* pPixel, ID3D11InputLayout* pLayout)
{
    // The three are compared one by one: a new pixel shader with the old vertex shader and layout
    // costs one call. Null gets through even if the record is null, which after Forget only means
    // unknown.
    if (!pVertex || pVertex != m_bound.pVertexShader)
        m_pContext->VSSetShader(pVertex, nullptr, 0);
    if (!pPixel || pPixel != m_bound.pPixelShader)
        m_pContext->PSSetShader(pPixel, nullptr, 0);
    if (!pLayout || pLayout != m_bound.pLayout)
        m_pContext->IASetInputLayout(pLayout);
    m_bound.pVertexShader = pVertex;
    m_bound.pPixelShader = pPixel;
    m_bound.pLayout = pLayout;
}

void D3D11ContextState::SetPixelConstants(const std::array<ID3D11Buffer*, 2>& buffers)
{
    // Null is a valid entry here, so it cannot mark the record as unknown. Without the flag, a
    // pair of nulls would match right after Forget and stay unbound.
    if (m_bound.bPixelConstantsKnown && buffers == m_bound.pixelConstants)
        return;
    m_pContext->PSSetConstantBuffers(0, static_cast<UINT>(buffers.size()), buffers.data());
    m_bound.pixelConstants = buffers;
    m_bound.bPixelConstantsKnown = true;
}

void D3D11ContextState::SetVertexBuffer(ID3D11Buffer* pBuffer, UINT stride)
{
    // The stride is part of the binding, so the same buffer with another stride is bound again.
    if (pBuffer && pBuffer == m_bound.pVertexBuffer && stride == m_bound.uStride)
        return;
    constexpr UINT kOffset = 0;
    m_pContext->IASetVertexBuffers(0, 1, &pBuffer, &stride, &kOffset);
    m_bound.pVertexBuffer = pBuffer;
    m_bound.uStride = stride;
}

void D3D11ContextState::SetIndexBuffer(ID3D11Buffer* pBuffer)
{
    if (pBuffer && pBuffer == m_bound.pIndexBuffer)
        return;
    m_pContext->IASetIndexBuffer(pBuffer, DXGI_FORMAT_R32_UINT, 0);
    m_bound.pIndexBuffer = pBuffer;
}

void D3D11ContextState::SetPixelResources(UINT count, ID3D11ShaderResourceView* const* pViews)
{
    std::array<ID3D11ShaderResourceView*, 3>& bound = m_bound.pixelResources;
    // The count is compared first, which keeps std::equal inside the record's three entries. With
    // three views recorded, a call with only the first two of them still binds.
    if (count > 0 && count == m_bound.uPixelResources && std::equal(pViews, pViews + count, bound.begin()))
        return;
    m_pContext->PSSetShaderResources(0, count, pViews);
    // Four views, or a list with a null in it, are bound but recorded as a count of 0, so the next
    // call binds whatever it gets.
    const bool bFits = count <= bound.size() && std::find(pViews, pViews + count, nullptr) == pViews + count;
    m_bound.uPixelResources = bFits ? count : 0;
    std::copy_n(pViews, bFits ? count : 0, bound.begin());
}

void D3D11ContextState::SetTopology(D3D11_PRIMITIVE_TOPOLOGY topology)
{
    if (topology != D3D11_PRIMITIVE_TOPOLOGY_UNDEFINED && topology == m_bound.topology)
        return;
    m_pContext->IASetPrimitiveTopology(topology);
    m_bound.topology = topology;
}

void D3D11ContextState::SetRenderTarget(ID3D11RenderTargetView* pView, const D3D11_VIEWPORT& viewport)
{
    if (!pView || pView != m_bound.pTarget) {
        m_pContext->OMSetRenderTargets(1, &pView, nullptr);
        // Binding a texture as the target unbinds its views from the shader stages.
        m_bound.uPixelResources = 0;
    }
    const D3D11_VIEWPORT& last = m_bound.viewport;
    // The record still holds the previous target here, so this test and the one above agree. A new
    // viewport on the same target costs one call; after Forget the null target forces both.
    if (!pView || pView != m_bound.pTarget || viewport.TopLeftX != last.TopLeftX ||
        viewport.TopLeftY != last.TopLeftY || viewport.Width != last.Width || viewport.Height != last.Height ||
        viewport.MinDepth != last.MinDepth || viewport.MaxDepth != last.MaxDepth)
        m_pContext->RSSetViewports(1, &viewport);
    m_bound.pTarget = pView;
    m_bound.viewport = viewport;
}

void D3D11ContextState::SetBlendState(ID3D11BlendState* pState)
{
    if (pState && pState == m_bound.pBlendState)
        return;
    constexpr float kFactor[4] = {};
    m_pContext->OMSetBlendState(pState, kFactor, D3D11_DEFAULT_SAMPLE_MASK);
    m_bound.pBlendState = pState;
}

std::shared_ptr<D3D11ContextState> ContextStateOf(ID3D11DeviceContext* pContext)
{
    static platform::Mutex mutex;
    static std::map<ID3D11DeviceContext*, std::weak_ptr<D3D11ContextState>> states;
    const std::lock_guard lock(mutex);
    // This must come before the lookup below: a new entry is an empty weak_ptr, which counts as
    // expired and would be erased while the reference to it is in use.
    std::erase_if(states, [](const auto& entry) { return entry.second.expired(); });
    std::weak_ptr<D3D11ContextState>& entry = states[pContext];
    std::shared_ptr<D3D11ContextState> pState = entry.lock();
    if (!pState)
        entry = pState = std::make_shared<D3D11ContextState>(pContext);
    return pState;
}

} // namespace render
