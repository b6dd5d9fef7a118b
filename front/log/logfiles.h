// The logger's dealings with the file system. Its paths are ANSI text.
#pragma once

#include <string>
#include <string_view>
#include <platform/handles.h>
#include "util/timestamp.h"

namespace Korvel {

// Whether every file of the log at a base, "app.log" and the longer "app.log_2024-03-07_0" alike, can be named within
// the system's limit on a path. A log that could not roll would grow without end.
bool NamesFitPathLimit(const std::string& base);

// Creates every directory above the last part of a path. False when one cannot be made.
bool MakeDirectoryChain(std::string_view path);

// Empty on failure, with the system's last error saying why. Others may read the file meanwhile.
platform::UniqueHandle OpenForAppending(const std::string& path);

// Moves a closed log to its next rolled name and drops the oldest rolled file when maxRolled exist. When the log is
// absent or cannot be moved, say because a viewer has it open, every file stays as it is.
void MoveLogAside(const std::string& path, Date today, int32_t maxRolled);

} // namespace Korvel
