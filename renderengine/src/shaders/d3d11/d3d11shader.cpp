#include "shaders/d3d11/d3d11shader.h"

#include <algorithm>
#include <cstring>
#include "base/renderbase/d3d11renderbase.h"
#include "shaders/d3d11/d3d11compiler.h"
#include "shaders/d3d11/d3d11shadersource.h"
#include "shaders/d3d11/d3d11vertices.h"

namespace render {
CD3D11Shader::CD3D11Shader(const std::weak_ptr<IRenderBase>& pRenderBase, const ColorFormat* pColorInfo)
    : m_pD3D11RenderEnv(RequireD3D11RenderEnv(pRenderBase)),
      m_pDxgiColorspace(static_cast<CD3D11RenderBase&>(*pRenderBase.lock()).GetColorSpace()),
      m_colorFormat(pColorInfo ? *pColorInfo : ColorFormat{})
{
}

int CD3D11Shader::Bind(const std::weak_ptr<IRegularDrawer>& pDrawer, SHADER_NAME eShaderName)
{
    const std::shared_ptr<IRegularDrawer> pLocked = pDrawer.lock();
    if (!pLocked)
        return RENDER_FAIL(RENDER_ERR_NULL, "pDrawer is null!");

    auto found = m_mapShaderReses.find(eShaderName);
    if (found == m_mapShaderReses.end()) {
        stD3D11ShaderData record;
        if (const int result = BuildShader(eShaderName, record))
            return result;
        found = m_mapShaderReses.emplace(eShaderName, std::move(record)).first;
    }
    m_eBindedShaderName = eShaderName;
    m_pBound = &found->second;
    pLocked->SetShader(shared_from_this());
    return RENDER_OK;
}

int CD3D11Shader::BuildShader(SHADER_NAME eShaderName, stD3D11ShaderData& record)
{
    const char* pSource = FindVideoShaderSource(eShaderName);
    if (!pSource)
        return RENDER_FAIL(RENDER_ERR_SHADER, "Shader:%d Not Initial!", static_cast<int>(eShaderName));
    if (eShaderName == SHADER_NAME::VideoRGB)
        return CompileShader(pSource, record, ElementLayoutPosTex);

    std::string text;
    if (BuildUpHDRShader(text, eShaderName, m_pDxgiColorspace) != RENDER_OK)
        return RENDER_FAIL(RENDER_ERR_CREATE, "BuildUpHDRShader Failed!");
    return CompileShader(text, record, ElementLayoutPosTex);
}

int CD3D11Shader::BuildUpHDRShader(std::string& pAfterShader, SHADER_NAME eShaderName,
                                   const DXGIColorSpace* pDxgiColorspace) const
{
    const ColorFormat display{pDxgiColorspace->primaries, pDxgiColorspace->transfer, pDxgiColorspace->matrix, 0};
    return ComposeVideoShader(pAfterShader, eShaderName, m_colorFormat, display);
}

int CD3D11Shader::CompileShader(std::string_view text, stD3D11ShaderData& record,
                                std::span<const D3D11_INPUT_ELEMENT_DESC> layout)
{
    std::span<const uint8_t> vs, ps;
    if (const int result = CompileStage(text, "VS", "vs_5_0", vs))
        return result;
    if (const int result = CompileStage(text, "PS", "ps_5_0", ps))
        return result;

    ID3D11Device* pDevice = m_pD3D11RenderEnv->pD3d11Device;
    if (RENDER_HRESULT_FAILED(pDevice->CreateVertexShader(vs.data(), vs.size(), nullptr, &record.pVertexShader)) ||
        RENDER_HRESULT_FAILED(pDevice->CreatePixelShader(ps.data(), ps.size(), nullptr, &record.pPixelShader)))
        return RENDER_ERR_SHADER;
    if (RENDER_HRESULT_FAILED(
            pDevice->CreateInputLayout(layout.data(), layout.size(), vs.data(), vs.size(), &record.pVertexLayout)))
        return RENDER_ERR_INPUT_LAYOUT;
    return RENDER_OK;
}

int CD3D11Shader::UploadVerAndTexCoords(const VerAndTexCoords& v)
{
    if (!v.pVertices || !v.pTexCoords || !v.uVerNum)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid pVertices:%p or pTexCoords:%p,uVerNum:%d\n", v.pVertices,
                           v.pTexCoords, v.uVerNum);
    RENDER_RETURN_IF_FAILED(UploadVertices<D3D11ShaderVerticeTypeNormal>(v));
    return RENDER_LOG_IF_FAILED(ResetVerIndexBuffer(v));
}

int CD3D11Shader::ResetVerAndTexCoordsBuffer(const void* pData, uint32_t stride, uint32_t count)
{
    return m_pBound ? WriteBuffer(m_pBound->VertexBuffer, D3D11_BIND_VERTEX_BUFFER, pData, stride, count)
                    : RENDER_ERR_NULL;
}

int CD3D11Shader::ResetVerIndexBuffer(const VerAndTexCoords& v)
{
    if (!v.HasIndices())
        return RENDER_OK;
    return WriteBuffer(m_pBound->VertexIndexBuffer, D3D11_BIND_INDEX_BUFFER, v.pIndex, sizeof *v.pIndex, v.uIndexNum);
}

int CD3D11Shader::WriteBuffer(D3D11ShaderBuffer& buffer, D3D11_BIND_FLAG binding, const void* pData, uint32_t stride,
                              uint32_t count)
{
    // A few hundred glyph quads go in between two discards.
    constexpr uint32_t kMinimumBytes = 64 * 1024;
    if (count > UINT32_MAX / stride)
        return RENDER_ERR_RESOURCE;
    const uint32_t size = stride * count;

    if (buffer.uBufferSize < size) {
        const uint32_t capacity = std::max(size, kMinimumBytes);
        ComPtr<ID3D11Buffer> pLarger;
        if (RENDER_HRESULT_FAILED(CreateDynamicBuffer(binding, nullptr, capacity, pLarger)))
            return RENDER_ERR_RESOURCE;
        buffer.pBuffer = pLarger;
        buffer.uBufferSize = capacity;
        buffer.uUsed = capacity; // so that the first upload discards
    }
    // A draw addresses whole strides from the start of the buffer.
    const uint32_t first = (buffer.uUsed + stride - 1) / stride;
    const bool fits = buffer.uUsed <= buffer.uBufferSize && first <= (buffer.uBufferSize - size) / stride;
    const uint32_t offset = fits ? first * stride : 0;
    RENDER_RETURN_IF_FAILED(
        MapAndCopy(buffer, fits ? D3D11_MAP_WRITE_NO_OVERWRITE : D3D11_MAP_WRITE_DISCARD, offset, pData, size));
    buffer.uUsed = offset + size;
    buffer.uStride = stride;
    buffer.uNum = count;
    buffer.uFirst = offset / stride;
    return RENDER_OK;
}

int CD3D11Shader::MapAndCopy(D3D11ShaderBuffer& buffer, D3D11_MAP mapType, uint32_t offset, const void* pData,
                             uint32_t size)
{
    const std::lock_guard lock(*m_pD3D11RenderEnv->pContextMutex);
    ID3D11DeviceContext* pContext = m_pD3D11RenderEnv->pD3d11Context;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    if (RENDER_HRESULT_FAILED(pContext->Map(buffer.pBuffer.Get(), 0, mapType, 0, &mapped)))
        return RENDER_ERR_RESOURCE;
    std::memcpy(static_cast<uint8_t*>(mapped.pData) + offset, pData, size);
    pContext->Unmap(buffer.pBuffer.Get(), 0);
    return RENDER_OK;
}

HRESULT CD3D11Shader::CreateDynamicBuffer(D3D11_BIND_FLAG binding, const void* pData, uint32_t size,
                                          ComPtr<ID3D11Buffer>& pBuffer) const
{
    const D3D11_BUFFER_DESC desc{size, D3D11_USAGE_DYNAMIC, binding, D3D11_CPU_ACCESS_WRITE, 0, 0};
    const D3D11_SUBRESOURCE_DATA content{pData, 0, 0};
    return m_pD3D11RenderEnv->pD3d11Device->CreateBuffer(&desc, pData ? &content : nullptr, &pBuffer);
}

int CD3D11Shader::SetConstData(const ShaderConstDataSet& s)
{
    decltype(stD3D11ShaderData::pConstBuffers) buffers;
    if (!m_pBound || !s.pConstData || !s.pConstSize || s.ConstDataNum != buffers.size())
        return RENDER_FAIL(RENDER_ERR_NULL,
                           "the pConstData:%p is nullptr or pConstSize:%p is nullptr or ConstDataNum:%d is invalid\n",
                           s.pConstData, s.pConstSize, s.ConstDataNum);

    const auto* pBlock = static_cast<const uint8_t*>(s.pConstData);
    for (size_t i = 0; i < buffers.size(); pBlock += s.pConstSize[i++]) {
        if (FAILED(CreateDynamicBuffer(D3D11_BIND_CONSTANT_BUFFER, pBlock, s.pConstSize[i], buffers[i]))) {
            RENDER_LOG_WARN("Create PixelShaderConstants failed");
            return RENDER_ERR_RESOURCE;
        }
    }
    m_pBound->pConstBuffers = buffers;
    return RENDER_OK;
}

int CD3D11Shader::UseShader()
{
    if (!m_pBound)
        return RENDER_ERR_NULL;
    D3D11ContextState& state = *m_pD3D11RenderEnv->pState;
    state.SetShaders(m_pBound->pVertexShader.Get(), m_pBound->pPixelShader.Get(), m_pBound->pVertexLayout.Get());
    state.SetPixelConstants({m_pBound->pConstBuffers[0].Get(), m_pBound->pConstBuffers[1].Get()});
    return RENDER_OK;
}

bool CD3D11Shader::BindVertexBuffers()
{
    if (!m_pBound)
        return false;
    D3D11ContextState& state = *m_pD3D11RenderEnv->pState;
    state.SetVertexBuffer(m_pBound->VertexBuffer.pBuffer.Get(), m_pBound->VertexBuffer.uStride);
    ID3D11Buffer* pIndices = m_pBound->VertexIndexBuffer.pBuffer.Get();
    if (pIndices)
        state.SetIndexBuffer(pIndices);
    return pIndices != nullptr;
}

} // namespace render
