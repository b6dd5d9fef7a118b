// The glyphs of one text drawer in one coverage image, so that a line is drawn from one texture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace render {

// The top left texel of a glyph's bitmap in its texture.
struct AtlasPlace {
    uint32_t x = 0, y = 0;

    bool operator==(const AtlasPlace&) const = default;
};

// Glyphs are packed on shelves, rows as tall as the glyph that opened them, with an empty texel between any two
// glyphs and along the edges: text is sampled linearly at fractions of a texel, and must not pick up its neighbour.
// Nothing is ever taken out but by Clear, which invalidates every place given before.
class CGlyphAtlas {
public:
    static constexpr uint32_t kWidth = 512;
    static constexpr uint32_t kMaxHeight = 512;
    // The image starts this tall and doubles as shelves need it: a panel's few sizes of digits and letters fill a
    // fraction of the whole, and a video wall has dozens of panels.
    static constexpr uint32_t kFirstHeight = 64;

    CGlyphAtlas() : m_Image(size_t{kWidth} * kFirstHeight) {}

    // Whether a bitmap of this size fits the empty atlas.
    static bool Fits(uint32_t width, uint32_t rows);
    // Copies a bitmap in, one byte a texel, top row first. Nothing when there is no room left for it, or it has no
    // pixels.
    std::optional<AtlasPlace> Add(const uint8_t* pCoverage, uint32_t width, uint32_t rows);
    // Empties it. It keeps its height, which it needed before.
    void Clear();

    const uint8_t* Pixels() const { return m_Image.data(); }
    uint32_t Width() const { return kWidth; }
    uint32_t Height() const { return static_cast<uint32_t>(m_Image.size() / kWidth); }
    // Whether a bitmap was added since the last MarkUploaded. Nothing refers to what Clear took out, so that alone
    // needs no upload.
    bool IsChanged() const { return m_bChanged; }
    void MarkUploaded() { m_bChanged = false; }

private:
    struct Shelf {
        uint32_t top, height; // the height holds the empty row below
        uint32_t used;        // columns, with the empty one on the left
    };

    Shelf* FindShelf(uint32_t width, uint32_t rows);
    Shelf* OpenShelf(uint32_t height);

    std::vector<uint8_t> m_Image; // GRAY8, kWidth texels a row
    std::vector<Shelf> m_vecShelves;
    bool m_bChanged = false;
};

} // namespace render
