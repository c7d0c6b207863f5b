/*
 * Builds a key-wait context from the caller's procedure, line and READ variable, and flags any
 * handler run through handler_ran.
 */
#include "runtime/forms/widget_wait.h"

namespace xb {

WaitContext widget_wait_context(Runtime& rt, bool& handler_ran) {
    WaitContext ctx;
    ctx.proc = rt.proc_name(0);
    ctx.line = rt.proc_line(0);
    ctx.var = rt.read_state().var;
    handler_ran = false;
    ctx.after_handler = [&handler_ran] {
        handler_ran = true;
        return true;
    };
    return ctx;
}

}  // namespace xb
