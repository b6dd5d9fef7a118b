// What each conversion must give, worked out a pixel at a time. It shares no code and no table with the library.
#pragma once

#include "picture.h"

namespace test {

struct Conversion {
    Format src;
    Format dst;

    bool IsSupported() const;
    bool HonoursFlip() const;
    bool TakesShortStrideAsTight() const;
    Unit DestinationUnit() const;

    // Whether the chroma planes go by the stride of plane 1 and not by that of plane 0.
    bool ReadsSourceChromaStride() const;
    bool ReadsDestinationChromaStride() const;
};

std::vector<Conversion> SupportedConversions();

// Of the strides when a scale handle copies the format.
Unit UnitOfCopy(const Format& format);

// The rows that two pictures of one format and width both have.
void CopyByModel(const Picture& src, Picture& dst);

// Writes the bytes that the library must write, and no others.
void ConvertByModel(const Picture& src, Picture& dst, bool flip = false);

} // namespace test
