/*
 * Makes real windows on the desktop, reads their pixels back from the screen and checks them by
 * polling. Shows goes through WaitUntil, which pumps the calling thread's messages before each
 * look; a look captures the window's rectangle into a Picture for the condition to examine. If the
 * condition still fails when time is up, the last picture is saved as a bitmap. Windows get their
 * messages on the thread that made them, so that thread should do the waiting.
 */
#include "support/screen.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <platform/handles.h>

namespace test {
namespace {

BITMAPINFO TopDown32(int width, int height)
{
    // The negative height puts the top row first, so y * width + x finds a pixel. At 32 bits a
    // pixel, rows need no padding.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    return info;
}

const char* WindowClass()
{
    static const char* const name = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "KorvelTest";
        RegisterClassA(&windowClass);
        return windowClass.lpszClassName;
    }();
    return name;
}

// As "Panel.ShowsTheCurve-20240307-080910-1f4-2.bmp": the suite and test, the time and process of the run, and a
// count, so that no failure's picture takes the place of another's, of this run or an earlier one.
std::string FailurePicturePath()
{
    static std::atomic<int> count = 0;
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char run[64];
    std::snprintf(run, sizeof run, "-%04u%02u%02u-%02u%02u%02u-%lx-%d.bmp", now.wYear, now.wMonth, now.wDay, now.wHour,
                  now.wMinute, now.wSecond, GetCurrentProcessId(), ++count);
    std::string path = (info ? std::string(info->test_suite_name()) + '.' + info->name() : "failure") + run;
    // Names of parameterized tests contain slashes, which a path would take for folders:
    // Suite/Panel.Draws/0 becomes Suite_Panel.Draws_0.
    std::ranges::replace(path, '/', '_');
    return path;
}

} // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& color)
{
    return out << '(' << color.r << ", " << color.g << ", " << color.b << ')';
}

bool IsNear(Rgb a, Rgb b, int tolerance)
{
    // The largest difference of one channel decides, not the sum: with a tolerance of 3, (252, 3,
    // 3) is near (255, 0, 0), but (251, 0, 0) is not.
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) <= tolerance;
}

Rgb Picture::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        throw std::out_of_range("pixel outside the picture");
    // 0x00FF8000 gives (255, 128, 0). The masks also drop whatever the top byte holds.
    const int pixel = static_cast<int>(pixels[y * width + x]);
    return {pixel >> 16 & 255, pixel >> 8 & 255, pixel & 255};
}

int Picture::Count(Rgb color, RECT area, int tolerance) const
{
    int count = 0;
    // The right and bottom edges are exclusive. An area that reaches outside the picture makes At
    // throw.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            count += IsNear(At(x, y), color, tolerance);
    return count;
}

RECT Picture::Bounds(Rgb color, int tolerance) const
{
    // Starts inside out, so that the first match sets every edge: a lone pixel at (4, 2) gives {4,
    // 2, 5, 3}. Without a match, right stays 0, which the return tests.
    RECT bounds{width, height, 0, 0};
    for (LONG y = 0; y < height; ++y)
        for (LONG x = 0; x < width; ++x)
            if (IsNear(At(x, y), color, tolerance))
                bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x + 1), y + 1};
    return bounds.right > 0 ? bounds : RECT{};
}

void Picture::SaveBmp(const std::string& path) const
{
    const BITMAPINFOHEADER header = TopDown32(width, height).bmiHeader;
    const DWORD offset = sizeof(BITMAPFILEHEADER) + sizeof header;
    const DWORD size = pixels.size() * sizeof pixels[0];
    const BITMAPFILEHEADER file{0x4D42, offset + size, 0, 0, offset};
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(&file), sizeof file)
        .write(reinterpret_cast<const char*>(&header), sizeof header)
        .write(reinterpret_cast<const char*>(pixels.data()), size);
}

void PumpMessages()
{
    for (MSG message; PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);)
        DispatchMessageA(&message);
}

bool WaitUntil(const std::function<bool()>& condition)
{
    // The condition runs about every 5 ms for up to 30 seconds, so it must bear being called many
    // times.
    for (const ULONGLONG deadline = GetTickCount64() + 30000; GetTickCount64() < deadline; Sleep(5)) {
        PumpMessages();
        if (condition())
            return true;
    }
    // One more look after the deadline, in case this thread was held up past it between two looks.
    return condition();
}

HWND MakeShownWindow(int width, int height, int x, int y)
{
    const HWND window =
        CreateWindowExA(0, WindowClass(), "", WS_POPUP, x, y, width, height, nullptr, nullptr, nullptr, nullptr);
    if (!window)
        throw std::runtime_error("no window could be made; is there a display?");
    // Wine hands an active window to the window manager, and on destroying it waits two seconds for one to answer.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    return window;
}

Window::Window(int width, int height, int x, int y) : m_window(MakeShownWindow(width, height, x, y))
{
    PumpMessages();
}

Window::~Window()
{
    Destroy();
}

void Window::Resize(int width, int height)
{
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

void Window::Destroy()
{
    DestroyWindow(m_window);
    PumpMessages();
}

Picture Window::Capture() const
{
    RECT area{};
    GetWindowRect(m_window, &area);
    Picture picture{static_cast<int>(area.right - area.left), static_cast<int>(area.bottom - area.top), {}};
    picture.pixels.resize(picture.width * picture.height);

    // Destruction runs in reverse, so the selection goes before the bitmap and the context it
    // refers to; GDI does not delete a bitmap that is still selected into a context.
    const platform::UniqueWindowDC screen(GetDC(nullptr));
    const platform::UniqueMemoryDC memory(CreateCompatibleDC(screen.get()));
    const BITMAPINFO info = TopDown32(picture.width, picture.height);
    void* bits = nullptr;
    const platform::UniqueGdiObject<HBITMAP> bitmap(
        CreateDIBSection(screen.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    const platform::SelectedObject selected(memory.get(), bitmap.get());
    if (!bitmap ||
        !BitBlt(memory.get(), 0, 0, picture.width, picture.height, screen.get(), area.left, area.top, SRCCOPY))
        throw std::runtime_error("the screen could not be read");
    // GDI may batch its drawing, so the copy must be finished before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::copy_n(static_cast<const uint32_t*>(bits), picture.pixels.size(), picture.pixels.begin());
    return picture;
}

testing::AssertionResult Window::Shows(const std::function<bool(const Picture&)>& condition) const
{
    // Kept outside the condition, so that after a timeout it still holds the picture that failed
    // last.
    Picture last;
    if (WaitUntil([&] { return condition(last = Capture()); }))
        return testing::AssertionSuccess();
    const std::string path = FailurePicturePath();
    last.SaveBmp(path);
    return testing::AssertionFailure() << "the window never showed it; see " << path;
}

testing::AssertionResult Window::Shows(const std::vector<ExpectedPixel>& pixels) const
{
    std::ostringstream wrong;
    testing::AssertionResult result = Shows([&](const Picture& picture) {
        // Cleared at each look, so that the message lists only the mismatches of the last one.
        // After a success it is empty.
        wrong.str("");
        for (const auto& [x, y, color, tolerance] : pixels)
            if (!IsNear(picture.At(x, y), color, tolerance))
                wrong << "\n  at " << x << ", " << y << ": " << picture.At(x, y) << " instead of " << color;
        return wrong.view().empty();
    });
    return result << wrong.str();
}

} // namespace test
