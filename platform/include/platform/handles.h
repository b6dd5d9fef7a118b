// Owners of kernel and GDI handles.
#pragma once

#include <memory>
#include <type_traits>
#include <windows.h>

namespace platform {

// A std::unique_ptr deleter that calls a function.
template <auto Function>
struct Calls {
    template <typename Handle>
    void operator()(Handle handle) const
    {
        Function(handle);
    }
};

template <typename Handle, auto Release>
using Unique = std::unique_ptr<std::remove_pointer_t<Handle>, Calls<Release>>;

// Empty means null. The file functions report failure as INVALID_HANDLE_VALUE instead: see AdoptFile.
using UniqueHandle = Unique<HANDLE, &CloseHandle>;

inline UniqueHandle AdoptFile(HANDLE file)
{
    return UniqueHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

template <typename Handle>
using UniqueGdiObject = Unique<Handle, &DeleteObject>;

using UniqueMemoryDC = Unique<HDC, &DeleteDC>;

// A context from GetDC: UniqueWindowDC dc(GetDC(window), {window});
struct ReleasesToWindow {
    HWND window = nullptr;
    void operator()(HDC dc) const { ReleaseDC(window, dc); }
};
using UniqueWindowDC = std::unique_ptr<HDC__, ReleasesToWindow>;

// Keeps a GDI object selected for a scope. GDI refuses to delete an object that is still selected.
class SelectedObject {
public:
    SelectedObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(SelectObject(dc, object)) {}
    ~SelectedObject()
    {
        if (m_previous)
            SelectObject(m_dc, m_previous);
    }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

} // namespace platform
