// The pure rules of printing and export: escape-sequence pieces, footers,
// the order picker's callback, column slots, sums and the label page rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "output/ascii_export_rules.h"
#include "output/field_order_rules.h"
#include "output/label_print_rules.h"
#include "output/list_print_rules.h"
#include "output/print_helpers.h"
#include "output/print_helpers_rules.h"
#include "runtime/term/headless_backend.h"
#include "runtime/value/error.h"
#include "app/app.h"

using namespace karteo;

namespace {

// Small inputs go straight into the printing and export rules and the exact text, number or state
// that comes back is compared. The macro test alone needs an App, which runs on a headless
// backend. The order-picker tests carry one OrderState through a chain of calls, so each
// expectation depends on the calls above it. The stored-number tests take two routes to one
// result, the raw field bytes and the converted value, and demand that both agree. A random run
// then sets the fast reading of bytes against a plain spelled-out check of the same shape.
TEST(MakroPieces, SplitAsTyped) {
    // A plus sign ends a piece wherever it stands, so "CH+R" gives two plain pieces and not a CHR
    // call. Blanks in front of a piece are dropped, while a blank before the plus stays: "ab +cd"
    // becomes "ab " and "cd". Blanks at the end of the whole text are cut, and a blank text gives
    // no pieces. The flag marks the pieces that hold a CHR call, in upper, lower or mixed case.
    struct Case {
        const char* text;
        std::vector<MakroPiece> pieces;
    } cases[] = {
        {"CHR(27)+(s16.66H", {{"CHR(27)", true}, {"(s16.66H", false}}},
        {"chr(27) + CHR(40) + x", {{"chr(27) ", true}, {"CHR(40) ", true}, {"x", false}}},
        {"  Chr(27)+E  ", {{"Chr(27)", true}, {"E", false}}},
        {"ab +cd", {{"ab ", false}, {"cd", false}}},
        {"", {}},
        {"      ", {}},
        {"CH+R", {{"CH", false}, {"R", false}}},
    };
    for (const Case& c : cases) EXPECT_EQ(makro_pieces(c.text), c.pieces) << c.text;
}

TEST(Makro, EvaluatesChrPiecesAndRaisesForBadOnes) {
    // The backend is declared first because App is built on it; locals are destroyed in reverse
    // order, so it also outlives the App.
    xb::HeadlessBackend backend;
    App app(backend);
    EXPECT_EQ(makro(app, "chr(27) + CHR(40) + x"), "\x1B(x");
    // The sequence has 16 characters and the 54 blanks fill it up to 70. None of that padding may
    // reach the result, or the printer would print it as blanks.
    EXPECT_EQ(makro(app, "CHR(27)+(s16.66H" + std::string(54, ' ')), "\x1B(s16.66H");
    EXPECT_EQ(makro(app, "   "), "");
    // A piece that starts with CHR is evaluated and not sent as plain text. An unclosed call, a
    // string multiplied by a number and the unknown name CHRX therefore raise an error instead of
    // printing their own letters.
    EXPECT_THROW(makro(app, "CHR(27"), xb::Error);
    EXPECT_THROW(makro(app, "CHR(27)*2"), xb::Error);
    EXPECT_THROW(makro(app, "CHRX+a"), xb::Error);
}

TEST(Footers, ListAndLabelDifferInTheirBlanks) {
    // The label footer has the wider gap before the page number, so the two footers can't share
    // one format.
    EXPECT_EQ(list_footer("1994", "Karteo 1.28", 12),
              "(C) 1994 Karteo Software / Ausdruck von Karteo 1.28             Seite -12-");
    EXPECT_EQ(label_footer("1994", "Karteo 1.28", 1),
              "(C) 1994 Karteo Software / Ausdruck von Karteo 1.28               Seite -1-");
}

// The memo field stands second on purpose. It gets no row, so row 2 is BETRAG and row 3 is DATUM,
// and a mix-up of field positions with row numbers shows at once.
OrderState three_fields() {
    return make_order_state({{"name", 'C', 10, 0}, {"NOTIZ", 'M', 10, 0}, {"BETRAG", 'N', 8, 2}, {"DATUM", 'D', 8, 0}},
                            12);
}

TEST(OrderRows, LayoutAndRenumbering) {
    OrderState s = three_fields();
    ASSERT_EQ(s.rows.size(), 3u);  // no row for the memo field
    EXPECT_EQ(s.rows[0], " 0 NAME          C  10   0  ");
    EXPECT_EQ(s.rows[1], " 0 BETRAG        N  8    2  ");
    // The name column is two wider than the width passed in: width 10 gives "KURZ" and eight
    // blanks. The last argument is the number shown in front.
    EXPECT_EQ(field_row({"KURZ", 'L', 1, 0}, 10, 12), "12 KURZ        L  1    0  ");
    // Rows are counted from 1 here, while nrfeld is indexed from 0. The first three calls number
    // the rows 1, 2, 3; the fourth takes row 2 back to 0 and closes the gap, so the numbers in use
    // stay consecutive.
    toggle_field(s, 1);
    toggle_field(s, 2);
    toggle_field(s, 3);
    toggle_field(s, 2);  // the former 3 becomes 2
    EXPECT_EQ(s.nrfeld, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(s.rows[2].substr(0, 3), " 2 ");
    EXPECT_EQ(s.rows[1].substr(0, 3), " 0 ");
    toggle_field(s, 2);  // chosen again: appended as 3
    EXPECT_EQ(s.nrfeld, (std::vector<int>{1, 3, 2}));
    // Row indexes from 0 in the order of choice: row 0 has number 1, row 2 has number 2 and row 1
    // has number 3. They index the rows and not the four fields passed in, where DATUM would be 3.
    EXPECT_EQ(chosen_fields(s), (std::vector<int>{0, 2, 1}));
    toggle_field(s, 9);  // no such row: nothing
    EXPECT_EQ(s.spaltnr, 3);
}

TEST(Rangachoi, KeysAndClicks) {
    // Window close box at (6, 34), up arrow at (12, 34), down arrow (13, 34).
    const int m1 = 6, m2 = 34, m3 = 12;
    OrderState s = three_fields();
    // Key 255 marks the input as a mouse event; the buttons and the click position then tell what
    // happened.
    auto mouse = [](bool left, bool right, int row, int col) {
        OrderInput in;
        in.key = 255;
        in.left_button = left;
        in.right_button = right;
        in.click_row = row;
        in.click_col = col;
        return in;
    };
    // The first part of the answer is 0 when a field was toggled, the close box was clicked or
    // Alt-W was pressed, and 2 in the other cases here. The second part holds the keys to be
    // queued.
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 0, 1, 0, {}), (OrderAnswer{2, {}}));
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, {6}), (OrderAnswer{2, {30}}));   // End
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, {1}), (OrderAnswer{2, {31}}));   // Home
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, {65}), (OrderAnswer{2, {}}));
    // Enter toggles the current element and records it in neupos. One state runs through all the
    // following calls, so the right click further down gets number 2, not 1.
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 2, 1, {13}), (OrderAnswer{0, {}}));    // Enter on 2
    EXPECT_EQ(s.nrfeld[1], 1);
    EXPECT_EQ(s.firstpkt, 3);
    EXPECT_EQ(s.aktpkt, 2);
    EXPECT_TRUE(s.escapekey);
    EXPECT_EQ(s.neupos, 2);
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(true, false, 12, 34)), (OrderAnswer{2, {5}}));
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(true, false, 13, 34)), (OrderAnswer{2, {24}}));
    // Neither a mouse event without a button nor a left click inside the list toggles a field.
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(false, false, 8, 40)), (OrderAnswer{2, {}}));
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(true, false, 8, 40)), (OrderAnswer{2, {}}));
    // Right click on the third row while element 1 stands on row 0.
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(false, true, 9, 40)), (OrderAnswer{0, {}}));
    // The list starts on row 7, one below the close box. A click on row 9 is two rows below
    // element 1, which stands on row 0 of the list, so it hits element 3. Row 12 would be element
    // 6, past the three rows.
    EXPECT_EQ(s.nrfeld[2], 2);
    EXPECT_EQ(s.neupos, 3);
    // Right click below the last row: no field, nothing toggled.
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(false, true, 12, 40)), (OrderAnswer{2, {}}));
    EXPECT_EQ(s.spaltnr, 2);
    // Set beforehand, so that the false found afterwards must come from the click on the close
    // box.
    s.escapekey = true;
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, mouse(true, false, 6, 34)), (OrderAnswer{0, {}}));
    EXPECT_FALSE(s.escapekey);
    // Two fields are still chosen at this point, yet the order counts as cancelled because
    // escapekey is false.
    EXPECT_TRUE(order_cancelled(s, 0));
    EXPECT_EQ(rangachoi_answer(s, m1, m2, m3, 3, 1, 0, {273}), (OrderAnswer{0, {}}));  // Alt-W
    EXPECT_TRUE(s.escapekey);
    EXPECT_FALSE(order_cancelled(s, 0));
    // Leaving with Alt-W while no field is chosen counts as cancelled too.
    s.spaltnr = 0;
    EXPECT_TRUE(order_cancelled(s, 0));
}

TEST(ListColumns, SlotsEstimateHeaderAndSums) {
    // Text and numeric columns take their field length, a date takes 10 and a logical 3, which
    // makes 25 in all. Names are cut or padded to that width: BETRAG gets two blanks to reach 8.
    const std::vector<ListColumn> cols = {{"NAME        ", 'C', 4, 0},
                                          {"BETRAG      ", 'N', 8, 2},
                                          {"DATUM       ", 'D', 8, 0},
                                          {"OK          ", 'L', 1, 0}};
    struct Case {
        LineLayout layout;
        int estimate;
        std::string header;
    } cases[] = {
        {{3, 0, false}, 4 + 8 + 10 + 3 + 9, "NAME   BETRAG     DATUM        OK "},
        {{0, 5, false}, 5 + 25, "NAMEBETRAG  DATUM     OK "},
        {{2, 0, true}, 5 + 25 + 8, "SATZNR.  NAME  BETRAG    DATUM       OK "},
    };
    for (const Case& c : cases) {
        // In the first case three gaps of 3 add 9 to the 25. In the second the layout's 5 counts
        // in the estimate but leaves no blanks in the header.
        EXPECT_EQ(width_estimate(cols, c.layout), c.estimate);
        EXPECT_EQ(header_line(cols, c.layout), c.header);
    }
    const ListColumn n{"N", 'N', 5, 2};
    EXPECT_EQ(sum_slot(n, 12.5), "12.50");
    EXPECT_EQ(sum_slot(n, -9.99), "-9.99");
    // 100 needs six characters with two decimals and the slot has five, so asterisks fill it. The
    // minus sign counts as well: -9.99 fits, -10.00 doesn't.
    EXPECT_EQ(sum_slot(n, 100), "*****");
    EXPECT_EQ(sum_slot(n, -10), "*****");
    EXPECT_EQ(sum_slot({"D", 'D', 8, 0}, 0), std::string(10, ' '));
    // Columns without a sum keep their full width as blanks, so the sum stands under its own
    // column. Unlike the header, this line also has a gap after the last column.
    EXPECT_EQ(sums_line(cols, {0, 1.5, 0, 0}, {1, 0, true}), std::string(8 + 4 + 1, ' ') + "    1.50" + " " +
                                                                  std::string(10, ' ') + " " + "   " + " ");
}

TEST(LabelRules, FitAndValues) {
    // The first number must be above zero and strictly below the second; equal numbers don't fit.
    EXPECT_TRUE(label_fits_page(62, 63));
    EXPECT_FALSE(label_fits_page(63, 63));
    EXPECT_FALSE(label_fits_page(2, 2));
    EXPECT_FALSE(label_fits_page(0, 63));
    xb::Settings st;
    EXPECT_EQ(label_value(xb::Value::number(3.5), 8, 2, st), "    3.50");
    // A logical value takes three characters although its field length is 1.
    EXPECT_EQ(label_value(xb::Value::logical(false), 1, 0, st), ".F.");
    EXPECT_EQ(label_value(xb::Value::chr("ab  "), 4, 0, st), "ab  ");
}

TEST(ExportRules, FileName) {
    EXPECT_EQ(export_file_name("EXPORT  "), "EXPORT.TXT");
    // A dot inside the name isn't taken for an extension, so .TXT is still added.
    EXPECT_EQ(export_file_name("EX.1    "), "EX.1.TXT");
}

}  // namespace

namespace {

// The stored bytes of a numeric field are taken as they are only when they
// are exactly what STR gives for their value.
TEST(StoredNumbers, TakenOnlyWhenTheyAreWhatStrShows) {
    // "  012.50" has the value 12.5, which STR shows without the leading zero, so copying the
    // bytes would print something else. For the same reason a negative zero, a missing whole
    // digit, a trailing blank, a decimal comma or a sixteenth digit sends the field through the
    // normal conversion.
    struct Case {
        const char* bytes;
        int dec;
        bool as_is;
    } cases[] = {
        {"   12.50", 2, true},  {"  -12.50", 2, true},  {"    0.50", 2, true}, {"  100", 0, true},
        {"-0", 0, false},       {"   -0.00", 2, false}, {"   .50", 2, false},  {"  012.50", 2, false},
        {"   12.5 ", 2, false}, {"        ", 2, false}, {" 1 2.50", 2, false}, {"1234567890123456", 0, false},
        {"   12,50", 2, false}, {"      12", 2, false},
    };
    for (const Case& c : cases) {
        const int len = static_cast<int>(std::string(c.bytes).size());
        double v = -1;
        EXPECT_EQ(stored_number_is_str(c.bytes, len, c.dec, &v), c.as_is) << c.bytes;
        if (c.as_is) {
            EXPECT_EQ(xb::format_number(v, len, c.dec), c.bytes);
            // The fast reading must give the very same double as the general one, or sums would
            // depend on the route taken.
            EXPECT_EQ(v, xb::number_from_field(c.bytes, len)) << c.bytes;
        }
    }
}

// Every column built from stored bytes gives the text of the field's value.
TEST(StoredNumbers, DataLineFromBytesEqualsDataLineFromValues) {
    const std::vector<ListColumn> cols = {{"N", 'N', 8, 2}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {"C", 'C', 4, 0}};
    xb::Settings st;
    st.date_format = xb::DateFormat::German;
    // Each row holds the bytes of the N, D, L and C columns. Most are awkward on purpose: a blank
    // date, 30 February, asterisks in the number, an unknown logical and texts shorter than their
    // field.
    const char* rows[][4] = {{"   12.50", "20261224", "T", "ab  "}, {"  012.50", "        ", "?", "    "},
                             {"   -0.00", "20260230", "f", "xyz1"}, {"*******", "2026122", "Y", "a"}};
    for (const bool century : {true, false}) {
        st.century = century;
        for (const auto& r : rows) {
            DataLine from_bytes(cols, {2, 1, true}, st), from_values(cols, {2, 1, true}, st);
            from_bytes.begin(7);
            from_values.begin(7);
            for (std::size_t i = 0; i < cols.size(); ++i) {
                std::string field(r[i]);
                // add_stored gets a pointer without a length, so the buffer must hold the full
                // field width; "2026122" is one byte short until it is padded.
                field.resize(static_cast<std::size_t>(cols[i].length), ' ');
                from_bytes.add_stored(field.data());
                from_values.add(xb::value_from_field(cols[i].type, field.data(), cols[i].length, cols[i].decimals));
            }
            EXPECT_EQ(from_bytes.text(), from_values.text()) << r[0];
            EXPECT_EQ(from_bytes.sums(), from_values.sums()) << r[0];
            // The whole record at once gives the same line.
            std::string record;
            std::vector<int> offsets;
            for (std::size_t i = 0; i < cols.size(); ++i) {
                std::string field(r[i]);
                field.resize(static_cast<std::size_t>(cols[i].length), ' ');
                // The fields lie without gaps at 0, 8, 16 and 17. record_line finds its columns by
                // these offsets, so they are set before the first record.
                offsets.push_back(static_cast<int>(record.size()));
                record += field;
            }
            DataLine whole(cols, {2, 1, true}, st);
            whole.set_offsets(offsets);
            EXPECT_EQ(whole.record_line(7, record.data()), from_values.text()) << r[0];
            // Compared before the next two calls, because record_line adds each record to the
            // sums.
            EXPECT_EQ(whole.sums(), from_values.sums()) << r[0];
            EXPECT_EQ(whole.record_line(123456, record.data()).substr(0, 8), "123456  ");
            // After a six-digit record number the short one must not leave old digits behind in
            // the line.
            EXPECT_EQ(whole.record_line(7, record.data()), from_values.text()) << r[0];
        }
    }
}

}  // namespace

namespace {

// What STR shows, spelled out: blanks, an optional minus, whole digits
// without a leading zero, the point and exactly dec decimals, at most 15
// digits, no negative zero. units: the digits as one number.
bool str_shaped(const std::string& s, int dec, long long& units) {
    const int len = static_cast<int>(s.size());
    int i = 0;
    while (i < len && s[i] == ' ') ++i;
    const bool negative = i < len && s[i] == '-';
    if (negative) ++i;
    std::string digits;
    // Where the point must stand: width 8 with 2 decimals puts it at index 5. Without decimals it
    // lies just past the end, so the loop never meets it.
    const int point = dec > 0 ? len - dec - 1 : len;
    for (int k = i; k < len; ++k) {
        if (k == point) {
            if (s[k] != '.') return false;
            continue;
        }
        if (s[k] < '0' || s[k] > '9') return false;
        digits += s[k];
    }
    // Counts the digits in front of the point. It is 0 for ".50", and negative when the blanks run
    // past the point: "      12" with 2 decimals gives 5 - 6. The check below also keeps stoll
    // from getting an empty or too long text.
    const int whole = point - i;
    if (whole < 1 || static_cast<int>(digits.size()) > 15) return false;
    // A single zero may stand before the point, as in 0.50, but no zero may lead further digits.
    if (whole > 1 && s[i] == '0') return false;
    units = std::stoll(digits);
    if (negative && units == 0) return false;
    if (negative) units = -units;
    return true;
}

// The 16-byte reading of numeric fields agrees with the shape
// spelled out, for every width the blocks cover and past them, near-miss
// bytes in every place, and fields right after the record's first byte.
TEST(StoredNumbers, BlockReadingAgreesWithTheShape) {
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(1994);
    const std::string alphabet = " -.0123456789x";
    long checked = 0, shaped = 0;
    for (int len = 1; len <= 20; ++len) {
        for (int dec = 0; dec <= std::min(len - 1, 9); ++dec) {
            for (int round = 0; round < 400; ++round) {
                // A value as STR writes it, then perhaps one byte changed.
                const int point = dec > 0 ? len - dec - 1 : len;
                std::string s(static_cast<std::size_t>(len), ' ');
                const int room = std::max(point, 1);
                const int whole = 1 + static_cast<int>(rng() % static_cast<unsigned>(room));
                // With dec equal to len - 1 the point is at index 0 and no whole digit fits. k
                // then starts at -1, and the check on k keeps the write inside the string.
                for (int k = point - whole; k < point && k >= 0; ++k) s[k] = static_cast<char>('0' + rng() % 10);
                if (point - whole - 1 >= 0 && rng() % 3 == 0) s[point - whole - 1] = '-';
                if (dec > 0) s[point] = '.';
                for (int k = point + 1; k < len; ++k) s[k] = static_cast<char>('0' + rng() % 10);
                if (rng() % 2) s[rng() % len] = alphabet[rng() % alphabet.size()];
                long long want = 0;
                const bool expected = str_shaped(s, dec, want);
                for (const int before : {0, 1, 8, 16}) {
                    // The filler is a digit, so a block reading that takes in bytes from in front
                    // of the field would get wrong units or a wrong answer. With 0 bytes before,
                    // the field starts the record.
                    std::string record(static_cast<std::size_t>(before), '7');
                    record += s;
                    std::int64_t units = 0;
                    const bool got = stored_number_units(number_shape(len, dec, before), record.data() + before, units);
                    ASSERT_EQ(got, expected) << '"' << s << "\" dec " << dec << " before " << before;
                    if (expected) ASSERT_EQ(units, want) << s;
                    ++checked;
                }
                if (expected) {
                    double v = 0;
                    ASSERT_TRUE(stored_number_is_str(s.data(), len, dec, &v));
                    EXPECT_EQ(xb::format_number(v, len, dec), s);
                    ++shaped;
                }
            }
        }
    }
    // Both answers came up often.
    EXPECT_GT(shaped, checked / 10);
    EXPECT_LT(shaped, checked / 3);
}

// Sums of numbers read from stored bytes are exact in their decimals.
TEST(StoredNumbers, RecordLineSumsAreExact) {
    const std::vector<ListColumn> cols = {{"N", 'N', 6, 2}};
    xb::Settings st;
    DataLine line(cols, {1, 0, false}, st);
    line.set_offsets({1});
    // The offset 1 skips the first byte, here once an asterisk. The units add up as 10 + 20 - 5 =
    // 25 hundredths, and the field with letters adds nothing. Adding the doubles 0.10, 0.20 and
    // -0.05 would end slightly above 0.25 and fail the exact comparison below.
    for (const char* r : {"*  0.10", "   0.20", "  -0.05", "   ab  "}) line.record_line(1, r);
    ASSERT_EQ(line.sums().size(), 1u);
    EXPECT_EQ(line.sums()[0], 0.25);
    EXPECT_EQ(sum_slot(cols[0], line.sums()[0]), "  0.25");
}

}  // namespace
