// Files under paths in the encoding that the host has chosen.
#pragma once

#include <atomic>
#include <string_view>
#include <platform/handles.h>

namespace Korvel {

// A KorvelEncoding.
extern std::atomic<int32_t> g_fileNameEncodeType;

class CNxFile {
public:
    // Creates or empties the file. A file that was open is closed, unless this fails.
    bool Open(std::string_view path);
    bool IsOpen() const { return m_file != nullptr; }
    void Write(std::string_view bytes);
    void Close() { m_file.reset(); }

    // Of a file or a directory.
    static bool Exists(std::string_view path);

private:
    platform::UniqueHandle m_file;
};

// Creates what it can of the directories above a file. False for a path that is over-long or on no existing drive.
// A network path is accepted as it is.
bool CreateDirectoriesForPath(std::string_view path);

} // namespace Korvel
