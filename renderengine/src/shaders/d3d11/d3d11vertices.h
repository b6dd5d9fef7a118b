// The vertex formats of the Direct3D 11 shaders. Each knows its input layout and how to take vertex i of an upload.
#pragma once

#include <d3d11.h>
#include "shaders/shaderinterface.h"

namespace render {

// Semantic index 0, input slot 0 and step rate 0 fit one interleaved buffer read once per vertex.
// Per-vertex data must have a step rate of 0.
constexpr D3D11_INPUT_ELEMENT_DESC InputElement(const char* semantic, DXGI_FORMAT format, UINT offset)
{
    return {semantic, 0, format, 0, offset, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

// With w at 1 a matrix's translation applies to the point, and an untransformed position comes
// through the divide by w unchanged.
constexpr Vec4 ToPosition(const Vec3& v)
{
    return {v.x, v.y, v.z, 1};
}

struct D3D11ShaderVerticeTypeNormal {
    Vec4 position;
    Vec2 texCoord;

    // Neither i nor the pointers are checked here, so the caller makes sure that the arrays this
    // format reads are present and longer than i.
    static D3D11ShaderVerticeTypeNormal From(const VerAndTexCoords& v, uint32_t i)
    {
        return {ToPosition(v.pVertices[i]), v.pTexCoords[i]};
    }
};

// The offsets follow the struct by themselves, but the DXGI formats don't: a member whose type
// changes needs its format changed here too.
inline constexpr D3D11_INPUT_ELEMENT_DESC ElementLayoutPosTex[] = {
    InputElement("POSITION", DXGI_FORMAT_R32G32B32A32_FLOAT, offsetof(D3D11ShaderVerticeTypeNormal, position)),
    InputElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, offsetof(D3D11ShaderVerticeTypeNormal, texCoord)),
};

struct D3D11ShaderVertexPosColor {
    Vec4 position;
    Vec4 color;

    static D3D11ShaderVertexPosColor From(const VerAndTexCoords& v, uint32_t i)
    {
        return {ToPosition(v.pVertices[i]), ToUnitColor(v.pVerticesColor[i])};
    }
};

// Direct3D matches elements to the vertex shader's inputs by semantic name, so VERTEXCOLOR here
// and COLOR in the textured format are not interchangeable.
inline constexpr D3D11_INPUT_ELEMENT_DESC ElementLayoutPosColor[] = {
    InputElement("POSITION", DXGI_FORMAT_R32G32B32A32_FLOAT, offsetof(D3D11ShaderVertexPosColor, position)),
    InputElement("VERTEXCOLOR", DXGI_FORMAT_R32G32B32A32_FLOAT, offsetof(D3D11ShaderVertexPosColor, color)),
};

struct D3D11ShaderVertexPosTexColor {
    Vec4 position;
    Vec2 texCoord;
    Vec4 color;

    static D3D11ShaderVertexPosTexColor From(const VerAndTexCoords& v, uint32_t i)
    {
        return {ToPosition(v.pVertices[i]), v.pTexCoords[i], ToUnitColor(v.pVerticesColor[i])};
    }
};

inline constexpr D3D11_INPUT_ELEMENT_DESC ElementLayoutPosTexColor[] = {
    InputElement("POSITION", DXGI_FORMAT_R32G32B32A32_FLOAT, offsetof(D3D11ShaderVertexPosTexColor, position)),
    InputElement("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT, offsetof(D3D11ShaderVertexPosTexColor, texCoord)),
    InputElement("COLOR", DXGI_FORMAT_R32G32B32A32_FLOAT, offsetof(D3D11ShaderVertexPosTexColor, color)),
};

} // namespace render
