// Finding a log module by its name costs no more than a few loads: the name is read once for its length and hash, eight
// bytes at a time, and compared only when it is longer than eight bytes. The C runtime's strlen and memcmp would cost
// more than the whole look-up of a short name.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Korvel {

struct ModuleNameKey {
    uint64_t hash;
    size_t length;
};

namespace ModuleName {

constexpr size_t kWordBytes = sizeof(uint64_t);
constexpr uint64_t kMixFactor = 0x9E3779B97F4A7C15U; // odd, with its bits spread evenly

inline size_t WordCount(size_t length)
{
    return (length + kWordBytes - 1) / kWordBytes;
}

// A name of more than one word is read a word at a time, the last word overlapping its forerunner so that no byte past
// the name is read: "module.of.ten" is read as "module.o" and "e.of.ten".
inline uint64_t WordAt(const char* name, size_t length, size_t index)
{
    uint64_t word = 0;
    std::memcpy(&word, name + std::min(index * kWordBytes, length - kWordBytes), sizeof word);
    return word;
}

} // namespace ModuleName

// The first word is gathered byte by byte while the end is looked for, so that nothing past the name is read.
inline ModuleNameKey KeyOfModuleName(const char* name)
{
    using namespace ModuleName;
    uint64_t first = 0;
    size_t length = 0;
    for (; length < kWordBytes && name[length] != '\0'; ++length)
        first |= uint64_t{static_cast<unsigned char>(name[length])} << (CHAR_BIT * length);
    if (length == kWordBytes)
        while (name[length] != '\0')
            ++length;

    uint64_t hash = (length ^ first) * kMixFactor;
    for (size_t index = 1; index < WordCount(length); ++index)
        hash = (hash ^ WordAt(name, length, index)) * kMixFactor;
    return {hash, length};
}

// Whether two names of the same hash and length are the same. For a name of one word the hash is a one-to-one function
// of its bytes, since a multiplication by an odd factor can be undone, so only longer names need comparing.
bool SameLongModuleName(const char* a, const char* b, size_t length);

inline bool SameModuleName(const char* a, const char* b, size_t length)
{
    return length <= ModuleName::kWordBytes || SameLongModuleName(a, b, length);
}

} // namespace Korvel
