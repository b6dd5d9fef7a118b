// The lines that failures print. Their spelling and their missing line breaks are as hosts know them.
#pragma once

#include <cstdio>

namespace imageconvert {

namespace message {

// The scale handle's limit is 2 for each width, height and stride, so negative values end here
// too.
constexpr char SIZE_TOO_SMALL[] = "[Error: Input/Output buffer width/height/stride should larger than 1]";
constexpr char SIZE_ODD[] = "[Error: Input/Output buffer width/height should be even number]\n";
// A stride equal to the width is accepted.
constexpr char STRIDE_TOO_SMALL[] = "[Error: Input/Output buffer width larger than stride]\n";
constexpr char NO_MEMORY_FOR_SCALE_HANDLE[] = "[Error: Can not malloc memory for handle]\n";
// Serves two cases: a picture too large by FindFault's estimate, before anything is allocated, and
// a temporary picture whose allocation failed.
constexpr char NO_MEMORY_FOR_BUFFER[] = "[Error: Temp buffer alloc Failed]\n";
constexpr char LUMA_ONLY_FORMATS[] = "[Error: scale only y, just supported with:\n"
                                     "\tsrc_format(PIX_FMT_YUV420P | PIX_FMT_NV12)\n"
                                     "\tdst_format(PIX_FMT_YUV420P | PIX_FMT_NV12)]\n";
constexpr char NO_CONTEXT[] = "[Error:Cannot initialize the conversion context]\n";
constexpr char NO_SCALE_HANDLE[] = "[Error: Scale Handler is empty]\n";
// Only the pointers of plane 0 are compared.
constexpr char SAME_BUFFER[] = "[Error: Please use different Buffers for Input and Output]\n";
constexpr char SCALER_FAILED[] = "[Error: Can not scale the picture]\n";

constexpr char NO_MEMORY_FOR_CONVERT_HANDLE[] = "[ERROR: Can not alloc memory for Convert Handle]\n";
// Holds a %s, so it has to be formatted with the format's name first; Fail would print the
// placeholder as it stands.
constexpr char UNSUPPORTED_SOURCE[] = "[Error: %s as the source format is not supported]\n";
constexpr char UNSUPPORTED_DESTINATION[] = "[Error: %s as the destation format is not supported]\n";
// Takes two names, the source's before the destination's.
constexpr char UNSUPPORTED_PAIR[] = "[Error: %s convert to %s is not supported]\n";
constexpr char NO_CONVERT_HANDLE[] = "[Error: Convert handle is empty]\n";
constexpr char WRONG_WIDTH[] = "[Error: Buffer Width is not equal init configuration]";
constexpr char WRONG_HEIGHT[] = "[Error: Buffer Height is not equal init configuration]";

constexpr char NO_PARAMETERS[] = "[Error: Parameter is empty]\n";
// Stands for a missing picture as well as for a needed plane without a pointer or a stride.
constexpr char NO_BUFFER[] = "[Error: Input/Output buffer is empty]\n";

} // namespace message

// Prints the line and hands the result on: return Fail(nullptr, message::SIZE_ODD);
template <typename Result>
Result Fail(Result result, const char* line)
{
    // The line is an argument and not the format string, so a percent sign in it is printed
    // literally.
    std::printf("%s", line);
    return result;
}

} // namespace imageconvert
