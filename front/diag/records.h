// What one port's diagnostics collect and find.
#pragma once

#include <cstdint>
#include <vector>
#include "util/timestamp.h"

namespace Korvel {

enum class CurveType : int32_t {
    AuxiliaryTime = 0,
    RenderInterval = 1,
    FlowSentInterval = 2,
    RenderTime = 3,
};

enum class AnomalyType : int32_t {
    None = 0,
    Unsmooth = 1,
    SkipFrames = 2,
};

enum class AnomalyCause : int32_t {
    None = 0,
    // Of unsmooth playback.
    DecodeCapability = 1,
    Network = 2,
    RenderTime = 3,
    AuxiliaryTime = 4,
    // Of skipped frames.
    DecodeError = 5,
    RenderError = 6,
    // Of skipped frames, from the player's stream error codes.
    Timestamp = 7,
    FrameLength = 8,
    HeaderCheck = 9,
    DataCheck = 10,
    HeaderMissing = 11,
    UnknownError = 12,
    FrameLoss = 13,
    Watermark = 14,
    StreamError9 = 15,
    StreamUnsupported = 16,
    FrameIncomplete = 17,
    StreamError12 = 18,
    Decryption = 19,
    EncodingData = 20,
    OtherStreamError = 21,
};

struct StatSample {
    int32_t index; // counts the samples of its own kind, from 0
    int32_t valueMs;
    int32_t frameSeq;
    TimeStamp time;
};

// An error that the player reported.
struct StatEvent {
    AnomalyCause cause;
    int32_t frameSeq;
    TimeStamp time;
};

struct DiagAnomaly {
    int32_t index; // of the rendering-interval sample
    AnomalyCause cause;
    AnomalyType type;
    int32_t frameSeq;
    int32_t value; // the number that the cause's text prints
    TimeStamp time;
};

// A rendering-interval sample with what was found in it.
struct CurvePoint {
    AnomalyCause cause;
    AnomalyType type;
    int32_t value;
    StatSample sample;
};

// The result of one pass of the analysis. Its lists are oldest first.
struct QoeSnapshot {
    int32_t max = 0, min = 0, average = 0;    // of samples
    int32_t skipCount = 0, unsmoothCount = 0; // since the port was opened
    int32_t newAnomalies = 0;                 // in this pass
    CurveType curveType = CurveType::AuxiliaryTime;
    std::vector<CurvePoint> points;
    std::vector<DiagAnomaly> anomalies;
    std::vector<StatSample> samples; // of the chosen curve
};

// Fewer samples than this make no curve: nothing is classified or drawn.
inline constexpr size_t kMinCurveSamples = 2;

} // namespace Korvel
