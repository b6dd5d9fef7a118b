// The glyph atlas's packing, read back from its image.
#include <gmock/gmock.h>
#include "characterdraw/glyphatlas.h"

using namespace render;

namespace {

// Fills an atlas with bitmaps of many sizes until it refuses one, then checks every texel in and
// around each of them. A Placed record keeps what is needed to find a bitmap again after later
// additions have made the atlas grow. A second test covers the size limits, clearing and the
// changed flag.
struct Placed {
    AtlasPlace place;
    uint32_t width, rows;
    uint8_t value;
};

// Each bitmap is filled with a value of its own, so that an overlap shows as a wrong texel.
std::vector<Placed> FillUp(CGlyphAtlas& atlas)
{
    std::vector<Placed> placed;
    for (uint32_t i = 0;; ++i) {
        // Widths run from 3 to 42 and heights from 2 to 51: i = 0 gives 3 by 2, i = 1 gives 10 by
        // 13.
        const uint32_t width = 3 + i * 7 % 40, rows = 2 + i * 11 % 50;
        // Never 0, which stands for an empty texel.
        const uint8_t value = static_cast<uint8_t>(1 + i % 255);
        const std::vector<uint8_t> coverage(size_t{width} * rows, value);
        const std::optional<AtlasPlace> place = atlas.Add(coverage.data(), width, rows);
        // The only way out of the loop, so it relies on the atlas having a maximum height.
        if (!place)
            return placed;
        placed.push_back({*place, width, rows, value});
    }
}

TEST(GlyphAtlas, BitmapsKeepAnEmptyTexelAroundThemAndTheirPlacesAsItGrows)
{
    CGlyphAtlas atlas;
    EXPECT_EQ(atlas.Height(), CGlyphAtlas::kFirstHeight);
    const std::vector<Placed> placed = FillUp(atlas);
    ASSERT_GT(placed.size(), 200u);
    EXPECT_EQ(atlas.Height(), CGlyphAtlas::kMaxHeight);
    EXPECT_TRUE(atlas.IsChanged());

    const auto texel = [&](uint32_t x, uint32_t y) { return atlas.Pixels()[size_t{y} * atlas.Width() + x]; };
    size_t inked = 0;
    for (const auto& [place, width, rows, value] : placed) {
        ASSERT_GE(place.x, 1u);
        ASSERT_GE(place.y, 1u);
        ASSERT_LT(place.x + width, atlas.Width());
        ASSERT_LT(place.y + rows, atlas.Height());
        // The ring one texel outside is read too. The asserts above keep the unsigned subtraction
        // from wrapping and the reads inside the image.
        for (uint32_t y = place.y - 1; y <= place.y + rows; ++y)
            for (uint32_t x = place.x - 1; x <= place.x + width; ++x) {
                const bool inside = x >= place.x && x < place.x + width && y >= place.y && y < place.y + rows;
                ASSERT_EQ(texel(x, y), inside ? value : 0)
                    << x << ", " << y << " of the bitmap at " << place.x << ", " << place.y;
            }
        inked += size_t{width} * rows;
    }
    // Shelves waste some, but not most.
    EXPECT_GT(inked, size_t{atlas.Width()} * atlas.Height() / 2);
}

TEST(GlyphAtlas, ClearEmptiesItAndWhatDoesNotFitIsRefused)
{
    CGlyphAtlas atlas;
    // With an empty texel on each side, 510 takes up 512.
    const std::vector<uint8_t> coverage(510 * 510, 9);
    EXPECT_TRUE(CGlyphAtlas::Fits(510, 510));
    EXPECT_FALSE(CGlyphAtlas::Fits(511, 1));
    EXPECT_FALSE(CGlyphAtlas::Fits(1, 511));
    EXPECT_FALSE(CGlyphAtlas::Fits(0, 5));
    EXPECT_EQ(atlas.Add(coverage.data(), 0, 5), std::nullopt);
    EXPECT_FALSE(atlas.IsChanged());

    FillUp(atlas);
    // FillUp leaves the changed flag set, so it is reset first to show that Clear does not set it.
    atlas.MarkUploaded();
    atlas.Clear();
    EXPECT_FALSE(atlas.IsChanged()) << "nothing refers to what was taken out";
    EXPECT_THAT(std::vector(atlas.Pixels(), atlas.Pixels() + atlas.Width() * atlas.Height()), testing::Each(0));
    // This place is free only if Clear gave back all the room, and afterwards not even one texel
    // fits.
    EXPECT_EQ(atlas.Add(coverage.data(), 510, 510), (AtlasPlace{1, 1}));
    EXPECT_EQ(atlas.Add(coverage.data(), 1, 1), std::nullopt);
    EXPECT_TRUE(atlas.IsChanged());
}

} // namespace
