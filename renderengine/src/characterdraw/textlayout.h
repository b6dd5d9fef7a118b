// From UTF-8 text to lines that fit a box.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace render {

// Bounds the bytes that are decoded of one line, and the characters that are drawn or measured of it.
inline constexpr size_t kMaxLineLength = 500;

// Pixels. An implementation that cannot measure leaves it all empty.
struct CharactersOccupancy {
    int32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<int32_t> charWidths; // one advance for each character
};

// The pieces between the delimiters, empty ones included; at least one.
std::vector<std::string_view> SplitString(std::string_view text, char delimiter);

// Decodes the Basic Multilingual Plane without validating. A text that reaches the byte limit loses its last character.
std::u16string Utf8ToUtf16(std::string_view text, size_t byteLimit = kMaxLineLength);

// Appends the line to `lines`, broken wherever the next character would not fit; one that is wider than the box on
// its own is dropped. Gives the widest line's width.
int32_t WrapLine(std::u16string_view line, const CharactersOccupancy& measured, int64_t boxWidth,
                 std::vector<std::u16string>& lines);

} // namespace render
