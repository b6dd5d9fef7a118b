// The example's window. Nothing here has to do with Korvel.
#pragma once

#include <filesystem>
#include <windows.h>

// Borderless, at the top left of the screen. Null on failure.
HWND OpenVideoWindow(int width, int height);

void PumpMessagesFor(int milliseconds);

// Saves what the screen shows of the window as a PNG file.
bool SavePicture(HWND window, const std::filesystem::path& path);
