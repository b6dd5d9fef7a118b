#include "shaders/d3d11/d3d11compiler.h"

#include <platform/handles.h>
#include <platform/mutex.h>
#include "renderlog.h"
#include "systemlibrary.h"

namespace render {
namespace {

platform::Mutex mutexD3D11Shader;

struct {
    platform::Unique<HMODULE, &FreeLibrary> module;
    pD3DCompile compile = nullptr;
} LoadD3DcomplieSingleton;

} // namespace

pD3DCompile GetD3DCompile()
{
    const std::lock_guard lock(mutexD3D11Shader);
    auto& [module, compile] = LoadD3DcomplieSingleton;
    if (compile)
        return compile;

    // Not only from the system folder: Windows 7 lacks the compiler, and players ship it beside their program.
    module.reset(LoadLibraryA("d3dcompiler_47.dll"));
    if (!module)
        return RENDER_FAIL(nullptr, "Load d3dcompiler_47 library failed.");
    compile = FindFunction<pD3DCompile>(module.get(), "D3DCompile");
    if (!compile)
        RENDER_LOG_ERROR("Load D3DCompile interface failed.");
    return compile;
}

} // namespace render
