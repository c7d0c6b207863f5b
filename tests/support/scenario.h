// Scenario: drives the program (or one dialog) on the headless backend the
// way a user would, for tests.
//
// A Scenario makes a temporary working directory, copies the named fixture
// tables into it and makes it the process's working directory while the
// program runs (restored by the destructor). start() runs karteo::run on
// its own thread; start_dialog() runs a function with a fresh App instead.
// Every input call (press, type, click) returns once the program waits for
// input again (or has ended), so the screen can be read right away. Time is
// virtual: a timed wait ends at once unless pause_timed_waits(true).
//
// Screen text is read back as UTF-8 (the CP437 glyphs as Unicode), so tests
// compare with readable literals. A failing input step (the program does
// not wait again within the real-time guard) is reported as a test failure
// with a screen dump.
//
// The destructor ends a program still running (its wait throws xb::Quit)
// and joins its thread; never leaves a thread behind.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/term/headless_backend.h"

namespace karteo {
class App;
}

namespace karteo::test {

class Scenario {
public:
    // fixtures: file names in the shared fixture directory (KARTEO_FIXTURE_DIR)
    // or paths, copied into the working directory.
    explicit Scenario(std::vector<std::string> fixtures = {});
    ~Scenario();
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    const std::filesystem::path& dir() const { return dir_; }
    // Copies a file into the working directory (under another name if given).
    void copy_fixture(const std::string& name, const std::string& as = "");
    // Writes a file of the given bytes into the working directory.
    void write_file(const std::string& name, std::string_view bytes);
    std::string read_file(const std::string& name) const;

    // Before start: colour or monochrome screen, mouse present or not.
    void set_color(bool on) { backend_.set_color(on); }
    void set_mouse(bool on) { backend_.set_mouse(on); }

    // Runs karteo::run(arguments) on the program thread; returns once it waits.
    void start(std::vector<std::string> arguments);
    // Runs fn(app) on the program thread with a fresh App; the run ends when
    // fn returns (status 0) or throws xb::Quit (its status).
    void start_dialog(std::function<void(App&)> fn);

    // ---- input ---------------------------------------------------------
    void press(int key);
    void press(std::initializer_list<int> keys);
    // Each UTF-8 character as its CP437 code.
    void type(std::string_view utf8);
    // A press and release of the button at the cell (mouse_button bits).
    void click(int row, int col, int button = xb::mouse_button::left);
    void move_mouse(int row, int col);
    // Raw event, for whatever the helpers above do not cover.
    void send(const xb::InputEvent& ev);
    // Waits for the program to wait again; fails the test on timeout.
    void wait_until_waiting();

    // ---- time ----------------------------------------------------------
    void pause_timed_waits(bool on) { backend_.pause_timed_waits(on); }
    // Lets a paused timed wait run out, then waits for the next wait.
    void release_timed_wait();
    double now() const { return backend_.virtual_clock().now(); }

    // ---- what the user sees ---------------------------------------------
    std::string row_text(int row) const;  // 80 columns as UTF-8
    // Column where the UTF-8 text starts in the row, -1 when absent.
    int column_of(int row, std::string_view utf8) const;
    // Row where the text appears first (search from row 0), -1 when absent.
    int row_of(std::string_view utf8) const;
    std::uint8_t attr_at(int row, int col) const;
    unsigned char char_at(int row, int col) const;
    int cursor_row() const { return backend_.cursor_row(); }
    int cursor_col() const { return backend_.cursor_col(); }
    bool cursor_visible() const { return backend_.cursor_visible(); }
    std::vector<xb::HeadlessTone> tones() const { return backend_.tones(); }
    int bells() const { return backend_.bells(); }
    // The whole screen as 25 numbered UTF-8 lines, for failure messages.
    std::string dump() const;

    // ---- the end -------------------------------------------------------
    bool finished() const { return backend_.finished(); }
    // Waits for the program to end; returns its exit status. Fails the test
    // (and returns -1) when it does not end within the guard.
    int wait_exit(std::chrono::milliseconds guard = std::chrono::seconds(20));

    // The input goes away, as on a hang-up: every wait of the program
    // ends it; returns once it has ended.
    void hang_up() { stop(); }

    xb::HeadlessBackend& backend() { return backend_; }

private:
    void launch(std::function<int()> body);
    void stop();

    std::filesystem::path dir_;
    std::filesystem::path old_cwd_;
    xb::HeadlessBackend backend_;
    std::thread thread_;
    int status_ = -1;
};

}  // namespace karteo::test
