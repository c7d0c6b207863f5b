// Commands whose FOR condition is decided on the raw record bytes (fields
// against constants) walk the cached pages directly. They must pick exactly
// the records, and leave the area exactly where, the general evaluation
// does. The general path is forced by wrapping the same condition in
// .NOT. .NOT., which the byte-level test does not accept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_test_env.h"

namespace {

using xb::Scope;
using xb::Value;

// Enough records to span several cache pages of either size.
constexpr int kRecords = 7000;

void make_table(xbtest::TestEnv& env) {
    env.ws.create_table("T", {{"ORT", 'C', 10, 0, 0}, {"BETRAG", 'N', 8, 2, 0}, {"NR", 'N', 6, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
    auto& a = env.cur();
    const char* orte[] = {"WIEN", "GRAZ", "LINZ", "WIENER NEU", "wien"};
    for (int i = 1; i <= kRecords; ++i) {
        a.append_blank();
        a.put(0, Value::chr(orte[(i * 7) % 5]));
        a.put(1, Value::number((i * 37) % 1000 + 0.5, 8, 2));
        a.put(2, Value::number(i, 6, 0));
        if (i % 3 == 0) a.delete_record();
    }
    a.flush();
}

std::string general(const std::string& cond) { return ".NOT. .NOT. (" + cond + ")"; }

struct Case {
    const char* cond;
    bool exact, deleted;
    const char* filter;
};

TEST(RawScan, CountAgreesWithTheGeneralPath) {
    xbtest::TestEnv env;
    make_table(env);
    auto& a = env.cur();
    const Case cases[] = {
        {"BETRAG > 500 .AND. ORT = \"WIEN\"", false, false, ""},
        {"BETRAG > 500 .AND. ORT = \"WIEN\"", true, false, ""},
        {"BETRAG > 500 .AND. ORT = \"WIEN\"", false, true, ""},
        {"ORT = \"WIEN\" .OR. BETRAG <= 10", false, false, ""},
        {"ORT == \"GRAZ\" .OR. (BETRAG > 990 .AND. ORT != \"LINZ\")", true, false, ""},
        {"BETRAG > 2000", false, false, ""},
        {"NR > 6990", false, false, ""},
        {"NR = 1 .OR. NR = 7000 .OR. NR = 1696 .OR. NR = 1697", false, false, ""},
        {"BETRAG > 500 .AND. ORT = \"WIEN\"", false, false, "NR > 3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cond) + (c.exact ? " EXACT" : "") + (c.deleted ? " DELETED" : "") + " filter " + c.filter);
        env.set.exact = c.exact;
        env.set.deleted = c.deleted;
        a.set_filter(c.filter);
        const Scope scopes[] = {Scope::all(c.cond), Scope::next(2500, c.cond), Scope::rest(c.cond)};
        for (const Scope& s : scopes) {
            Scope g = s;
            g.for_condition = general(s.for_condition);
            a.go_to(1234);
            long fast = a.count(s);
            std::uint32_t fast_at = a.recno();
            bool fast_eof = a.eof(), fast_bof = a.bof();
            a.go_to(1234);
            long slow = a.count(g);
            EXPECT_EQ(fast, slow);
            EXPECT_EQ(fast_at, a.recno());
            EXPECT_EQ(fast_eof, a.eof());
            EXPECT_EQ(fast_bof, a.bof());
        }
    }
    a.set_filter("");
    env.set.exact = false;
    env.set.deleted = false;
    // A known count, so that both paths cannot agree on a wrong one.
    EXPECT_EQ(a.count(Scope::all("NR > 6990")), 10);
    a.go_to(7);
    EXPECT_EQ(a.count(Scope::next(5, "NR > 0")), 5);
    EXPECT_EQ(a.recno(), 12u);
}

// Commands that change the records they pick see each picked record as
// the current one, and the walk goes on correctly after the change.
TEST(RawScan, ReplaceAndDeleteOverPickedRecords) {
    xbtest::TestEnv env;
    make_table(env);
    auto& a = env.cur();
    const std::string cond = "BETRAG > 500 .AND. ORT = \"WIEN\"";
    long expected = a.count(Scope::all(general(cond)));
    ASSERT_GT(expected, 100);
    EXPECT_EQ(a.replace({{"BETRAG", "BETRAG - 1000"}}, Scope::all(cond)), expected);
    EXPECT_EQ(a.count(Scope::all(cond)), 0);
    EXPECT_EQ(a.count(Scope::all("BETRAG < 0")), expected);
    EXPECT_EQ(a.count(Scope::all(general("BETRAG < 0"))), expected);
    a.recall_records(Scope::all());
    EXPECT_EQ(a.delete_records(Scope::all("BETRAG < 0 .OR. NR > 6900")), expected + 100 - a.count(Scope::all("BETRAG < 0 .AND. NR > 6900")));
    env.set.deleted = true;
    EXPECT_EQ(a.count(Scope::all("BETRAG < 0")), 0);
    EXPECT_EQ(a.count(Scope::all("NR > 0")), a.count(Scope::all(general("NR > 0"))));
}

}  // namespace
