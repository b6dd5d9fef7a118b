// OpenGL's error flags. Call these with the context current.
#pragma once

#include <GL/glew.h>
#include "renderlog.h"

namespace render {

// One of the errors since the last call, or GL_NO_ERROR. The others are dropped, so that no later call is blamed.
GLenum TakeGLError();

// Logs a pending error with the text of its call; true when there was one.
bool LogGLError(const char* call, SourceLine where = {});

} // namespace render

#define RENDER_GL_FAILED(call) ((call), ::render::LogGLError(#call))
