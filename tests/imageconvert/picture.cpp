/*
 * Builds pictures with one buffer for each plane, filled with repeatable noise, and describes them
 * to the library in its own records. The constructor settles two figures for each plane: a stride
 * in the caller's unit, which goes into the records, and a pitch in bytes, by which At finds a
 * row.
 */
#include "picture.h"

#include <algorithm>
#include <random>

namespace test {

Picture::Picture(const Format& format, int width, int height, Padding padding, Unit unit, unsigned seed)
    : m_format(format), m_width(width), m_height(height)
{
    std::minstd_rand noise(seed);
    const auto addPlane = [&](int rowBytes, int rows, int stride, int strideUnit) {
        // The count of planes so far is the index of the new one, so both figures must be stored
        // before push_back. RGB of 10 by 4 with 4 pixels of padding has stride 14, pitch 42 and 3
        // * 42 + 30 = 156 bytes.
        m_strides[m_planes.size()] = stride;
        m_pitches[m_planes.size()] = stride * strideUnit;
        // Never empty, for a plane without samples is still not a null one.
        Bytes plane(std::max(rows > 0 ? (rows - 1) * stride * strideUnit + rowBytes : 0, 1));
        std::generate(plane.begin(), plane.end(), [&] { return uint8_t(noise() >> 8); });
        m_planes.push_back(std::move(plane));
    };

    const int rowBytes = width * format.pixelBytes;
    const int strideUnit = unit == Unit::Pixel ? format.pixelBytes : 1;
    addPlane(rowBytes, height, rowBytes / strideUnit + padding.first, strideUnit);

    const int chromaPlanes = format.planeCount - 1;
    for (int plane = 0; plane < chromaPlanes; ++plane) {
        // Width 11 gives 5 bytes in each of two planes, or 10 in a single interleaved one.
        const int chromaBytes = width / 2 * 2 / chromaPlanes;
        const bool follows = padding.chroma == Padding::FOLLOWS;
        addPlane(chromaBytes, height / 2, follows ? m_strides[0] / chromaPlanes : chromaBytes + padding.chroma, 1);
    }
}

Bytes Picture::Flatten() const
{
    Bytes flat;
    for (const Bytes& plane : m_planes)
        flat.insert(flat.end(), plane.begin(), plane.end());
    return flat;
}

void Picture::Assign(const Bytes& flat)
{
    // Runs on from plane to plane. The list must not be empty, for its size is the divisor.
    size_t next = 0;
    for (Bytes& plane : m_planes)
        std::generate(plane.begin(), plane.end(), [&] { return flat[next++ % flat.size()]; });
}

CONVERT_PICTURE Picture::ForConverter()
{
    // The record points into this picture's own buffers, so it must not outlive the picture.
    // Planes that the format lacks stay null with stride 0.
    CONVERT_PICTURE picture{.data = {}, .width = {m_width}, .height = {m_height}, .stride = {}, .flip = 0};
    for (size_t plane = 0; plane < m_planes.size(); ++plane) {
        picture.data[plane] = m_planes[plane].data();
        picture.stride[plane] = m_strides[plane];
    }
    return picture;
}

SCALE_PICTURE Picture::ForScaler()
{
    const CONVERT_PICTURE p = ForConverter();
    return {{p.data[0], p.data[1], p.data[2]}, {p.stride[0], p.stride[1], p.stride[2]}};
}

} // namespace test
