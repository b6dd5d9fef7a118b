/*
 * Drives one numbered port through the library's exports and turns a result other than KORVEL_OK
 * into an exception that names the call. The constructor hands over the window before it opens the
 * port. Play advances the frame number after each statistic, so a Send between two Plays carries
 * the number of the frame still to come.
 */
#include "front/host/port.h"

#include <stdexcept>

namespace test {
namespace {

void Require(int32_t result, const char* what)
{
    if (result != KORVEL_OK)
        throw std::runtime_error(what + (" gave " + std::to_string(result)));
}

} // namespace

Port::Port(const Library& library, uint32_t number, HWND window) : m_library(library), m_number(number)
{
    Require(m_library.SetDiagHwnd(m_number, window), "SetDiagHwnd");
    Require(m_library.OpenDiag(m_number), "OpenDiag");
}

void Port::Show(KorvelCurve curve) const
{
    Require(m_library.OverlayCurve(m_number, curve), "OverlayCurve");
}

void Port::ReportTo(const std::filesystem::path& path) const
{
    // The UTF-8 string is a temporary that lives until the end of this statement, so the pointer
    // is valid only during the call.
    Require(m_library.ExportReport(m_number, reinterpret_cast<const char*>(path.u8string().c_str())), "ExportReport");
}

void Port::Close() const
{
    Require(m_library.CloseDiag(m_number), "CloseDiag");
}

void Port::Send(KorvelStatistic type, int64_t value) const
{
    Require(m_library.SendStatisticMessage(m_number, type, value, m_nextFrame, 0, &kTime), "SendStatisticMessage");
}

void Port::Play(int frames, int32_t intervalMs)
{
    for (int i = 0; i < frames; ++i, ++m_nextFrame)
        SendMs(KORVEL_STAT_RENDER_INTERVAL, intervalMs);
}

void Port::Repeat(int times, int32_t intervalMs)
{
    for (int i = 0; i < times; ++i) {
        // At a next frame of 5, this steps back to 4; Play then sends 4 again and leaves the
        // counter at 5, where it was.
        Drop(-1);
        Play(1, intervalMs);
    }
}

void Port::SendMany(KorvelStatistic type, int count, int32_t milliseconds) const
{
    for (int i = 0; i < count; ++i)
        SendMs(type, milliseconds);
}

// Numbers its frames from 0 and passes no time, where a Port counts from 1 and sends kTime.
void SendSamples(const Library& library, uint32_t port, KorvelStatistic type, int count, int32_t milliseconds)
{
    for (int frame = 0; frame < count; ++frame)
        Require(library.SendStatisticMessage(port, type, int64_t{milliseconds} * 1000, frame, 0, nullptr),
                "SendStatisticMessage");
}

} // namespace test
