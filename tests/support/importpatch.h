#pragma once

#include <windows.h>

namespace test {

// Points a module's imports of one system function at a replacement for a scope, so that a test can count, fail or
// hold up the calls that the module makes. The replacement must have the function's type, and passes a call on
// through `original`, which is set before the first call can come. Throws when the module imports no such function.
class ImportPatch {
public:
    ImportPatch(HMODULE module, const char* name, void* replacement, void*& original);
    ~ImportPatch();
    ImportPatch(const ImportPatch&) = delete;
    ImportPatch& operator=(const ImportPatch&) = delete;

private:
    // Where the imports were found; most modules import a function once.
    static constexpr int kMostSlots = 4;
    ULONG_PTR* m_slots[kMostSlots] = {};
    void* m_original = nullptr;
};

} // namespace test
