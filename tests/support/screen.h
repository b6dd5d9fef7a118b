// Windows to draw into, and reading back what a user would see in them.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>
#include <gmock/gmock.h>
#include <windows.h>

namespace test {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& color);

inline constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

bool IsNear(Rgb a, Rgb b, int tolerance = 3);

// A copy of a window's pixels.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, top row first

    Rgb At(int x, int y) const;
    // The number of pixels of a colour in an area, and the smallest rectangle around them (empty for none).
    int Count(Rgb color, RECT area, int tolerance = 3) const;
    RECT Bounds(Rgb color, int tolerance = 3) const;
    // For a person to look at when a test fails.
    void SaveBmp(const std::string& path) const;
};

struct ExpectedPixel {
    int x, y;
    Rgb color;
    int tolerance = 3;
};

// Pumps this thread's messages until the condition holds. False after a time that only a real failure reaches.
bool WaitUntil(const std::function<bool()>& condition);
void PumpMessages();

// A visible, borderless window that nothing else paints, not yet pumped; the caller destroys it. Throws when there is
// no display.
HWND MakeShownWindow(int width, int height, int x = 0, int y = 0);

// A visible, borderless window that nothing else paints. Windows that are read back must not overlap.
class Window {
public:
    Window(int width, int height, int x = 0, int y = 0);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HWND Handle() const { return m_window; }
    void Resize(int width, int height);
    void Destroy();

    // Reads the screen, since a window's own context does not see what Direct3D or DirectDraw presented.
    Picture Capture() const;
    // Presents are asynchronous, so these poll. A failure leaves the last picture in a file named after the test and
    // the run, in the working folder.
    testing::AssertionResult Shows(const std::function<bool(const Picture&)>& condition) const;
    testing::AssertionResult Shows(const std::vector<ExpectedPixel>& pixels) const;

private:
    HWND m_window;
};

} // namespace test
