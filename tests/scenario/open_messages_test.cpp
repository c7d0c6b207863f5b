// What the unexpected-error box says when a table cannot be opened: "open
// error" for a missing file, "permission denied" for one the user may not
// open (in a child that gave up root, whom no file mode stops), each with
// the file's DOS path, never a host path.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "frame_support.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;

namespace {

void open_in_dialog(Scenario& s, const std::string& name) {
    start_after_init(s, [name](App& app) { usenet(app, name, true); });
}

// The detail line of the box (row of "Zeile"), "" when there is none.
std::string detail_line(const Scenario& s) {
    const int row = s.row_of("' Zeile ");
    return row < 0 ? "" : s.row_text(row);
}

}  // namespace

TEST(OpenMessages, AMissingTableIsAnOpenErrorNamedByItsDosPath) {
    Scenario s;
    open_in_dialog(s, "NOSUCH.DBF");
    const std::string line = detail_line(s);
    EXPECT_NE(line.find("'OPEN ERROR (C:\\"), std::string::npos) << s.dump();
    EXPECT_NE(line.find("\\NOSUCH.DBF)' in 'USENET'"), std::string::npos) << s.dump();
    EXPECT_EQ(line.find('/'), std::string::npos) << s.dump();
}

TEST(OpenMessages, ATableOfAnotherUserIsPermissionDenied) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(fds[0]);
        std::string out;
        {
            auto* s = new Scenario({"MEMOS.DBF", "MEMOS.DBT"});  // the process ends with it
            ::chmod(s->dir().c_str(), 0777);
            ::chmod((s->dir() / "MEMOS.DBF").c_str(), 0600);
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                out = "cannot drop root";
            } else {
                open_in_dialog(*s, "MEMOS.DBF");
                out = detail_line(*s) + "\n" + s->dump();
            }
        }
        if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string got;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, nullptr, 0);
    const std::string line = got.substr(0, got.find('\n'));
    EXPECT_NE(line.find("'PERMISSION DENIED ("), std::string::npos) << got;  // the path may be shortened
    EXPECT_NE(line.find("\\MEMOS.DBF)'"), std::string::npos) << got;
    EXPECT_EQ(line.find('/'), std::string::npos) << got;
}
