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

// SUM of plain numeric fields of the table walks the pages too. It must give
// the very doubles, the count and the position of the general evaluation
// (each field + 0, the conditions and the filter wrapped), over contents
// that are not the plain layout and over every scope.
TEST(RawScan, SumAgreesWithTheGeneralPath) {
    xbtest::TestEnv env;
    env.ws.create_table("S", {{"ORT", 'C', 10, 0, 0}, {"A", 'N', 8, 2, 0}, {"B", 'N', 18, 0, 0},
                              {"C", 'N', 12, 4, 0}, {"NR", 'N', 6, 0, 0}});
    ASSERT_TRUE(env.ws.use("S"));
    auto& a = env.cur();
    const char* odd[] = {"", "0", "-0.00", "-", ".5", "12.5", "12.50  ", "-0.25", "1e3", "+3", "12a4", " 9 9",
                         "***", "999999999999999999", "9007199254740993", "-9007199254740993", "9007199254740991",
                         "0.0001", "1.005", "0.1", "0.7", "-99999.99", "1.", "3,5", "- 4", "0.125", "99999.995"};
    const char* orte[] = {"WIEN", "GRAZ", "LINZ"};
    auto field = [](std::string s, std::size_t len) {
        return s.size() >= len ? s.substr(0, len) : std::string(len - s.size(), ' ') + s;
    };
    for (int i = 1; i <= kRecords; ++i) {
        a.append_blank();
        a.put(0, Value::chr(orte[i % 3]));
        for (int f = 1; f <= 3; ++f) {
            const std::size_t len = a.field(f).length;
            if ((i + f) % 4 == 0) {
                a.put_field_bytes(f, field(odd[(i * f) % std::size(odd)], len));
            } else {
                // Regular amounts, some negative, with a tenth's fraction
                // that sums with a binary rounding error.
                const double v = ((i * 37 * f) % 100000) / 10.0 - (i % 7 == 0 ? 5000 : 0);
                a.put(f, Value::number(v, static_cast<int>(len), a.field(f).decimals));
            }
        }
        a.put(4, Value::number(i, 6, 0));
        if (i % 3 == 0) a.delete_record();
    }
    a.flush();
    const std::vector<std::string> plain = {"A", "B", "C", "NR"};
    const std::vector<std::string> evaluated = {"A + 0", "B + 0", "C + 0", "NR + 0"};
    struct Where {
        const char* cond;
        const char* filter;
        bool deleted;
    };
    const Where cases[] = {{"", "", false},           {"", "", true},
                           {"A > 0", "", false},      {"ORT = \"GRAZ\" .OR. B < 0", "", true},
                           {"", "ORT <> \"LINZ\"", false}, {"C >= 100", "NR > 2000", true}};
    const std::uint32_t starts[] = {1, 1233, 6999, 7000, 0};  // 1233 is deleted; 0: the phantom record
    for (const Where& w : cases) {
        env.set.deleted = w.deleted;
        const Scope scopes[] = {Scope::all(w.cond), Scope::next(2500, w.cond), Scope::next(1, w.cond),
                                Scope::next(0, w.cond), Scope::rest(w.cond), Scope::record(4)};
        for (const Scope& s : scopes) {
            Scope g = s;
            if (!s.for_condition.empty()) g.for_condition = general(s.for_condition);
            for (std::uint32_t start : starts) {
                SCOPED_TRACE(std::string("for ") + w.cond + " filter " + w.filter + (w.deleted ? " DELETED" : "") +
                             " scope " + std::to_string(static_cast<int>(s.kind)) + "/" + std::to_string(s.count) +
                             " from " + std::to_string(start));
                a.set_filter(w.filter);
                a.go_to(start);
                long n_fast = -1, n_gen = -2;
                const auto fast = a.sum(plain, s, &n_fast);
                const std::uint32_t fast_at = a.recno();
                const bool fast_eof = a.eof(), fast_bof = a.bof();
                a.set_filter(*w.filter ? general(w.filter) : "");
                a.go_to(start);
                const auto gen = a.sum(evaluated, g, &n_gen);
                EXPECT_EQ(n_fast, n_gen);
                for (std::size_t i = 0; i < plain.size(); ++i) {
                    EXPECT_EQ(fast[i].number_value(), gen[i].number_value()) << plain[i];
                    EXPECT_EQ(fast[i].decimals(), gen[i].decimals()) << plain[i];
                }
                EXPECT_EQ(fast_at, a.recno());
                EXPECT_EQ(fast_eof, a.eof());
                EXPECT_EQ(fast_bof, a.bof());
            }
        }
    }
    // Known totals, so that both paths cannot agree on wrong ones.
    a.set_filter("");
    env.set.deleted = false;
    long n = 0;
    EXPECT_EQ(a.sum({"NR"}, Scope::all(), &n)[0].number_value(), 7000.0 * 7001 / 2);
    EXPECT_EQ(n, kRecords);
    env.set.deleted = true;
    a.go_to(1233);
    EXPECT_EQ(a.sum({"NR"}, Scope::next(3), &n)[0].number_value(), 1233 + 1234 + 1235);
    EXPECT_EQ(a.recno(), 1237u);  // 1236 is deleted
    EXPECT_EQ(a.sum({"NR"}, Scope::all("NR > 6990"), &n)[0].number_value(), 6991 + 6992 + 6994 + 6995 + 6997 + 6998 + 7000);
    EXPECT_TRUE(a.eof());
}

}  // namespace
