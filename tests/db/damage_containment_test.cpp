// Damage that stays where it is: a memo file whose header or pointers lie
// beyond its end, a header length that does not match the field list, and
// changes written through before a process dies.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

using namespace xbtest;
using xb::Value;

namespace {

// NAME C8, N N4, MEMO M: header 129 bytes, records 23 bytes.
constexpr std::size_t kHl = 32 + 3 * 32 + 1, kRl = 1 + 8 + 4 + 10;

// Closing the workspace at the end matters: the tests edit the files as plain strings afterwards,
// so everything has to be on disk and no open table may write over the edit. append_blank leaves
// the new record current, so the three puts land in it. Memo texts are short enough for one
// 512-byte block each, which puts them in blocks 1 to 3 behind the header block.
void make_table(TestEnv& env, int rows = 3) {
    env.ws.create_table("T", {{"NAME", 'C', 8, 0, 0}, {"N", 'N', 4, 0, 0}, {"MEMO", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
    for (int i = 1; i <= rows; ++i) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr("R" + std::to_string(i)));
        env.cur().put("N", Value::number(i));
        env.cur().put("MEMO", Value::chr("memo " + std::to_string(i)));
    }
    env.ws.close_all();
}

// Reads four bytes with the low byte first. The casts through unsigned char keep bytes from 0x80
// up from being sign-extended where char is signed, and the top byte is widened first so that its
// shift cannot run into the sign bit of an int. The bytes 05 00 00 00 give 5. The string must hold
// at least at + 4 bytes.
std::uint32_t u32(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8 |
           static_cast<unsigned char>(s[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

// The counterpart of u32: overwrites four bytes in place, low byte first, and leaves the string's
// length alone, so a test can change a header number without moving anything behind it.
void set_u32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Turns the outcome of reading the current record's memo into a string that a case table can hold:
// "ok", or the message of the xb::Error. The caller has to go to the record first; exceptions of
// other types pass through and fail the test.
std::string memo_error(TestEnv& env) {
    try {
        env.cur().get("MEMO");
        return "ok";
    } catch (const xb::Error& e) {
        return e.message;
    }
}

}  // namespace

TEST(MemoBounds, NextFreeBeyondTheEndPutsTheNewTextAtTheEnd) {
    // All three values point past the few blocks the file has. Block 50 would start at byte 25600,
    // and 0xFFFFFFF0 times 512 no longer fits in 32 bits, so a byte offset computed in 32 bits
    // would wrap round to a place that looks valid.
    for (std::uint32_t next_free : {50u, 1u << 20, 0xFFFFFFF0u}) {
        SCOPED_TRACE(next_free);
        TestEnv env;
        make_table(env);
        std::string m = read_file(env.path("T.DBT"));
        const std::size_t before = m.size();
        set_u32(m, 0, next_free);
        write_file(env.path("T.DBT"), m);
        ASSERT_TRUE(env.ws.use("T"));
        env.cur().go_to(2);
        env.cur().put("MEMO", Value::chr("new text"));
        env.ws.close_all();
        std::string after = read_file(env.path("T.DBT"));
        // One block more at the end, no gap before it.
        EXPECT_EQ(after.size(), before + 512);
        // The pointer is corrected along with the write. A file of 2048 bytes grows to 2560, so
        // the next free block is 2560 / 512 = 5, whatever number stood there before.
        EXPECT_EQ(u32(after, 0), (before + 512) / 512);
        // Opening the table again makes the text come from the files and not from anything the
        // first opening still held in memory. Record 3 is read as well because its text lay last
        // in the file, right before the new block.
        ASSERT_TRUE(env.ws.use("T"));
        env.cur().go_to(2);
        EXPECT_EQ(env.cur().get("MEMO").text(), "new text");
        env.cur().go_to(3);
        EXPECT_EQ(env.cur().get("MEMO").text(), "memo 3");
        // PACK copies what is there, not a gap.
        env.cur().pack();
        env.ws.close_all();
        // Three one-block texts and the header block make 4 * 512 = 2048 bytes. The block that
        // record 2 gave up is gone as well.
        EXPECT_LE(read_file(env.path("T.DBT")).size(), 4u * 512);
    }
}

TEST(MemoBounds, DamagedMemosAreDamagedValues) {
    struct Case {
        const char* what;
        std::function<void(std::string& dbf, std::string& dbt)> damage;
        // "ok" also selects the extra check on record 3 further down, since the case that only
        // loses an end mark damages the last text and not record 2's.
        const char* second;  // what reading record 2's memo gives
    };
    // Record 2 starts at 129 + 23 = 152. Its memo pointer follows the deletion flag, NAME and N, 1
    // + 8 + 4 = 13 bytes in, and fills bytes 165 to 174. The replacements are exactly 10
    // characters long; another length would shift record 3 and damage more than the memo.
    const std::size_t rec2 = kHl + kRl;
    const Case cases[] = {
        {"pointer past the memo file", [&](std::string& d, std::string&) { d.replace(rec2 + 13, 10, "  99999999"); },
         "corruption detected"},
        {"pointer beyond 32 bits", [&](std::string& d, std::string&) { d.replace(rec2 + 13, 10, "9999999999"); },
         "corruption detected"},
        {"pointer to block 0", [&](std::string& d, std::string&) { d.replace(rec2 + 13, 10, "         0"); },
         "corruption detected"},
        {"pointer not a number", [&](std::string& d, std::string&) { d.replace(rec2 + 13, 10, "     1x2  "); },
         "corruption detected"},
        {"memo file cut inside the first text", [](std::string&, std::string& m) { m.resize(520); },
         "corruption detected"},
        {"memo file without its header block", [](std::string&, std::string& m) { m.resize(100); },
         "corruption detected"},
        {"empty memo file", [](std::string&, std::string& m) { m.clear(); }, "corruption detected"},
        {"last text without its end mark", [](std::string&, std::string& m) { m.resize(3 * 512 + 3); }, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        std::string d = read_file(env.path("T.DBF")), m = read_file(env.path("T.DBT"));
        c.damage(d, m);
        write_file(env.path("T.DBF"), d);
        write_file(env.path("T.DBT"), m);
        ASSERT_TRUE(env.ws.use("T"));
        ASSERT_EQ(env.cur().lastrec(), 3u);
        const int memo = env.cur().field_index("MEMO");
        // This loop runs before any memo is read, and opening has already succeeded. Damage in the
        // memo file or in a pointer must therefore not stop the table from opening or hide its
        // other fields.
        for (std::uint32_t r = 1; r <= 3; ++r) {
            env.cur().go_to(r);
            // The record and its other fields stay readable, whatever the memo.
            EXPECT_EQ(env.cur().get("NAME").text(), "R" + std::to_string(r) + "      ");
            EXPECT_EQ(env.cur().get("N").number_value(), r);
        }
        env.cur().go_to(2);
        EXPECT_EQ(memo_error(env), c.second);
        // memo_readable has to agree with what get does: false exactly where get raises the error.
        // It takes the field's index, not its name.
        EXPECT_EQ(env.cur().memo_readable(memo), std::string(c.second) == "ok");
        if (std::string(c.second) == "ok") {
            env.cur().go_to(3);
            // The cut at 3 * 512 + 3 leaves three bytes in block 3, so "memo 3" reads as "mem".
            // The end of the file ends a text just as an end mark does.
            EXPECT_EQ(env.cur().get("MEMO").text(), "mem");  // up to the end of the file
        }
        // A new text for the damaged memo repairs it and lands inside the file.
        env.cur().go_to(2);
        env.cur().put("MEMO", Value::chr("repaired"));
        EXPECT_TRUE(env.cur().memo_readable(memo));
        env.ws.close_all();
        ASSERT_TRUE(env.ws.use("T"));
        env.cur().go_to(2);
        EXPECT_EQ(env.cur().get("MEMO").text(), "repaired");
        std::string after = read_file(env.path("T.DBT"));
        // The lower bound is a header block plus one text block, which even the emptied file must
        // reach. The upper bound leaves room for filling up a partial block and adding one: 520
        // bytes may become 1024 and then 1536, still under 520 + 1024 = 1544. A write at a wild
        // pointer would go far beyond it.
        EXPECT_GE(after.size(), 1024u);
        EXPECT_LE(after.size(), m.size() + 1024);
        EXPECT_EQ(after[16], 0x03);  // a header block, also where it was missing
    }
}

TEST(MemoBounds, ATextLongerThanTheLimitIsDamageNotAnAllocation) {
    TestEnv env;
    make_table(env, 1);
    std::string m = read_file(env.path("T.DBT"));
    // The first text runs on without an end mark for more than the limit
    // (a hole of NUL bytes, as a wrong next-free pointer once made).
    m.resize(512);
    // The filler is 'x' up to the end of the file, so no byte in it can be taken for an end mark
    // and the text really exceeds the limit by 4096 bytes.
    m.append(xb::kMaxMemoText + 4096, 'x');
    write_file(env.path("T.DBT"), m);
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().go_to(1);
    EXPECT_EQ(memo_error(env), "corruption detected");
    EXPECT_EQ(env.cur().get("NAME").text(), "R1      ");
    // A text just inside the limit is still read.
    env.ws.close_all();
    // The limit itself is still allowed: exactly kMaxMemoText bytes follow the header block, and
    // the end mark comes after them without counting as text. The table was closed first so that
    // the file can be replaced under it.
    m.resize(512 + xb::kMaxMemoText);
    m += '\x1A';
    write_file(env.path("T.DBT"), m);
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().go_to(1);
    EXPECT_EQ(env.cur().get("MEMO").text().size(), xb::kMaxMemoText);
}

TEST(HeaderLength, AHeaderThatDoesNotMatchItsFieldsIsRefused) {
    struct Case {
        const char* what;
        std::function<void(std::string& dbf)> damage;
        const char* result;
    };
    // Changes only the stored number, in bytes 8 and 9 with the low byte first; the descriptors
    // and records stay where they are. 129 is stored as 0x81 0x00.
    auto set_hl = [](std::string& d, std::size_t hl) {
        d[8] = static_cast<char>(hl & 0xFF);
        d[9] = static_cast<char>(hl >> 8);
    };
    // The descriptors end at byte 128 and the 0x0D makes 129, so the shorter lengths 128, 100, 97
    // and 65 are refused. A longer one passes only if the extra byte is padding: at 130 the
    // inserted NUL is accepted, while the first record's own first byte is not. A missing 0x0D is
    // tolerated as long as the length fits the fields.
    const Case cases[] = {
        {"as written", [](std::string&) {}, "ok"},
        {"one descriptor short", [&](std::string& d) { set_hl(d, kHl - 32); }, "corruption detected"},
        {"inside the last descriptor", [&](std::string& d) { set_hl(d, kHl - 29); }, "corruption detected"},
        {"the 0x0D cut off", [&](std::string& d) { set_hl(d, kHl - 1); }, "corruption detected"},
        {"two descriptors short", [&](std::string& d) { set_hl(d, 65); }, "corruption detected"},
        {"one past, over the first record", [&](std::string& d) { set_hl(d, kHl + 1); }, "corruption detected"},
        {"one past, NUL padding", [&](std::string& d) { d.insert(kHl, 1, '\0'); set_hl(d, kHl + 1); }, "ok"},
        {"a record past", [&](std::string& d) { set_hl(d, kHl + kRl); }, "corruption detected"},
        {"far past, inside the records", [&](std::string& d) { set_hl(d, kHl + 2 * kRl + 5); }, "corruption detected"},
        {"past the end of the file", [&](std::string& d) { set_hl(d, 0x7FFF); }, "corruption detected"},
        {"0x0D missing, data at the header length", [](std::string& d) { d[kHl - 1] = '\0'; }, "ok"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        std::string d = read_file(env.path("T.DBF"));
        c.damage(d);
        write_file(env.path("T.DBF"), d);
        std::string result = "ok";
        try {
            ASSERT_TRUE(env.ws.use("T"));
            env.cur().go_to(1);
            // A successful open is not enough. If the data start were off by one byte, NAME would
            // come out shifted, and a misread descriptor list would change the field count.
            EXPECT_EQ(env.cur().get("NAME").text(), "R1      ");
            EXPECT_EQ(env.cur().field_count(), 3);
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.cls, xb::ErrorClass::Database);
            result = e.message;
            // A refused open must leave the work area empty, not half set up with a table nobody
            // can use.
            EXPECT_FALSE(env.cur().used());
        }
        EXPECT_EQ(result, c.result);
        env.ws.close_all();
        if (result != "ok") EXPECT_EQ(read_file(env.path("T.DBF")), d);  // nothing written
    }
}

namespace {

// Runs fn in a child that then dies without closing anything.
void killed_after(const std::function<void()>& fn) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // SIGKILL and _exit both skip destructors, so the child's copy of TestEnv neither closes the
    // table nor deletes the temporary directory, which the parent still needs. Exit codes 3 for an
    // exception and 4 for a kill that did not happen make the parent's check fail.
    if (pid == 0) {
        try {
            fn();
        } catch (...) {
            ::_exit(3);
        }
        ::kill(::getpid(), SIGKILL);
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended with status " << status;
}

}  // namespace

TEST(WriteThrough, AStoredChangeOutlivesAKilledProcess) {
    struct Case {
        const char* what;
        // step runs in the child and check in the parent, so the two share nothing but the files
        // on disk.
        std::function<void(TestEnv&)> step;
        std::function<void(TestEnv&)> check;
    };
    const Case cases[] = {
        {"a stored cell", [](TestEnv& env) { env.cur().go_to(2); env.cur().put("NAME", Value::chr("CHANGED")); },
         [](TestEnv& env) { env.cur().go_to(2); EXPECT_EQ(env.cur().get("NAME").text(), "CHANGED "); }},
        {"a deletion", [](TestEnv& env) { env.cur().go_to(3); env.cur().delete_record(); },
         [](TestEnv& env) { env.cur().go_to(3); EXPECT_TRUE(env.cur().deleted()); }},
        {"a memo", [](TestEnv& env) { env.cur().go_to(1); env.cur().put("MEMO", Value::chr("saved memo")); },
         [](TestEnv& env) { env.cur().go_to(1); EXPECT_EQ(env.cur().get("MEMO").text(), "saved memo"); }},
        {"an appended record", [](TestEnv& env) { env.cur().append_blank(); env.cur().put("NAME", Value::chr("NEW")); },
         [](TestEnv& env) {
             ASSERT_EQ(env.cur().lastrec(), 4u);
             env.cur().go_to(4);
             EXPECT_EQ(env.cur().get("NAME").text(), "NEW     ");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        killed_after([&] {
            // The child opens the table itself. The parent has none open at the fork, so it holds
            // no pages or locks that could hide a lost write.
            env.ws.use("T");
            c.step(env);
            // Whatever is still in the process's own memory dies with it; only what flush has
            // handed to the system by now can be found by the parent.
            env.cur().flush();
        });
        std::string d = read_file(env.path("T.DBF"));
        // The header's count went with the records, and the end mark follows them.
        EXPECT_EQ(u32(d, 4), (d.size() - kHl - 1) / kRl);
        EXPECT_EQ(d.back(), '\x1A');
        ASSERT_TRUE(env.ws.use("T"));
        c.check(env);
    }
}
