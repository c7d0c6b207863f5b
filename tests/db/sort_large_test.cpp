// SORT TO on a table large enough for the sort to split its keys across
// threads, in memory and in sorted runs through a temporary file: the
// result must be exactly a stable sort of the keys, the table written must
// hold every selected record once, and no temporary may stay behind, also
// when a write fails.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"
#include "runtime/os/fault.h"

namespace {

using xb::Scope;
using xb::Value;
using xbtest::TestEnv;

constexpr std::uint32_t kRecords = 240000;

// Keys with long shared prefixes (ties past the first 24 bytes), many
// duplicates and mixed case.
std::string key_of(std::uint32_t r) {
    std::uint32_t h = r * 2654435761u;
    std::string s = "Familie Mustermann-Beisp";  // 24 bytes all keys share
    s += static_cast<char>((h >> 8) % 2 ? 'a' + (h % 3) : 'A' + (h % 3));
    s += std::to_string((h >> 12) % 500);
    s.resize(30, ' ');
    return s;
}

TEST(SortLarge, SplitSortEqualsAStableSort) {
    TestEnv env;
    {
        xb::TableWriter w(env.path("BIG.DBF"), {{"NAME", 'C', 30, 0, 0}, {"NR", 'N', 7, 0, 0}});
        std::string rec(w.record_length(), ' ');
        for (std::uint32_t r = 1; r <= kRecords; ++r) {
            std::string k = key_of(r);
            std::memcpy(&rec[1], k.data(), 30);
            std::string nr = std::to_string(r);
            rec.replace(31, 7, std::string(7 - nr.size(), ' ') + nr);
            rec[0] = r % 11 == 0 ? '*' : ' ';
            w.add(rec.data());
        }
        w.commit();
    }
    struct Case {
        bool descending, case_blind, deleted;
        std::size_t memory;  // 1 MB: about 12 sorted runs
    };
    const std::size_t all = std::size_t(44) << 20, runs = std::size_t(1) << 20;
    for (const Case c : {Case{false, false, false, all}, Case{true, false, true, all}, Case{false, true, false, all},
                         Case{false, false, false, runs}, Case{true, true, true, runs}}) {
        SCOPED_TRACE(std::string(c.descending ? "/D" : "/A") + (c.case_blind ? " /C" : "") +
                     (c.deleted ? " SET DELETED ON" : "") + (c.memory == runs ? " in runs" : ""));
        xb::set_sort_memory_limit(c.memory);
        env.set.deleted = c.deleted;
        ASSERT_TRUE(env.ws.use("BIG"));
        long n = env.cur().sort_to("OUT", {{"NAME", c.descending, c.case_blind}}, Scope::all());
        env.cur().close();

        std::vector<std::uint32_t> want;
        for (std::uint32_t r = 1; r <= kRecords; ++r)
            if (!c.deleted || r % 11 != 0) want.push_back(r);
        auto fold = [&](std::string s) {
            if (c.case_blind)
                for (auto& ch : s)
                    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
            return s;
        };
        std::vector<std::string> keys(kRecords + 1);
        for (std::uint32_t r = 1; r <= kRecords; ++r) keys[r] = fold(key_of(r));
        std::stable_sort(want.begin(), want.end(), [&](std::uint32_t a, std::uint32_t b) {
            return c.descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
        ASSERT_EQ(n, static_cast<long>(want.size()));

        env.set.deleted = false;
        ASSERT_TRUE(env.ws.use("OUT"));
        std::vector<std::uint32_t> got;
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip())
            got.push_back(static_cast<std::uint32_t>(env.cur().get("NR").number_value()));
        env.cur().close();
        ASSERT_EQ(got.size(), want.size());
        EXPECT_TRUE(got == want) << "first difference at "
                                 << (std::mismatch(got.begin(), got.end(), want.begin()).first - got.begin());
    }
    // A full disk while the runs are written, and while the merge writes
    // the table: an error, and nothing but the two tables in the directory.
    for (int nth : {2, 40}) {
        SCOPED_TRACE(nth);
        xb::fault::arm(xb::fault::Op::Write, nth, ENOSPC);
        ASSERT_TRUE(env.ws.use("BIG"));
        EXPECT_THROW(env.cur().sort_to("OUT", {{"NAME", false, false}}, Scope::all()), xb::Error);
        xb::fault::disarm();
        env.cur().close();
        std::vector<std::string> files;
        for (auto& e : std::filesystem::directory_iterator(env.dir.path())) files.push_back(e.path().filename());
        std::sort(files.begin(), files.end());
        EXPECT_EQ(files, (std::vector<std::string>{"BIG.DBF", "OUT.DBF"}));
    }
    xb::set_sort_memory_limit(std::size_t(44) << 20);
}

}  // namespace
