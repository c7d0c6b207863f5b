// PACK and ZAP of a table with an open index replace the table, its memo
// file and the index in one commit: whether the writer fails or is killed at
// any point, the next open sees old table with old index or new table with
// new index, never a mix.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

using namespace xbtest;
using xb::Value;
namespace fault = xb::fault;

namespace {

const char* const kNames[] = {"Ida", "Hans", "Gert", "Fritz", "Emil", "Dora", "Cora", "Berta", "Anton"};

// T.DBF with a memo field, every third record deleted, and I_NAME.NTX on NAME.
void make_indexed(TestEnv& env) {
    env.ws.create_table("T", {{"NAME", 'C', 8, 0, 0}, {"MEMO", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
    int i = 0;
    for (const char* n : kNames) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr(n));
        env.cur().put("MEMO", Value::chr(std::string("memo ") + n + std::string(600, '.')));
        if (++i % 3 == 0) env.cur().delete_record();
    }
    env.cur().index_on("NAME", "I_NAME");
    env.ws.close_all();
}

std::string trimmed(const std::string& s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// Opens T with its index and checks that the index walk lists every record
// of the table exactly once in name order, each with its own memo text.
// Returns the record count.
std::uint32_t check_consistent(TestEnv& env) {
    env.ws.close_all();
    EXPECT_TRUE(env.ws.use("T"));
    env.cur().set_index("I_NAME");
    std::vector<std::string> walked;
    std::vector<std::uint32_t> recs;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
        std::string n = trimmed(env.cur().get("NAME").text());
        walked.push_back(n);
        recs.push_back(env.cur().recno());
        EXPECT_EQ(env.cur().get("MEMO").text().substr(0, 5 + n.size()), "memo " + n);
    }
    std::vector<std::string> want;
    for (std::uint32_t r = 1; r <= env.cur().lastrec(); ++r) {
        env.cur().go_to(r);
        want.push_back(trimmed(env.cur().get("NAME").text()));
    }
    std::sort(want.begin(), want.end());
    EXPECT_EQ(walked, want);
    std::sort(recs.begin(), recs.end());
    EXPECT_EQ(std::adjacent_find(recs.begin(), recs.end()), recs.end());
    std::uint32_t n = env.cur().lastrec();
    env.ws.close_all();
    return n;
}

std::vector<std::string> temp_files(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
}

void crash_child(fault::Op op, int nth, const std::function<void()>& fn, bool* killed) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        fault::at(op, nth, [] { ::kill(::getpid(), SIGKILL); });
        try {
            fn();
        } catch (...) {
        }
        ::_exit(3);  // the kill point was never reached
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    *killed = WIFSIGNALED(status);
    if (!*killed) {
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
    }
}

}  // namespace

TEST(PackIndexCommit, PackedIndexMatchesThePackedTable) {
    TestEnv env;
    make_indexed(env);
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().set_index("I_NAME");
    env.cur().pack();
    // The order stays open and current after PACK.
    std::vector<std::string> walked;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) walked.push_back(trimmed(env.cur().get("NAME").text()));
    EXPECT_EQ(walked, (std::vector<std::string>{"Berta", "Cora", "Emil", "Fritz", "Hans", "Ida"}));
    EXPECT_TRUE(env.cur().seek(Value::chr("Emil")));
    EXPECT_EQ(env.cur().recno(), 4u);  // the fifth record, the fourth after PACK
    EXPECT_EQ(check_consistent(env), 6u);
    EXPECT_TRUE(temp_files(env.dir.path()).empty());
}

TEST(PackIndexCommit, ZappedIndexIsEmptyAndTakesNewKeys) {
    TestEnv env;
    make_indexed(env);
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().set_index("I_NAME");
    env.cur().zap();
    EXPECT_TRUE(env.cur().eof());
    env.cur().append_blank();
    env.cur().put("NAME", Value::chr("Zora"));
    env.cur().put("MEMO", Value::chr("memo Zora"));
    env.cur().append_blank();
    env.cur().put("NAME", Value::chr("Anna"));
    env.cur().put("MEMO", Value::chr("memo Anna"));
    EXPECT_EQ(check_consistent(env), 2u);
    EXPECT_TRUE(temp_files(env.dir.path()).empty());
}

TEST(PackIndexCommit, KilledAtEveryStepLeavesTableAndIndexInStep) {
    // Every write, fsync and rename of the PACK (ZAP) in turn, until one is
    // past the last it makes.
    for (bool zap : {false, true})
    for (fault::Op op : {fault::Op::Write, fault::Op::Sync, fault::Op::Rename}) {
        int reached = 0;
        for (int nth = 1; nth < 200; ++nth) {
            SCOPED_TRACE(std::string(zap ? "zap " : "pack ") + std::to_string(static_cast<int>(op)) + "/" +
                         std::to_string(nth));
            TestEnv env;
            make_indexed(env);
            std::string t = read_file(env.path("T.DBF")), ntx = read_file(env.path("I_NAME.NTX"));
            bool killed = false;
            crash_child(op, nth, [&] {
                env.ws.use("T");
                env.cur().set_index("I_NAME");
                if (zap) env.cur().zap();
                else env.cur().pack();
                env.ws.close_all();
            }, &killed);
            if (!killed) break;
            ++reached;
            std::uint32_t n = check_consistent(env);
            EXPECT_TRUE(n == 9 || n == (zap ? 0u : 6u)) << n;
            if (n == 9) {
                EXPECT_EQ(read_file(env.path("T.DBF")), t);
                EXPECT_EQ(read_file(env.path("I_NAME.NTX")), ntx);
            }
            EXPECT_FALSE(std::filesystem::exists(xb::commit_file_path(env.path("T.DBF"))));
            EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
        }
        EXPECT_GT(reached, 0);
    }
}

TEST(PackIndexCommit, FailedPackLeavesEveryOldFile) {
    for (bool zap : {false, true})
    for (fault::Op op : {fault::Op::Write, fault::Op::Sync, fault::Op::Rename}) {
        int failed = 0;
        for (int nth = 1; nth < 200; ++nth) {
            SCOPED_TRACE(std::string(zap ? "zap " : "pack ") + std::to_string(static_cast<int>(op)) + "/" +
                         std::to_string(nth));
            TestEnv env;
            make_indexed(env);
            std::string t = read_file(env.path("T.DBF")), m = read_file(env.path("T.DBT")),
                        ntx = read_file(env.path("I_NAME.NTX"));
            ASSERT_TRUE(env.ws.use("T"));
            env.cur().set_index("I_NAME");
            fault::arm(op, nth, ENOSPC);
            bool threw = false;
            try {
                if (zap) env.cur().zap();
                else env.cur().pack();
            } catch (const xb::Error& e) {
                threw = true;
                EXPECT_EQ(e.message, "disk full");
            }
            fault::disarm();
            if (!threw) break;
            ++failed;
            // A failure once the first file was replaced closes the area:
            // its handles point at replaced files.
            bool kept = env.cur().used();
            if (kept) {
                // Nothing replaced: the area still works on the old files.
                ASSERT_TRUE(env.cur().used());
                EXPECT_EQ(env.cur().lastrec(), 9u);
                env.ws.close_all();
                EXPECT_EQ(read_file(env.path("T.DBF")), t);
                EXPECT_EQ(read_file(env.path("T.DBT")), m);
                EXPECT_EQ(read_file(env.path("I_NAME.NTX")), ntx);
                EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
            }
            // Either way the next open sees a table and index in step.
            std::uint32_t n = check_consistent(env);
            EXPECT_EQ(n, kept ? 9u : zap ? 0u : 6u);
            EXPECT_EQ(temp_files(env.dir.path()), std::vector<std::string>{});
        }
        EXPECT_GT(failed, 0);
    }
}
