// TableEnvironment: the expression environment of code that uses the table
// engine without the rest of the runtime (batch tools, the demo generator,
// benchmarks, fuzz targets): field names through a Workspace, the standard
// and record functions, settings and memory variables of its own.
//
// The constructor attaches the workspace to it. It must outlive every
// expression compiled in it, and the workspace must outlive it; its
// destructor closes the workspace's tables (while the environment their
// keys and relations use still exists) and detaches the workspace.
#pragma once

#include "runtime/db/workspace.h"
#include "runtime/expr/environment.h"
#include "runtime/expr/functions.h"
#include "runtime/value/memvars.h"

namespace xb {

class TableEnvironment : public Environment {
public:
    explicit TableEnvironment(Workspace& ws) : ws_(ws) {
        register_standard_functions(functions_);
        register_table_functions(functions_, ws_);
        ws_.attach(*this);
    }
    ~TableEnvironment() override {
        try {
            ws_.close_all();
        } catch (...) {
            // Closing at teardown cannot report; the files stay as last flushed.
        }
        ws_.detach();
    }
    TableEnvironment(const TableEnvironment&) = delete;
    TableEnvironment& operator=(const TableEnvironment&) = delete;

    Workspace& ws() { return ws_; }

    Settings& settings() override { return settings_; }
    FunctionTable& functions() override { return functions_; }
    std::optional<FieldRef> find_field(std::string_view alias, std::string_view name) override {
        return ws_.find_field(alias, name);
    }
    bool alias_exists(std::string_view alias) override { return ws_.alias_exists(alias); }
    const char* record_bytes(int area) override { return ws_.record_bytes(area); }
    std::string memo_text(const FieldRef& field) override { return ws_.memo_text(field); }
    Value* find_memvar(std::string_view name) override { return memvars_.find(name); }
    void set_memvar(std::string_view name, Value v) override { memvars_.assign(name, std::move(v)); }

private:
    Workspace& ws_;
    Settings settings_;
    FunctionTable functions_;
    Memvars memvars_;
};

}  // namespace xb
