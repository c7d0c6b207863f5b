// DOS drives and paths over POSIX, the file functions and the fault hook.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/os/fault.h"
#include "runtime/os/file.h"
#include "runtime/os/filesystem.h"
#include "runtime/os/text_file.h"
#include "runtime/value/cp437.h"

namespace fs = std::filesystem;
using namespace xb::literals;

namespace {

// A folder tree of its own for each test that needs files. The names mix upper and lower case on
// purpose, so that a DOS name in another case has to be matched against what is on the disk.
struct Dir {
    Dir() {
        std::string t = (fs::temp_directory_path() / "xbos-XXXXXX").string();
        // mkdtemp replaces the XXXXXX inside t itself, and path takes a copy before t goes out of
        // scope.
        path = ::mkdtemp(t.data());
        fs::create_directories(path + "/data/Sub");
        fs::create_directories(path + "/floppy/disk");
        touch("data/kunden.dbf", "abc");
        touch("data/Kunden.dbt", "12345");
        touch("data/zeta.txt", "");
        touch("data/b.TXT", "");
        touch("data/Sub/inner.prg", "x");
        touch("data/m\xC3\xBCller.txt", "u");  // UTF-8 "müller.txt"
        touch("floppy/disk/a.dbf", "");
    }
    ~Dir() {
        // The armed fault is shared by the whole process. A test that leaves early through an
        // ASSERT would otherwise pass its fault on to the next one.
        xb::fault::disarm();
        fs::remove_all(path);
    }
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before the caller goes on.
    void touch(const std::string& rel, const std::string& data) {
        std::ofstream(path + "/" + rel, std::ios::binary) << data;
    }
    // Reads past xb::FileSystem, by exact host name and without conversion, so a check sees the
    // bytes on disk. A file that can't be opened gives an empty string.
    std::string read(const std::string& rel) {
        std::ifstream in(path + "/" + rel, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    std::string path;
};

// Drive C: is the root; A: is mapped. The working directory is <tmp>/data.
xb::FileSystem make(Dir& d) { return xb::FileSystem("A=" + d.path + "/floppy/;D=" + d.path, d.path + "/data"); }

}  // namespace

TEST(Paths, DrivesAndCurrentDirectories) {
    Dir d;
    auto f = make(d);
    // the working directory lies on D:, whose mapping is the longest prefix
    EXPECT_EQ(f.current_drive(), 'D');
    // curdir leaves out the drive and the outer backslashes, so the root of a drive is the empty
    // string, as for A: below.
    EXPECT_EQ(f.curdir(), "data");
    EXPECT_EQ(f.current_dos_dir(), "D:\\data\\");
    EXPECT_EQ(f.curdir('A'), "");
    EXPECT_TRUE(f.drive_exists('a'));
    EXPECT_FALSE(f.drive_exists('Q'));
    EXPECT_FALSE(f.set_drive('Q'));
    EXPECT_TRUE(f.change_dir("SUB"));  // matched case-insensitively, kept in its on-disk case
    EXPECT_EQ(f.curdir(), "data\\Sub");
    EXPECT_TRUE(f.change_dir(".."));
    // A failed change must leave the current directory as it was, which the next line checks.
    EXPECT_FALSE(f.change_dir("nowhere"));
    EXPECT_EQ(f.curdir(), "data");
    // A path with a drive letter changes the current drive as well as that drive's directory.
    EXPECT_TRUE(f.change_dir("A:\\DISK"));
    EXPECT_EQ(f.current_drive(), 'A');
    EXPECT_EQ(f.curdir(), "disk");
    EXPECT_EQ(f.curdir('D'), "data");  // each drive keeps its own directory
    EXPECT_TRUE(f.set_drive('D'));
    EXPECT_EQ(f.curdir(), "data");
}

TEST(Paths, Translation) {
    Dir d;
    auto f = make(d);
    // A name that exists takes its case from the disk, and one that doesn't keeps the case it was
    // given (new.dbf, X.DBF). A:X.DBF has no backslash after the colon, so it starts from the
    // current directory of A:, here its root. \data starts from the root of the current drive, D:.
    const std::pair<const char*, std::string> cases[] = {
        {"KUNDEN.DBF", d.path + "/data/kunden.dbf"},
        {"kunden.DBT", d.path + "/data/Kunden.dbt"},
        {"new.dbf", d.path + "/data/new.dbf"},
        {"sub\\INNER.PRG", d.path + "/data/Sub/inner.prg"},
        {"D:\\DATA\\ZETA.TXT", d.path + "/data/zeta.txt"},
        {"..\\floppy\\disk\\A.DBF", d.path + "/floppy/disk/a.dbf"},
        {"A:\\DISK\\A.DBF", d.path + "/floppy/disk/a.dbf"},
        {"A:X.DBF", d.path + "/floppy/X.DBF"},
        {"C:\\", "/"},
        {"\\data\\.\\b.txt", d.path + "/data/b.TXT"},
    };
    for (const auto& [dos, host] : cases) EXPECT_EQ(f.to_host(dos), host) << dos;
    EXPECT_EQ(f.to_host("M\x81LLER.TXT"), d.path + "/data/m\xC3\xBCller.txt");  // CP437 Ü/ü
    // The path lies under the mappings of both D: and A:, and the longer one wins. The next path
    // lies under neither and falls to C:, the root.
    EXPECT_EQ(f.to_dos(d.path + "/floppy/disk/a.dbf"), "A:\\disk\\a.dbf");
    EXPECT_EQ(f.to_dos("/etc/passwd"), "C:\\etc\\passwd");
    // SET DEFAULT applies to bare names only
    EXPECT_EQ(f.resolve("a.dbf", "A:\\DISK"), d.path + "/floppy/disk/a.dbf");
    // The name carries a directory, so it is looked up from the current directory and A:\DISK
    // plays no part.
    EXPECT_EQ(f.resolve("sub\\inner.prg", "A:\\DISK"), d.path + "/data/Sub/inner.prg");
    EXPECT_TRUE(f.file_exists("ZETA.TXT"));
    EXPECT_FALSE(f.file_exists("SUB"));  // a directory is not a file
    // A drive that isn't mapped gives false, not an error.
    EXPECT_FALSE(f.file_exists("Q:\\X"));
}

TEST(Files, AdirListsUpperCaseSortedFilesOnly) {
    Dir d;
    auto f = make(d);
    auto names = [&](const char* mask) {
        std::vector<std::string> out;
        for (const auto& e : f.adir(mask)) out.push_back(e.name);
        return out;
    };
    using V = std::vector<std::string>;
    // Sub is left out as a directory. The names come back in CP437, where 0x9A is the upper-case
    // Ü.
    EXPECT_EQ(names("*.*"), (V{"B.TXT", "KUNDEN.DBF", "KUNDEN.DBT", "M\x9ALLER.TXT", "ZETA.TXT"}));
    EXPECT_EQ(names("*.txt"), (V{"B.TXT", "M\x9ALLER.TXT", "ZETA.TXT"}));
    EXPECT_EQ(names("KUNDEN.DB?"), (V{"KUNDEN.DBF", "KUNDEN.DBT"}));
    EXPECT_EQ(names("?.TXT"), (V{"B.TXT"}));
    // The directory part of the mask chooses where to look and isn't part of the names returned.
    EXPECT_EQ(names("SUB\\*.PRG"), (V{"INNER.PRG"}));
    EXPECT_EQ(names("*.NTX"), V{});
    auto e = f.adir("KUNDEN.DBT");
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].size, 5u);
    EXPECT_GT(e[0].date, 0);
    EXPECT_EQ(e[0].time.size(), 8u);
}

TEST(Files, WildcardMatching) {
    // *.* and ABC.* also match a name without a dot, while ? needs exactly one character. In K*N.*
    // the star has to reach past the first N of KUNDEN, since the dot follows only the second.
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"*.*", "ABC", true},       {"*.DBF", "a.dbf", true},  {"*.DBF", "A.DBT", false},
        {"A?C", "ABC", true},       {"A?C", "AC", false},      {"*", "X.Y", true},
        {"K*N.*", "KUNDEN.DBF", true}, {"ABC.*", "ABC", true}, {"*X", "ABC", false},
    };
    for (const auto& [mask, name, want] : cases) EXPECT_EQ(xb::dos_wildcard_match(mask, name), want) << mask << " " << name;
}

TEST(Files, EraseRenameMemoReadWrite) {
    Dir d;
    auto f = make(d);
    EXPECT_EQ(f.memoread("KUNDEN.DBT"), "12345");
    EXPECT_EQ(f.memoread("none"), "");
    EXPECT_TRUE(f.memowrit("KUNDEN.DBT", "neu"));  // existing name of another case is reused
    EXPECT_EQ(d.read("data/Kunden.dbt"), "neu");
    EXPECT_TRUE(f.memowrit("Neu.Txt", "x"));
    EXPECT_EQ(d.read("data/Neu.Txt"), "x");
    // a write that fails leaves the old text and returns false
    xb::fault::arm(xb::fault::Op::Write, 1, ENOSPC);
    EXPECT_FALSE(f.memowrit("KUNDEN.DBT", "lost"));
    xb::fault::disarm();
    EXPECT_EQ(d.read("data/Kunden.dbt"), "neu");
    // Here the new text has been written and the last step fails. The old text survives because
    // memowrit writes to another file and then renames it over the target.
    xb::fault::arm(xb::fault::Op::Rename, 1, EIO);
    EXPECT_FALSE(f.memowrit("KUNDEN.DBT", "lost"));
    xb::fault::disarm();
    EXPECT_EQ(d.read("data/Kunden.dbt"), "neu");
    // The fixture puts five files and Sub into data, and Neu.Txt makes seven. A temporary left by
    // either failed memowrit would raise the count.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(d.path + "/data")) ++entries;
    EXPECT_EQ(entries, 7u);  // no temporaries left behind

    EXPECT_TRUE(f.rename("ZETA.TXT", "omega.txt"));
    EXPECT_TRUE(fs::exists(d.path + "/data/omega.txt"));
    // The target is there as b.TXT, so the check for an existing file has to ignore case too.
    EXPECT_FALSE(f.rename("omega.txt", "B.TXT"));  // never over an existing file
    EXPECT_FALSE(f.rename("gone.txt", "x.txt"));
    EXPECT_TRUE(f.erase("OMEGA.TXT"));
    EXPECT_FALSE(f.erase("OMEGA.TXT"));
    EXPECT_FALSE(f.erase("SUB"));
}

TEST(Files, LowLevelHandles) {
    Dir d;
    auto f = make(d);
    int h = f.fcreate("LOW.BIN");
    ASSERT_GE(h, 5);
    EXPECT_EQ(f.fwrite(h, "hello world"), 11);
    // The third argument limits the count, so only the a is written and the file holds the 12
    // bytes "hello worlda".
    EXPECT_EQ(f.fwrite(h, "abc", 1), 1);
    EXPECT_TRUE(f.fclose(h));
    // A closed handle is refused and sets ferror to 6, the same code an unknown handle gets at the
    // end of this test.
    EXPECT_FALSE(f.fclose(h));
    EXPECT_EQ(f.ferror(), 6);
    h = f.fopen("low.bin");
    ASSERT_GE(h, 5);
    // The third argument is the origin: 0 for the start (the default), 1 for the current position,
    // 2 for the end. The result is the new position from the start.
    EXPECT_EQ(f.fseek(h, 0, 2), 12);
    EXPECT_EQ(f.fseek(h, 6), 6);
    EXPECT_EQ(f.fread(h, 100), "worlda");
    EXPECT_EQ(f.fread(h, 10), "");
    // The reads stopped at the end, 12, so three back is 9, where "ld" begins.
    EXPECT_EQ(f.fseek(h, -3, 1), 9);
    EXPECT_EQ(f.fread(h, 2), "ld");
    EXPECT_EQ(f.fwrite(h, "x"), 0);  // opened for reading
    EXPECT_NE(f.ferror(), 0);
    f.fclose(h);
    EXPECT_EQ(f.fopen("missing.bin"), -1);
    EXPECT_EQ(f.ferror(), 2);
    EXPECT_EQ(f.fread(999, 1), "");
    EXPECT_EQ(f.ferror(), 6);
}

TEST(Platform, MemoryAndClock) {
    // The values here depend on the machine and the moment, so the test checks ranges and form
    // only.
    long kb = xb::memory_kb(0);
    EXPECT_GT(kb, 16);
    EXPECT_LE(kb, 640);
    double s = xb::seconds_since_midnight();
    EXPECT_GE(s, 0);
    EXPECT_LT(s, 86400);
    std::string t = xb::time_text();
    ASSERT_EQ(t.size(), 8u);
    EXPECT_EQ(t[2], ':');
    EXPECT_EQ(t[5], ':');
    int y, m, dd;
    xb::ymd_from_julian(xb::today_julian(), y, m, dd);
    EXPECT_GE(y, 2024);
}

TEST(FaultHook, CountsAndFailsTheNthOperation) {
    Dir d;
    xb::File f = xb::File::create(d.path + "/f.bin");
    // The fault hits the second write counted from here, so the first one goes through.
    xb::fault::arm(xb::fault::Op::Write, 2, EIO);
    f.write_at(0, "a", 1);
    try {
        f.write_at(1, "b", 1);
        FAIL();
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "write error");
        EXPECT_EQ(e.os_code, EIO);
    }
    // The failed write left nothing at offset 1, so c takes the place of b. The count below still
    // includes the failed one.
    f.write_at(1, "c", 1);  // once, not sticky
    EXPECT_EQ(xb::fault::count(xb::fault::Op::Write), 3);
    // The last argument makes the fault stay: each sync from the first on fails until disarm.
    xb::fault::arm(xb::fault::Op::Sync, 1, ENOSPC, true);
    EXPECT_THROW(f.sync(), xb::Error);
    EXPECT_THROW(f.sync(), xb::Error);
    xb::fault::disarm();
    f.sync();
    EXPECT_EQ(d.read("f.bin"), "ac");
}

TEST(Locking, FlockBetweenDescriptors) {
    Dir d;
    // Both files are opened in the same process and still conflict, so a lock belongs to the
    // opened file and not to the process.
    xb::File a = xb::File::open(d.path + "/data/zeta.txt", xb::OpenMode::ReadWrite);
    xb::File b = xb::File::open(d.path + "/data/zeta.txt", xb::OpenMode::Read);
    EXPECT_TRUE(a.lock(xb::LockKind::Shared));
    EXPECT_TRUE(b.lock(xb::LockKind::Shared));
    // A lock that can't be had returns false at once. Waiting would hang the test, as the other
    // holder is in this same thread.
    EXPECT_FALSE(b.lock(xb::LockKind::Exclusive));
    // Closing gives up the lock of b, and only then can a turn its shared lock into an exclusive
    // one.
    b.close();
    EXPECT_TRUE(a.lock(xb::LockKind::Exclusive));
    xb::File c = xb::File::open(d.path + "/data/zeta.txt", xb::OpenMode::Read);
    EXPECT_FALSE(c.lock(xb::LockKind::Shared));
    a.close();
    EXPECT_TRUE(c.lock(xb::LockKind::Shared));
    try {
        xb::File::open(d.path + "/data/none", xb::OpenMode::Read);
        FAIL();
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "open error");
        EXPECT_EQ(e.cls, xb::ErrorClass::Database);
    }
}

TEST(Files, TextFilesAreReadAndWrittenInTheTextCodePage) {
    Dir d;
    auto f = make(d);
    // _cp turns the UTF-8 literal into CP437, the form the program holds text in, so the 437 case
    // below expects the same bytes in the file.
    const std::string text = "Grüße\r\nÄrger"_cp;
    struct Case {
        const char* code_page;
        std::string bytes;
    } cases[] = {
        {"437", text},
        {"1252", "Gr\xFC\xDF" "e\r\n\xC4rger"},
        {"UTF-8", "Grüße\r\nÄrger"},
    };
    // Each round overwrites TEXT.TXT. The length is that of the text once read, not of the file:
    // in UTF-8 the ü, ß and Ä take two bytes each, so 15 bytes count as 12.
    for (const auto& c : cases) {
        const xb::TextCodePage tp = *xb::text_code_page_from_name(c.code_page);
        ASSERT_TRUE(xb::write_text_file(f, "TEXT.TXT", text, tp)) << c.code_page;
        EXPECT_EQ(d.read("data/TEXT.TXT"), c.bytes) << c.code_page;
        EXPECT_EQ(xb::read_text_file(f, "TEXT.TXT", tp), text) << c.code_page;
        EXPECT_EQ(xb::text_file_length(c.bytes, tp), text.size()) << c.code_page;
    }
    EXPECT_EQ(xb::read_text_file(f, "none.txt", {}), "");
}
