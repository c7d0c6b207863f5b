// Clock: the one source of time for waits, tones and fades.
//
// INKEY timeouts, TONE durations, the palette fades and every other sleep go
// through a Clock, so that tests can run on virtual time. RealClock uses the
// monotonic system clock and really sleeps. VirtualClock never sleeps: time
// moves only when someone advances it (the headless backend does so for a
// timed wait nobody answers, and for every sleep). Both are thread-safe.
#pragma once

#include <atomic>
#include <chrono>

namespace xb {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed start; never goes backwards.
    virtual double now() const = 0;
    // Waits the given number of seconds (<= 0 returns at once).
    virtual void sleep(double seconds) = 0;
};

class RealClock final : public Clock {
public:
    RealClock() : start_(std::chrono::steady_clock::now()) {}
    double now() const override;
    void sleep(double seconds) override;

private:
    std::chrono::steady_clock::time_point start_;
};

class VirtualClock final : public Clock {
public:
    double now() const override { return now_.load(); }
    // Advances the time instead of waiting.
    void sleep(double seconds) override { advance(seconds); }
    void advance(double seconds) {
        if (seconds <= 0) return;
        double cur = now_.load();
        while (!now_.compare_exchange_weak(cur, cur + seconds)) {
        }
    }

private:
    std::atomic<double> now_{0.0};
};

}  // namespace xb
