/*
 * Splits seconds since the Unix epoch into local calendar fields, for a given time or the system
 * clock's now.
 */
#include "runtime/expr/environment.h"

#include <chrono>
#include <ctime>

namespace xb {

LocalTime local_time_at(double seconds) {
    auto whole = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&whole, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    // Truncates rather than rounds: a fraction of 0.999 gives 99, never 100.
    lt.hundredths = static_cast<int>((seconds - static_cast<double>(whole)) * 100);
    return lt;
}

LocalTime Environment::local_time() {
    using namespace std::chrono;
    // A double count keeps the sub-second part for hundredths.
    return local_time_at(duration<double>(system_clock::now().time_since_epoch()).count());
}

}  // namespace xb
