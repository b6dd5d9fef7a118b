// The logger's dealings with the file system. Its paths are ANSI text.
#pragma once

#include <string>
#include <string_view>
#include <platform/handles.h>
#include "util/timestamp.h"

namespace Korvel {

// Creates every directory above the last part of a path. False when one cannot be made.
bool MakeDirectoryChain(std::string_view path);

// Empty on failure. Others may read the file meanwhile.
platform::UniqueHandle OpenForAppending(const std::string& path);

// Moves a closed log to its next rolled name and drops the oldest rolled file when maxRolled exist. When the log is
// absent or cannot be moved, say because a viewer has it open, every file stays as it is.
void MoveLogAside(const std::string& path, Date today, int32_t maxRolled);

} // namespace Korvel
