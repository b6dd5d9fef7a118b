#pragma once

#include <span>
#include <string>
#include <unordered_map>
#include "base/renderbase/d3d11device.h"
#include "base/renderbase/dxgicolorspace.h"
#include "numeric.h"
#include "renderlog.h"
#include "shaders/shaderinterface.h"

namespace render {

// A dynamic buffer that only grows. Uploads are appended behind the ones that draws may still read, and the buffer is
// discarded only when the next one no longer fits.
struct D3D11ShaderBuffer {
    ComPtr<ID3D11Buffer> pBuffer;
    uint32_t uBufferSize = 0; // bytes, as created
    uint32_t uUsed = 0;       // bytes written since the last discard
    uint32_t uStride = 0;     // of the last upload, like the count and the first
    uint32_t uNum = 0;
    uint32_t uFirst = 0; // in strides
};

struct stD3D11ShaderData {
    ComPtr<ID3D11VertexShader> pVertexShader;
    ComPtr<ID3D11PixelShader> pPixelShader;
    ComPtr<ID3D11InputLayout> pVertexLayout;
    D3D11ShaderBuffer VertexBuffer;
    D3D11ShaderBuffer VertexIndexBuffer;
    // Bound for each draw, since every window draws through the same context.
    std::array<ComPtr<ID3D11Buffer>, 2> pConstBuffers;
};

// The Direct3D 11 shader manager for video pictures. Its pixel shaders are composed for the picture's colour
// description and the window's colour space as they are when it is made; a change of either needs a new manager.
class CD3D11Shader : public IShader, public std::enable_shared_from_this<CD3D11Shader> {
public:
    CD3D11Shader(const std::weak_ptr<IRenderBase>& pRenderBase, const ColorFormat* pColorInfo);

    uint32_t GetVerticesSize() override { return m_pBound ? m_pBound->VertexBuffer.uNum : 0; }
    uint32_t GetVerticesIndexSize() override { return m_pBound ? m_pBound->VertexIndexBuffer.uNum : 0; }
    uint32_t GetFirstVertex() override { return m_pBound ? m_pBound->VertexBuffer.uFirst : 0; }
    uint32_t GetFirstIndex() override { return m_pBound ? m_pBound->VertexIndexBuffer.uFirst : 0; }
    int UploadVerAndTexCoords(const VerAndTexCoords& v) override;
    int SetConstData(const ShaderConstDataSet& s) override;
    bool BindVertexBuffers() override;
    int UseShader() override;
    int Bind(const std::weak_ptr<IRegularDrawer>& pDrawer, SHADER_NAME eShaderName) override;

protected:
    // Compiles a number for its first Bind.
    virtual int BuildShader(SHADER_NAME eShaderName, stD3D11ShaderData& record);
    int CompileShader(std::string_view text, stD3D11ShaderData& record,
                      std::span<const D3D11_INPUT_ELEMENT_DESC> layout);

    template <typename Vertex>
    int UploadVertices(const VerAndTexCoords& v)
    {
        std::vector<Vertex> vertices;
        if (!TryResize(vertices, v.uVerNum))
            return RENDER_FAIL(RENDER_ERR_CREATE, "new pShaderVertices failed!\n");
        for (uint32_t i = 0; i < v.uVerNum; ++i)
            vertices[i] = Vertex::From(v, i);
        return RENDER_LOG_IF_FAILED(ResetVerAndTexCoordsBuffer(vertices.data(), sizeof(Vertex), v.uVerNum));
    }

    // Leaves the previous indices when the upload brings none.
    int ResetVerIndexBuffer(const VerAndTexCoords& v);

    SHADER_NAME m_eBindedShaderName = SHADER_NAME::None;

private:
    int BuildUpHDRShader(std::string& pAfterShader, SHADER_NAME eShaderName,
                         const DXGIColorSpace* pDxgiColorspace) const;
    int ResetVerAndTexCoordsBuffer(const void* pData, uint32_t stride, uint32_t count);
    int WriteBuffer(D3D11ShaderBuffer& buffer, D3D11_BIND_FLAG binding, const void* pData, uint32_t stride,
                    uint32_t count);
    HRESULT CreateDynamicBuffer(D3D11_BIND_FLAG binding, const void* pData, uint32_t size,
                                ComPtr<ID3D11Buffer>& pBuffer) const;
    int MapAndCopy(D3D11ShaderBuffer& buffer, D3D11_MAP mapType, uint32_t offset, const void* pData, uint32_t size);

    std::unordered_map<SHADER_NAME, stD3D11ShaderData> m_mapShaderReses;
    stD3D11ShaderData* m_pBound = nullptr; // the record of m_eBindedShaderName
    const D3D11RenderEnv* m_pD3D11RenderEnv;
    const DXGIColorSpace* m_pDxgiColorspace;
    ColorFormat m_colorFormat;
};

} // namespace render
