// APPEND FROM and COPY TO in System Data Format.
#include "db_test_env.h"

using namespace xbtest;
using xb::Scope;

namespace {

void make_target(TestEnv& env) {
    env.ws.create_table("T", {{"NAME", 'C', 5, 0, 0}, {"N", 'N', 6, 2, 0}, {"D", 'D', 8, 0, 0}, {"L", 'L', 1, 0, 0}});
    ASSERT_TRUE(env.ws.use("T"));
}

std::string row(xb::WorkArea& a, std::uint32_t r) {
    a.go_to(r);
    return std::string(a.record(), a.record_length());
}

}  // namespace

TEST(Sdf, LinesLongShortAndEndMark) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> rows;  // whole records, deletion flag first
    };
    // Columns: NAME C5, N N6.2, D D8, L L1 (20 characters).
    const Case cases[] = {
        {"crlf", "Anna  12.5019991231T\r\nBert  -1.0020000101F\r\n",
         {" Anna  12.5019991231T", " Bert  -1.0020000101F"}},
        {"lf and no final newline", "Anna  12.5019991231T\nBert", {" Anna  12.5019991231T", " Bert                "}},
        {"short lines leave fields empty", "Ca\n\nDora    3",
         {" Ca                  ", "                     ", " Dora   3.00         "}},
        {"long line is cut", "Emili123.4519991231Yextra\n", {" Emili123.4519991231T"}},
        {"end mark ends the data", "Anna\r\n\x1A" "Bert\r\n", {" Anna                "}},
        {"end mark after text", "Anna\x1A", {" Anna                "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        make_target(env);
        write_file(env.path("in.txt"), c.text);
        EXPECT_EQ(env.cur().append_from_sdf("in.txt", Scope::all()), static_cast<long>(c.rows.size()));
        ASSERT_EQ(env.cur().lastrec(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(row(env.cur(), static_cast<std::uint32_t>(i + 1)), c.rows[i]);
    }
}

TEST(Sdf, LinesAcrossTheReadBufferKeepTheirColumns) {
    // The file is read 64 KiB at a time: lines (and a CR LF pair) that
    // straddle a read boundary must come out as if read in one piece.
    for (std::size_t shift : {0u, 1u, 2u, 7u}) {
        SCOPED_TRACE(shift);
        TestEnv env;
        make_target(env);
        const std::string line = "Anna  12.5019991231T\r\n";  // 22 bytes
        std::string text(shift, 'x');
        text += "\r\n";
        const std::size_t n = (1u << 16) / line.size() + 3;
        for (std::size_t i = 0; i < n; ++i) text += line;
        text += "Bert\x1A" "Carl\r\n";
        write_file(env.path("in.txt"), text);
        EXPECT_EQ(env.cur().append_from_sdf("in.txt", Scope::all()), static_cast<long>(n + 2));
        ASSERT_EQ(env.cur().lastrec(), n + 2);
        for (std::uint32_t r = 2; r <= n + 1; ++r) ASSERT_EQ(row(env.cur(), r), " Anna  12.5019991231T") << r;
        EXPECT_EQ(row(env.cur(), static_cast<std::uint32_t>(n + 2)), " Bert                ");
    }
}

TEST(Sdf, ForConditionAndNumberTooWide) {
    TestEnv env;
    make_target(env);
    write_file(env.path("in.txt"), "Anna     1\nBert     2\nCora     3\n");
    EXPECT_EQ(env.cur().append_from_sdf("IN.TXT", Scope::all("N <> 2")), 2);
    EXPECT_EQ(env.cur().lastrec(), 2u);
    EXPECT_EQ(row(env.cur(), 2).substr(1, 5), "Cora ");
    env.ws.close_all();
    EXPECT_EQ(read_file(env.path("T.DBF")).size(), 32u + 4 * 32 + 1 + 2 * 21 + 1);
    ASSERT_TRUE(env.ws.use("T"));
    write_file(env.path("wide.txt"), "Xaver99999999\n");
    try {
        env.cur().append_from_sdf("wide.txt", Scope::all());
        ADD_FAILURE();
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "data width error");
    }
    EXPECT_THROW(env.cur().append_from_sdf("none.txt", Scope::all()), xb::Error);
}

TEST(Sdf, CopyToWritesFixedColumns) {
    TestEnv env;
    make_target(env);
    write_file(env.path("in.txt"), "Anna  12.5019991231T\r\nBert  -1.00        F\r\n");
    env.cur().append_from_sdf("in.txt", Scope::all());
    EXPECT_EQ(env.cur().copy_to_sdf("OUT", Scope::all()), 2);
    EXPECT_EQ(read_file(env.path("OUT.TXT")), "Anna  12.5019991231T\r\nBert  -1.00        F\r\n\x1A");
}

namespace {

// The columns padded to their widths, the last one as given, so that a line
// may end early or run past the record.
std::string cols(const std::vector<int>& widths, const std::vector<std::string>& texts) {
    std::string out;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::string t = texts[i];
        if (i + 1 < texts.size()) t.resize(static_cast<std::size_t>(widths[i]), ' ');
        out += t;
    }
    return out;
}

struct Shape {
    const char* name;
    std::vector<xb::FieldInfo> fields;
    const char* key;  // of the index that sends the second table through put()
    std::vector<std::string> lines;  // program text (CP437)
};

std::vector<Shape> shapes() {
    // NAME C6, BETRAG N7.2, (memo, no column), DATUM D, AKTIV L, NR N4, K C1, Q N3.1
    const std::vector<int> w1 = {6, 7, 8, 1, 4, 1, 3};
    // TEXT C40, BIG N19.4, INT N10, TINY N1, FLAG L, DAY D, FINE N14.11
    const std::vector<int> w2 = {40, 19, 10, 1, 1, 8, 14};
    const std::string mueller = "M\x81ller", umlauts = "\x8E\xC4\x99\x81\xE1\x9B\xE0";
    Shape a{"short fields",
            {{"NAME", 'C', 6, 0, 0},
             {"BETRAG", 'N', 7, 2, 0},
             {"NOTIZ", 'M', 10, 0, 0},
             {"DATUM", 'D', 8, 0, 0},
             {"AKTIV", 'L', 1, 0, 0},
             {"NR", 'N', 4, 0, 0},
             {"K", 'C', 1, 0, 0},
             {"Q", 'N', 3, 1, 0}},
            "NR",
            {
                cols(w1, {"Anna", "12.5", "20261224", "T", "42", "x", "1.5"}),
                "",
                std::string(30, ' '),
                cols(w1, {mueller, "  -3.25", "20240229", "Y", "-1", "\xE1", "0.5"}),
                cols(w1, {umlauts, "+7", "20230229", "N", "+12", "\x8E", "9.9"}),
                cols(w1, {"ab", "-0", "2026122", "?", "0", "", ".5"}),
                cols(w1, {"cd", "-0.001", "00000000", "t", "-0", " ", "5."}),
                cols(w1, {"ef", "0.005", "99991231", "y", "007", "k", "0.05"}),
                cols(w1, {"gh", "1.005", "00010101", "n", "12ab", "", "1e0"}),
                cols(w1, {"ij", "1e2", "2026-12-", "F", "abc", "", "x"}),
                cols(w1, {"kl", "0x1A", "2O261224", "f", "1 2", "", "-.0"}),
                cols(w1, {"mn", "- 5", " 2026122", "j", "\t5", "", "+.5"}),
                cols(w1, {"op", "1,5", "20261224 ", "T", "-999", "", "."}),
                cols(w1, {"qr", "12.345", "20000229", "T", "9999", "q", "0.25"}),
                cols(w1, {"st", "-12.345", "19000229", "Y", "1", "r", "1.0EXTRA TEXT"}),
                cols(w1, {"uv", "99999.9"}),  // 99999.90: too wide
                cols(w1, {"wx", "-9999.9"}),  // the sign makes it too wide
                cols(w1, {"yz", "1", "", "", "", "", "10"}),
                cols(w1, {"za", "1", "", "", "", "", "-1"}),
                cols(w1, {"nan", "nan"}),
                cols(w1, {"inf", "inf"}),
                cols(w1, {"Mus"}),
                cols(w1, {"Bert", "", "", "", "", "", ""}),
                // Numbers as wide as their field, as the field stores them or nearly so.
                cols(w1, {"r1", "  -0.00", "", "", "   0", "", "0.0"}),
                cols(w1, {"r2", "   0.00", "", "", "  -0", "", "0.5"}),
                cols(w1, {"r3", "  -0.50", "", "", "0012", "", "9.9"}),
                cols(w1, {"r4", "9999.99", "", "", "-999", "", "-.5"}),
                cols(w1, {"r5", " 012.50", "", "", " 1.0", "", " .5"}),
                cols(w1, {"r6", "  12.5 ", "", "", "  1-", "", "1.5"}),
                cols(w1, {"r7", "-999.99", "", "", "  +1", "", "00."}),
            }};
    Shape b{"long fields",
            {{"TEXT", 'C', 40, 0, 0},
             {"BIG", 'N', 19, 4, 0},
             {"INT", 'N', 10, 0, 0},
             {"TINY", 'N', 1, 0, 0},
             {"FLAG", 'L', 1, 0, 0},
             {"DAY", 'D', 8, 0, 0},
             {"FINE", 'N', 14, 11, 0}},
            "INT",
            {
                cols(w2, {std::string(40, 'x'), "12345678901234.5678", "4294967296", "5", "Y", "20000229"}),
                cols(w2, {umlauts + " " + mueller, "1234567.123456789", "9999999999", "-", "j", "19000229"}),
                cols(w2, {"", "0.00005", "-999999999", ".", "T", "1"}),
                cols(w2, {"  leading blanks", "      -0.00015", "  4294967295", "0", "F", "20261231"}),
                cols(w2, {"t", "123456789012345.6", "1"}),  // too wide
                cols(w2, {"u", "99999999999999.99995"}),
                cols(w2, {"v", "", "12345678901"}),  // cut to ten digits
                cols(w2, {std::string(45, 'y')}),
                cols(w2, {"r1", "   99999999999.9999", "9999999999", "0", "T", ""}),
                cols(w2, {"r2", "  999999999999.9999", "-999999999", "9", "T", ""}),
                cols(w2, {"r3", "  -9999999999.9999", "         0", "-", "T", ""}),
                cols(w2, {"r4", "             0.0000", "        -0", "+", "T", ""}),
                cols(w2, {"r5", "            -0.0001", "   00000007", "", "", ""}),
                cols(w2, {"r6", "", "", "", "", "", " 0.12345678901"}),
                cols(w2, {"r7", "", "", "", "", "", "-0.00000000001"}),
                cols(w2, {"r8", "", "", "", "", "", "0.000000000005"}),
            }};
    return {a, b};
}

// The records of the current table, deletion flag first.
std::vector<std::string> records(xb::WorkArea& a) {
    std::vector<std::string> out;
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) out.push_back(row(a, r));
    return out;
}

// One line appended; the error's message, "" when none.
std::string append_line(TestEnv& env, int area, const std::string& file) {
    env.ws.select(area);
    try {
        env.cur().append_from_sdf(file, Scope::all());
    } catch (const xb::Error& e) {
        return e.message;
    }
    return "";
}

}  // namespace

// The fields written straight into the record give the bytes put() gives
// the column's value: every shape of column, under text and table code
// pages alike or different. The second table holds an index, so that
// every column goes through put().
TEST(Sdf, DirectWritesMatchPut) {
    const struct {
        const char* text;
        xb::CodePage table;
    } pages[] = {{"437", xb::CodePage::cp437},  {"437", xb::CodePage::cp850},  {"1252", xb::CodePage::cp850},
                 {"850", xb::CodePage::cp437},  {"1252", xb::CodePage::cp1252}, {"UTF-8", xb::CodePage::cp1252},
                 {"UTF-8", xb::CodePage::cp437}};
    for (const auto& p : pages) {
        for (const Shape& s : shapes()) {
            SCOPED_TRACE(std::string(s.name) + ", text " + p.text + ", table " + xb::code_page_name(p.table));
            TestEnv env;
            env.set.text_code_page = *xb::text_code_page_from_name(p.text);
            const std::uint8_t mark = xb::code_page_mark(p.table);
            env.ws.select(1);
            env.ws.create_table("DIRECT", s.fields, mark);
            ASSERT_TRUE(env.ws.use("DIRECT", xb::UseMode::Exclusive));
            env.ws.select(2);
            env.ws.create_table("GENERAL", s.fields, mark);
            ASSERT_TRUE(env.ws.use("GENERAL", xb::UseMode::Exclusive));
            env.cur().index_on(s.key, "GENERAL");
            int refused = 0;
            for (std::size_t i = 0; i < s.lines.size(); ++i) {
                SCOPED_TRACE(i);
                write_file(env.path("in.txt"), xb::text_to_file(s.lines[i] + "\r\n", env.set.text_code_page));
                const std::string direct = append_line(env, 1, "in.txt");
                const std::string general = append_line(env, 2, "in.txt");
                EXPECT_EQ(direct, general);
                refused += direct.empty() ? 0 : 1;
            }
            EXPECT_GT(refused, 0);  // the numbers too wide are refused alike
            env.ws.select(1);
            const std::vector<std::string> direct = records(env.cur());
            env.ws.select(2);
            const std::vector<std::string> general = records(env.cur());
            ASSERT_EQ(direct.size(), s.lines.size());
            ASSERT_EQ(direct.size(), general.size());
            for (std::size_t r = 0; r < direct.size(); ++r) EXPECT_EQ(direct[r], general[r]) << "record " << r + 1;
        }
    }
}

// What the direct writes give, spelt out for a few columns.
TEST(Sdf, DirectWritesSpeltOut) {
    TestEnv env;
    env.set.text_code_page = *xb::text_code_page_from_name("1252");
    env.ws.create_table("T",
                        {{"NAME", 'C', 6, 0, 0}, {"N", 'N', 7, 2, 0}, {"D", 'D', 8, 0, 0}, {"L", 'L', 1, 0, 0}},
                        xb::code_page_mark(xb::CodePage::cp850));
    ASSERT_TRUE(env.ws.use("T", xb::UseMode::Exclusive));
    // "Müller" in CP1252 (ü = FC) becomes CP850 (ü = 81); numbers are
    // right-aligned with two decimals; an impossible date stays blank.
    write_file(env.path("in.txt"), "M\xFCller  -3.2520240229y\r\nBert    +.00520230229?\r\n");
    EXPECT_EQ(env.cur().append_from_sdf("in.txt", Scope::all()), 2);
    EXPECT_EQ(row(env.cur(), 1), " M\x81ller  -3.2520240229T");
    EXPECT_EQ(row(env.cur(), 2), " Bert     0.01        F");
}
