// The FOPEN family with counts and offsets a program may pass unchecked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "runtime/os/filesystem.h"

namespace fs = std::filesystem;

namespace {

struct Dir {
    Dir() {
        std::string t = (fs::temp_directory_path() / "xbos-handles-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~Dir() { fs::remove_all(path); }
    std::string path;
};

TEST(FileHandleArguments, HugeReadCountsReadWhatIsThere) {
    Dir d;
    xb::FileSystem f("", d.path);
    std::ofstream(d.path + "/DATA.BIN", std::ios::binary) << "0123456789";
    int h = f.fopen("DATA.BIN");
    ASSERT_GE(h, 5);
    EXPECT_EQ(f.fread(h, LONG_MAX), "0123456789");  // no buffer of LONG_MAX bytes
    EXPECT_EQ(f.ferror(), 0);
    EXPECT_EQ(f.fread(h, LONG_MAX), "");
    EXPECT_EQ(f.fseek(h, 1000), 1000);  // past the end: reads nothing
    EXPECT_EQ(f.fread(h, 5), "");
    EXPECT_EQ(f.fseek(h, -4, 2), 6);
    EXPECT_EQ(f.fread(h, 3), "678");
    EXPECT_EQ(f.fread(h, -1), "");
    EXPECT_NE(f.ferror(), 0);
    EXPECT_TRUE(f.fclose(h));
}

}  // namespace
