// The quick field encodings of REPLACE and the record cache behind them:
// numbers written digit by digit must equal the general number formatting
// (also past 32 bits, with nine decimals, at exactly full width), texts are
// cut or padded without touching the neighbouring fields whatever their
// lengths, dates of every year come out as yyyymmdd, and a record changed
// again after a flush, after an eviction of its page or behind the end mark
// reaches the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

namespace {

using xb::Value;

TEST(ReplaceEncoding, NumbersOfEveryWidthMatchTheGeneralFormatting) {
    struct Case {
        double v;
        int len, dec;
    };
    const Case cases[] = {
        {0, 1, 0},           {-0.0, 4, 2},          {-0.0, 1, 0},          {7, 1, 0},
        {-7, 2, 0},          {-7, 1, 0},            {99, 2, 0},            {100, 2, 0},
        {-99.99, 6, 2},      {-99.99, 5, 2},        {999999, 6, 0},        {1000000, 6, 0},
        {0.996, 4, 2},       {9.996, 4, 2},         {0.05, 3, 1},          {0.04, 3, 1},
        {-0.04, 4, 1},       {0.001, 5, 3},         {-0.001, 6, 3},        {4294967295.0, 10, 0},
        {4294967296.0, 10, 0}, {4294967296.0, 11, 0}, {-4294967296.0, 11, 0}, {12345678901234.0, 14, 0},
        {999999999999999.0, 15, 0}, {999999999999999.0, 16, 0}, {-99999999999999.0, 15, 0},
        {1e15, 20, 0},       {-1e15, 20, 0},        {100000000.5, 12, 0},  {100000000.25, 12, 1},
        {12345.123456789, 20, 9}, {-0.000000001, 12, 9}, {0.0000000004, 11, 9}, {1234567890.12, 13, 2},
        {1234567890.12, 14, 2}, {98765432109.875, 16, 3}, {1e300, 20, 2}, {1.5, 1, 0},
        {2.5, 1, 0},         {-2.5, 2, 0},          {123.45, 20, 2},       {5e-324, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.v) + " N(" + std::to_string(c.len) + "," + std::to_string(c.dec) + ")");
        xb::FieldInfo f{"N", 'N', c.len, c.dec, 1};
        const std::string general = xb::format_number(c.v, c.len, c.dec);
        const bool fits = general.find('*') == std::string::npos && static_cast<int>(general.size()) == c.len;
        try {
            EXPECT_EQ(xb::encode_field(f, Value::number(c.v)), general);
            EXPECT_TRUE(fits);
        } catch (const xb::Error& e) {
            EXPECT_FALSE(fits) << general;
            EXPECT_EQ(e.message, "data width error");
        }
    }
}

// Every amount of cents up to 2000.00 (and of thousandths, and negated) in
// several layouts: binary fractions land on both sides of the decimal
// ones, so this passes through every rounding case of the quick path.
TEST(ReplaceEncoding, SweepOfDecimalFractions) {
    const struct {
        int len, dec;
        double scale;
    } layouts[] = {{10, 2, 100}, {7, 2, 100}, {8, 3, 1000}, {6, 1, 100}, {6, 0, 10}, {4, 0, 100}};
    for (const auto& l : layouts) {
        xb::FieldInfo f{"N", 'N', l.len, l.dec, 1};
        int mismatches = 0;
        for (int k = -200000; k <= 200000; k += (k > -1000 && k < 1000) ? 1 : 13) {
            const double v = k / l.scale;
            const std::string general = xb::format_number(v, l.len, l.dec);
            const bool fits = general.find('*') == std::string::npos && static_cast<int>(general.size()) == l.len;
            std::string got;
            try {
                got = xb::encode_field(f, Value::number(v));
            } catch (const xb::Error& e) {
                got = "refused: " + e.message;
            }
            const std::string want = fits ? general : "refused: data width error";
            if (got != want && ++mismatches <= 5)
                ADD_FAILURE() << v << " N(" << l.len << "," << l.dec << "): " << got << " instead of " << want;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// In place, in a record: the number between two fields of other bytes.
TEST(ReplaceEncoding, NumbersInPlaceLeaveTheNeighboursAlone) {
    xbtest::TestEnv env;
    env.ws.create_table("N", {{"A", 'C', 3, 0, 0}, {"K", 'N', 16, 0, 0}, {"B", 'N', 19, 9, 0}, {"Z", 'C', 2, 0, 0}});
    ASSERT_TRUE(env.ws.use("N"));
    auto& a = env.cur();
    a.append_blank();
    a.put(0, Value::chr("xyz"));
    a.put(3, Value::chr("qq"));
    const std::pair<int, double> values[] = {{1, 4294967296.0}, {1, -999999999999999.0}, {1, 0},
                                             {2, 12345.123456789}, {2, -0.5}, {2, 999999999.0}};
    for (const auto& [field, v] : values) {
        SCOPED_TRACE(std::to_string(field) + " " + std::to_string(v));
        a.put(field, Value::number(v));
        const auto& f = a.field(field);
        const std::string rec(a.record(), a.record_length());
        EXPECT_EQ(rec.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)),
                  xb::format_number(v, f.length, f.decimals));
        EXPECT_EQ(rec.substr(1, 3), "xyz");
        EXPECT_EQ(rec.substr(rec.size() - 2), "qq");
    }
}

TEST(ReplaceEncoding, TextsOfEveryLengthAreCutOrPadded) {
    const int widths[] = {1, 3, 4, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40};
    std::vector<xb::FieldInfo> fields;
    fields.push_back({"L", 'C', 1, 0, 0});
    for (int w : widths) fields.push_back({"C" + std::to_string(w), 'C', w, 0, 0});
    fields.push_back({"R", 'C', 1, 0, 0});
    xbtest::TestEnv env;
    env.ws.create_table("T", fields);
    ASSERT_TRUE(env.ws.use("T"));
    auto& a = env.cur();
    a.append_blank();
    const int last = static_cast<int>(fields.size()) - 1;
    // Markers in every field, so that a write past a field's edge shows.
    for (int i = 0; i <= last; ++i) a.put(i, Value::chr(std::string(64, '#')));
    std::string alphabet;
    for (int k = 0; k < 45; ++k) alphabet += static_cast<char>('a' + k % 26);
    for (int i = 1; i < last; ++i) {
        const int w = a.field(i).length;
        for (std::size_t n = 0; n <= alphabet.size(); ++n) {
            SCOPED_TRACE("C(" + std::to_string(w) + ") text of " + std::to_string(n));
            const std::string before(a.record(), a.record_length());
            a.put(i, Value::chr(alphabet.substr(0, n)));
            const std::string now(a.record(), a.record_length());
            std::string want = alphabet.substr(0, std::min<std::size_t>(n, static_cast<std::size_t>(w)));
            want.resize(static_cast<std::size_t>(w), ' ');
            const auto off = static_cast<std::size_t>(a.field(i).offset);
            EXPECT_EQ(now.substr(off, static_cast<std::size_t>(w)), want);
            EXPECT_EQ(now.substr(0, off), before.substr(0, off));
            EXPECT_EQ(now.substr(off + static_cast<std::size_t>(w)), before.substr(off + static_cast<std::size_t>(w)));
        }
    }
}

TEST(ReplaceEncoding, DatesOfEveryYear) {
    // The calendar conversion against the independent forward formula, for
    // every day of the years 1 to 9999.
    const long first = xb::julian_from_ymd(1, 1, 1), last = xb::julian_from_ymd(9999, 12, 31);
    int py = 0, pm = 12, pd = 31;
    for (long j = first; j <= last; ++j) {
        int y, m, d;
        xb::ymd_from_julian(j, y, m, d);
        ASSERT_EQ(xb::julian_from_ymd(y, m, d), j) << y << "-" << m << "-" << d;
        // Each day follows the one before: same month one day on, or day 1.
        ASSERT_TRUE((y == py && m == pm && d == pd + 1) || (d == 1 && (m == pm + 1 ? y == py : m == 1 && y == py + 1)))
            << j;
        py = y, pm = m, pd = d;
    }
    xbtest::TestEnv env;
    env.ws.create_table("D", {{"D", 'D', 8, 0, 0}});
    ASSERT_TRUE(env.ws.use("D"));
    auto& a = env.cur();
    a.append_blank();
    const struct {
        int y, m, d;
        const char* bytes;
    } cases[] = {{1, 1, 1, "00010101"}, {99, 12, 31, "00991231"}, {1600, 2, 29, "16000229"},
                 {1900, 3, 1, "19000301"}, {2000, 2, 29, "20000229"}, {2024, 12, 31, "20241231"},
                 {9999, 12, 31, "99991231"}};
    for (const auto& c : cases) {
        a.put(0, Value::date(xb::julian_from_ymd(c.y, c.m, c.d)));
        EXPECT_EQ(std::string(a.record() + 1, 8), c.bytes);
    }
    a.put(0, Value::date(0));
    EXPECT_EQ(std::string(a.record() + 1, 8), "        ");
}

// Record bytes of the table file, record r (1-based).
std::string file_record(const std::string& bytes, std::size_t header, std::size_t length, std::size_t r) {
    return bytes.substr(header + (r - 1) * length, length);
}

TEST(ReplaceEncoding, ChangesAfterFlushEvictionAndEndMarkReachTheFile) {
    xbtest::TestEnv env;
    env.ws.create_table("P", {{"NAME", 'C', 60, 0, 0}, {"NR", 'N', 8, 0, 0}});
    ASSERT_TRUE(env.ws.use("P"));
    auto& a = env.cur();
    const std::size_t header = 32 + 2 * 32 + 1, length = a.record_length();
    // The end mark is written behind record 3 on flush; record 4 must
    // still come out blank, not with the mark as its deletion flag.
    for (int i = 1; i <= 3; ++i) {
        a.append_blank();
        a.put(1, Value::number(i));
    }
    a.flush();
    a.append_blank();
    a.flush();
    std::string d = xbtest::read_file(env.path("P.DBF"));
    EXPECT_EQ(file_record(d, header, length, 4), std::string(length, ' '));
    EXPECT_EQ(d.size(), header + 4 * length + 1);
    EXPECT_EQ(d.back(), '\x1a');
    // The same record changed before and after a flush: both reach the file.
    a.put(0, Value::chr("before"));
    a.flush();
    a.put(0, Value::chr("after"));
    a.flush();
    d = xbtest::read_file(env.path("P.DBF"));
    EXPECT_EQ(file_record(d, header, length, 4).substr(1, 5), "after");
    // Enough records (14 MB) to evict every cached page, then record 2 again.
    for (int i = 5; i <= 200000; ++i) {
        a.append_blank();
        a.put(1, Value::number(i));
    }
    a.go_to(2);
    a.put(0, Value::chr("two"));
    for (std::uint32_t r = 1; r <= a.lastrec(); r += 500) {
        a.go_to(r);
        (void)a.get(1);
    }
    a.go_to(2);
    a.put(1, Value::number(-2));
    a.go_to(199999);
    a.put(0, Value::chr("late"));
    env.ws.close_all();
    d = xbtest::read_file(env.path("P.DBF"));
    ASSERT_EQ(d.size(), header + 200000 * length + 1);
    std::string r2 = file_record(d, header, length, 2);
    EXPECT_EQ(r2.substr(1, 3), "two");
    EXPECT_EQ(r2.substr(61), "      -2");
    EXPECT_EQ(file_record(d, header, length, 199999).substr(1, 4), "late");
    for (std::size_t r : {1u, 1000u, 100001u, 200000u}) {
        SCOPED_TRACE(r);
        char want[16];
        std::snprintf(want, sizeof want, "%8zu", r);
        EXPECT_EQ(file_record(d, header, length, r).substr(61), want);
        EXPECT_EQ(file_record(d, header, length, r)[0], ' ');
    }
}

}  // namespace
