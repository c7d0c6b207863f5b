// Fault injection for tests: make the Nth write, fsync or rename fail.
//
// Every write_at/write, sync and rename of file.h counts itself here before
// it touches the disk. A test arms the hook ("fail the 3rd write with
// ENOSPC") and the operation fails exactly as the kernel would report it;
// disarming restores normal operation. A test may also register a callback
// that runs at a counted operation (a child process uses it to kill itself in
// the middle of a rewrite). The hook is process-wide and meant for tests
// only; production code never arms it.
#pragma once

#include <functional>

namespace xb::fault {

enum class Op { Write, Sync, Rename };

// Fail the nth (1-based) operation of kind op from now on with errno err.
// The fault fires once unless sticky, when every later op of that kind fails.
void arm(Op op, int nth, int err, bool sticky = false);
// Runs fn just before the nth operation of kind op (counted from now).
void at(Op op, int nth, std::function<void()> fn);
void disarm();
// Operations of each kind seen since the last arm/at/disarm/reset.
int count(Op op);
void reset_counts();

// Called by file.cpp before each operation: returns 0 to proceed or the
// errno the operation must fail with.
int before(Op op);

}  // namespace xb::fault
