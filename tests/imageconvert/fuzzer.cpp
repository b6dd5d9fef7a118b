// A libFuzzer target over sizes, strides and formats, on pictures with no byte to spare. 'make fuzz' runs it.
#include "model.h"

#include "adapter.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

namespace test {
namespace {

constexpr int MAX_WIDTH = 200;
constexpr int MAX_HEIGHT = 40;
constexpr int MAX_PADDING = 40;

// libFuzzer treats an abort as a crash and keeps the input that led to it. Unlike assert, this
// check does not vanish when NDEBUG is defined.
void Require(bool condition)
{
    if (!condition)
        std::abort();
}

const Format& AnyFormat(FuzzedDataProvider& input)
{
    return FORMATS[input.ConsumeIntegralInRange<size_t>(0, std::size(FORMATS) - 1)];
}

Picture AnyPicture(FuzzedDataProvider& input, const Format& format, int width, int height, Unit unit,
                   bool ownChromaStride = false)
{
    Padding padding{input.ConsumeIntegralInRange(0, MAX_PADDING)};
    // Chroma padding of its own is drawn only for a pair that reads such a stride; otherwise the
    // default of Padding stands.
    if (ownChromaStride)
        padding.chroma = input.ConsumeIntegralInRange(0, MAX_PADDING);
    return {format, width, height, padding, unit, input.ConsumeIntegral<uint8_t>()};
}

// Any size, odd and empty ones too, through the converter and at every SIMD level, against the model.
void FuzzConverter(FuzzedDataProvider& input)
{
    // Braces evaluate their elements from left to right, so the same input gives the same source
    // and destination format with any compiler.
    const Conversion c{AnyFormat(input), AnyFormat(input)};
    const int width = input.ConsumeIntegralInRange(0, MAX_WIDTH);
    const int height = input.ConsumeIntegralInRange(0, MAX_HEIGHT);
    Picture src = AnyPicture(input, c.src, width, height, Unit::Pixel, c.ReadsSourceChromaStride());
    // The model and each run write to their own copy of this picture. Its padding is compared too,
    // so a byte written outside the rows shows.
    const Picture blank =
        AnyPicture(input, c.dst, width, height, c.DestinationUnit(), c.ReadsDestinationChromaStride());
    CONVERT_PICTURE from = src.ForConverter();
    from.flip = input.ConsumeBool();
    // Only a source without padding can have its stride lowered, as its rows really are contiguous
    // and the model's result stays valid. At a width of 10, the stride 10 may become 3, 0 or
    // negative.
    if (c.TakesShortStrideAsTight() && from.stride[0] == width)
        from.stride[0] = input.ConsumeIntegralInRange(INT32_MIN, width);

    Picture expected = blank;
    // For an unsupported pair the expected picture stays blank, so the comparison below demands
    // that nothing was written.
    if (c.IsSupported())
        ConvertByModel(src, expected, from.flip);

    const CONVERT_PARAM param{width, height, c.src.code, c.dst.code};
    CONVERT_HANDLE* handle = nullptr;
    Picture actual = blank;
    const CONVERT_PICTURE to = actual.ForConverter();
    Require((CONVERT_Create(&handle, &param) == CONVERT_OK) == c.IsSupported());
    // Called even when creation was refused, since processing has to refuse as well. The handle is
    // destroyed in both cases.
    Require((CONVERT_Process(handle, &from, &to) == CONVERT_OK) == c.IsSupported());
    Require(actual.Flatten() == expected.Flatten());
    CONVERT_Destroy(handle);

    // The run above leaves the choice of level to the converter. Here each level that the
    // processor can run is named and held to the same expected bytes.
    if (const imageconvert::Pair* pair = imageconvert::FindPair(c.src.code, c.dst.code)) {
        for (const imageconvert::KernelSet* kernels : imageconvert::UsableKernelSets()) {
            actual = blank;
            ConvertPicture(*pair, *kernels, from, actual.ForConverter());
            Require(actual.Flatten() == expected.Flatten());
        }
    }
}

// Whatever handle can be created must process pictures of its sizes.
void FuzzScaleHandle(FuzzedDataProvider& input)
{
    const Conversion c{AnyFormat(input), AnyFormat(input)};
    const bool resizes = input.ConsumeBool();
    SCALE_PARAM p{};
    p.srcWidth = p.srcStride = input.ConsumeIntegralInRange(0, MAX_WIDTH);
    p.srcHeight = input.ConsumeIntegralInRange(0, MAX_HEIGHT);
    // Sizes drawn separately would seldom be equal, so one bit decides whether the destination
    // takes the source's size. The same-size cases below are reached mainly through this.
    p.dstWidth = p.dstStride = resizes ? input.ConsumeIntegralInRange(0, MAX_WIDTH) : p.srcWidth;
    p.dstHeight = resizes ? input.ConsumeIntegralInRange(0, MAX_HEIGHT) : p.srcHeight;
    p.flags = input.ConsumeBool() ? SCALE_BILINEAR : SCALE_FAST_BILINEAR;
    p.srcFormat = c.src.scaleCode;
    p.dstFormat = c.dst.scaleCode;
    p.onlyY = input.ConsumeBool();
    SCALE_HANDLE* handle = SCALE_Create(&p);
    // Refusing the parameters is a valid outcome, and there is nothing to process then.
    if (!handle)
        return;

    const bool sameSize = p.srcWidth == p.dstWidth && p.srcHeight == p.dstHeight;
    const bool copies = sameSize && c.src == c.dst;
    const Unit srcUnit = copies ? UnitOfCopy(c.src) : Unit::Pixel;
    // The pictures have no spare bytes, so the unit has to suit the path taken. A copy uses one
    // unit on both sides, and a conversion at equal size uses that of its pair. With a change of
    // size, the unit is that of YUV420P to the destination format, whatever the source is.
    const Unit dstUnit = copies ? srcUnit : Conversion{sameSize ? c.src : YUV420P, c.dst}.DestinationUnit();
    Picture src = AnyPicture(input, c.src, p.srcWidth, p.srcHeight, srcUnit);
    Picture dst = AnyPicture(input, c.dst, p.dstWidth, p.dstHeight, dstUnit);
    const SCALE_PICTURE from = src.ForScaler();
    SCALE_PICTURE to = dst.ForScaler();
    Require(SCALE_Process(handle, &from, &to) == SCALE_OK);
    SCALE_Destroy(handle);
}

// Any format code and filter, and sizes that are either small or absurd.
void FuzzCreation(FuzzedDataProvider& input)
{
    const auto size = [&] {
        // Gives either 2147418112 to 2147483647 or -128 to 127, so zero and negative sizes occur,
        // as do sizes whose products exceed 32 bits.
        return input.ConsumeBool() ? INT32_MAX - input.ConsumeIntegral<uint16_t>() : input.ConsumeIntegral<int8_t>();
    };
    const auto code = [&] { return int32_t(input.ConsumeIntegral<int8_t>()); };
    const SCALE_PARAM param{size(), size(), size(), size(), size(), size(), code(), code(), code(), code()};
    // The result goes straight on, including the null of a refused creation.
    SCALE_Destroy(SCALE_Create(&param));
}

} // namespace
} // namespace test

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    // The choice is drawn from the input itself, so a saved input leads to the same function
    // again.
    input.PickValueInArray({test::FuzzConverter, test::FuzzScaleHandle, test::FuzzCreation})(input);
    return 0;
}
