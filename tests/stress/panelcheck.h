#pragma once

#include "front/host/library.h"

namespace stress {

// Whether a port opened now on a new window draws its curve there: the library still works after the storm.
bool DrawsAPanel(const test::Library& korvel, uint32_t port);

} // namespace stress
