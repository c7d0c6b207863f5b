// xbbench operations: a registration table, so that each part of the engine
// adds its operations in a file of its own (db_ops.cpp, ntx_ops.cpp).
//
// An operation receives the engine context and its arguments and returns
// its result text; xbbench times the call and prints
// "<operation> <result> <seconds>". A failure is thrown (xb::Error or
// std::runtime_error) and reported on standard error with exit status 1.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"

namespace xbbench {

// The files the engine works on: the process's working directory
// (KARTEO_DRIVES honoured) and one workspace over it; a base of Engine, so
// that both exist before its environment is made over them.
struct EngineFiles {
    EngineFiles() : files(drives_setting(), ""), workspace(files) {}
    static std::string drives_setting() {
        const char* d = std::getenv("KARTEO_DRIVES");
        return d ? d : "";
    }
    xb::FileSystem files;
    xb::Workspace workspace;
};

// The environment expressions run in, with German dates and the century.
class Engine : private EngineFiles, public xb::TableEnvironment {
public:
    Engine() : xb::TableEnvironment(workspace) {
        settings().date_format = xb::DateFormat::German;
        settings().century = true;
        // The program's progress call, as it runs with its bar switched
        // off: counted, giving the neutral value of the key type.
        auto neutral = [](xb::Environment&, std::span<const xb::Value> args) {
            const bool text = !args.empty() && args[0].type() == xb::Type::L && args[0].logical_value();
            return text ? xb::Value::chr("") : xb::Value::number(0, 1, 0);
        };
        functions().add_progress(
            "BALKEN",
            [this, neutral](xb::Environment& env, std::span<const xb::Value> args) {
                ++progress_calls;
                return neutral(env, args);
            },
            neutral);
    }
    std::uint64_t progress_calls = 0;
    // An operation that times only part of its work (seek: the time per
    // seek) sets this; xbbench then prints it instead of the wall time.
    double reported_seconds = -1;
    xb::FileSystem& fs() { return files; }
    // USE file EXCLUSIVE in the current area; throws when refused.
    xb::WorkArea& open(const std::string& file);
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
