/*
 * Turns an anomaly into a line of English by looking up its cause in a table of formats and
 * filling in its value. Each cause has at most one row, so the order of the rows does not matter.
 */
#include "diag/anomalytext.h"

namespace Korvel {
namespace {

struct CauseText {
    AnomalyCause cause;
    const char* format; // %d is the anomaly's value
};

using enum AnomalyCause;
constexpr CauseText kCauseTexts[] = {
    {DecodeCapability, "Insufficient decoding capability. You can only decode up to %d FPS"},
    {Network, "Network fluctuation reaches %d ms"},
    {RenderTime, "Rendering takes a long time"},
    {DecodeError, "Decoding error"},
    {RenderError, "An error occurred while rendering"},
    {Timestamp, "Frame timestamp is abnormal"},
    {FrameLength, "Frame length is incorrect"},
    {HeaderCheck, "Failed to verify the frame header"},
    {DataCheck, "Failed to verify the frame data"},
    {HeaderMissing, "Missing frame header data"},
    {UnknownError, "Unknown error"},
    {FrameLoss, "Frame loss"},
    {Watermark, "Abnormal watermark frame verification"},
    {StreamUnsupported, "Stream not supported"},
    {FrameIncomplete, "Incomplete frame data"},
    {Decryption, "Failed to decrypt the frame"},
    {EncodingData, "Abnormal frame encoding data"},
};

} // namespace

ShortText FormatAnomalyText(const DiagAnomaly& anomaly)
{
    ShortText text;
    const auto found = std::ranges::find(kCauseTexts, anomaly.cause, &CauseText::cause);
    // A cause without a row, such as None or AuxiliaryTime, leaves the text empty. Network with a
    // value of 240 gives "Network fluctuation reaches 240 ms"; a format without %d makes no use of
    // the value.
    if (found != std::end(kCauseTexts))
        text.Append(found->format, anomaly.value);
    return text;
}

} // namespace Korvel
