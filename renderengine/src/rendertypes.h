// Which render types go together.
#pragma once

#include <render/types.h>

namespace render {

// Shapes and text are drawn with GDI, into a device context that the back end lends.
constexpr bool DrawsWithGDI(RenderType type)
{
    return type == RENDER_TYPE_GDI || type == RENDER_TYPE_DDRAW || type == RENDER_TYPE_D3D9;
}

// The OpenGL drawer and shader manager serve these.
constexpr bool IsOpenGLFamily(RenderType type)
{
    return type == RENDER_TYPE_OPENGL || type == RENDER_TYPE_RESERVED_8 || type == RENDER_TYPE_RESERVED_10;
}

// Shapes and text become triangles.
constexpr bool DrawsWithTriangles(RenderType type)
{
    return type == RENDER_TYPE_D3D11 || type == RENDER_TYPE_RESERVED_9 || IsOpenGLFamily(type);
}

} // namespace render
