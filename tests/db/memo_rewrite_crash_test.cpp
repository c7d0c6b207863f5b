// Rewrites of a table with a memo file (two files, one commit) killed at
// every write, fsync and rename in turn: the target is afterwards either
// the old table with its own memo texts or the complete new one.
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

// Name and memo carry the same tag and number, so a record shows which text belongs to it: row 2
// with tag N gets the name N2 and a memo starting "N memo 2", followed by 700 dashes.
void make_memo_table(TestEnv& env, const char* name, int rows, const char* tag) {
    env.ws.create_table(name, {{"NAME", 'C', 8, 0, 0}, {"MEMO", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use(name));
    for (int i = 1; i <= rows; ++i) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr(tag + std::to_string(i)));
        env.cur().put("MEMO", Value::chr(std::string(tag) + " memo " + std::to_string(i) + std::string(700, '-')));
    }
    env.ws.close_all();
}

// Runs fn in a child that kills itself at the nth operation of the given kind. SIGKILL cannot be
// caught, so no handler or destructor tidies up. A child that finishes or throws exits with 3 and
// yields false.
bool killed_child(fault::Op op, int nth, const std::function<void()>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
        fault::at(op, nth, [] { ::kill(::getpid(), SIGKILL); });
        try {
            fn();
        } catch (...) {
        }
        ::_exit(3);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status);
}

std::vector<std::string> dot_files(const std::string& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(MemoRewriteCrash, KilledRewritesLeaveOldOrNewTarget) {
    struct Case {
        const char* what;
        std::function<void(xb::WorkArea&)> run;
        // The old table has 3 records and the new one 0 or 5, so the record count alone tells
        // which of them survived.
        std::uint32_t new_records;
        const char* new_tag;
    };
    const Case cases[] = {
        {"copy structure", [](xb::WorkArea& a) { a.copy_structure("OLD"); }, 0, "N"},
        {"copy to", [](xb::WorkArea& a) { a.copy_to("OLD", Scope::all()); }, 5, "N"},
        {"sort to", [](xb::WorkArea& a) { a.sort_to("OLD", {{"NAME", true, false}}, Scope::all()); }, 5, "N"},
    };
    for (const auto& c : cases)
        for (fault::Op op : {fault::Op::Write, fault::Op::Sync, fault::Op::Rename}) {
            int reached = 0;
            // Each pass kills one operation later than the last. The loop ends with the first
            // child that is not killed, and 100 is only an upper bound.
            for (int nth = 1; nth < 100; ++nth) {
                SCOPED_TRACE(std::string(c.what) + " " + std::to_string(static_cast<int>(op)) + "/" + std::to_string(nth));
                TestEnv env;
                make_memo_table(env, "NEW", 5, "N");
                make_memo_table(env, "OLD", 3, "O");
                std::string old_dbf = read_file(env.path("OLD.DBF")), old_dbt = read_file(env.path("OLD.DBT"));
                bool killed = killed_child(op, nth, [&] {
                    env.ws.use("NEW");
                    c.run(env.cur());
                });
                if (!killed) break;
                ++reached;
                // The table is opened before any bytes are compared, so a rewrite that is settled
                // only by this open still counts as whole.
                ASSERT_TRUE(env.ws.use("OLD"));
                auto& a = env.cur();
                const bool old = a.lastrec() == 3;
                if (old) {
                    // The raw bytes are read with the table closed, then it is opened again for
                    // the walk below.
                    a.close();
                    EXPECT_EQ(read_file(env.path("OLD.DBF")), old_dbf);
                    EXPECT_EQ(read_file(env.path("OLD.DBT")), old_dbt);
                    ASSERT_TRUE(env.ws.use("OLD"));
                } else {
                    EXPECT_EQ(a.lastrec(), c.new_records);
                }
                // Every memo text belongs to its record.
                for (a.go_top(); !a.eof(); a.skip()) {
                    std::string n = a.get("NAME").text();
                    n = n.substr(0, n.find(' '));
                    // For the name N1, n has 2 characters, so the first 8 of the memo are compared
                    // with "N" + " memo " + "1". A table paired with the other's memo file would
                    // show the wrong letter or number.
                    EXPECT_EQ(a.get("MEMO").text().substr(0, n.size() + 6), n.substr(0, 1) + " memo " + n.substr(1));
                }
                env.ws.close_all();
                EXPECT_FALSE(std::filesystem::exists(xb::commit_file_path(env.path("OLD.DBF"))));
                EXPECT_EQ(dot_files(env.dir.path()), std::vector<std::string>{});
            }
            // Without this, an operation that never occurs would end the loop at once and pass
            // with nothing tested.
            EXPECT_GT(reached, 0) << c.what;
        }
}
