#include "shaders/d3d11/d3d11elementshader.h"

#include "shaders/d3d11/d3d11shadersource.h"
#include "shaders/d3d11/d3d11vertices.h"

namespace render {

int CD3D11ElementShader::BuildShader(SHADER_NAME eShaderName, stD3D11ShaderData& record)
{
    const char* pSource = FindElementShaderSource(eShaderName);
    if (!pSource)
        return RENDER_FAIL(RENDER_ERR_SHADER, "Shader:%d Not Initial!", static_cast<int>(eShaderName));
    switch (eShaderName) {
    case SHADER_NAME::Geometry:
        return CompileShader(pSource, record, ElementLayoutPosColor);
    case SHADER_NAME::Mask:
        return CompileShader(pSource, record, ElementLayoutPosTex);
    default:
        return CompileShader(pSource, record, ElementLayoutPosTexColor);
    }
}

int CD3D11ElementShader::UploadVerAndTexCoords(const VerAndTexCoords& v)
{
    switch (m_eBindedShaderName) {
    case SHADER_NAME::Geometry:
        return UploadPosColorVertices(v);
    case SHADER_NAME::Mask:
        return UploadPosTexVertices(v);
    default:
        return UploadPosTexColorVertices(v);
    }
}

int CD3D11ElementShader::UploadPosColorVertices(const VerAndTexCoords& v)
{
    if (!v.pVertices || !v.pVerticesColor || !v.uVerNum)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid pVertices:%p or pVerticesColor:%p,uVerNum:%d\n", v.pVertices,
                           v.pVerticesColor, v.uVerNum);
    RENDER_RETURN_IF_FAILED(UploadVertices<D3D11ShaderVertexPosColor>(v));
    return RENDER_LOG_IF_FAILED(ResetVerIndexBuffer(v));
}

int CD3D11ElementShader::UploadPosTexColorVertices(const VerAndTexCoords& v)
{
    if (!v.pVertices || !v.pTexCoords || !v.pVerticesColor || !v.uVerNum)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid pVertices:%p or pTexCoords %p or pVerticesColor:%p,uVerNum:%d\n",
                           v.pVertices, v.pTexCoords, v.pVerticesColor, v.uVerNum);
    return UploadVertices<D3D11ShaderVertexPosTexColor>(v);
}

int CD3D11ElementShader::UploadPosTexVertices(const VerAndTexCoords& v)
{
    if (!v.pVertices || !v.pTexCoords || !v.uVerNum)
        return RENDER_FAIL(RENDER_ERR_NULL, "Invalid pVertices:%p or pTexCoords %p,uVerNum:%d\n", v.pVertices,
                           v.pTexCoords, v.uVerNum);
    return UploadVertices<D3D11ShaderVerticeTypeNormal>(v);
}

} // namespace render
