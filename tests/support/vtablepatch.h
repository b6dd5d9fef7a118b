#pragma once

#include <cstring>
#include <functional>
#include <windows.h>

namespace test {

// Replaces one method of a COM object, and so of every object of its class, for a scope. This is how a test supplies
// what Wine lacks, or makes a call fail:
//
//     using Patch = VtablePatch<&ID3D11Device::CreateBuffer>;
//     const Patch patch(device, [](ID3D11Device* self, auto... args) { ++count; return Patch::original(self, args...);
//     });
template <auto Method, typename = decltype(Method)>
class VtablePatch;

template <auto Method, typename Result, typename Interface, typename... Args>
class VtablePatch<Method, Result (STDMETHODCALLTYPE Interface::*)(Args...)> {
public:
    static inline Result(STDMETHODCALLTYPE* original)(Interface*, Args...);

    VtablePatch(Interface* object, std::function<Result(Interface*, Args...)> function) : m_slot(Slot(object))
    {
        replacement = std::move(function);
        original = *m_slot;
        Write(&Forward);
    }
    ~VtablePatch() { Write(original); }
    VtablePatch(const VtablePatch&) = delete;
    VtablePatch& operator=(const VtablePatch&) = delete;

private:
    using Entry = decltype(original);

    static Result STDMETHODCALLTYPE Forward(Interface* self, Args... args) { return replacement(self, args...); }

    // GCC's pointer to a virtual method begins with the method's offset in the table, plus one.
    static Entry* Slot(Interface* object)
    {
        const auto method = Method;
        size_t offset = 0;
        std::memcpy(&offset, &method, sizeof offset);
        return *reinterpret_cast<Entry**>(object) + (offset - 1) / sizeof(Entry);
    }

    void Write(Entry entry)
    {
        DWORD protection = 0;
        VirtualProtect(m_slot, sizeof entry, PAGE_EXECUTE_READWRITE, &protection);
        *m_slot = entry;
        VirtualProtect(m_slot, sizeof entry, protection, &protection);
    }

    static inline std::function<Result(Interface*, Args...)> replacement;
    Entry* m_slot;
};

} // namespace test
