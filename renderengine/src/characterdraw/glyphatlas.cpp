/*
 * Packs glyph bitmaps into one growing image. Add finds or opens a shelf, copies the bitmap to the
 * shelf's next free column and marks the image as changed, which tells the owner to upload it.
 */
#include "characterdraw/glyphatlas.h"

#include <algorithm>
#include <cstring>

namespace render {
namespace {

constexpr uint32_t kPadding = 1;

} // namespace

bool CGlyphAtlas::Fits(uint32_t width, uint32_t rows)
{
    // Leaves an empty texel at both edges, so the largest bitmap is 510 by 510.
    return width > 0 && rows > 0 && width <= kWidth - 2 * kPadding && rows <= kMaxHeight - 2 * kPadding;
}

std::optional<AtlasPlace> CGlyphAtlas::Add(const uint8_t* pCoverage, uint32_t width, uint32_t rows)
{
    if (!pCoverage || !Fits(width, rows))
        return std::nullopt;
    Shelf* pShelf = FindShelf(width, rows);
    if (!pShelf)
        return std::nullopt;

    const AtlasPlace place{pShelf->used, pShelf->top};
    // The source rows follow each other without gaps, while the image's rows are kWidth apart.
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(&m_Image[size_t{place.y + row} * kWidth + place.x], pCoverage + size_t{row} * width, width);
    pShelf->used += width + kPadding;
    m_bChanged = true;
    return place;
}

// The shortest shelf that takes the glyph without wasting more than its own height, else a new one, else any with room.
CGlyphAtlas::Shelf* CGlyphAtlas::FindShelf(uint32_t width, uint32_t rows)
{
    const uint32_t height = rows + kPadding;
    const auto hasRoom = [&](const Shelf& shelf) {
        return shelf.height >= height && shelf.used + width + kPadding <= kWidth;
    };
    Shelf* pBest = nullptr;
    for (Shelf& shelf : m_vecShelves)
        if (hasRoom(shelf) && shelf.height <= 2 * height && (!pBest || shelf.height < pBest->height))
            pBest = &shelf;
    if (pBest)
        return pBest;
    if (Shelf* pNew = OpenShelf(height))
        return pNew;
    const auto any = std::ranges::find_if(m_vecShelves, hasRoom);
    return any == m_vecShelves.end() ? nullptr : &*any;
}

CGlyphAtlas::Shelf* CGlyphAtlas::OpenShelf(uint32_t height)
{
    const uint32_t top = m_vecShelves.empty() ? kPadding : m_vecShelves.back().top + m_vecShelves.back().height;
    if (top + height > kMaxHeight)
        return nullptr;
    // Rows are whole, so the glyphs keep their places when it grows.
    uint32_t imageHeight = Height();
    // Doubles until the shelf fits: one that ends at row 80 takes the image from 64 to 128 rows.
    while (imageHeight < top + height)
        imageHeight = std::min(2 * imageHeight, kMaxHeight);
    m_Image.resize(size_t{kWidth} * imageHeight);
    return &m_vecShelves.emplace_back(Shelf{top, height, kPadding});
}

void CGlyphAtlas::Clear()
{
    // Add writes only a glyph's own texels, so old pixels would otherwise show up in the gaps
    // between new glyphs.
    std::ranges::fill(m_Image, uint8_t{0});
    m_vecShelves.clear();
}

} // namespace render
