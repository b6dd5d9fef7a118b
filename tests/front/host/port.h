#pragma once

#include "front/host/library.h"

namespace test {

// Opens a diagnostics port and plays a stream into it. The port stays open until Close, or until the library goes.
//
// Nothing is analysed before Show chooses a curve, so what is played before that is seen in a single pass.
class Port {
public:
    static constexpr int32_t kNormalMs = 40;
    // Every statistic carries this time: 2024-03-07 08:09:10.
    static constexpr SYSTEMTIME kTime{2024, 3, 4, 7, 8, 9, 10, 45};

    // Each of these throws when the library refuses the call.
    Port(const Library& library, uint32_t number, HWND window);
    void Show(KorvelCurve curve) const;
    void ReportTo(const std::filesystem::path& path) const;
    void Close() const;

    // Sends a statistic about the frame that is to be shown next.
    void Send(KorvelStatistic type, int64_t value) const;
    void SendMs(KorvelStatistic type, int32_t milliseconds) const { Send(type, int64_t{milliseconds} * 1000); }

    // Shows frames, each of them intervalMs after the one before.
    void Play(int frames, int32_t intervalMs = kNormalMs);
    // Shows the last frame again, as many times.
    void Repeat(int times, int32_t intervalMs = kNormalMs);
    // Sends samples of one kind, for the curves that Play does not feed.
    void SendMany(KorvelStatistic type, int count, int32_t milliseconds) const;
    // Leaves frames out. A negative count shows frames again.
    void Drop(int frames) { m_nextFrame += frames; }

private:
    const Library& m_library;
    const uint32_t m_number;
    int32_t m_nextFrame = 1;
};

// Sends samples of one kind to a port that something else opened, such as the configuration watcher.
void SendSamples(const Library& library, uint32_t port, KorvelStatistic type, int count, int32_t milliseconds);

} // namespace test
