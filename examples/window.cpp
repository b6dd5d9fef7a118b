/*
 * Gives an example program a borderless window, keeps its message queue moving and saves a picture
 * of it. SavePicture finds the window's place on the screen, has CopyFromScreen copy that area
 * into a bitmap and lets GDI+ write it out, so whatever lies over the window ends up in the
 * picture too.
 */
#include "window.h"

#include <objidl.h>
#include <gdiplus.h>

namespace {

constexpr CLSID kPngEncoder{0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// From the screen, since a window's own device context does not see what Direct3D presented.
HBITMAP CopyFromScreen(const RECT& area)
{
    const int width = area.right - area.left, height = area.bottom - area.top;
    const HDC screen = GetDC(nullptr), memory = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return bitmap;
}

} // namespace

HWND OpenVideoWindow(int width, int height)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "KorvelExample";
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Korvel example", WS_POPUP | WS_VISIBLE, 0, 0,
                                        width, height, nullptr, nullptr, nullptr, nullptr);
    PumpMessagesFor(0);
    return window;
}

void PumpMessagesFor(int milliseconds)
{
    const ULONGLONG end = GetTickCount64() + milliseconds;
    // The body runs at least once, so 0 ms still empties the queue, as OpenVideoWindow relies on.
    do {
        for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);)
            DispatchMessageA(&message);
        Sleep(1);
    } while (GetTickCount64() < end);
}

bool SavePicture(HWND window, const std::filesystem::path& path)
{
    RECT area{};
    ULONG_PTR gdiplus = 0;
    const Gdiplus::GdiplusStartupInput options;
    if (!GetWindowRect(window, &area) || Gdiplus::GdiplusStartup(&gdiplus, &options, nullptr) != Gdiplus::Ok)
        return false;
    const HBITMAP bitmap = CopyFromScreen(area);
    // The temporary Gdiplus::Bitmap is gone at the end of this statement, as it has to be before
    // its HBITMAP is deleted and GDI+ is shut down.
    const bool saved = Gdiplus::Bitmap(bitmap, nullptr).Save(path.c_str(), &kPngEncoder, nullptr) == Gdiplus::Ok;
    DeleteObject(bitmap);
    Gdiplus::GdiplusShutdown(gdiplus);
    return saved;
}
