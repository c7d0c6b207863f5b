#include "runtime/expr/environment.h"

#include <ctime>
#include <sys/time.h>

namespace xb {

LocalTime Environment::local_time() {
    timeval tv{};
    gettimeofday(&tv, nullptr);
    time_t t = tv.tv_sec;
    std::tm tm{};
    localtime_r(&t, &tm);
    LocalTime lt;
    lt.year = tm.tm_year + 1900;
    lt.month = tm.tm_mon + 1;
    lt.day = tm.tm_mday;
    lt.hour = tm.tm_hour;
    lt.minute = tm.tm_min;
    lt.second = tm.tm_sec;
    lt.hundredths = static_cast<int>(tv.tv_usec / 10000);
    return lt;
}

}  // namespace xb
