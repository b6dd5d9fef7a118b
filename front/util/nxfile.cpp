/*
 * Creates, writes and looks up files through the wide or the ANSI system calls. Paths reach the
 * system through CallWithPath, which reads g_fileNameEncodeType at each call, so a change of
 * encoding applies from the next path on.
 */
#include "util/nxfile.h"

#include <korvel.h>
#include "util/nxstreamconvert.h"
#include "util/path.h"

namespace Korvel {
namespace {

constexpr size_t kMaxPathLength = 1023;

// Calls the wide or the ANSI form of a system function whose first argument is a path.
template <typename Wide, typename Ansi, typename... Args>
auto CallWithPath(Wide wide, Ansi ansi, std::string_view path, Args... args)
{
    // The converter is a temporary that lives until the whole expression ends, so its buffer
    // outlasts the system call.
    if (g_fileNameEncodeType == KORVEL_ENCODING_UTF8)
        return wide(CNxStreamConvert().Utf8ToWide(path), args...);
    return ansi(std::string(path).c_str(), args...);
}

} // namespace

std::atomic<int32_t> g_fileNameEncodeType = KORVEL_ENCODING_UTF8;

bool CNxFile::Open(std::string_view path)
{
    platform::UniqueHandle file = platform::AdoptFile(
        CallWithPath(CreateFileW, CreateFileA, path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    m_file = std::move(file);
    return true;
}

void CNxFile::Write(std::string_view bytes)
{
    DWORD written = 0;
    WriteFile(m_file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

bool CNxFile::Exists(std::string_view path)
{
    return CallWithPath(GetFileAttributesW, GetFileAttributesA, path) != INVALID_FILE_ATTRIBUTES;
}

bool CreateDirectoriesForPath(std::string_view path)
{
    if (path.starts_with("\\\\"))
        return true;
    const std::string_view drive = path.substr(0, 2);
    // A relative path such as "logs/a.log" has no colon as its second byte and is refused here.
    if (drive.size() < 2 || drive[1] != ':' || !CNxFile::Exists(drive) || path.size() > kMaxPathLength)
        return false;
    // For "C:/a/b/file" the visitor finds "C:" there, then makes "C:/a" before "C:/a/b", since
    // CreateDirectory makes one level at a time.
    return ForEachDirectory(path, [](std::string_view directory) {
        if (!CNxFile::Exists(directory))
            CallWithPath(CreateDirectoryW, CreateDirectoryA, directory, nullptr);
        return true; // a failure shows when the file is created
    });
}

} // namespace Korvel
