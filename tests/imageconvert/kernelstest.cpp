// The bytes that the pairs give.
#include "harness.h"
#include "model.h"

#include "adapter.h"

namespace test {
namespace {

using imageconvert::KernelSet;
using imageconvert::UsableKernelSets;

// Names the level to use instead of leaving the choice to the converter. The two formats must form
// a supported pair, as the result of FindPair is dereferenced.
void ConvertWith(const KernelSet& kernels, Picture& src, Picture& dst, bool flip = false)
{
    CONVERT_PICTURE from = src.ForConverter();
    from.flip = flip;
    const imageconvert::Pair* pair = imageconvert::FindPair(src.GetFormat().code, dst.GetFormat().code);
    ConvertPicture(*pair, kernels, from, dst.ForConverter());
}

// The model writes into a copy of the destination, so a touched padding byte is a difference too.
testing::AssertionResult MatchesModel(const KernelSet& kernels, Picture src, const Picture& blank, bool flip = false)
{
    Picture expected = blank;
    ConvertByModel(src, expected, flip);
    Picture actual = blank;
    ConvertWith(kernels, src, actual, flip);
    if (auto same = SameBytes(actual, expected); !same)
        return same << " from " << Name(src) << " to " << Name(actual) << " with " << kernels.name;
    return testing::AssertionSuccess();
}

// Each level is a test of its own, and one that this processor lacks is skipped, so that ctest can report it as not
// run (see CMakeLists.txt).
constexpr const KernelSet* kLevels[] = {&imageconvert::SCALAR_KERNELS, &imageconvert::SSE2_KERNELS,
                                        &imageconvert::AVX2_KERNELS};

class KernelLevel : public testing::TestWithParam<const KernelSet*> {
protected:
    void SetUp() override
    {
        // Levels are compared by address, so the usable list has to point to the very objects
        // named in kLevels. A skip in SetUp also keeps the test body from running.
        if (std::ranges::find(UsableKernelSets(), &kernels) == UsableKernelSets().end())
            GTEST_SKIP() << "this processor lacks " << kernels.name;
    }

    // GoogleTest sets the parameter before it constructs the fixture, so the reference can be
    // bound here and is ready in SetUp.
    const KernelSet& kernels = *GetParam();
};

// The level's name becomes the end of the test's name, so it has to be unique and may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Levels, KernelLevel, testing::ValuesIn(kLevels),
                         [](const auto& level) { return std::string(level.param->name); });

TEST_P(KernelLevel, EveryPairMatchesTheModel)
{
    // Around the blocks of 2, 16 and 32 pixels; 18 rows take the narrow columns through several tiles.
    constexpr std::pair<int, int> SIZES[] = {{1, 1},  {1, 4},  {6, 1},  {2, 2},  {3, 3},   {14, 4}, {16, 2}, {17, 5},
                                             {18, 2}, {30, 4}, {32, 4}, {33, 2}, {34, 18}, {63, 3}, {64, 6}, {118, 4}};
    // The source's padding comes first, then the destination's. With padding on one side only, a
    // kernel that mixed up the two strides would be found out.
    constexpr std::pair<int, int> PADDINGS[] = {{0, 0}, {6, 0}, {0, 10}, {7, 7}};

    const std::vector<Conversion> conversions = SupportedConversions();
    // Guards against a shorter list passing unnoticed. With 16 sizes and 4 paddings, the 90 pairs
    // make 5760 cases for each level.
    ASSERT_EQ(conversions.size(), 90u);
    unsigned seed = 0;
    for (const Conversion& c : conversions) {
        for (const auto& [width, height] : SIZES) {
            for (const auto& [srcPadding, dstPadding] : PADDINGS) {
                // Source and destination get different seeds, so that bytes a kernel fails to
                // write are unlikely to pass for converted ones.
                const Picture src(c.src, width, height, {srcPadding}, Unit::Pixel, ++seed);
                const Picture dst(c.dst, width, height, {dstPadding}, c.DestinationUnit(), ++seed);
                ASSERT_TRUE(MatchesModel(kernels, src, dst));
            }
        }
    }
}

// The flag is set for each supported pair, and the model decides which of them turn the picture
// over and which ignore it. The number in the name is therefore not counted here. The heights
// cover an even and an odd number of rows.
TEST_P(KernelLevel, OnlyThreePairsFlip)
{
    for (const Conversion& c : SupportedConversions()) {
        for (const int height : {12, 5}) {
            const Picture dst(c.dst, 52, height, {4}, c.DestinationUnit(), 2);
            EXPECT_TRUE(MatchesModel(kernels, Picture(c.src, 52, height), dst, true));
        }
    }
}

// Noise seldom reaches the ends of the range, where 16-bit lanes would overflow.
TEST_P(KernelLevel, ExtremeValuesMatchTheModel)
{
    for (const Conversion& c : SupportedConversions()) {
        Picture src(c.src, 256, 16);
        Bytes bytes = src.Flatten();
        // 127 becomes 0 and 128 becomes 255, which keeps the irregular pattern of the noise but
        // leaves only the two ends of the range.
        for (uint8_t& byte : bytes)
            byte = byte < 128 ? 0 : 255;
        src.Assign(bytes);
        EXPECT_TRUE(MatchesModel(kernels, src, Picture(c.dst, 256, 16, {}, c.DestinationUnit())));
    }
}

TEST(Kernels, EachPairTakesItsChromaStridesFromTheRightEntry)
{
    for (const Conversion& c : SupportedConversions()) {
        const bool srcReads = c.ReadsSourceChromaStride();
        const bool dstReads = c.ReadsDestinationChromaStride();
        // A pair that reads a chroma stride gets one that does not follow from the luma's: padding
        // of 9 beside 4 in the source, and 11 beside 8 in the destination. Deriving the chroma
        // stride from the luma stride would then give wrong bytes.
        Picture src(c.src, 36, 6, {4, srcReads ? 9 : Padding::FOLLOWS});
        Picture dst(c.dst, 36, 6, {8, dstReads ? 11 : Padding::FOLLOWS}, c.DestinationUnit(), 2);
        Picture expected = dst;
        ConvertByModel(src, expected);

        CONVERT_PICTURE from = src.ForConverter();
        CONVERT_PICTURE to = dst.ForConverter();
        // Multiplying by false clears an entry that the pair is not meant to read, and the third
        // entries are cleared for all pairs. A kernel that relied on one of them would step by 0
        // and miss the expected bytes.
        from.stride[1] *= srcReads;
        to.stride[1] *= dstReads;
        from.stride[2] = to.stride[2] = 0;
        EXPECT_EQ(CONVERT_Process(MakeConverter(src, dst).get(), &from, &to), CONVERT_OK);
        EXPECT_TRUE(SameBytes(dst, expected)) << c.src.name << " to " << c.dst.name;
    }
}

TEST(Kernels, CopiesTakeAStrideBelowTheWidthAsContiguous)
{
    for (const Conversion& c : SupportedConversions()) {
        if (!c.TakesShortStrideAsTight())
            continue;
        for (const auto& [srcShort, dstShort] : {std::pair{true, true}, {true, false}, {false, true}}) {
            // A side that is to be given a short stride is built without padding, so its rows
            // really are contiguous. The other side keeps its padding and its true stride, which
            // must still be obeyed.
            Picture src(c.src, 36, 4, {srcShort ? 0 : 4});
            Picture dst(c.dst, 36, 4, {dstShort ? 0 : 6}, Unit::Pixel, 2);
            Picture expected = dst;
            ConvertByModel(src, expected);

            CONVERT_PICTURE from = src.ForConverter();
            CONVERT_PICTURE to = dst.ForConverter();
            // Both 0 and 35 are below the width of 36, and each must act as if it were 36. The
            // model has worked from the pictures, not from these altered records.
            from.stride[0] = srcShort ? 0 : from.stride[0];
            to.stride[0] = dstShort ? 35 : to.stride[0];
            EXPECT_EQ(CONVERT_Process(MakeConverter(src, dst).get(), &from, &to), CONVERT_OK);
            EXPECT_TRUE(SameBytes(dst, expected)) << c.src.name << " to " << c.dst.name;
        }
    }
}

TEST(Kernels, WorkedExamples)
{
    // Pictures of 2x2 pixels. A list that is shorter than its picture repeats.
    const struct {
        Format src;
        Bytes in;
        Format dst;
        // These are the exact results, not ideal ones: luma 235 with neutral chroma gives 253, not
        // 255. They also depend on the pair. RGB {255, 0, 0} has luma 81 in NV12 but 40 in
        // YUV420P, and the fourth byte of BGRA is 0 from YUV420P but 255 from YUYV. From the YUYV
        // rows 1 10 2 20 and 3 30 4 40, YUV420P takes the chroma of the upper row, 10 and 20, and
        // NV12 that of the lower, 30 and 40.
        Bytes out;
    } examples[] = {
        {YUV420P, {16, 16, 16, 16, 128, 128}, RGB, {0}},
        {YUV420P, {235, 235, 235, 235, 128, 128}, RGB, {253}},
        {YUV420P, {81, 81, 81, 81, 90, 240}, RGB, {253, 0, 0}},
        {YUV420P, {81, 81, 81, 81, 90, 240}, BGRA, {0, 0, 253, 0}},
        {NV12, {81, 81, 81, 81, 90, 240}, BGRA, {0, 0, 253, 0}},
        {YUYV, {81, 90, 81, 240}, BGRA, {0, 0, 253, 255}},
        {YUV420P, {81, 81, 81, 81, 240, 90}, RGB565, {0x00, 0xF8}},
        {YUYV, {81, 90, 81, 240}, RGB565, {0x1F, 0x00}},
        {YUYV, {1, 10, 2, 20, 3, 30, 4, 40}, YUV420P, {1, 2, 3, 4, 10, 20}},
        {YUYV, {1, 10, 2, 20, 3, 30, 4, 40}, NV12, {1, 2, 3, 4, 30, 40}},
        {NV12, {1, 2, 3, 4, 10, 20}, NV21, {1, 2, 3, 4, 20, 10}},
        {ARGB, {0, 255, 255, 255}, YUV420P, {235, 235, 235, 235, 128, 128}},
        {RGB, {255, 0, 0}, NV12, {81, 81, 81, 81, 90, 240}},
        {RGB, {255, 0, 0}, YUV420P, {40, 40, 40, 40, 110, 239}},
        {RGB565, {0x1F, 0x00}, ARGB, {255, 0, 0, 255}},
        {RGB565, {0x1F, 0x00}, YUV420P, {81, 81, 81, 81, 240, 90}},
        {ARGB, {9, 255, 0, 0}, RGB565, {0x1F, 0x00}},
        {RGB555, {0x00, 0x7C}, RGB, {249, 0, 0}},
        {RGB565, {0x00, 0xF8}, RGB555, {0x1F, 0x00}},
        {RGB555, {0x00, 0x7C}, RGB565, {0x1F, 0x00}},
        {RGB, {1, 2, 3}, BGRA, {3, 2, 1, 0}},
        {RGB, {1, 2, 3}, ARGB, {255, 1, 2, 3}},
        {ARGB, {9, 1, 2, 3}, BGRA, {3, 2, 1, 9}},
    };
    for (const auto& example : examples) {
        Picture src(example.src, 2, 2);
        Picture dst(example.dst, 2, 2, {}, Conversion{example.src, example.dst}.DestinationUnit());
        Picture expected = dst;
        // A list of {253, 0, 0} fills the 12 bytes of an RGB picture with four equal pixels.
        src.Assign(example.in);
        expected.Assign(example.out);
        // Goes through the public entry points, so the level is the one that the converter picks
        // on this processor.
        EXPECT_EQ(Convert(src, dst), CONVERT_OK);
        EXPECT_EQ(dst.Flatten(), expected.Flatten()) << example.src.name << " to " << example.dst.name;
    }
}

TEST(Kernels, TheWidestLevelOfTheProcessorIsChosen)
{
    // Only the two ends of the list are checked: the scalar set first and the widest last. Without
    // AVX2 the last must be SSE2, so the test counts on SSE2 being there.
    EXPECT_STREQ(UsableKernelSets().front()->name, "scalar");
    EXPECT_STREQ(UsableKernelSets().back()->name, __builtin_cpu_supports("avx2") ? "AVX2" : "SSE2");
}

} // namespace
} // namespace test
