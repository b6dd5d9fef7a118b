/*
 * Redirects a function that a loaded module imports by name, by overwriting the matching entries
 * of its import address table. The constructor walks the mapped image's import descriptors, keeps
 * the address it finds and writes the replacement; the destructor writes that address back. The
 * module must stay loaded until then, since the recorded slots lie inside its image.
 */
#include "support/importpatch.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace test {
namespace {

void Write(ULONG_PTR* slot, ULONG_PTR value)
{
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
}

} // namespace

ImportPatch::ImportPatch(HMODULE module, const char* name, void* replacement, void*& original)
{
    auto* base = reinterpret_cast<BYTE*>(module);
    const auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    int found = 0;
    for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         library->Name != 0 && found < kMostSlots; ++library) {
        // Parallel arrays: the first still leads to the names, while the loader has filled the
        // second with addresses.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + library->FirstThunk);
        for (; names->u1.AddressOfData != 0 && found < kMostSlots; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) != 0)
                continue;
            // Set before the slot changes, since another thread may enter the replacement at once.
            m_original = original = reinterpret_cast<void*>(slots->u1.Function);
            m_slots[found++] = &slots->u1.Function;
            Write(&slots->u1.Function, reinterpret_cast<ULONG_PTR>(replacement));
        }
    }
    // The destructor does not run after this throw, but no slot has been written either.
    if (found == 0)
        throw std::runtime_error(std::string("the module imports no ") + name);
}

ImportPatch::~ImportPatch()
{
    for (ULONG_PTR* slot : m_slots)
        if (slot)
            Write(slot, reinterpret_cast<ULONG_PTR>(m_original));
}

} // namespace test
