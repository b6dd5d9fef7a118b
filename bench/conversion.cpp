// Conversion of 1920x1080 pictures on one thread, against libyuv and libswscale, and the AVX2 kernels against the
// SSE2 ones, which every test passes with, so that only a ratio shows a set of kernels that has lost its speed.
#include "measure.h"

#include "adapter.h"

#include <imageconvert/convert.h>

#include <libyuv.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <random>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int WIDTH = 1920;
constexpr int HEIGHT = 1080;
constexpr int ALIGNMENT = 64;

constexpr double AS_FAST = 1.0;
constexpr double AT_MOST_TWICE = 2.0;
// A 1080p picture streams megabytes, and after one call its time still depends on whose call came before.
constexpr std::chrono::microseconds WARM_UP{2000};

// Indexed by CONVERT_FORMAT.
constexpr AVPixelFormat PEER_FORMATS[CONVERT_FORMAT_COUNT] = {
    AV_PIX_FMT_ARGB, AV_PIX_FMT_BGRA,   AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUYV422, AV_PIX_FMT_RGB565,
    AV_PIX_FMT_NV12, AV_PIX_FMT_RGB555, AV_PIX_FMT_BGR24, AV_PIX_FMT_NV21,    AV_PIX_FMT_RGBA,
};

using bench::Require;

// Rows without padding, filled with noise.
struct Picture {
    explicit Picture(int format)
    {
        const int size = av_image_alloc(data, pitches, WIDTH, HEIGHT, PEER_FORMATS[format], ALIGNMENT);
        Require(size > 0, "allocate a picture");
        memory.reset(data[0]);
        std::generate_n(data[0], size, std::minstd_rand());
    }

    CONVERT_PICTURE Record(bool strideInBytes) const
    {
        const int stride = strideInBytes ? pitches[0] : WIDTH;
        return {{data[0], data[1], data[2]}, {WIDTH}, {HEIGHT}, {stride, pitches[1], pitches[2]}, 0};
    }

    uint8_t* data[4]{};
    int pitches[4]{};
    std::unique_ptr<uint8_t, decltype(&av_free)> memory{nullptr, av_free};
};

// One pair of formats. All contenders work on the same two pictures.
class Race {
public:
    Race(int srcFormat, int dstFormat)
        : m_name(std::string(av_get_pix_fmt_name(PEER_FORMATS[srcFormat])) + " to " +
                 av_get_pix_fmt_name(PEER_FORMATS[dstFormat])),
          m_pair(imageconvert::FindPair(srcFormat, dstFormat)), m_src(srcFormat), m_dst(dstFormat),
          m_dstStrideInBytes(srcFormat == CONVERT_FORMAT_YUV420P &&
                             (dstFormat == CONVERT_FORMAT_RGB || dstFormat == CONVERT_FORMAT_BGR24))
    {
        Require(m_pair != nullptr, "find the pair");
        const CONVERT_PARAM param{WIDTH, HEIGHT, srcFormat, dstFormat};
        CONVERT_HANDLE* converter = nullptr;
        Require(CONVERT_Create(&converter, &param) == CONVERT_OK, "create a converter");
        m_converter.reset(converter);
        m_context.reset(sws_getContext(WIDTH, HEIGHT, PEER_FORMATS[srcFormat], WIDTH, HEIGHT, PEER_FORMATS[dstFormat],
                                       SWS_FAST_BILINEAR, nullptr, nullptr, nullptr));
        Require(m_context != nullptr, "create a libswscale context");
    }

    void AgainstSwscale(bench::Plan plan, double target) const
    {
        Against("libswscale", plan, target, [this] {
            sws_scale(m_context.get(), m_src.data, m_src.pitches, 0, HEIGHT, m_dst.data, m_dst.pitches);
        });
    }

    void AgainstLibyuv(bench::Plan plan, decltype(&libyuv::I420ToARGB) convert) const
    {
        Against("libyuv", plan, AS_FAST, [&] {
            convert(m_src.data[0], m_src.pitches[0], m_src.data[1], m_src.pitches[1], m_src.data[2], m_src.pitches[2],
                    m_dst.data[0], m_dst.pitches[0], WIDTH, HEIGHT);
        });
    }

    // As CONVERT_Process converts, with a set of kernels of the caller's choosing. Without a target the ratio is only
    // shown.
    void KernelsAgainst(const imageconvert::KernelSet& ours, const imageconvert::KernelSet& peer, bench::Plan plan,
                        std::optional<double> target) const
    {
        const CONVERT_PICTURE src = m_src.Record(false);
        const CONVERT_PICTURE dst = m_dst.Record(m_dstStrideInBytes);
        const auto [oursTime, peerTime] = bench::MedianTimes(
            plan, [&] { ConvertPicture(*m_pair, ours, src, dst); }, [&] { ConvertPicture(*m_pair, peer, src, dst); });
        const std::string work = m_name + ", " + ours.name;
        const std::string peerName = std::string(peer.name) + " kernels";
        if (target)
            bench::PrintRow({work, oursTime, peerName, peerTime, *target});
        else
            bench::PrintFigure(work, oursTime, peerName, peerTime);
    }

private:
    template <typename Peer>
    void Against(const char* name, bench::Plan plan, double target, Peer peer) const
    {
        const CONVERT_PICTURE src = m_src.Record(false);
        const CONVERT_PICTURE dst = m_dst.Record(m_dstStrideInBytes);
        const auto korvel = [&] { Require(CONVERT_Process(m_converter.get(), &src, &dst) == CONVERT_OK, "convert"); };
        const auto [ours, theirs] = bench::MedianTimes(plan, korvel, peer);
        bench::PrintRow({m_name, ours, name, theirs, target});
    }

    std::string m_name;
    const imageconvert::Pair* m_pair;
    Picture m_src;
    Picture m_dst;
    bool m_dstStrideInBytes;
    std::unique_ptr<CONVERT_HANDLE, decltype(&CONVERT_Destroy)> m_converter{nullptr, CONVERT_Destroy};
    std::unique_ptr<SwsContext, decltype(&sws_freeContext)> m_context{nullptr, sws_freeContext};
};

bool IsSupported(int src, int dst)
{
    if (src == CONVERT_FORMAT_RGBA)
        return dst == CONVERT_FORMAT_YUV420P;
    return src != CONVERT_FORMAT_BGR24 && dst != CONVERT_FORMAT_RGBA && (src != dst || src != CONVERT_FORMAT_RGB555);
}

void RaceMainPairs()
{
    // libyuv names a format by its bits from the highest down, so its ARGB is our BGRA and its RGB24 our BGR24.
    constexpr std::pair<CONVERT_FORMAT, decltype(&libyuv::I420ToARGB)> DESTINATIONS[] = {
        {CONVERT_FORMAT_BGRA, libyuv::I420ToARGB},
        {CONVERT_FORMAT_BGR24, libyuv::I420ToRGB24},
        {CONVERT_FORMAT_YUYV422, libyuv::I420ToYUY2},
    };
    constexpr bench::Plan PLAN{.rounds = 301, .warmUp = WARM_UP};

    bench::PrintHeading("Conversion, 1920x1080: the main pairs");
    for (const auto& [format, peer] : DESTINATIONS) {
        const Race race(CONVERT_FORMAT_YUV420P, format);
        race.AgainstLibyuv(PLAN, peer);
        race.AgainstSwscale(PLAN, AS_FAST);
    }
}

// Pairs that video takes most, each way between YUV and RGB, where AVX2 takes half the time or less. The third only
// interleaves bytes and streams 3 MB in and 4 MB out, so it gains less, 0.78 to 0.94 times in runs here, and its ratio
// is only shown.
void RaceKernelLevels()
{
    constexpr double WELL_BELOW_SSE2 = 0.75;
    constexpr struct {
        CONVERT_FORMAT src;
        CONVERT_FORMAT dst;
        std::optional<double> target;
    } PAIRS[] = {
        {CONVERT_FORMAT_YUV420P, CONVERT_FORMAT_BGRA, WELL_BELOW_SSE2},
        {CONVERT_FORMAT_YUV420P, CONVERT_FORMAT_BGR24, WELL_BELOW_SSE2},
        {CONVERT_FORMAT_YUV420P, CONVERT_FORMAT_YUYV422, std::nullopt},
        {CONVERT_FORMAT_NV12, CONVERT_FORMAT_BGRA, WELL_BELOW_SSE2},
        {CONVERT_FORMAT_BGRA, CONVERT_FORMAT_YUV420P, WELL_BELOW_SSE2},
    };
    constexpr bench::Plan PLAN{.rounds = 301, .warmUp = WARM_UP};

    bench::PrintHeading("Conversion, 1920x1080: AVX2 kernels and SSE2");
    if (imageconvert::UsableKernelSets().back() != &imageconvert::AVX2_KERNELS) {
        std::printf("this processor lacks AVX2, so its kernels are not timed\n");
        return;
    }
    for (const auto& [src, dst, target] : PAIRS)
        Race(src, dst).KernelsAgainst(imageconvert::AVX2_KERNELS, imageconvert::SSE2_KERNELS, PLAN, target);
}

void RaceAllPairs()
{
    bench::PrintHeading("Conversion, 1920x1080: all pairs");
    for (int src = 0; src < CONVERT_FORMAT_COUNT; ++src) {
        for (int dst = 0; dst < CONVERT_FORMAT_COUNT; ++dst) {
            if (IsSupported(src, dst))
                Race(src, dst).AgainstSwscale({.rounds = 31, .warmUp = WARM_UP}, AT_MOST_TWICE);
        }
    }
}

} // namespace

int main()
{
    av_log_set_level(AV_LOG_QUIET);
    RaceMainPairs();
    RaceKernelLevels();
    RaceAllPairs();
}
