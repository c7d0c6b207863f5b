// Damaged files, full disks, write errors and crashes: the error raised and
// what must survive on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

using namespace xbtest;
using xb::Scope;
using xb::Value;
namespace fault = xb::fault;

namespace {

// Every third row is deleted, so a pack of the usual nine keeps six: R1, R2, R4, R5, R7 and R8.
// The memo texts grow from 109 to 909 bytes, so the later ones need more than one 512-byte block
// and a pack has to move them. Row numbers stay at one digit because tests pick the number out of
// NAME as a single character.
void make_table(TestEnv& env, const char* name = "T", int rows = 9) {
    env.ws.create_table(name, {{"NAME", 'C', 8, 0, 0}, {"N", 'N', 4, 0, 0}, {"MEMO", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use(name));
    for (int i = 1; i <= rows; ++i) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr("R" + std::to_string(i)));
        env.cur().put("N", Value::number(i));
        env.cur().put("MEMO", Value::chr("memo of " + std::to_string(i) + std::string(static_cast<std::size_t>(i) * 100, '.')));
        if (i % 3 == 0) env.cur().delete_record();
    }
    env.ws.close_all();
}

// Gives one string for an open and a full read: "neterr" when use returns false, the error's
// message when something is raised, otherwise "ok". After "ok" the table is still open and stands
// at the end of the file, so callers can go on with env.cur() but must move to a record first.
std::string open_error(TestEnv& env, const std::string& name) {
    try {
        env.ws.close_all();
        if (!env.ws.use(name)) return "neterr";
        // reading every memo exposes damaged memo pointers
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip())
            for (int i = 0; i < env.cur().field_count(); ++i) env.cur().get(i);
        return "ok";
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.cls, xb::ErrorClass::Database);
        return e.message;
    }
}

// Collects names that begin with a dot, the form that unfinished output takes here. The directory
// order is unspecified, so callers only compare the list with an empty one.
std::vector<std::string> temp_files(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(Damage, OpenRefusesOrRecovers) {
    struct Case {
        const char* what;
        std::function<void(std::string& dbf, std::string& dbt)> damage;
        std::string result;
        // Compared only when result is "ok". The memo cases also carry 9, but their read ends in
        // an error before the count is looked at.
        std::uint32_t records;  // when it opens
    };
    // The header takes 129 bytes and a record 23, so nine records and the end mark make 337 bytes.
    // Cut to 129 + 8 * 23 + 5 = 318 bytes, the file holds eight whole records and the five bytes
    // left over are not counted. In the same way the file's size outweighs a header count of 100
    // or 2.
    const std::size_t hl = 32 + 3 * 32 + 1, rl = 1 + 8 + 4 + 10;
    const Case cases[] = {
        {"intact", [](std::string&, std::string&) {}, "ok", 9},
        {"empty file", [](std::string& d, std::string&) { d.clear(); }, "open error", 0},
        {"short header", [](std::string& d, std::string&) { d.resize(20); }, "open error", 0},
        {"text file", [](std::string& d, std::string&) { d = std::string(400, 'x'); }, "open error", 0},
        {"header length past the end", [&](std::string& d, std::string&) { d[8] = '\xFF'; d[9] = '\x7F'; }, "corruption detected", 0},
        {"record length 0", [](std::string& d, std::string&) { d[10] = 0; d[11] = 0; }, "open error", 0},
        {"field length 0", [](std::string& d, std::string&) { d[32 + 16] = 0; }, "open error", 0},
        {"unknown field type", [](std::string& d, std::string&) { d[32 + 11] = 'X'; }, "open error", 0},
        {"fields longer than the record", [](std::string& d, std::string&) { d[10] = 5; d[11] = 0; }, "open error", 0},
        {"count too large", [](std::string& d, std::string&) { d[4] = 100; }, "ok", 9},
        {"count too small", [](std::string& d, std::string&) { d[4] = 2; }, "ok", 9},
        {"half record at the end", [&](std::string& d, std::string&) { d.resize(hl + 8 * rl + 5); }, "ok", 8},
        {"no end mark", [](std::string& d, std::string&) { d.pop_back(); }, "ok", 9},
        {"0x0D followed by 0x00", [&](std::string& d, std::string&) { d.insert(hl, 1, '\0'); d[8] = static_cast<char>(hl + 1); }, "ok", 9},
        {"lower-case names with bytes after the NUL",
         [](std::string& d, std::string&) { d[32] = 'n'; d[32 + 6] = 'Q'; }, "ok", 9},
        {"memo pointer past the memo file", [&](std::string& d, std::string&) { d.replace(hl + 13, 10, "     99999"); }, "corruption detected", 9},
        {"memo pointer not a number", [&](std::string& d, std::string&) { d.replace(hl + 13, 10, "      ab12"); }, "corruption detected", 9},
        {"memo file cut short", [](std::string&, std::string& m) { m.resize(600); }, "corruption detected", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        std::string d = read_file(env.path("T.DBF")), m = read_file(env.path("T.DBT"));
        c.damage(d, m);
        write_file(env.path("T.DBF"), d);
        write_file(env.path("T.DBT"), m);
        // Reading every field matters for the memo cases: the table itself opens, and the error
        // appears only when the damaged pointer is followed.
        EXPECT_EQ(open_error(env, "T"), c.result);
        if (c.result == "ok") {
            EXPECT_EQ(env.cur().lastrec(), c.records);
            env.cur().go_to(1);
            EXPECT_EQ(env.cur().get("NAME").text(), "R1      ");
        }
        // Whatever happened, the files on disk are as they were.
        env.ws.close_all();
        // This covers the cases that open, too. A wrong count or a missing end mark is worked
        // around in memory, and neither reading nor closing writes the correction back.
        EXPECT_EQ(read_file(env.path("T.DBF")), d);
    }
}

// A table cut short by another program while it is open: the records that
// are gone raise "corruption detected" on every read instead of reading as
// blanks, and a failed read leaves no page behind: once the bytes are back
// the record reads as stored.
TEST(Damage, CutShortWhileOpenRaisesOnEveryReadAndCachesNothing) {
    TestEnv env;
    make_table(env);
    const std::string d = read_file(env.path("T.DBF"));
    ASSERT_TRUE(env.ws.use("T"));
    const std::size_t hl = 32 + 3 * 32 + 1;
    // Leaves only the 129-byte header. The work area opened the table before this and still counts
    // on nine records, so it learns of the loss only when it reads.
    std::filesystem::resize_file(env.path("T.DBF"), hl);
    // go_to stands inside the try as well, because the read that fails may happen on moving to the
    // record or on fetching the field.
    auto read_name = [&]() -> std::string {
        try {
            env.cur().go_to(5);
            return env.cur().get("NAME").text();
        } catch (const xb::Error& e) {
            return e.message;
        }
    };
    EXPECT_EQ(read_name(), "corruption detected");
    // The second read is the real check: had the first one left an empty or partial page behind,
    // this one would return blanks without an error.
    EXPECT_EQ(read_name(), "corruption detected");
    // write_file truncates and refills the same file instead of replacing it, so the table's open
    // handle sees the bytes again. Record 5 begins at 129 + 4 * 23 = 221.
    write_file(env.path("T.DBF"), d);
    EXPECT_EQ(read_name(), "R5      ");
}

TEST(Damage, CountMismatchIsCorrectedOnTheNextWrite) {
    TestEnv env;
    make_table(env);
    std::string d = read_file(env.path("T.DBF"));
    d[4] = 100;
    d.pop_back();  // and no end mark
    write_file(env.path("T.DBF"), d);
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().go_to(1);
    // Changing a field in an existing record is enough to trigger the correction; no append or
    // pack is needed.
    env.cur().put("N", Value::number(42));
    env.ws.close_all();
    std::string after = read_file(env.path("T.DBF"));
    EXPECT_EQ(after[4], 9);
    EXPECT_EQ(after.back(), 0x1A);
    // Only the end mark was added: 336 bytes become 337. The file was not stretched to the 100
    // records its header claimed.
    EXPECT_EQ(after.size(), d.size() + 1);
}

TEST(Damage, MissingMemoFile) {
    TestEnv env;
    make_table(env);
    std::filesystem::remove(env.path("T.DBT"));
    // A table without its memo file and a table that does not exist raise different messages, so a
    // user can tell which file to look for.
    EXPECT_EQ(open_error(env, "T"), "memo file missing");
    EXPECT_EQ(open_error(env, "NOSUCH"), "open error");
    // neterr is kept for a table held by someone else. A missing file is a plain error and must
    // not set it, or a caller could go on retrying in vain.
    EXPECT_FALSE(env.ws.neterr());
}

TEST(DiskFull, FailedRewritesLeaveTheOldFiles) {
    struct Case {
        const char* what;
        fault::Op op;
        // Counts operations of that kind from the moment the fault is armed. err decides the
        // message whatever the operation was: ENOSPC gives "disk full" even for a rename, EIO
        // gives "write error".
        int nth;
        int err;
        std::function<void(TestEnv&)> run;
        const char* message;
    };
    auto pack = [](TestEnv& env) { env.cur().pack(); };
    auto zap = [](TestEnv& env) { env.cur().zap(); };
    auto copy = [](TestEnv& env) { env.cur().copy_to("OLD", Scope::all()); };
    auto structure = [](TestEnv& env) { env.cur().copy_structure("OLD"); };
    auto sort = [](TestEnv& env) { env.cur().sort_to("OLD", {{"NAME", true, false}}, Scope::all()); };
    // The renames of a pack come in a fixed order: first the commit plan, then the table, then the
    // memo file. A failure at the first or second leaves both old files in place, so the pack can
    // still be given up. Failure at the third is a different matter and has its own test below.
    const Case cases[] = {
        {"pack, first write", fault::Op::Write, 1, ENOSPC, pack, "disk full"},
        {"pack, memo write", fault::Op::Write, 4, ENOSPC, pack, "disk full"},
        {"pack, fsync", fault::Op::Sync, 1, EIO, pack, "write error"},
        {"pack, commit file rename", fault::Op::Rename, 1, EIO, pack, "write error"},
        {"pack, table rename", fault::Op::Rename, 2, EIO, pack, "write error"},
        {"zap, write", fault::Op::Write, 2, ENOSPC, zap, "disk full"},
        {"copy to, write", fault::Op::Write, 3, EIO, copy, "write error"},
        {"copy to, rename", fault::Op::Rename, 2, ENOSPC, copy, "disk full"},
        {"structure copy, write", fault::Op::Write, 1, ENOSPC, structure, "disk full"},
        {"sort, write", fault::Op::Write, 2, ENOSPC, sort, "disk full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        // OLD exists beforehand with two rows, so the copy and sort cases would overwrite a real
        // table, and its loss would show in the comparison at the end.
        make_table(env, "OLD", 2);
        std::string t = read_file(env.path("T.DBF")), tm = read_file(env.path("T.DBT"));
        std::string o = read_file(env.path("OLD.DBF")), om = read_file(env.path("OLD.DBT"));
        ASSERT_TRUE(env.ws.use("T"));
        // Armed only after the tables are built and T is open, so the setup's own writes do not
        // use up the count.
        fault::arm(c.op, c.nth, c.err);
        try {
            c.run(env);
            ADD_FAILURE() << "no error";
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.message, c.message);
            EXPECT_EQ(e.cls, xb::ErrorClass::Database);
        }
        // Has to come before the checks, since closing the tables may touch the disk and must not
        // run into the fault.
        fault::disarm();
        // The table is still usable and unchanged.
        if (env.cur().used()) {
            EXPECT_EQ(env.cur().lastrec(), 9u);
            env.cur().go_to(9);
            EXPECT_EQ(env.cur().get("MEMO").text().substr(0, 9), "memo of 9");
        }
        // Closing comes before the comparison, so anything the failed command left to be written
        // later would show up as a difference.
        env.ws.close_all();
        EXPECT_EQ(read_file(env.path("T.DBF")), t);
        EXPECT_EQ(read_file(env.path("T.DBT")), tm);
        EXPECT_EQ(read_file(env.path("OLD.DBF")), o);
        EXPECT_EQ(read_file(env.path("OLD.DBT")), om);
        EXPECT_TRUE(temp_files(env.dir.path()).empty());
    }
}

TEST(DiskFull, HalfCommittedPackIsCompletedOnTheNextOpen) {
    TestEnv env;
    make_table(env);
    ASSERT_TRUE(env.ws.use("T"));
    // Once the table has been replaced there is no way back, because its new memo pointers do not
    // fit the old memo file. The error is still reported, but the plan stays on disk and the next
    // open finishes the job.
    fault::arm(fault::Op::Rename, 3, EIO);  // plan and table renamed, memo file not
    EXPECT_THROW(env.cur().pack(), xb::Error);
    fault::disarm();
    EXPECT_FALSE(env.cur().used());  // the area let go of the replaced files
    ASSERT_TRUE(env.ws.use("T"));
    EXPECT_EQ(env.cur().lastrec(), 6u);
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
        std::string n = env.cur().get("NAME").text().substr(1, 1);
        // Pairs each record with its own memo: "R4" must have a text starting with "memo of 4".
        // New records over the old memo file would give texts of other rows, or damage.
        EXPECT_EQ(env.cur().get("MEMO").text().substr(0, 9), "memo of " + n);
    }
    EXPECT_TRUE(temp_files(env.dir.path()).empty());
}

TEST(DiskFull, AppendThatCannotBeWrittenReportsAndKeepsTheRecords) {
    TestEnv env;
    make_table(env);
    ASSERT_TRUE(env.ws.use("T"));
    fault::arm(fault::Op::Write, 1, ENOSPC, true);
    try {
        // 20000 records of 23 bytes are about 460000 bytes. Whether an append or the final flush
        // meets the full disk depends on buffering, so both are inside the try.
        for (int i = 0; i < 20000; ++i) env.cur().append_blank();
        env.cur().flush();
        ADD_FAILURE();
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "disk full");
    }
    fault::disarm();
    env.ws.close_all();
    ASSERT_TRUE(env.ws.use("T"));
    // A lower bound, because some of the appended records may have reached the file. What counts
    // is that the nine from before are still there and readable.
    EXPECT_GE(env.cur().lastrec(), 9u);
    env.cur().go_to(9);
    EXPECT_EQ(env.cur().get("NAME").text(), "R9      ");
}

namespace {

// Runs fn in a child process that kills itself at the nth operation of op.
void crash_child(fault::Op op, int nth, const std::function<void()>& fn) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Set after the fork, so the kill point exists only in the child and the parent's own file
        // operations do not trigger it.
        fault::at(op, nth, [] { ::kill(::getpid(), SIGKILL); });
        // An exception is swallowed on purpose: the child then reaches its normal exit, and the
        // parent reports that the kill point was not hit.
        try {
            fn();
        } catch (...) {
        }
        ::_exit(3);  // reached only when the kill point was never hit
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Without this check a pack with fewer operations than nth would finish normally, and the test
    // would go on as if a crash had been survived.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child was not killed, status " << status;
}

}  // namespace

TEST(Crash, KilledPackLeavesOldOrNewTables) {
    struct Case {
        fault::Op op;
        int nth;
        std::uint32_t records;  // after reopening: 9 old, 6 packed
    };
    // The commit plan is the turning point. Until it is renamed into place the old nine records
    // stand; from then on the pack counts as done, even if neither file has been renamed yet.
    const Case cases[] = {
        {fault::Op::Write, 2, 9},   // while writing the new table
        {fault::Op::Sync, 1, 9},    // before the new table is flushed
        {fault::Op::Rename, 1, 9},  // before the commit plan is in place
        {fault::Op::Rename, 2, 6},  // plan in place, nothing renamed
        {fault::Op::Rename, 3, 6},  // table renamed, memo file not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.op)) + "/" + std::to_string(c.nth));
        TestEnv env;
        make_table(env);
        std::string t = read_file(env.path("T.DBF")), tm = read_file(env.path("T.DBT"));
        crash_child(c.op, c.nth, [&] {
            env.ws.use("T");
            env.cur().pack();
        });
        // Recovery happens inside this open. It has to come before the checks for leftovers, since
        // it either completes the plan or clears away the unfinished files.
        ASSERT_TRUE(env.ws.use("T"));
        EXPECT_EQ(env.cur().lastrec(), c.records);
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
            std::string n = env.cur().get("NAME").text().substr(1, 1);
            EXPECT_EQ(env.cur().get("MEMO").text().substr(0, 9), "memo of " + n);
        }
        env.ws.close_all();
        if (c.records == 9) {
            // A pack that did not take effect must leave both files byte for byte as they were;
            // the right record count alone would not show that.
            EXPECT_EQ(read_file(env.path("T.DBF")), t);
            EXPECT_EQ(read_file(env.path("T.DBT")), tm);
        }
        EXPECT_FALSE(std::filesystem::exists(xb::commit_file_path(env.path("T.DBF"))));
        // what the killed writer left beside the table went with the next open
        EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
    }
}

TEST(Crash, KilledStructureCopyLeavesTheOldTarget) {
    // Kills at the first and at the second write, so the target is checked both with nothing
    // written yet and with a new file partly written.
    for (int nth : {1, 2}) {
        TestEnv env;
        make_table(env);
        make_table(env, "OLD", 2);
        std::string o = read_file(env.path("OLD.DBF"));
        crash_child(fault::Op::Write, nth, [&] {
            env.ws.use("T");
            // The copy would have a single field and no records, so the three fields and two
            // records found afterwards can only come from the old OLD.
            env.cur().copy_structure("OLD", {"NAME"});
        });
        EXPECT_EQ(read_file(env.path("OLD.DBF")), o);
        ASSERT_TRUE(env.ws.use("OLD"));
        EXPECT_EQ(env.cur().field_count(), 3);
        EXPECT_EQ(env.cur().lastrec(), 2u);
        EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
    }
}

TEST(Crash, PendingPlanOfALiveWriterIsLeftToIt) {
    TestEnv env;
    make_table(env);
    // The child sends one byte through the pipe once it has reached the third rename. The parent's
    // read blocks until then, so the checks run at a known point of the commit without relying on
    // a delay.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Stop after the table was renamed, before the memo file is.
        fault::at(fault::Op::Rename, 3, [&] {
            char c = 'x';
            if (::write(ready[1], &c, 1) != 1) ::_exit(2);
            ::pause();
        });
        try {
            env.ws.use("T");
            env.cur().pack();
        } catch (...) {
        }
        ::_exit(3);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_TRUE(std::filesystem::exists(xb::commit_file_path(env.path("T.DBF"))));
    EXPECT_FALSE(env.ws.use("T"));  // held by the writer: NETERR, and its plan untouched
    EXPECT_TRUE(env.ws.neterr());
    // Checked again after the refused open: completing or removing the plan here would interfere
    // with a writer that is still at work.
    EXPECT_TRUE(std::filesystem::exists(xb::commit_file_path(env.path("T.DBF"))));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // The child was killed and waited for just before, so its hold on the table has ended by now.
    // The same call that was refused above succeeds and carries out the remaining rename.
    ASSERT_TRUE(env.ws.use("T"));  // the writer is gone: its commit is completed
    EXPECT_EQ(env.cur().lastrec(), 6u);
    // The packed rows are 1, 2, 4, 5, 7 and 8, so record 6 is the former row 8. The old memo file
    // would not have its text at the packed pointer, so this shows that the memo file was replaced
    // too.
    env.cur().go_to(6);
    EXPECT_EQ(env.cur().get("MEMO").text().substr(0, 9), "memo of 8");
    EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
}
