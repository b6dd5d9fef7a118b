// Calls of the library as the tests make them.
#pragma once

#include "picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace test {

using Converter = std::unique_ptr<CONVERT_HANDLE, decltype(&CONVERT_Destroy)>;

// Takes the size from src alone; that of dst is not looked at. A failed creation is recorded as a
// test failure, but the handle is returned all the same.
inline Converter MakeConverter(const Picture& src, const Picture& dst)
{
    const CONVERT_PARAM param{src.Width(), src.Height(), src.GetFormat().code, dst.GetFormat().code};
    CONVERT_HANDLE* handle = nullptr;
    EXPECT_EQ(CONVERT_Create(&handle, &param), CONVERT_OK);
    return {handle, CONVERT_Destroy};
}

inline int32_t Convert(Picture& src, Picture& dst)
{
    const CONVERT_PICTURE from = src.ForConverter();
    const CONVERT_PICTURE to = dst.ForConverter();
    // The temporary converter lives until the end of this statement, so its handle is valid
    // throughout the call.
    return CONVERT_Process(MakeConverter(src, dst).get(), &from, &to);
}

// What an action prints to standard output. It must print nothing to standard error.
template <typename Action>
std::string Printed(Action action)
{
    // GoogleTest allows one capture per stream at a time, so an action must not call Printed
    // itself.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    action();
    // Both captures are ended before anything is checked, so that a failure message is not
    // swallowed by them.
    const std::string errors = testing::internal::GetCapturedStderr();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(errors, "");
    return output;
}

// Padding included.
inline testing::AssertionResult SameBytes(const Picture& actual, const Picture& expected)
{
    const Bytes got = actual.Flatten();
    const Bytes wanted = expected.Flatten();
    if (got == wanted)
        return testing::AssertionSuccess();
    const size_t at = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first - got.begin();
    // The offset counts padding bytes too, so it is not a pixel position. Without the casts to
    // int, the bytes would print as characters.
    return testing::AssertionFailure() << "byte " << at << " of " << got.size() << " is " << int(got.at(at)) << ", not "
                                       << int(wanted.at(at));
}

inline std::string Name(const Picture& picture)
{
    return std::string(picture.GetFormat().name) + " " + std::to_string(picture.Width()) + "x" +
           std::to_string(picture.Height()) + " (pitch " + std::to_string(picture.Pitch(0)) + ")";
}

} // namespace test
