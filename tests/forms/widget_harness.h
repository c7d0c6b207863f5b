// WidgetRun: runs one form widget on its own thread against the headless
// console, with a fresh xb::Runtime, and lets a test type keys and read the
// screen as a user would. Every key returns once the widget waits again (or
// has ended). The destructor ends a widget still waiting and joins it.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>

#include "runtime/console/keys.h"
#include "runtime/runtime.h"
#include "runtime/term/headless_backend.h"
#include "runtime/value/error.h"

namespace xb::test {

class WidgetRun {
public:
    WidgetRun() = default;
    ~WidgetRun() {
        if (thread_.joinable()) {
            backend_.abort();
            thread_.join();
        }
    }
    WidgetRun(const WidgetRun&) = delete;
    WidgetRun& operator=(const WidgetRun&) = delete;

    // Runs fn(rt) on the widget thread with the runtime's working
    // directory cwd ("" = the process's own); returns once it waits for a key.
    void start(std::function<void(Runtime&)> fn, std::string cwd = "") {
        thread_ = std::thread([this, fn = std::move(fn), cwd = std::move(cwd)] {
            try {
                Runtime rt(&backend_, cwd);
                fn(rt);
                rt.console().flush();
            } catch (const Quit&) {
            } catch (const std::exception& e) {
                error_ = e.what();
            } catch (...) {
                error_ = "unknown exception";
            }
            backend_.program_finished();
        });
        wait();
    }

    void press(int key) {
        backend_.send_key(key);
        wait();
    }
    void press(std::initializer_list<int> keys) {
        for (int k : keys) press(k);
    }
    // Each byte as its key code (the texts here are CP437 already).
    void type(std::string_view text) {
        for (unsigned char c : text) press(c);
    }
    void wait() {
        if (!backend_.wait_until_waiting())
            ADD_FAILURE() << "the widget did not wait again:\n" << dump();
    }
    // Waits for the widget function to return.
    void finish() {
        if (thread_.joinable()) thread_.join();
        EXPECT_TRUE(error_.empty()) << error_;
    }
    bool finished() const { return backend_.finished(); }

    // Screen as rendered (CP437 bytes).
    std::string row(int r) const {
        auto cells = backend_.screen();
        std::string s;
        for (int c = 0; c < screen_cols; ++c) s += static_cast<char>(cells[r * screen_cols + c].ch);
        return s;
    }
    std::string text(int r, int c, int n) const { return row(r).substr(c, n); }
    unsigned attr(int r, int c) const { return backend_.screen()[r * screen_cols + c].attr; }
    int cursor_row() const { return backend_.cursor_row(); }
    int cursor_col() const { return backend_.cursor_col(); }
    std::string dump() const {
        std::string out;
        for (int r = 0; r < screen_rows; ++r) out += std::to_string(r) + ": " + row(r) + "\n";
        return out;
    }
    HeadlessBackend& backend() { return backend_; }
    // The error that ended the widget function, "" when none.
    const std::string& error() const { return error_; }

private:
    HeadlessBackend backend_;
    std::thread thread_;
    std::string error_;
};

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("karteo_forms_" + std::to_string(::getpid()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace xb::test
