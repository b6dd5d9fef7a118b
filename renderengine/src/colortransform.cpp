/*
 * Computes the numbers a video shader needs to turn YCbCr samples into a display's RGB.
 * MakeColorTransformConstData gathers them: offsets from the bit depth, a YCbCr matrix from the
 * picture's format, a gamut matrix from the two sets of primaries, and a luminance scale from the
 * transfer function. Gamut work is done in double and narrowed to float at the end.
 */
#include "colortransform.h"

#include <cstddef>

namespace render {
namespace {

using Row3 = std::array<double, 3>;
using Matrix3 = std::array<Row3, 3>;

// z is 1 - x - y, and y must not be zero. D65 gives an XYZ of about (0.950, 1, 1.089).
struct Chromaticity {
    double x, y;
    // At luminance 1.
    Row3 XYZ() const { return {x / y, 1, (1 - x - y) / y}; }
};

struct Chromaticities {
    Chromaticity red, green, blue, white;
};

constexpr Chromaticity kD65{0.31271, 0.32902};

// From PRIMARIES_SMPTE_170M on.
constexpr Chromaticities ColorPrimariesTable[] = {
    {{0.63, 0.34}, {0.31, 0.595}, {0.155, 0.07}, kD65},             // SMPTE 170M
    {{0.64, 0.33}, {0.29, 0.6}, {0.15, 0.06}, kD65},                // BT.601, 625 lines
    {{0.64, 0.33}, {0.3, 0.6}, {0.15, 0.06}, kD65},                 // BT.709
    {{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}, kD65},          // BT.2020
    {{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}, kD65},              // P3
    {{0.67, 0.33}, {0.21, 0.71}, {0.14, 0.08}, {0.31006, 0.31616}}, // BT.470 System M
};

double Dot(const Row3& a, const Row3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Matrix3 Transpose(const Matrix3& m)
{
    return {{{m[0][0], m[1][0], m[2][0]}, {m[0][1], m[1][1], m[2][1]}, {m[0][2], m[1][2], m[2][2]}}};
}

// The cyclic indices already carry the cofactors' signs. The determinant must not be zero, which
// holds for primaries that do not lie on one line.
Matrix3 Inverse(const Matrix3& m)
{
    Matrix3 cofactors{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j)
            cofactors[i][j] = m[(i + 1) % 3][(j + 1) % 3] * m[(i + 2) % 3][(j + 2) % 3] -
                              m[(i + 1) % 3][(j + 2) % 3] * m[(i + 2) % 3][(j + 1) % 3];
    const double determinant = Dot(m[0], cofactors[0]);
    for (Row3& row : cofactors)
        for (double& value : row)
            value /= determinant;
    return Transpose(cofactors);
}

// As in SMPTE RP 177: each primary is weighted so that the three add up to white.
Matrix3 MakeRGBToXYZMatrix(const Chromaticities& row)
{
    Matrix3 matrix = Transpose({row.red.XYZ(), row.green.XYZ(), row.blue.XYZ()});
    const Matrix3 inverse = Inverse(matrix);
    // The inverse times white gives each primary's weight, so it has to be taken before the
    // columns are scaled. As every column starts with luminance 1, the middle row ends up as the
    // weights: about 0.213, 0.715 and 0.072 for BT.709.
    for (size_t primary = 0; primary < 3; ++primary)
        for (Row3& component : matrix)
            component[primary] *= Dot(inverse[primary], row.white.XYZ());
    return matrix;
}

Mat4 MakeWhitePoint(int bits)
{
    float black = 0.0625f, neutral = 0.5f;
    if (bits == 8 || bits == 10 || bits == 12) {
        // Scales an 8-bit level to the sample's depth, then to 0..1: level 16 is 16 / 255 = 0.0627
        // in 8 bits and 64 / 1023 = 0.0626 in 10.
        const auto level = [bits](int of256) {
            return static_cast<float>(of256 << (bits - 8)) / static_cast<float>((1 << bits) - 1);
        };
        black = level(16);
        neutral = level(128);
    }
    return {{{1, 0, 0, -black}, {0, 1, 0, -neutral}, {0, 0, 1, -neutral}, {0, 0, 0, 1}}};
}

// Expects the offsets to be taken away already. The luma factor is 255 / 219, so 8-bit white, (235
// - 16) / 255, becomes 1.
constexpr Mat4 LimitedRangeToRGB(float rv, float gu, float gv, float bu)
{
    constexpr float y = 1.16438353f;
    return {{{y, 0, rv, 0}, {y, gu, gv, 0}, {y, bu, 0, 0}, {0, 0, 0, 1}}};
}

Mat4 MakeColorspace(ColorMatrix matrix)
{
    switch (matrix) {
    case MATRIX_BT709:
        return LimitedRangeToRGB(1.79274106f, -0.21324861f, -0.532909334f, 2.11240172f);
    case MATRIX_BT2020:
        // The green coefficients are smaller than the standard's. They stay, so that pictures look as they did.
        return LimitedRangeToRGB(1.6786741f, -0.127007097f, -0.440987676f, 2.14177227f);
    // Every other matrix value is treated as BT.601.
    default:
        return LimitedRangeToRGB(1.59602678f, -0.391762286f, -0.812967658f, 2.01723218f);
    }
}

float ReferenceLuminance(ColorTransfer transfer)
{
    return transfer == TRANSFER_PQ ? 10000.0f : transfer == TRANSFER_HLG ? 1000.0f : 100.0f;
}

} // namespace

Mat4 MakeGamutMatrix(ColorPrimaries source, ColorPrimaries display)
{
    Mat4 gamut = DiagonalMat4(1);
    if (source == display || !IsKnown(source) || !IsKnown(display))
        return gamut;

    const auto toXYZ = [](ColorPrimaries primaries) {
        // The table is indexed by distance from the first listed value, so its rows must keep the
        // enum's order.
        return MakeRGBToXYZMatrix(ColorPrimariesTable[primaries - PRIMARIES_SMPTE_170M]);
    };
    // Transposing turns the source's columns into rows, so that Dot can multiply row by column.
    // Between two sets with the same white, each row of the product adds up to 1, and white stays
    // white.
    const Matrix3 fromXYZ = Inverse(toXYZ(display)), sourceColumns = Transpose(toXYZ(source));
    for (size_t i = 0; i < 3; ++i) {
        const auto entry = [&](size_t j) { return static_cast<float>(Dot(fromXYZ[i], sourceColumns[j])); };
        gamut[i] = {entry(0), entry(1), entry(2), 0};
    }
    return gamut;
}

ColorTransformConstData MakeColorTransformConstData(const ColorFormat& picture, ColorPrimaries displayPrimaries,
                                                    uint32_t displayPeakLuminance, int bits)
{
    // A display peak of 500 gives a scale of 0.05 for PQ, 0.5 for HLG and 5 for the rest.
    return {
        {MakeWhitePoint(bits), MakeColorspace(picture.matrix), MakeGamutMatrix(picture.primaries, displayPrimaries)},
        {static_cast<float>(displayPeakLuminance) / ReferenceLuminance(picture.transfer), 1, 1, 1}};
}

} // namespace render
