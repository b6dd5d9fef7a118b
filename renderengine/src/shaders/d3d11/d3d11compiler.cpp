#include "shaders/d3d11/d3d11compiler.h"

#include <map>
#include <string>
#include <vector>
#include <d3dcompiler.h>
#include <platform/handles.h>
#include <platform/mutex.h>
#include <wrl/client.h>
#include "renderlog.h"
#include "systemlibrary.h"

namespace render {
namespace {

struct Compiler {
    platform::Unique<HMODULE, &FreeLibrary> module;
    pD3DCompile compile = nullptr;
    // By text, entry point and profile. Copies, so that nothing here belongs to the compiler's module, and a span
    // handed out stays valid: an entry is never changed.
    std::map<std::string, std::vector<uint8_t>, std::less<>> codes;
};

// Held while compiling too, so that two panels opening at once compile a text once.
platform::Mutex mutexD3D11Shader;
Compiler LoadD3DcomplieSingleton;

pD3DCompile LoadCompile(Compiler& compiler)
{
    if (compiler.compile)
        return compiler.compile;
    // Not only from the system folder: Windows 7 lacks the compiler, and players ship it beside their program.
    compiler.module.reset(LoadLibraryA("d3dcompiler_47.dll"));
    if (!compiler.module)
        return RENDER_FAIL(nullptr, "Load d3dcompiler_47 library failed.");
    compiler.compile = FindFunction<pD3DCompile>(compiler.module.get(), "D3DCompile");
    if (!compiler.compile)
        RENDER_LOG_ERROR("Load D3DCompile interface failed.");
    return compiler.compile;
}

std::string KeyOf(std::string_view text, const char* entry, const char* profile)
{
    return std::string(text).append(1, '\0').append(entry).append(1, '\0').append(profile);
}

} // namespace

int CompileStage(std::string_view text, const char* entry, const char* profile, std::span<const uint8_t>& code)
{
    const std::lock_guard lock(mutexD3D11Shader);
    std::string key = KeyOf(text, entry, profile);
    if (const auto found = LoadD3DcomplieSingleton.codes.find(key); found != LoadD3DcomplieSingleton.codes.end()) {
        code = found->second;
        return RENDER_OK;
    }

    const pD3DCompile compile = LoadCompile(LoadD3DcomplieSingleton);
    if (!compile)
        return RENDER_FAIL(RENDER_ERR_NO_COMPILER, "Failed to get LoadD3DcomplieSingleton");
    Microsoft::WRL::ComPtr<ID3DBlob> pCode, pErrors;
    if (FAILED(compile(text.data(), text.size(), nullptr, nullptr, nullptr, entry, profile,
                       D3DCOMPILE_ENABLE_STRICTNESS, 0, &pCode, &pErrors))) {
        const std::string message =
            pErrors ? std::string(static_cast<const char*>(pErrors->GetBufferPointer()), pErrors->GetBufferSize()) : "";
        return RENDER_FAIL(RENDER_ERR_SHADER, "D3D11 %s Compile Error Msg:%s\n", entry, message.c_str());
    }
    const auto* bytes = static_cast<const uint8_t*>(pCode->GetBufferPointer());
    code = LoadD3DcomplieSingleton.codes.emplace(std::move(key), std::vector(bytes, bytes + pCode->GetBufferSize()))
               .first->second;
    return RENDER_OK;
}

} // namespace render
