/*
 * Runs a program body on a second thread against the headless backend, while the test thread sends
 * input and reads the screen. Both ways of starting go through launch(), which changes the working
 * directory, starts the thread and blocks until the program waits or has ended. Each input call
 * then sends its event and blocks the same way, so the screen is read while the program is at
 * rest. The exit status passes from the program thread through status_, which wait_exit() reads
 * after joining.
 */
#include "support/scenario.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "runtime/value/cp437.h"
#include "runtime/value/error.h"
#include "app/app.h"
#include "shell/environment.h"
#include "shell/run.h"

namespace karteo::test {

namespace fs = std::filesystem;

namespace {

std::filesystem::path make_temp_dir() {
    std::string templ = (fs::temp_directory_path() / "karteo-test-XXXXXX").string();
    // mkdtemp() overwrites the XXXXXX in place, so it needs the writable buffer, and templ holds
    // the real name afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("cannot create a temporary directory");
    return templ;
}

}  // namespace

Scenario::Scenario(std::vector<std::string> fixtures) : dir_(make_temp_dir()) {
    for (const auto& f : fixtures) copy_fixture(f);
}

Scenario::~Scenario() {
    // The program must be gone before its directory is: it may still have files open there. The
    // old working directory comes back before the removal, and the error_code overloads keep a
    // filesystem error from being thrown out of the destructor.
    stop();
    std::error_code ec;
    if (!old_cwd_.empty()) fs::current_path(old_cwd_, ec);
    fs::remove_all(dir_, ec);
}

void Scenario::stop() {
    // Not joinable before a launch and after a join, so hang_up(), wait_exit() and the destructor
    // can follow each other. abort() comes first, since join() would block for as long as the
    // program sits in a wait.
    if (thread_.joinable()) {
        backend_.abort();
        thread_.join();
    }
}

void Scenario::copy_fixture(const std::string& name, const std::string& as) {
    fs::path from = name;
    if (!from.is_absolute()) from = fs::path(KARTEO_FIXTURE_DIR) / name;
    // Without another name only the last path part is kept: /x/a.dbf becomes a.dbf in dir_.
    fs::path to = dir_ / (as.empty() ? from.filename() : fs::path(as));
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void Scenario::write_file(const std::string& name, std::string_view bytes) {
    std::ofstream out(dir_ / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Scenario::read_file(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Scenario::launch(std::function<int()> body) {
    // A thread that has ended stays joinable until it is joined, so a second start is refused even
    // after the program has finished.
    if (thread_.joinable()) {
        ADD_FAILURE() << "the scenario's program was started twice";
        return;
    }
    if (old_cwd_.empty()) old_cwd_ = fs::current_path();
    // The working directory belongs to the whole process, so it is set before the thread exists
    // and the body's relative names resolve in dir_ from its first line.
    fs::current_path(dir_);
    thread_ = std::thread([this, body = std::move(body)] {
        // -2 marks an exception other than xb::Quit. None may leave the thread function, as that
        // would call std::terminate.
        int status = -2;
        try {
            status = body();
        } catch (const xb::Quit& q) {
            status = q.status;
        } catch (...) {
            status = -2;
        }
        // Stored before program_finished() announces the end to the test thread.
        status_ = status;
        backend_.program_finished();
    });
    wait_until_waiting();
}

void Scenario::start(std::vector<std::string> arguments) {
    launch([this, args = std::move(arguments)] { return karteo::run(args, backend_); });
}

void Scenario::start_dialog(std::function<void(App&)> fn) {
    launch([this, fn = std::move(fn)] {
        App app(backend_, runtime_options_from_environment());
        try {
            fn(app);
        } catch (const xb::Quit& q) {
            app.console().flush();
            return q.status;
        }
        app.console().flush();
        return 0;
    });
}

void Scenario::wait_until_waiting() {
    if (!backend_.wait_until_waiting())
        ADD_FAILURE() << "the program did not wait for input again; screen:\n" << dump();
}

void Scenario::send(const xb::InputEvent& ev) {
    if (finished()) {
        ADD_FAILURE() << "input sent after the program ended; screen:\n" << dump();
        return;
    }
    backend_.send(ev);
    wait_until_waiting();
}

void Scenario::press(int key) {
    xb::InputEvent ev;
    ev.key = key;
    send(ev);
}

void Scenario::press(std::initializer_list<int> keys) {
    for (int k : keys) press(k);
}

void Scenario::type(std::string_view utf8) {
    std::size_t i = 0;
    while (i < utf8.size()) {
        // utf8_decode() moves i past the character. The loop has no other step, so a refused
        // character is reported once and typing goes on after it.
        int code = xb::cp437_from_unicode(xb::utf8_decode(utf8, i));
        if (code < 32 || code > 254) {
            ADD_FAILURE() << "type(): a character that cannot be typed in " << utf8;
            continue;
        }
        press(code);
    }
}

void Scenario::click(int row, int col, int button) {
    // Any button other than right or middle counts as left. The release bit is the one above the
    // press bit, hence the shift below: mask 2 for a left press gives 4.
    int press_mask = button == xb::mouse_button::right    ? xb::mouse_mask::right_pressed
                     : button == xb::mouse_button::middle ? xb::mouse_mask::middle_pressed
                                                          : xb::mouse_mask::left_pressed;
    xb::InputEvent down;
    down.kind = xb::InputEvent::Kind::Mouse;
    down.mouse = {row, col, button, press_mask};
    xb::InputEvent up = down;
    up.mouse.buttons = 0;
    up.mouse.mask = press_mask << 1;
    if (finished()) {
        ADD_FAILURE() << "click after the program ended; screen:\n" << dump();
        return;
    }
    // Both events go in together; through send() the test would wait for the program between press
    // and release.
    backend_.send_all({down, up});
    wait_until_waiting();
}

void Scenario::move_mouse(int row, int col) {
    xb::InputEvent ev;
    ev.kind = xb::InputEvent::Kind::Mouse;
    ev.mouse = {row, col, 0, xb::mouse_mask::moved};
    send(ev);
}

void Scenario::release_timed_wait() {
    backend_.release_timed_wait();
    wait_until_waiting();
}

std::string Scenario::row_text(int row) const {
    auto cells = backend_.screen();
    std::string bytes;
    if (row < 0 || row >= xb::screen_rows) return bytes;
    for (int c = 0; c < xb::screen_cols; ++c)
        bytes += static_cast<char>(cells[static_cast<std::size_t>(row * xb::screen_cols + c)].ch);
    return xb::utf8_from_cp437(bytes, true);
}

int Scenario::column_of(int row, std::string_view utf8) const {
    auto cells = backend_.screen();
    if (row < 0 || row >= xb::screen_rows) return -1;
    // Searched as CP437, where one byte is one column. In UTF-8 an ä takes two bytes, so OK in "ä
    // OK" would be found at 3 instead of 2.
    std::string bytes;
    for (int c = 0; c < xb::screen_cols; ++c)
        bytes += static_cast<char>(cells[static_cast<std::size_t>(row * xb::screen_cols + c)].ch);
    auto at = bytes.find(xb::cp437_from_utf8(utf8));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int Scenario::row_of(std::string_view utf8) const {
    for (int r = 0; r < xb::screen_rows; ++r)
        if (column_of(r, utf8) >= 0) return r;
    return -1;
}

// Cells are stored row after row, so row 2, column 5 of 80 is index 165. Outside the screen the
// result is 0.
std::uint8_t Scenario::attr_at(int row, int col) const {
    if (row < 0 || row >= xb::screen_rows || col < 0 || col >= xb::screen_cols) return 0;
    return backend_.screen()[static_cast<std::size_t>(row * xb::screen_cols + col)].attr;
}

unsigned char Scenario::char_at(int row, int col) const {
    if (row < 0 || row >= xb::screen_rows || col < 0 || col >= xb::screen_cols) return 0;
    return backend_.screen()[static_cast<std::size_t>(row * xb::screen_cols + col)].ch;
}

std::string Scenario::dump() const {
    std::string out;
    for (int r = 0; r < xb::screen_rows; ++r) {
        char num[8];
        std::snprintf(num, sizeof num, "%2d|", r);
        out += num + row_text(r) + "|\n";
    }
    return out;
}

int Scenario::wait_exit(std::chrono::milliseconds guard) {
    auto until = std::chrono::steady_clock::now() + guard;
    while (!finished()) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        // Each pass gets only what is left of the one deadline, so the guard bounds the whole
        // call.
        if (left.count() <= 0 || !backend_.wait_until_waiting(left)) {
            ADD_FAILURE() << "the program did not end; screen:\n" << dump();
            return -1;
        }
        // The backend's wait also succeeds when the program ends, so finished() is asked again. A
        // program waiting for input here fails at once, without using up the guard.
        if (!finished()) {
            ADD_FAILURE() << "the program waits for input instead of ending; screen:\n" << dump();
            return -1;
        }
    }
    if (thread_.joinable()) thread_.join();
    return status_;
}

}  // namespace karteo::test
