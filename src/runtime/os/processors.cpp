/*
 * Counts the processors the affinity mask allows, or those the hardware reports if the mask cannot
 * be read, and caches the result.
 */
#include "runtime/os/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace xb {

std::size_t usable_processors() {
    static const std::size_t count = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0) return std::size_t(std::max(1, CPU_COUNT(&set)));
        return std::size_t(std::max(1u, std::thread::hardware_concurrency()));
    }();
    return count;
}

}  // namespace xb
