// xbbench OPERATION ARGS...: runs one engine operation on a table and prints
// "<operation> <result> <wall seconds>"; failures go to standard error with
// exit status 1.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "ops.h"

namespace xbbench {

// The map is a local static, built on first call, because Registrar objects in other source files
// call in during static initialisation, whose order across files is not fixed. A plain global
// might not be constructed yet.
std::map<std::string, Op>& registry() {
    static std::map<std::string, Op> r;
    return r;
}

void register_op(Op op) {
    std::string name = op.name;
    registry()[name] = std::move(op);
}

const std::map<std::string, Op>& ops() { return registry(); }

// Turns a refused open into an exception, so operations use the returned area without a check of
// their own.
xb::WorkArea& Engine::open(const std::string& file) {
    if (!workspace.use(file, xb::UseMode::Exclusive)) throw std::runtime_error("table is in use by another process: " + file);
    return workspace.current();
}

std::string display(const xb::Value& v) {
    switch (v.type()) {
        case xb::Type::C:
        case xb::Type::M: return v.text();
        // A number without a length of its own is shown 10 wide.
        case xb::Type::N: return xb::format_number(v.number_value(), v.length() > 0 ? v.length() : 10, v.decimals());
        case xb::Type::D: {
            // Day number 0 is the empty date; it keeps the dots and the ten-character width of a
            // real one.
            if (v.julian() == 0) return "  .  .    ";
            int y, m, d;
            xb::ymd_from_julian(v.julian(), y, m, d);
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", d, m, y);
            return buf;
        }
        case xb::Type::L: return v.logical_value() ? "T" : "F";
        default: return "NIL";
    }
}

}  // namespace xbbench

namespace {

void usage() {
    std::fprintf(stderr, "usage: xbbench OPERATION ARGS...\n");
    for (const auto& [name, op] : xbbench::ops()) std::fprintf(stderr, "  %s %s\n", name.c_str(), op.usage.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 1;
    }
    std::string name = argv[1];
    auto it = xbbench::ops().find(name);
    if (it == xbbench::ops().end()) {
        std::fprintf(stderr, "xbbench: unknown operation '%s'\n", name.c_str());
        usage();
        return 1;
    }
    const xbbench::Op& op = it->second;
    std::vector<std::string> args(argv + 2, argv + argc);
    // Checked before the engine is made, since operations index their arguments directly. sort,
    // for example, accepts 3 or 4.
    if (static_cast<int>(args.size()) < op.min_args || static_cast<int>(args.size()) > op.max_args) {
        std::fprintf(stderr, "xbbench: usage: %s %s\n", name.c_str(), op.usage.c_str());
        return 1;
    }
    try {
        xbbench::Engine engine;
        // The clock starts after the engine is constructed, so its setup is not measured.
        auto start = std::chrono::steady_clock::now();
        std::string result = op.run(engine, args);
        // Tables are closed before the clock is read, so work done on closing counts towards the
        // operation.
        engine.ws().close_all();
        double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The field starts at -1, so zero or more means the operation measured its own time, as
        // seek does.
        if (engine.reported_seconds >= 0)  // a per-item time needs more places
            std::printf("%s %s %.9f\n", name.c_str(), result.c_str(), engine.reported_seconds);
        else
            std::printf("%s %s %.3f\n", name.c_str(), result.c_str(), secs);
        std::fflush(stdout);
    } catch (const xb::Error& e) {
        std::string what = e.full_message();
        // Adds the name the error concerns, with its alias if there is one: alias BIG and name FOO
        // give ": BIG->FOO", without an alias ": FOO".
        if (!e.name.empty()) what += ": " + (e.alias.empty() ? "" : e.alias + "->") + e.name;
        std::fprintf(stderr, "xbbench: %s: %s\n", name.c_str(), what.c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xbbench: %s: %s\n", name.c_str(), e.what());
        return 1;
    }
    return 0;
}
