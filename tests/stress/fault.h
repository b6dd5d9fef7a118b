#pragma once

#include <functional>

namespace stress {

// Says on standard error what went wrong, and counts it: a stress host fails when anything did.
void Fault(const char* format, ...);

// 0 when there was no fault, for main to return.
int ExitCode();

// Runs a host's body and says on standard output how it ended, under the host's name: its result, or 1 when it threw.
int RunAndReport(const char* name, const std::function<int()>& run);

} // namespace stress
