// What a failing open or write says: "open error" only for a file that is
// missing or not a table, "permission denied" for a file the process may not
// open, "disk full" for a full disk, and the file named by its DOS path.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "db_test_env.h"

using namespace xbtest;
using xb::Value;
namespace fault = xb::fault;

namespace {

// Leaves T closed with one record and a memo text, so the open under test starts afresh.
void make_table(TestEnv& env) {
    env.ws.create_table("T", {{"NAME", 'C', 8, 0, 0}, {"MEMO", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
    env.cur().append_blank();
    env.cur().put("NAME", Value::chr("R1"));
    env.cur().put("MEMO", Value::chr("text"));
    env.ws.close_all();
}

// The message of opening T, in a child that gave up root (the tests may
// run as root, whom no file mode stops).
std::string open_as_nobody(TestEnv& env) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe";
    pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string result = "ok";
        // The group goes first, because once the user id is dropped the process may no longer
        // change its group. A failure is returned as the message and shows up in the comparison.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) result = "cannot drop root";
        else {
            try {
                if (!env.ws.use("T")) result = "neterr";
            } catch (const xb::Error& e) {
                result = e.message;
            }
        }
        if (::write(fds[1], result.data(), result.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    char buf[128];
    // The text has no terminator; its end is the end of the pipe. Read returns 0 only once every
    // write end is closed, which is why the parent closes its own before this loop.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    return out;
}

// Opens in this process, for cases that do not depend on file modes. Every error must also be of
// the Database class, whatever its message.
std::string open_message(TestEnv& env, const char* name) {
    try {
        env.ws.close_all();
        return env.ws.use(name) ? "ok" : "neterr";
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.cls, xb::ErrorClass::Database);
        return e.message;
    }
}

}  // namespace

TEST(OpenMessages, SayWhatHappened) {
    struct Case {
        const char* what;
        std::function<void(TestEnv&)> prepare;
        bool as_nobody;
        const char* message;
    };
    // The first row is the baseline: the unprivileged user can open the table while the modes
    // allow it, so the refusals below come from the changed mode. Mode 0644 still lets that user
    // read, yet the open is refused, since USE without a mode also needs to write.
    const Case cases[] = {
        {"readable by all", [](TestEnv&) {}, true, "ok"},
        {"table of another user", [](TestEnv& env) { ::chmod(env.path("T.DBF").c_str(), 0600); }, true,
         "permission denied"},
        {"memo file of another user", [](TestEnv& env) { ::chmod(env.path("T.DBT").c_str(), 0600); }, true,
         "permission denied"},
        {"table read-only for us", [](TestEnv& env) { ::chmod(env.path("T.DBF").c_str(), 0644); }, true,
         "permission denied"},
        {"missing table", [](TestEnv& env) { std::filesystem::remove(env.path("T.DBF")); }, false, "open error"},
        {"missing memo file", [](TestEnv& env) { std::filesystem::remove(env.path("T.DBT")); }, false,
         "memo file missing"},
        {"a directory of that name",
         [](TestEnv& env) {
             // The name still exists afterwards but is no regular file, which must read like a
             // missing table.
             std::filesystem::remove(env.path("T.DBF"));
             std::filesystem::create_directory(env.path("T.DBF"));
         },
         false, "open error"},
        {"not a table", [](TestEnv& env) { write_file(env.path("T.DBF"), std::string(300, 'x')); }, false,
         "open error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestEnv env;
        make_table(env);
        ::chmod(env.dir.path().c_str(), 0777);
        ::chmod(env.path("T.DBF").c_str(), 0666);
        ::chmod(env.path("T.DBT").c_str(), 0666);
        // Runs after the modes are opened up, so a case's own chmod is the one that counts.
        c.prepare(env);
        EXPECT_EQ(c.as_nobody ? open_as_nobody(env) : open_message(env, "T"), c.message);
    }
}

TEST(WriteMessages, AFullDiskWhileWritingThroughIsDiskFull) {
    for (const char* what : {"record", "memo"}) {
        SCOPED_TRACE(what);
        TestEnv env;
        make_table(env);
        ASSERT_TRUE(env.ws.use("T"));
        // The record is positioned before the fault is armed, so the failing write belongs to the
        // change below.
        env.cur().go_to(1);
        fault::arm(fault::Op::Write, 1, ENOSPC, true);
        try {
            // The error may come from put or only from flush; both stand inside the try, so either
            // is accepted.
            if (std::string(what) == "memo") env.cur().put("MEMO", Value::chr("longer text"));
            else env.cur().put("NAME", Value::chr("X"));
            env.cur().flush();
            ADD_FAILURE() << "no error";
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.message, "disk full");
            EXPECT_EQ(e.os_code, ENOSPC);
        }
        // The fault outlives the try block, so it is cleared here before env is torn down and the
        // next pass builds its table.
        fault::disarm();
    }
}

TEST(ErrorContext, AHostPathBecomesItsDosPath) {
    // D: stands for /srv/data and C: for the root. The path /srv/data/K.DBF lies under both, and
    // the drive with the closer directory must win, giving D:\K.DBF. Text that is not an absolute
    // path comes back unchanged.
    xb::FileSystem fs("D=/srv/data", "/");
    EXPECT_EQ(fs.dos_context("/tmp/x/KUNDEN.DBT"), "C:\\tmp\\x\\KUNDEN.DBT");
    EXPECT_EQ(fs.dos_context("/srv/data/K.DBF"), "D:\\K.DBF");
    EXPECT_EQ(fs.dos_context("in filter, LOCATE"), "in filter, LOCATE");
    EXPECT_EQ(fs.dos_context(""), "");
}
