// The settings the program passes to the runtime at start (RuntimeOptions)
// reach the file system and the printer channel; the runtime reads none of
// them from the environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/runtime.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own temporary directory with a "floppy" subdirectory to serve as a drive,
// then builds a Runtime and checks which drives exist and which file receives the printer output.
// One test passes the paths as options, the other sets them only in environment variables.
class RuntimeOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "xb-options-XXXXXX").string();
        // mkdtemp replaces the X's inside t itself, so dir_ can be taken from t only afterwards.
        ASSERT_NE(mkdtemp(t.data()), nullptr);
        dir_ = t;
        fs::create_directories(dir_ / "floppy");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string read(const fs::path& p) {
        // A file that cannot be opened yields an empty string, so the comparison fails instead of
        // throwing.
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
};

TEST_F(RuntimeOptionsTest, DrivesAndPortComeFromTheOptions) {
    xb::RuntimeOptions options;
    options.drives = "A=" + (dir_ / "floppy").string();
    options.cwd = dir_.string();
    options.lpt1 = (dir_ / "port.out").string();
    xb::Runtime rt(nullptr, options);
    EXPECT_TRUE(rt.fs().drive_exists('A'));
    EXPECT_FALSE(rt.fs().drive_exists('D'));
    rt.printer().set_printer_to("LPT1");
    rt.printer().say(0, 0, "x");
    rt.printer().set_printer_to("");
    // rt is still alive here, so the byte must have reached the file without help from its
    // destructor.
    EXPECT_EQ(read(dir_ / "port.out"), "x");
}

TEST_F(RuntimeOptionsTest, TheEnvironmentIsNotRead) {
    setenv("KARTEO_DRIVES", ("A=" + (dir_ / "floppy").string()).c_str(), 1);
    setenv("KARTEO_LPT1", (dir_ / "env.out").string().c_str(), 1);
    {
        // Built after the variables are set, so reading them would show; the block destroys rt
        // before the files are checked.
        xb::Runtime rt(nullptr, dir_.string());
        EXPECT_FALSE(rt.fs().drive_exists('A'));
        rt.printer().set_printer_to("LPT1");
        rt.printer().say(0, 0, "x");
        rt.printer().set_printer_to("");
    }
    unsetenv("KARTEO_DRIVES");
    unsetenv("KARTEO_LPT1");
    EXPECT_FALSE(fs::exists(dir_ / "env.out"));
    EXPECT_TRUE(fs::exists(dir_ / "LPT1.PRN"));
}

}  // namespace
