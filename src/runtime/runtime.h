// Runtime: the xBase runtime as one object.
//
// It owns the modules' state (settings, console, work areas, memory
// variables, function table, printer, procedure stack, error handlers) and
// is the Environment that compiled expressions run in. Program code talks to
// the runtime only through this object and the headers of src/runtime/.
//
// Members are plain and have one accessor each, so that a module adds its
// state here without touching the others.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/environment.h"
#include "runtime/expr/expression.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"
#include "runtime/print/printer.h"
#include "runtime/value/error_handlers.h"
#include "runtime/value/memvars.h"
#include "runtime/value/settings.h"

namespace xb {

// One entry of the procedure stack: the upper-case xBase name of a program
// procedure and the line it is at (0 when the program does not say).
struct ProcFrame {
    std::string name;
    int line = 0;
};

// The READ in progress, as READVAR(), UPDATED() and CLEAR GETS see it
// (forms/read.h keeps it; a SET KEY handler may run a READ of its own).
struct ReadState {
    std::string var;               // READVAR(): the active field, "" outside READ
    bool updated = false;          // UPDATED(): the last READ changed a field
    bool clear_requested = false;  // CLEAR GETS from a handler ends the READ
    int depth = 0;                 // READs running
};

// What the program passes in at start; the runtime reads no environment.
struct RuntimeOptions {
    std::string drives;  // further DOS drives: "A=/media/floppy;D=/srv" (FileSystem)
    std::string cwd;     // host directory the program starts in ("" = the process's own)
    std::string lpt1;    // where the port LPT1 goes (Printer::set_port); "" = LPT1.PRN
    // Settings::table_code_page and Settings::text_code_page at start.
    CodePage table_code_page = CodePage::cp437;
    TextCodePage text_code_page;
};

class Runtime : public Environment {
public:
    // The backend is not owned; without one the console has no screen or
    // input (unit tests of modules that never wait).
    explicit Runtime(Backend* backend, const RuntimeOptions& options);
    // The same with only the start directory ("" = the process's own).
    explicit Runtime(Backend* backend = nullptr, std::string cwd = "");
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Settings& settings() override { return settings_; }
    Console& console() { return console_; }
    FileSystem& fs() { return fs_; }
    Workspace& db() { return workspace_; }
    Memvars& memvars() { return memvars_; }
    ErrorHandlers& error_handlers() { return error_handlers_; }

    // ---- Environment ----------------------------------------------------
    FunctionTable& functions() override { return functions_; }
    std::optional<FieldRef> find_field(std::string_view alias, std::string_view name) override {
        return workspace_.find_field(alias, name);
    }
    bool alias_exists(std::string_view alias) override { return workspace_.alias_exists(alias); }
    const char* record_bytes(int area) override { return workspace_.record_bytes(area); }
    std::string memo_text(const FieldRef& field) override { return workspace_.memo_text(field); }
    Value* find_memvar(std::string_view name) override { return memvars_.find(name); }
    void set_memvar(std::string_view name, Value v) override { memvars_.assign(name, std::move(v)); }
    // Wall time that advances with the console's clock (virtual in tests),
    // so DATE(), TIME() and SECONDS() agree with INKEY timeouts.
    LocalTime local_time() override;

    // ---- expressions ----------------------------------------------------
    // Macro evaluation of a text in the current area.
    Value eval(std::string_view text);
    // Runs body; an xb::Error it raises is stamped with the running
    // procedure, its file named by its DOS path, and handed to the program's handler of its class. A handler
    // that answers true (printer errors) makes body run again; one that
    // breaks unwinds as xb::Break; without a handler the error propagates.
    template <class Body>
    auto guarded(Body&& body) -> decltype(body()) {
        for (;;) {
            try {
                return body();
            } catch (Error& e) {
                if (e.proc.empty()) {
                    e.proc = proc_name(0);
                    e.line = proc_line(0);
                }
                e.context = fs_.dos_context(e.context);
                if (!error_handlers_.dispatch(e)) throw;
            }
        }
    }
    ReadState& read_state() { return read_state_; }
    Printer& printer() { return printer_; }

    // ---- procedure stack ----------------------------------------------
    // PROCNAME(level): 0 is the running procedure, 1 its caller, ...; ""
    // beyond the bottom. PROCLINE likewise.
    std::string proc_name(int level = 0) const;
    int proc_line(int level = 0) const;
    int proc_depth() const { return static_cast<int>(procs_.size()); }
    void push_proc(std::string_view name, int line = 0);
    void pop_proc();
    // Sets the line of the running procedure.
    void set_line(int line);

    // The shared form and list wait: the console's wait_key with the
    // running procedure's name and line and the given READVAR() name.
    int wait_key(std::string_view readvar = {}, double seconds = 0);

private:
    Settings settings_;
    Console console_;
    FileSystem fs_;
    FunctionTable functions_;
    Memvars memvars_;
    ErrorHandlers error_handlers_;
    Workspace workspace_;
    double wall_start_ = 0;   // system time (seconds since 1970) at start
    double clock_start_ = 0;  // the console clock at start
    ReadState read_state_;
    Printer printer_;
    std::vector<ProcFrame> procs_;
};

// Puts a procedure on the stack for the lifetime of the object:
//     xb::Proc p(rt, "LISTEN_DRU");
class Proc {
public:
    Proc(Runtime& rt, std::string_view name, int line = 0) : rt_(rt) { rt_.push_proc(name, line); }
    ~Proc() { rt_.pop_proc(); }
    Proc(const Proc&) = delete;
    Proc& operator=(const Proc&) = delete;
    void line(int n) { rt_.set_line(n); }

private:
    Runtime& rt_;
};

}  // namespace xb
