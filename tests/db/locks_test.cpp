// Locks between two processes: exclusive use keeps every other process out
// (it learns it through NETERR(), not an error), shared use lets readers in.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "db_test_env.h"

using namespace xbtest;

namespace {

// Opens name in a fresh process with the given mode; exit status 0 when the
// open succeeded, 1 when NETERR() was set, 2 on an error.
int open_in_child(const std::string& dir, const std::string& name, xb::UseMode mode) {
    // The child inherits the parent's open tables, but a lock taken with flock belongs to the open
    // file, not the process. The child therefore opens the table anew through its own environment,
    // and that second open has to compete with the parent's.
    pid_t pid = fork();
    if (pid == 0) {
        int rc = 2;
        try {
            BareEnv child(dir);
            bool ok = child.ws.use(name, mode);
            // A refusal counts as 1 only when NETERR() is set and the area was left unused. A
            // plain false without both gives 2, so no row of the tests can mistake it for a proper
            // refusal.
            rc = ok ? 0 : (child.ws.neterr() && !child.ws.current().used() ? 1 : 2);
        } catch (...) {
            rc = 2;
        }
        ::_exit(rc);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives -1, which matches no expected result.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(Locks, BetweenTwoProcesses) {
    using M = xb::UseMode;
    struct Case {
        M held;
        M wanted;
        int result;  // 0 opened, 1 NETERR
    };
    const Case cases[] = {
        {M::Exclusive, M::Exclusive, 1},
        {M::Exclusive, M::Shared, 1},
        {M::Shared, M::Exclusive, 1},
        {M::Shared, M::Shared, 0},
    };
    for (const auto& c : cases) {
        TestEnv env;
        env.ws.create_table("T", {{"A", 'C', 1, 0, 0}});
        ASSERT_TRUE(env.ws.use("T", c.held));
        // The child writes t.dbf where the parent wrote T. Both spellings must reach the same
        // file, otherwise the child would fail with 2.
        EXPECT_EQ(open_in_child(env.dir.path(), "t.dbf", c.wanted), c.result)
            << static_cast<int>(c.held) << "/" << static_cast<int>(c.wanted);
        env.ws.close_all();
        // once released, anyone may open it
        EXPECT_EQ(open_in_child(env.dir.path(), "T", M::Exclusive), 0);
    }
}

TEST(Locks, RefusedUseSetsNeterrAndLeavesTheAreaClosed) {
    TestEnv env;
    env.ws.create_table("T", {{"A", 'C', 1, 0, 0}});
    ASSERT_TRUE(env.ws.use("T", xb::UseMode::Exclusive));
    // Area 1 keeps its table open, and with it the lock, while area 2 tries.
    env.ws.select(2);
    // The same process opening again gets a second descriptor: flock refuses it too.
    EXPECT_FALSE(env.ws.use("T", xb::UseMode::Exclusive, "T2"));
    EXPECT_TRUE(env.ws.neterr());
    EXPECT_TRUE(env.eval("NETERR()").logical_value());
    EXPECT_FALSE(env.cur().used());
    env.ws.select(1);
    env.cur().close();
    env.ws.select(2);
    // The same call that was refused now succeeds, and success has to clear the flag the refusal
    // set.
    EXPECT_TRUE(env.ws.use("T", xb::UseMode::Exclusive, "T2"));
    EXPECT_FALSE(env.ws.neterr());
}

TEST(Locks, ReplacedTableStaysLockedAfterPack) {
    TestEnv env;
    env.ws.create_table("T", {{"A", 'C', 1, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().append_blank();
    env.cur().delete_record();
    env.cur().pack();
    // Even a shared open must be refused. That also shows that USE without a mode holds the table
    // exclusively here, as a shared hold would let this child in with 0.
    EXPECT_EQ(open_in_child(env.dir.path(), "T", xb::UseMode::Shared), 1);
}

TEST(Locks, TableHeldByAnotherProcessIsNotReplaced) {
    TestEnv env;
    env.ws.create_table("T", {{"A", 'C', 1, 0, 0}});
    env.ws.create_table("HELD", {{"B", 'C', 2, 0, 0}});
    std::string before = read_file(env.path("HELD.DBF"));
    // The child writes its byte only after its open has returned, so the parent's read waits until
    // the outcome is known.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) {
        BareEnv child(env.dir.path());
        bool ok = child.ws.use("HELD");
        char c = ok ? 'y' : 'n';
        if (::write(ready[1], &c, 1) != 1) ::_exit(2);
        ::pause();
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    ASSERT_TRUE(env.ws.use("T"));
    const std::function<void()> writes[] = {
        [&] { env.cur().copy_to("HELD", xb::Scope::all()); },
        [&] { env.cur().copy_structure("HELD"); },
        [&] { env.cur().sort_to("HELD", {{"A", false, false}}, xb::Scope::all()); },
        [&] { env.ws.create_table("HELD", {{"C", 'C', 3, 0, 0}}); },
    };
    for (const auto& w : writes) {
        try {
            w();
            ADD_FAILURE() << "replaced a table in use";
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.message, "file in use");
        }
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    // One comparison covers all four attempts: had any of them touched the file before throwing,
    // the bytes would differ.
    EXPECT_EQ(read_file(env.path("HELD.DBF")), before);
    env.cur().copy_to("HELD", xb::Scope::all());  // free again
    // T has no records, but its field A differs from HELD's field B, so the header alone changes
    // the bytes.
    EXPECT_NE(read_file(env.path("HELD.DBF")), before);
}
