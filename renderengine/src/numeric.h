// Conversions and allocations that stay defined whatever a caller passes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <vector>

namespace render {

// Truncates towards zero like a cast, but saturates, and gives 0 for a value that is not a number.
inline int32_t ToInt32(double value)
{
    return std::isnan(value) ? 0 : static_cast<int32_t>(std::clamp<double>(value, INT32_MIN, INT32_MAX));
}

// Shapes and text have always been laid out with this value of pi; a better one would move their pixels.
inline float Radians(float degrees)
{
    return degrees * 3.14159f / 180.0f;
}

// False, with the buffer as it was, when the memory cannot be had.
template <typename T>
bool TryResize(std::vector<T>& buffer, uint64_t count)
{
    if (count > buffer.max_size())
        return false;
    try {
        buffer.resize(static_cast<size_t>(count));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace render
