// The real binary in tmux, a demo table being edited in the browser, then
// SIGHUP or SIGTERM: the program ends through its orderly way out, the
// stored cell is in the file, the table is free again and the terminal is
// restored.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::read_all;
using karteo_e2e::Tmux;

TEST(SignalCloseE2E, ATableBeingEditedIsClosedInOrder) {
    NEED_TMUX();
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    for (int sig : {SIGHUP, SIGTERM}) {
        SCOPED_TRACE(sig);
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("karteo-signal-e2e-" + std::to_string(getpid()) + "-" + std::to_string(sig));
        std::filesystem::create_directories(dir);
        for (const char* f : {"KUNDEN.DBF", "KUNDEN.DBT"})
            std::filesystem::copy_file(demo / f, dir / f, std::filesystem::copy_options::overwrite_existing);
        const std::string before = read_all(dir / "KUNDEN.DBF");
        {
            Tmux s("WIN", "", "karteo", dir);
            ASSERT_TRUE(s.started());
            ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
            s.keys("Enter");  // Öffnen
            ASSERT_TRUE(s.wait_for("12 Felder")) << s.screen();
            s.keys("Enter");
            ASSERT_TRUE(s.wait_for("KUNDEN")) << s.screen();
            s.keys("Right");  // Bearbeiten
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            s.keys("Enter");  // Browsemodus
            ASSERT_TRUE(s.wait_for("DATEI: KUNDEN.DBF")) << s.screen();
            s.keys("Right Right");  // NAME
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            s.keys("Enter");
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            s.literal("Q");
            s.keys("Enter");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            const int pid = s.program_pid();
            ASSERT_GT(pid, 0);
            ASSERT_EQ(kill(pid, sig), 0);
            ASSERT_TRUE(s.wait_for("EXIT=" + std::to_string(128 + sig))) << s.screen();
            EXPECT_TRUE(s.wait_for("icanon echo")) << s.screen();
        }
        const std::string after = read_all(dir / "KUNDEN.DBF");
        ASSERT_EQ(after.size(), before.size());
        const std::size_t hl = static_cast<unsigned char>(after[8]) | static_cast<unsigned char>(after[9]) << 8;
        EXPECT_EQ(after[hl + 12], 'Q');  // NAME of record 1
        // Nobody holds the table any more.
        const int fd = ::open((dir / "KUNDEN.DBF").c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
}

}  // namespace
