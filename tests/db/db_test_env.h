// Test environment for the table engine: a temporary directory as drive C's
// current directory, a FileSystem, a Workspace and the expression functions,
// with memory variables in a map. Each test builds a fresh one.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/fault.h"
#include "runtime/os/filesystem.h"

namespace xbtest {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "xbdb-XXXXXX").string();
        char* p = ::mkdtemp(tmpl.data());
        if (!p) throw std::runtime_error("mkdtemp");
        path_ = p;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline std::string read_file(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void write_file(const std::string& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << data;
}

inline void copy_fixture(const std::string& name, const std::string& to_dir) {
    std::filesystem::copy_file(std::string(KARTEO_FIXTURE_DIR) + "/" + name, to_dir + "/" + name,
                               std::filesystem::copy_options::overwrite_existing);
    ::chmod((to_dir + "/" + name).c_str(), 0644);
}

// What an engine environment works on: a FileSystem with drive C's current
// directory at dir, and a Workspace over it. A base of the environments
// below, so that both exist before the environment is made over them.
struct EngineFiles {
    explicit EngineFiles(const std::string& dir) : fs("", dir), ws(fs) {}
    xb::FileSystem fs;
    xb::Workspace ws;
};

// A temporary directory that exists before the files over it.
struct TempDirBase {
    TempDir dir;
};

class TestEnv : public TempDirBase, public EngineFiles, public xb::TableEnvironment {
public:
    using EngineFiles::ws;  // the workspace itself, not TableEnvironment::ws()
    TestEnv() : EngineFiles(dir.path()), xb::TableEnvironment(ws), set(settings()) { xb::fault::disarm(); }
    ~TestEnv() override {
        xb::fault::disarm();
        try {
            ws.close_all();
        } catch (...) {
        }
    }

    xb::Value eval(std::string_view text) { return xb::Expression::compile(*this, text).eval(*this); }
    std::string path(const std::string& name) const { return dir.file(name); }
    xb::WorkArea& cur() { return ws.current(); }

    xb::Settings& set;
};

// An environment over a workspace of its own on an existing directory,
// without a temporary directory: for child processes that may be killed.
class BareEnv : public EngineFiles, public xb::TableEnvironment {
public:
    using EngineFiles::ws;
    explicit BareEnv(const std::string& dir) : EngineFiles(dir), xb::TableEnvironment(ws) {}
};

// Field values of the current record as text, for compact expectations.
inline std::string cell(xb::WorkArea& a, const char* field) {
    xb::Value v = a.get(field);
    switch (v.type()) {
        case xb::Type::C:
        case xb::Type::M: return v.text();
        case xb::Type::N: return xb::format_number(v.number_value(), v.length(), v.decimals());
        case xb::Type::D: return xb::date_to_dtos(v.julian());
        case xb::Type::L: return v.logical_value() ? "T" : "F";
        default: return "?";
    }
}

}  // namespace xbtest
