// "Physikal. Löschen" (PROZ3_6) in a child process killed at moments spread
// over the pack of a large table with an open index: whatever the moment,
// the table opened afterwards is either the old one or the packed one, and
// its index is valid for it (every record once, keys in order, no deleted
// record left in a packed table). The table has 200,000 records, a fifth of
// the benchmark table, so that the rounds stay quick.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/engine.h"
#include "query/delete_dialog.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/ntx_index.h"
#include "runtime/runtime.h"
#include "runtime/term/headless_backend.h"
#include "runtime/value/text.h"
#include "shell/main_loop.h"
#include "tables/table_helpers.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kRecords = 200000;

bool is_deleted(std::uint32_t i) { return i % 3 == 0; }

// NAME C20 (a scrambled key), NR N7 (the record number).
void write_table(const fs::path& dir) {
    xb::TableWriter w((dir / "BIG.DBF").string(), {{"NAME", 'C', 20, 0, 0}, {"NR", 'N', 7, 0, 0}}, 0x01);
    char rec[28];
    for (std::uint32_t i = 1; i <= kRecords; ++i) {
        std::memset(rec, ' ', sizeof rec);
        rec[0] = is_deleted(i) ? '*' : ' ';
        const std::string name = "N" + std::to_string((i * 2654435761u) % 1000003u);
        std::memcpy(rec + 1, name.data(), name.size());
        const std::string nr = std::to_string(i);
        std::memcpy(rec + 1 + 20 + 7 - nr.size(), nr.data(), nr.size());
        w.add(rec);
    }
    w.commit();
    xb::Runtime rt(nullptr, dir.string());
    rt.db().use("BIG.DBF", xb::UseMode::Exclusive);
    xb::index_on(rt.db(), rt.db().current_number(), "NAME", "I_BIG");
}

// The child: the program on the headless console with BIG.DBF and its
// index open, then the menu action; it tells the parent when it starts.
[[noreturn]] void child(const fs::path& dir, int ready_fd) {
    try {
        xb::HeadlessBackend backend;
        fs::current_path(dir);
        auto app = std::make_unique<karteo::App>(backend);
        auto& g = app->globals();
        g._versi1 = "1994";
        g._versi2 = "Karteo 1.28";
        g._bs = "WIN";
        karteo::initialize(*app);
        karteo::usenet(*app, "BIG.DBF", true);
        karteo::open_index(*app, "I_BIG");
        g._indexon = true;
        karteo::MenuContext menu;
        const char c = 'g';
        if (::write(ready_fd, &c, 1) != 1) ::_exit(4);
        karteo::proz3_6(*app, menu);
    } catch (...) {
    }
    ::_exit(0);
}

struct Outcome {
    std::uint32_t records = 0;
    bool index_valid = false;
    std::string why;
};

Outcome check(const fs::path& dir) {
    Outcome o;
    try {
        xb::Runtime rt(nullptr, dir.string());
        auto& ws = rt.db();
        if (!ws.use("BIG.DBF", xb::UseMode::Exclusive)) {
            o.why = "not opened";
            return o;
        }
        auto& a = ws.current();
        o.records = a.lastrec();
        xb::set_index(ws, ws.current_number(), {"I_BIG"});
        std::vector<bool> seen(o.records + 1, false);
        std::string last;
        std::uint32_t walked = 0;
        for (a.go_top(); !a.eof(); a.skip(1)) {
            const std::string name = a.get("NAME").text();
            if (name < last) {
                o.why = "keys out of order";
                return o;
            }
            last = name;
            if (a.recno() > o.records || seen[a.recno()]) {
                o.why = "record twice or out of range";
                return o;
            }
            seen[a.recno()] = true;
            if (o.records != kRecords && a.deleted()) {
                o.why = "deleted record in a packed table";
                return o;
            }
            ++walked;
        }
        o.index_valid = walked == o.records;
        if (!o.index_valid) o.why = "index misses records";
    } catch (const std::exception& e) {
        o.why = e.what();
    }
    return o;
}

}  // namespace

TEST(QueryPackCrash, ChildKilledDuringThePackLeavesTheOldOrThePackedTableWithAValidIndex) {
    const fs::path base = fs::temp_directory_path() / ("karteo-pack-crash-" + std::to_string(::getpid()));
    const fs::path original = base / "original", work = base / "work";
    fs::create_directories(original);
    write_table(original);
    std::uint32_t packed = 0;
    for (std::uint32_t i = 1; i <= kRecords; ++i) packed += is_deleted(i) ? 0 : 1;

    int old_seen = 0, packed_seen = 0;
    for (int delay_ms : {0, 5, 15, 30, 60, 100, 160, 250, 400, 2000}) {
        fs::remove_all(work);
        fs::copy(original, work);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            child(work, fds[1]);
        }
        ::close(fds[1]);
        char c = 0;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
        ::close(fds[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const Outcome o = check(work);
        EXPECT_TRUE(o.records == kRecords || o.records == packed) << delay_ms << " ms: " << o.records;
        EXPECT_TRUE(o.index_valid) << delay_ms << " ms: " << o.why;
        (o.records == kRecords ? old_seen : packed_seen) += 1;
    }
    // The moments cover both sides of the commit.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(packed_seen, 0);
    fs::remove_all(base);
}
