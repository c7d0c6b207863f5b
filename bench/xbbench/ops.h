// xbbench operations: a registration table, so that each part of the engine
// adds its operations in a file of its own (db_ops.cpp, ntx_ops.cpp).
//
// An operation receives the engine context and its arguments and returns
// its result text; xbbench times the call and prints
// "<operation> <result> <seconds>". A failure is thrown (xb::Error or
// std::runtime_error) and reported on standard error with exit status 1.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"

namespace xbbench {

// The environment expressions run in: one workspace over the process's
// working directory (KARTEO_DRIVES honoured), no memory variables.
class Engine : public xb::Environment {
public:
    Engine() : fs_(xb::FileSystem::from_environment()), ws_(fs_) {
        xb::register_standard_functions(functions_);
        xb::register_table_functions(functions_, ws_);
        ws_.attach(*this);
        settings_.date_format = xb::DateFormat::German;
        settings_.century = true;
    }
    xb::Settings& settings() override { return settings_; }
    xb::FunctionTable& functions() override { return functions_; }
    std::optional<xb::FieldRef> find_field(std::string_view a, std::string_view n) override {
        return ws_.find_field(a, n);
    }
    bool alias_exists(std::string_view a) override { return ws_.alias_exists(a); }
    const char* record_bytes(int area) override { return ws_.record_bytes(area); }
    std::string memo_text(const xb::FieldRef& f) override { return ws_.memo_text(f); }
    xb::Value* find_memvar(std::string_view n) override {
        auto it = vars_.find(std::string(n));
        return it == vars_.end() ? nullptr : &it->second;
    }
    void set_memvar(std::string_view n, xb::Value v) override { vars_[std::string(n)] = std::move(v); }

    xb::Workspace& ws() { return ws_; }
    // An operation that times only part of its work (seek: the time per
    // seek) sets this; xbbench then prints it instead of the wall time.
    double reported_seconds = -1;
    xb::FileSystem& fs() { return fs_; }
    // USE file EXCLUSIVE in the current area; throws when refused.
    xb::WorkArea& open(const std::string& file);

private:
    xb::FileSystem fs_;
    xb::Workspace ws_;
    xb::Settings settings_;
    xb::FunctionTable functions_;
    std::map<std::string, xb::Value> vars_;
};

struct Op {
    std::string name;
    std::string usage;  // "FILE EXPR [COND]"
    int min_args = 0;
    int max_args = 0;
    std::function<std::string(Engine&, const std::vector<std::string>&)> run;
};

// Registers an operation; later registrations of a name replace earlier ones.
void register_op(Op op);
const std::map<std::string, Op>& ops();

// For static registration: `static xbbench::Registrar r({...});`
struct Registrar {
    explicit Registrar(Op op) { register_op(std::move(op)); }
};

// "list" shows values as the browser does: numbers as STR gives them,
// dates dd.mm.yyyy, logicals T/F, texts and memos in full.
std::string display(const xb::Value& v);

}  // namespace xbbench
