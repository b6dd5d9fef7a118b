#pragma once

#include <d3dcompiler.h>

namespace render {

// D3DCompile of the system's shader compiler, which is loaded on first need. Null while it cannot be had; each call
// then tries again.
pD3DCompile GetD3DCompile();

} // namespace render
