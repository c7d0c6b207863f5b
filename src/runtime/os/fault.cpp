/*
 * Keeps a counter, a failure trigger and a callback trigger for each operation kind in one static
 * state. Arming either trigger restarts all the counts but leaves the other triggers in place.
 */
#include "runtime/os/fault.h"

#include <array>
#include <utility>

namespace xb::fault {
namespace {

struct Trigger {
    int nth = 0;  // 0 = not armed
    int err = 0;
    bool sticky = false;
    std::function<void()> fn;
};

struct State {
    std::array<int, 3> counts{};
    std::array<Trigger, 3> fail{};
    std::array<Trigger, 3> call{};
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void arm(Op op, int nth, int err, bool sticky) {
    auto& s = state();
    s.counts = {};
    s.fail[static_cast<int>(op)] = Trigger{nth, err, sticky, {}};
}

void at(Op op, int nth, std::function<void()> fn) {
    auto& s = state();
    s.counts = {};
    s.call[static_cast<int>(op)] = Trigger{nth, 0, false, std::move(fn)};
}

void disarm() { state() = State{}; }

int count(Op op) { return state().counts[static_cast<int>(op)]; }

void reset_counts() { state().counts = {}; }

// The count rises before the tests, so the first operation is number 1. With nth 3, the third call
// returns err; a sticky trigger also fails the fourth and later ones.
int before(Op op) {
    auto& s = state();
    int i = static_cast<int>(op);
    int n = ++s.counts[i];
    if (s.call[i].nth && n == s.call[i].nth && s.call[i].fn) s.call[i].fn();
    const Trigger& f = s.fail[i];
    if (f.nth && (n == f.nth || (f.sticky && n > f.nth))) return f.err;
    return 0;
}

}  // namespace xb::fault
