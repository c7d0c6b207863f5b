// The processors this process may run on.
//
// Parallel work in the engine (index builds, sorts, the readers of an index
// walk) sizes itself by this count: the processors of the affinity mask the
// process was started with (taskset, a container's cpuset), not the
// processors of the machine. One processor means no helper threads at all.
#pragma once

#include <cstddef>

namespace xb {

// At least 1. Read once per process; the mask is not expected to change.
std::size_t usable_processors();

}  // namespace xb
