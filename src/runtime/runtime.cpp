/*
 * Wires the runtime's modules together at start, and keeps the procedure stack that supplies names
 * and lines to errors and waits. Options go to the console's settings, the file system and the
 * printer before any program code runs. Compiled expressions call back into this same object as
 * their Environment. The last entry of procs_ is the running procedure, so each push needs its
 * pop, which Proc ties to a scope.
 */
#include "runtime/runtime.h"

#include <cctype>
#include <chrono>
#include <cstdlib>

#include "runtime/value/cp437.h"

namespace xb {

namespace {
RuntimeOptions options_in(std::string cwd) {
    RuntimeOptions o;
    o.cwd = std::move(cwd);
    return o;
}
}  // namespace

Runtime::Runtime(Backend* backend, std::string cwd) : Runtime(backend, options_in(std::move(cwd))) {}

// Members are built in their declared order, not in this list's order: printer_ comes after fs_
// and error_handlers_, whose addresses it takes.
Runtime::Runtime(Backend* backend, const RuntimeOptions& options)
    : console_(settings_, backend), fs_(options.drives, options.cwd), workspace_(fs_),
      printer_(&fs_, &error_handlers_) {
    printer_.set_port(options.lpt1);
    settings_.table_code_page = options.table_code_page;
    settings_.text_code_page = options.text_code_page;
    workspace_.attach(*this);
    printer_.use_settings(&settings_);
    register_standard_functions(functions_);
    register_table_functions(functions_, workspace_);
    wall_start_ = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    clock_start_ = console_.clock().now();
}

Runtime::~Runtime() {
    // Tables are flushed and unlocked before the environment they use goes.
    try {
        // An exception leaving a destructor would end the process, so a failing close is
        // swallowed.
        workspace_.close_all();
    } catch (...) {
    }
}

LocalTime Runtime::local_time() {
    // If the start readings were wall 1000 and clock 5, a clock now at 8 gives 1003.
    return local_time_at(wall_start_ + (console_.clock().now() - clock_start_));
}

Value Runtime::eval(std::string_view text) {
    return Expression::compile(*this, text).eval(*this);
}

std::string Runtime::proc_name(int level) const {
    if (level < 0 || level >= proc_depth()) return {};
    // Levels count back from the end: with three entries, level 0 is index 2 and level 2 is index
    // 0.
    return procs_[procs_.size() - 1 - static_cast<std::size_t>(level)].name;
}

int Runtime::proc_line(int level) const {
    if (level < 0 || level >= proc_depth()) return 0;
    return procs_[procs_.size() - 1 - static_cast<std::size_t>(level)].line;
}

void Runtime::push_proc(std::string_view name, int line) {
    procs_.push_back({cp437_upper_text(name), line});
}

void Runtime::pop_proc() {
    if (!procs_.empty()) procs_.pop_back();
}

void Runtime::set_line(int line) {
    if (!procs_.empty()) procs_.back().line = line;
}

int Runtime::wait_key(std::string_view readvar, double seconds) {
    WaitContext ctx;
    ctx.proc = proc_name(0);
    ctx.line = proc_line(0);
    ctx.var = std::string(readvar);
    return console_.wait_key(ctx, seconds);
}

}  // namespace xb
