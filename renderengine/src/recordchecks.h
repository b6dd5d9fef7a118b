// Comparisons and validity tests on the records of the interface.
#pragma once

#include <cstring>
#include <render/types.h>

// Alpha is not compared.
constexpr bool operator!=(const RenderColor& a, const RenderColor& b)
{
    return a.r != b.r || a.g != b.g || a.b != b.b;
}

constexpr bool operator!=(const DottedAttr& a, const DottedAttr& b)
{
    return a.fSolidDotRate != b.fSolidDotRate || a.uSolidDotLength != b.uSolidDotLength;
}

namespace render {

inline constexpr uint32_t kMaxColorComponent = 255;

// For optional records of four words. A missing one counts as four zeros.
template <typename Record>
bool OptionalRecordsDiffer(const Record* a, const Record* b)
{
    static_assert(sizeof(Record) == 4 * sizeof(uint32_t));
    constexpr Record zero{};
    return std::memcmp(a ? a : &zero, b ? b : &zero, sizeof zero) != 0;
}

constexpr bool IsColorValid(const RenderColor& color)
{
    return (color.r | color.g | color.b | color.a) <= kMaxColorComponent;
}

constexpr bool IsRectValid(const RenderRect& rect)
{
    return rect.left < rect.right && rect.top < rect.bottom;
}

// Only the right and bottom edges of the window count.
constexpr bool IsRectInWindow(const RenderRect& rect, int32_t width, int32_t height)
{
    return IsRectValid(rect) && rect.right <= width && rect.bottom <= height;
}

} // namespace render
