// REPLACE encodes straight into the record when no index watches it. A
// refused value (wrong type, number too wide) must leave the field's old
// bytes, and the quick number encoding must write exactly what the general
// number formatting writes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

namespace {

using xb::Value;

TEST(ReplaceInPlace, RefusedValuesLeaveTheOldBytes) {
    xbtest::TestEnv env;
    env.ws.create_table("R", {{"B", 'N', 7, 2, 0}, {"K", 'N', 3, 0, 0}, {"C", 'C', 4, 0, 0}, {"D", 'D', 8, 0, 0}});
    ASSERT_TRUE(env.ws.use("R"));
    auto& a = env.cur();
    a.append_blank();
    a.put(0, Value::number(12.5));
    a.put(1, Value::number(7));
    a.put(2, Value::chr("abcd"));
    a.put(3, Value::date(xb::julian_from_ymd(1999, 12, 31)));
    const std::string before(a.record(), a.record_length());
    ASSERT_EQ(before.substr(1, 7), "  12.50");
    const std::pair<int, Value> refused[] = {
        {0, Value::number(-1234.5)},   // too wide, seen by the quick encoding
        {0, Value::number(100000)},    // too wide
        {0, Value::number(99999.995)},  // rounds up past the width
        {0, Value::number(1e300)},     // left to the general formatting
        {0, Value::number(-0.001)},    // general formatting; fits
        {1, Value::number(1000)},
        {1, Value::number(-100)},
        {0, Value::chr("1")},
        {2, Value::number(1)},
        {3, Value::chr("19991231")},
        {3, Value::logical(true)},
    };
    for (const auto& [field, v] : refused) {
        SCOPED_TRACE(std::to_string(field) + " " + v.type_letter());
        std::string old(a.record(), a.record_length());
        try {
            a.put(field, v);
            // Only a value that fits may change the record, and then only its field.
            std::string now(a.record(), a.record_length());
            const auto& f = a.field(field);
            EXPECT_EQ(now.substr(0, static_cast<std::size_t>(f.offset)), old.substr(0, static_cast<std::size_t>(f.offset)));
            EXPECT_EQ(now.substr(static_cast<std::size_t>(f.offset + f.length)),
                      old.substr(static_cast<std::size_t>(f.offset + f.length)));
            EXPECT_EQ(now.substr(static_cast<std::size_t>(f.offset), static_cast<std::size_t>(f.length)),
                      xb::encode_field(f, v));
            a.put(field, Value::number(field == 0 ? 12.5 : 7));  // only the numbers above may fit
        } catch (const xb::Error& e) {
            EXPECT_TRUE(e.message == "data width error" || e.message == "type mismatch") << e.message;
            EXPECT_EQ(std::string(a.record(), a.record_length()), old);
        }
    }
    EXPECT_EQ(std::string(a.record(), a.record_length()), before);
    a.flush();
    env.ws.close_all();
    std::string d = xbtest::read_file(env.path("R.DBF"));
    EXPECT_EQ(d.substr(32 + 4 * 32 + 1, before.size()), before);
}

// The quick encoding against the general number formatting, including
// halves, negative zero, widths just fitting and just not.
TEST(ReplaceInPlace, NumbersMatchTheGeneralFormatting) {
    const double values[] = {0, 0.004, 0.005, -0.004, -0.005, 0.5, 1.5, 2.5, -2.5, 9.995, 99.995, 999.99,
                             9999.99, 99999.99, 123456.7, -99.99, -999.99, -9999.99, 1234.565, 1e14, -1e14,
                             0.125, 0.375, 1.0 / 3, -2.0 / 3, 999999, 1000000, -99999, -100000, 42};
    const std::pair<int, int> widths[] = {{1, 0}, {3, 0}, {6, 0}, {7, 2}, {8, 2}, {10, 2}, {4, 3}, {5, 3}, {12, 4}};
    for (const auto& [len, dec] : widths) {
        xb::FieldInfo f{"N", 'N', len, dec, 1};
        for (double v : values) {
            SCOPED_TRACE(std::to_string(len) + "," + std::to_string(dec) + " " + std::to_string(v));
            std::string general = xb::format_number(v, len, dec);
            bool fits = general.find('*') == std::string::npos && static_cast<int>(general.size()) == len;
            try {
                std::string got = xb::encode_field(f, Value::number(v));
                EXPECT_TRUE(fits);
                EXPECT_EQ(got, general);
            } catch (const xb::Error& e) {
                EXPECT_FALSE(fits) << general;
                EXPECT_EQ(e.message, "data width error");
            }
        }
    }
}

}  // namespace
