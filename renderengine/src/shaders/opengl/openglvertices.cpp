/*
 * Gathers the separate arrays of an upload into one interleaved byte buffer. InterleaveVertices
 * sizes it, WriteAttribute picks the array for each attribute, and Scatter writes that attribute
 * into every vertex. The reads are bounded by the buffer's size alone, so each array used must
 * hold uVerNum entries.
 */
#include "shaders/opengl/openglvertices.h"

#include <cstring>
#include <functional>
#include "numeric.h"
#include "renderlog.h"

namespace render {
namespace {

// False when the upload has no such array.
template <typename Element, typename Convert = std::identity>
bool Scatter(const Element* pSource, const GLVertexAttribDesc& attribute, std::span<std::byte> vertices,
             Convert convert = {})
{
    if (!pSource)
        return false;
    // With offset 12, stride 20 and three vertices, the writes start at 12, 32 and 52 of 60 bytes.
    for (size_t at = attribute.iOffset; at < vertices.size(); at += attribute.iStride) {
        const auto value = std::invoke(convert, *pSource++);
        std::memcpy(&vertices[at], &value, sizeof value);
    }
    return true;
}

bool WriteAttribute(const VerAndTexCoords& v, const GLVertexAttribDesc& attribute, std::span<std::byte> vertices)
{
    switch (attribute.eSource) {
    case VertexSource::Position:
        return Scatter(v.pVertices, attribute, vertices);
    case VertexSource::Color:
        return Scatter(v.pVerticesColor, attribute, vertices, ToUnitColor);
    case VertexSource::TexCoord:
        return Scatter(v.pTexCoords, attribute, vertices);
    case VertexSource::PointPosition:
        // One array feeds two attributes: xyz here, w as the hue below.
        return Scatter(v.pVerticesPoint, attribute, vertices, &Vec4::xyz);
    case VertexSource::PointHue:
        return Scatter(v.pVerticesPoint, attribute, vertices, &Vec4::w);
    }
    return false;
}

} // namespace

bool InterleaveVertices(const VerAndTexCoords& v, const GLVertexFormat& format, std::vector<std::byte>& vertices)
{
    // Widened first, since 300,000,000 vertices of 20 bytes would wrap in 32 bits. The first
    // attribute's stride stands for the whole format, which therefore cannot be empty.
    if (!TryResize(vertices, uint64_t{v.uVerNum} * format.attributes.front().iStride))
        return RENDER_FAIL(false, "new VerticesLayout failed!\n");
    // After a failure the vector keeps its new size and the attributes already written.
    for (const GLVertexAttribDesc& attribute : format.attributes)
        if (!WriteAttribute(v, attribute, vertices))
            return RENDER_FAIL(false, "%s", format.incompleteText);
    return true;
}

} // namespace render
