#pragma once

namespace stress {

// Says on standard error what went wrong, and counts it: a stress host fails when anything did.
void Fault(const char* format, ...);

// 0 when there was no fault, for main to return.
int ExitCode();

} // namespace stress
