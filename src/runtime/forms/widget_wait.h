// The key wait shared by the list picker, the browse grid and the memo
// editor: SET KEY handlers run with the caller's procedure name and line and
// with READVAR() of a READ the widget runs inside ("" outside any READ). A
// key that ran a handler ends the wait with 0 and sets handler_ran, so the
// widget redraws what the handler may have changed.
#pragma once

#include "runtime/console/console.h"
#include "runtime/runtime.h"

namespace xb {

// handler_ran must outlive the returned context's use.
WaitContext widget_wait_context(Runtime& rt, bool& handler_ran);

}  // namespace xb
