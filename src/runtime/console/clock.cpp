/*
 * Real time for the console's waits: now() counts seconds from start_, sleep() blocks the calling
 * thread.
 */
#include "runtime/console/clock.h"

#include <thread>

namespace xb {

double RealClock::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

void RealClock::sleep(double seconds) {
    if (seconds <= 0) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace xb
