// Windows' graphics runtime may send a message to a window's thread while it makes or presents a swap chain for that
// window on another thread, which is why a thread that owns windows must go on taking sent messages while it waits for
// such work. Wine's runtime asks nothing of the window's thread, so a lock held by the wrong thread goes unseen here.
// For its scope, a SendingRuntime makes Wine's runtime do as Windows' may: each time the runtime asks for the client
// area of a window that another thread owns, it first sends that window WM_NULL and waits for it to be taken.
#pragma once

#include <atomic>
#include <memory>
#include <windows.h>

namespace test {

class SendingRuntime {
public:
    // A message not taken within `patienceMs` is counted as untaken and given up, so that a test ends and says so.
    explicit SendingRuntime(DWORD patienceMs = 10'000);
    ~SendingRuntime();
    SendingRuntime(const SendingRuntime&) = delete;
    SendingRuntime& operator=(const SendingRuntime&) = delete;

    int Sent() const { return s_sent; }
    int Untaken() const { return s_untaken; }
    // Whether a message is waiting to be taken now.
    bool IsSending() const { return s_sending > 0; }

private:
    static BOOL WINAPI ClientRect(HWND window, RECT* area);

    static inline std::atomic<int> s_sent = 0, s_untaken = 0, s_sending = 0;
    static inline std::atomic<DWORD> s_patienceMs = 0;
    static inline void* s_original = nullptr;
    struct Patches;
    std::unique_ptr<Patches> m_patches;
};

} // namespace test
