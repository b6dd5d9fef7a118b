#include "support/sendingruntime.h"

#include <memory>
#include <stdexcept>
#include <vector>
#include "support/importpatch.h"

namespace test {

// The modules that ask for a window's area as they make or present its swap chain: DXGI for Direct3D 11, and the
// layer below it for Direct3D 9 and DirectDraw too.
struct SendingRuntime::Patches {
    std::vector<HMODULE> modules;
    std::vector<std::unique_ptr<ImportPatch>> patches;

    Patches()
    {
        for (const wchar_t* name : {L"dxgi.dll", L"wined3d.dll"}) {
            const HMODULE module = LoadLibraryW(name);
            if (!module)
                continue; // a runtime that is not Wine's
            modules.push_back(module);
            patches.push_back(std::make_unique<ImportPatch>(
                module, "GetClientRect", reinterpret_cast<void*>(&SendingRuntime::ClientRect), s_original));
        }
        if (patches.empty())
            throw std::runtime_error("no graphics runtime to patch");
    }

    ~Patches()
    {
        patches.clear();
        for (const HMODULE module : modules)
            FreeLibrary(module);
    }
};

SendingRuntime::SendingRuntime(DWORD patienceMs)
{
    s_sent = s_untaken = s_sending = 0;
    s_patienceMs = patienceMs;
    m_patches = std::make_unique<Patches>();
}

SendingRuntime::~SendingRuntime() = default;

BOOL WINAPI SendingRuntime::ClientRect(HWND window, RECT* area)
{
    const DWORD owner = GetWindowThreadProcessId(window, nullptr);
    if (owner != 0 && owner != GetCurrentThreadId()) {
        ++s_sent;
        ++s_sending;
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, s_patienceMs, &ignored) &&
            GetLastError() == ERROR_TIMEOUT)
            ++s_untaken;
        --s_sending;
    }
    return reinterpret_cast<decltype(&GetClientRect)>(s_original)(window, area);
}

} // namespace test
