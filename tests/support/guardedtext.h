// Text, not terminated, whose last character is the last readable byte: a read past it ends the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace test {

// Maps whole pages plus one more, makes that last page inaccessible and copies the text so that it
// ends where the page begins. The object owns the pages, so the pointer from Text() is valid only
// while it lives.
template <typename Char>
class GuardedText {
public:
    // Five one-byte characters give 4096 readable bytes, with the text at offset 4091. An empty
    // text gives none, so its pointer is already at the inaccessible page.
    explicit GuardedText(std::basic_string_view<Char> text)
        : m_readable((text.size() * sizeof(Char) + kPage - 1) / kPage * kPage), m_pages(Map(m_readable + kPage)),
          m_text(reinterpret_cast<Char*>(m_pages + m_readable) - text.size())
    {
#ifdef _WIN32
        DWORD earlier = 0;
        VirtualProtect(m_pages + m_readable, kPage, PAGE_NOACCESS, &earlier);
#else
        mprotect(m_pages + m_readable, kPage, PROT_NONE);
#endif
        std::copy(text.begin(), text.end(), m_text);
    }
    ~GuardedText()
    {
#ifdef _WIN32
        VirtualFree(m_pages, 0, MEM_RELEASE);
#else
        munmap(m_pages, m_readable + kPage);
#endif
    }
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    const Char* Text() const
    {
        return m_text;
    }

private:
    static constexpr size_t kPage = 4096;

    static char* Map(size_t size)
    {
#ifdef _WIN32
        return static_cast<char*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
#else
        return static_cast<char*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
#endif
    }

    // Declared in the order of computation, since each initializer uses the members before it.
    const size_t m_readable;
    char* const m_pages;
    Char* const m_text;
};

} // namespace test
