#pragma once

#include <vector>
#include "shaders/opengl/openglshaderlayouts.h"

namespace render {

// Lays the upload's vertices out in the format. False when it lacks an array that the format reads, or memory is short.
bool InterleaveVertices(const VerAndTexCoords& v, const GLVertexFormat& format, std::vector<std::byte>& vertices);

} // namespace render
