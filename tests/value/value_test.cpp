// Values and their text forms: number display, dates under SET DATE and
// SET CENTURY, VAL-style reading, field bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/value/cp437.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {
namespace {

// Checks how values become text and how text or raw field bytes become values again. Most tests
// run a table of inputs with expected results, and SCOPED_TRACE names the row that fails. Where a
// fast path and a general path exist, both are run on the same input and must agree, malformed
// input included. Dates are julian day numbers with 0 as the empty date, and their text depends on
// the Settings object that each test fills in for itself.
TEST(FormatNumber, RoundsHalfAwayAndStarsWhatDoesNotFit) {
    // Rounding looks at the decimal value that was meant: 1.005 is stored slightly below the half,
    // yet must show as 1.01. The sign takes a place of its own, so -9999 just fits in five places
    // and -10000 gives five stars. A negative value that rounds to zero loses its sign, as -0.001
    // shows, and NAN and INFINITY fill the field with stars.
    struct Case {
        double v;
        int len, dec;
        const char* text;
    } cases[] = {
        {0, 5, 0, "    0"},          {42, 5, 0, "   42"},        {-42, 5, 0, "  -42"},
        {2.5, 3, 0, "  3"},          {-2.5, 3, 0, " -3"},         {1.005, 6, 2, "  1.01"},
        {-1.005, 6, 2, " -1.01"},    {0.125, 5, 2, " 0.13"},      {123.456, 8, 2, "  123.46"},
        {99999, 5, 0, "99999"},      {100000, 5, 0, "*****"},     {-9999, 5, 0, "-9999"},
        {-10000, 5, 0, "*****"},     {-0.001, 5, 2, " 0.00"},     {12.5, 4, 1, "12.5"},
        {123.45, 10, 2, "    123.45"}, {NAN, 4, 0, "****"},       {INFINITY, 3, 0, "***"},
        // Large values keep their last digits: the half-way tolerance must
        // not push a whole number to the next one.
        {999999, 19, 9, "   999999.000000000"}, {123456789012.25, 16, 1, "  123456789012.3"},
        {1e15, 16, 0, "1000000000000000"},      {2.675, 5, 2, " 2.68"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(format_number(c.v, c.len, c.dec), c.text);
    }
}

// The digit path gives exactly what printf gives for the rounded value.
TEST(FormatNumber, AgreesWithPrintfOfTheRoundedValue) {
    // The fixed start value repeats the same 200000 cases on each run. It must not be zero,
    // because the shifts and xors below would then yield zero forever.
    std::uint64_t x = 88172645463325252ull;
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    for (int i = 0; i < 200000; ++i) {
        const int dec = static_cast<int>(next() % 16);
        const int len = 1 + static_cast<int>(next() % 24);
        // The exponent runs from -4 to 12. With a base value between -1000 and 1000 in steps of
        // 0.001, this covers magnitudes up to 1e15.
        const double scale = std::pow(10.0, static_cast<double>(next() % 17) - 4);
        double v = (static_cast<double>(next() % 2000001) - 1000000.0) / 1000.0 * scale;
        // Every seventh value is made whole, so that integers also meet formats with many
        // decimals.
        if (i % 7 == 0) v = std::round(v);
        double r = round_half_away(v, dec);
        // Negative zero compares equal to 0, so this assignment replaces it with positive zero;
        // otherwise printf would write a minus sign that format_number does not show.
        if (r == 0) r = 0;
        char buf[400];
        int n = std::snprintf(buf, sizeof buf, "%*.*f", len, dec, r);
        // The width given to printf is only a minimum, so n exceeds len exactly when the number
        // does not fit, and the expected text is then len stars.
        const std::string want = n > len ? std::string(static_cast<std::size_t>(len), '*') : std::string(buf);
        ASSERT_EQ(format_number(v, len, dec), want) << v << " " << len << " " << dec;
    }
}

TEST(Dtoc, EveryLayoutWithAndWithoutCentury) {
    Settings st;
    const long d = julian_from_ymd(2026, 3, 7);
    struct Case {
        DateFormat f;
        bool century;
        const char* text;
        const char* empty;
    } cases[] = {
        {DateFormat::German, true, "07.03.2026", "  .  .    "},
        {DateFormat::German, false, "07.03.26", "  .  .  "},
        {DateFormat::American, true, "03/07/2026", "  /  /    "},
        {DateFormat::Ansi, false, "26.03.07", "  .  .  "},
        {DateFormat::British, true, "07/03/2026", "  /  /    "},
    };
    for (const Case& c : cases) {
        st.date_format = c.f;
        st.century = c.century;
        EXPECT_EQ(dtoc(d, st), c.text);
        EXPECT_EQ(dtoc(0, st), c.empty);
        // The direct route from stored bytes to display text must match the detour over
        // date_from_dtos for bad input too. The list holds impossible days and months, leap-year
        // cases, and the characters just below '0' and just above '9'. It also has digits with the
        // high bit set; the first of these literals is split because a hex escape would swallow
        // the digits that follow it.
        for (const char* stored : {"20260307", "        ", "20260230", "2026 307", "00000000", "99991231", "20241301",
                                   "20240229", "19000229", "20000229", "20260700", "00010101", "20260007",
                                   "2026/307", "2026:307", "\xB2""0260307", "2026030\xB9", "0000 101"}) {
            // The text starts with an x to show that the function appends and does not overwrite.
            std::string out = "x";
            append_dtoc_of_dtos(out, stored, st);
            EXPECT_EQ(out, "x" + dtoc(date_from_dtos(stored), st)) << stored;
        }
    }
}

TEST(FormatNumber, WidthsBeyondAnyFieldStillFormatFully) {
    // The widths lie just below, at and just above 400, with one far beyond. The number must stand
    // at the right end, five characters long, with nothing but blanks before it.
    for (int len : {399, 400, 401, 1000}) {
        SCOPED_TRACE(len);
        std::string s = format_number(-1.5, len, 2);
        ASSERT_EQ(s.size(), static_cast<std::size_t>(len));
        EXPECT_EQ(s.substr(s.size() - 5), "-1.50");
        EXPECT_EQ(s.find_first_not_of(' '), s.size() - 5);
    }
    // With no width at all the result is empty, not a star.
    EXPECT_EQ(format_number(1.5, 0, 0), "");
}

TEST(NumberValue, DisplayLengthOfComputedNumbers) {
    // A number without a given length gets ten integer places, plus the point and its decimals:
    // 1.5 gives 10 + 1 + 2 = 13, and with one decimal 12. The twelve-digit values need more and
    // get 13, which also has room for the minus sign. An explicit length such as 5 is kept.
    struct Case {
        Value v;
        int len, dec;
    } cases[] = {
        {Value::number(12), 10, 0},
        {Value::number(1.5), 13, 2},
        {Value::number(1.5, -1, 1), 12, 1},
        {Value::number(7, 5, 0), 5, 0},
        {Value::number(123456789012.0), 13, 0},
        {Value::number(-123456789012.0), 13, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v.number_value());
        EXPECT_EQ(c.v.length(), c.len);
        EXPECT_EQ(c.v.decimals(), c.dec);
        EXPECT_NE(str_default(c.v).find_first_not_of(' '), std::string::npos);
        // A star would mean that the computed length is too small for the number it belongs to.
        EXPECT_EQ(str_default(c.v).find('*'), std::string::npos);
    }
}

TEST(Dates, DtocInEveryFormat) {
    long j = julian_from_ymd(1987, 3, 4);  // two-digit years read back into the 1900s
    struct Case {
        DateFormat f;
        bool century;
        const char* text;
        const char* empty;
    } cases[] = {
        {DateFormat::German, true, "04.03.1987", "  .  .    "},
        {DateFormat::German, false, "04.03.87", "  .  .  "},
        {DateFormat::American, false, "03/04/87", "  /  /  "},
        {DateFormat::American, true, "03/04/1987", "  /  /    "},
        {DateFormat::British, true, "04/03/1987", "  /  /    "},
        {DateFormat::Ansi, true, "1987.03.04", "    .  .  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Settings s;
        s.date_format = c.f;
        s.century = c.century;
        EXPECT_EQ(dtoc(j, s), c.text);
        EXPECT_EQ(dtoc(0, s), c.empty);
        EXPECT_EQ(ctod(c.text, s), j);
        // The blank layout that dtoc writes for the empty date must read back as the empty date,
        // separators and all.
        EXPECT_EQ(ctod(c.empty, s), 0);
    }
}

TEST(Dates, CtodGerman) {
    Settings s;
    s.date_format = DateFormat::German;
    s.century = true;
    // With the default epoch, 26 is read as 1926. The separator may differ from that of the
    // format, and a leading blank is skipped. Dates that do not exist give the empty date and are
    // not moved to a neighbouring day: 29.02.1900 fails because 1900 is no leap year, while 2000
    // is one.
    struct Case {
        const char* text;
        int y, m, d;  // 0: the empty date
    } cases[] = {
        {"24.12.2026", 2026, 12, 24}, {"24.12.26", 1926, 12, 24}, {"1.2.99", 1999, 2, 1},
        {"01.01.00", 1900, 1, 1},     {"29.02.2000", 2000, 2, 29}, {"29.02.1900", 0, 0, 0},
        {"31.04.2026", 0, 0, 0},      {"00.01.2026", 0, 0, 0},    {"15.13.2026", 0, 0, 0},
        {"", 0, 0, 0},                {"  .  .    ", 0, 0, 0},    {"24.12", 0, 0, 0},
        {"abc", 0, 0, 0},             {"24-12-2026", 2026, 12, 24}, {" 24.12.2026", 2026, 12, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ctod(c.text, s), c.y ? julian_from_ymd(c.y, c.m, c.d) : 0);
    }
    s.epoch = 1950;  // two-digit years then fall into 1950..2049
    EXPECT_EQ(ctod("01.01.49", s), julian_from_ymd(2049, 1, 1));
    EXPECT_EQ(ctod("01.01.50", s), julian_from_ymd(1950, 1, 1));
}

TEST(Dates, JulianRoundTripAndDtos) {
    // Steps of 13 days keep the loop short but still land on changing days and months. The range
    // takes in 1900, which has no leap day, and 2000, which has one.
    for (long j = julian_from_ymd(1899, 12, 25); j < julian_from_ymd(2101, 1, 5); j += 13) {
        int y, m, d;
        ymd_from_julian(j, y, m, d);
        ASSERT_EQ(julian_from_ymd(y, m, d), j);
        ASSERT_EQ(date_from_dtos(date_to_dtos(j)), j);
    }
    EXPECT_EQ(date_to_dtos(0), "        ");
    EXPECT_EQ(date_from_dtos("        "), 0);
    EXPECT_EQ(date_from_dtos("20261301"), 0);
}

TEST(ParseNumber, ReadsAsValDoes) {
    // Reading stops at the first character that does not continue the number, and dec counts the
    // decimals read up to there: "1.2.3" gives 1.2 with one decimal, "1,5" gives 1 with none.
    // Trailing zeros count, so "12.50" has two. Blanks may stand before the number and between
    // sign and digits.
    struct Case {
        const char* text;
        double v;
        int dec;
    } cases[] = {
        {"12", 12, 0},     {"  12.50", 12.5, 2}, {"-3", -3, 0},       {"- 3", -3, 0},   {"+4.0", 4, 1},
        {"abc", 0, 0},     {"", 0, 0},           {"7x", 7, 0},        {".5", 0.5, 1},   {"1.2.3", 1.2, 1},
        {"1,5", 1, 0},     {"   ", 0, 0},        {"0.000001", 1e-6, 6},
        {"12345678901234567890", 12345678901234567890.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // No row expects -1, so a call that leaves dec unset is noticed.
        int dec = -1;
        EXPECT_DOUBLE_EQ(parse_number(c.text, &dec), c.v);
        EXPECT_EQ(dec, c.dec);
    }
}

// The quick read of a field with known decimals is the very double of the
// general one (sign of zero included), whatever the bytes hold.
TEST(FieldBytes, QuickNumberIsTheGeneralOne) {
    // The long integers lie around 2^53 = 9007199254740992, above which a double no longer holds
    // each whole number. A shortcut that collects digits and scales them must still round there as
    // the general read does.
    const char* texts[] = {"", "0", "-0", "-0.00", "-", ".", ".5", "5.", "12.50", "-12.5", "1e3", "+3", "- 3",
                           " 9 9", "12a4", "***", "1.2.3", "\t7", "0.1", "0.7", "1.005", "99999.995", "0.0001",
                           "9007199254740991", "9007199254740992", "9007199254740993", "-9007199254740993",
                           "123456789012345678", "1234567890123456789", "0.000000000000000001", "00012.30"};
    for (const char* t : texts)
        for (int len = 1; len <= 20; ++len)
            for (int dec = 0; dec <= std::min(len, 15); ++dec)
                for (bool right : {true, false}) {
                    std::string s(t);
                    // A text wider than the field loses its end, which also produces cut-off
                    // numbers such as a lone sign or a trailing point.
                    if (s.size() > static_cast<std::size_t>(len)) s.resize(static_cast<std::size_t>(len));
                    const std::string pad(static_cast<std::size_t>(len) - s.size(), ' ');
                    s = right ? pad + s : s + pad;
                    const double general = number_from_field(s.data(), len);
                    const double quick = number_from_field(s.data(), len, dec);
                    // The sign is compared separately because -0.0 == 0.0 holds, so the comparison
                    // of values below could not see a difference.
                    EXPECT_EQ(std::signbit(general), std::signbit(quick)) << '"' << s << "\" dec " << dec;
                    EXPECT_EQ(general, quick) << '"' << s << "\" dec " << dec;
                }
    EXPECT_EQ(number_from_field("  -12.50", 8, 2), -12.5);
    EXPECT_EQ(number_from_field("    0.10", 8, 2), 0.1);
    EXPECT_EQ(number_from_field(nullptr, 8, 2), 0);
}

TEST(FieldBytes, DecodeEachType) {
    EXPECT_EQ(value_from_field('C', "ab  ", 4, 0).text(), "ab  ");
    Value n = value_from_field('N', "  -12.50", 8, 2);
    EXPECT_EQ(n.number_value(), -12.5);
    // The value takes over the width and decimals of its field, which is why str_default gives
    // back the very bytes that were read.
    EXPECT_EQ(n.length(), 8);
    EXPECT_EQ(n.decimals(), 2);
    EXPECT_EQ(str_default(n), "  -12.50");
    EXPECT_EQ(value_from_field('N', "     ", 5, 0).number_value(), 0);
    EXPECT_EQ(value_from_field('D', "20261224", 8, 0).julian(), julian_from_ymd(2026, 12, 24));
    EXPECT_EQ(value_from_field('D', "        ", 8, 0).julian(), 0);
    // The field is a single character without a terminating zero, so the decoder must go by the
    // length passed to it.
    for (char c : std::string("TtYy")) EXPECT_TRUE(value_from_field('L', &c, 1, 0).logical_value());
    for (char c : std::string("FfNn ?")) EXPECT_FALSE(value_from_field('L', &c, 1, 0).logical_value());
}

TEST(DisplayText, EveryType) {
    Settings s;
    s.date_format = DateFormat::German;
    s.century = true;
    EXPECT_EQ(display_text(Value::chr("x "), s), "x ");
    EXPECT_EQ(display_text(Value::memo("m"), s), "m");
    EXPECT_EQ(display_text(Value::number(5, 4, 1), s), " 5.0");
    EXPECT_EQ(display_text(Value::date(julian_from_ymd(2026, 1, 2)), s), "02.01.2026");
    EXPECT_EQ(display_text(Value::date(0), s), "  .  .    ");
    EXPECT_EQ(display_text(Value::logical(true), s), ".T.");
    EXPECT_EQ(display_text(Value(), s), "NIL");
}

TEST(Cp437Case, GermanLettersMapBothWays) {
    using namespace xb::literals;
    // Each letter is one byte in CP437, so both strings have the same length and index i pairs a
    // small letter with its capital. In UTF-8 the umlauts would take two bytes and break the
    // pairing.
    std::string lower = "äöüéåæçñabcz"_cp, upper = "ÄÖÜÉÅÆÇÑABCZ"_cp;
    for (std::size_t i = 0; i < lower.size(); ++i) {
        EXPECT_EQ(cp437_upper(lower[i]), upper[i]);
        EXPECT_EQ(cp437_lower(upper[i]), lower[i]);
        EXPECT_TRUE(cp437_is_letter(lower[i]));
    }
    // Characters without a capital in the code page come back unchanged; ß is one of them, yet it
    // still counts as a letter.
    std::string same = "ß1 ."_cp;
    for (char c : same) EXPECT_EQ(cp437_upper(c), c);
    EXPECT_TRUE(cp437_is_letter("ß"_cp[0]));
    EXPECT_FALSE(cp437_is_letter('1'));
}

}  // namespace
}  // namespace xb
