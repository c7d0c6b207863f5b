// Tables in other code pages: read as CP437 text, written back in their own
// bytes, indexed and searched in their own bytes, copied and appended
// across code pages.
#include <algorithm>
#include <cstring>

#include "db_test_env.h"
#include "runtime/db/dbf_table.h"
#include "runtime/db/ntx_index.h"
#include "runtime/value/cp437.h"

using namespace xbtest;
using namespace xb::literals;
using xb::CodePage;

namespace {

std::string field_bytes(const std::string& file, int recno, int offset, int length) {
    const auto hl = static_cast<unsigned char>(file[8]) | static_cast<unsigned char>(file[9]) << 8;
    const auto rl = static_cast<unsigned char>(file[10]) | static_cast<unsigned char>(file[11]) << 8;
    return file.substr(static_cast<std::size_t>(hl + (recno - 1) * rl + offset), static_cast<std::size_t>(length));
}

// A table of one C field NAME in the code page of mark, with these stored bytes.
void write_table(TestEnv& env, const std::string& name, std::uint8_t mark, const std::vector<std::string>& raw) {
    env.ws.create_table(name, {{"NAME", 'C', 12, 0, 0}, {"N", 'N', 3, 0, 0}}, mark);
    std::string f = read_file(env.path(name));
    f.pop_back();  // the end mark
    for (const auto& r : raw) {
        std::string rec = " " + r;
        rec.resize(13, ' ');
        rec += "  1";
        f += rec;
    }
    f += '\x1A';
    f[4] = static_cast<char>(raw.size());
    write_file(env.path(name), f);
}

// Keys and record numbers of an NTX file in its key order (an in-order walk
// of the pages as the file format lays them out).
void walk(const std::string& ntx, std::uint32_t page, int key_size, std::vector<std::pair<std::string, std::uint32_t>>& out) {
    auto u16 = [&](std::size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(ntx[at]) | static_cast<unsigned char>(ntx[at + 1]) << 8); };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const unsigned n = u16(page);
    for (unsigned i = 0; i <= n; ++i) {
        const std::size_t slot = page + u16(page + 2 + 2 * i);
        if (std::uint32_t child = u32(slot)) walk(ntx, child, key_size, out);
        if (i < n) out.emplace_back(ntx.substr(slot + 8, static_cast<std::size_t>(key_size)), u32(slot + 4));
    }
}

}  // namespace

TEST(CodePageTables, AnEditOfOneFieldLeavesEveryOtherByteAsTheOtherToolWroteIt) {
    TestEnv env;
    copy_fixture("CP1252.DBF", env.dir.path());
    copy_fixture("CP1252.DBT", env.dir.path());
    const std::string before = read_file(env.path("CP1252.DBF"));
    const std::string memo_before = read_file(env.path("CP1252.DBT"));
    ASSERT_TRUE(env.ws.use("CP1252"));
    EXPECT_EQ(env.cur().code_page(), CodePage::cp1252);
    env.cur().go_to(2);
    // The memo of record 2 holds a euro sign and typographic quotes, which
    // CP437 lacks; an edit of another field must not touch them.
    const std::string memo = env.cur().memo(2);
    env.cur().put("CITY", xb::Value::chr("Köln"_cp));
    env.ws.close_all();
    const std::string after = read_file(env.path("CP1252.DBF"));
    ASSERT_EQ(after.size(), before.size());
    std::string city(20, ' ');
    city.replace(0, 4, "K\xF6ln");
    EXPECT_EQ(field_bytes(after, 2, 21, 20), city);
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    const std::size_t city_at = 0x81 + 0x33 + 21;  // header, record 1, the field
    for (std::size_t i : changed) {
        const bool date = i >= 1 && i <= 3;
        const bool field = i >= city_at && i < city_at + 20;
        EXPECT_TRUE(date || field) << "byte " << i << " changed";
    }
    EXPECT_EQ(read_file(env.path("CP1252.DBT")), memo_before);
    ASSERT_TRUE(env.ws.use("CP1252"));
    env.cur().go_to(2);
    EXPECT_EQ(env.cur().memo(2), memo);
}

TEST(CodePageTables, ConditionsSearchesAndUpperTreatUmlautsAsInCp437) {
    TestEnv env;
    copy_fixture("CP1252.DBF", env.dir.path());
    copy_fixture("CP1252.DBT", env.dir.path());
    copy_fixture("CP850.DBF", env.dir.path());
    struct Case {
        const char* table;
        const char* condition;
        long count;
    };
    const Case cases[] = {
        {"CP1252", "NAME = \"Müller\"", 1},
        {"CP1252", "NAME == \"Müller              \"", 1},
        {"CP1252", "UPPER(NAME) = \"MÜLLER\"", 1},
        {"CP1252", "LOWER(CITY) = \"gießen\"", 1},
        {"CP1252", "\"ü\" $ NAME", 2},
        {"CP1252", "ISUPPER(NAME) .AND. LEFT(NAME, 1) = \"Ä\"", 1},
        {"CP1252", "\"Übermaß\" $ NOTE", 1},
        {"CP1252", "NAME > \"Z\"", 2},  // Öztürk and Äbischer: Ö and Ä above Z in CP437
        {"CP850", "CITY = \"Düsseldorf\"", 1},
        {"CP850", "UPPER(CITY) = \"MÜNCHEN\"", 1},
        {"CP850", "NAME = \"Strauß\" .OR. NAME = \"Öztürk\"", 2},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(env.ws.use(c.table));
        EXPECT_EQ(env.cur().count(xb::Scope::all(xb::cp437_from_utf8(c.condition))), c.count) << c.condition;
    }
    ASSERT_TRUE(env.ws.use("CP850"));
    env.cur().go_to(1);
    EXPECT_EQ(env.eval("UPPER(NAME)").text(), "MÜLLER              "_cp);
    EXPECT_TRUE(env.eval("ISUPPER(CITY)").logical_value());
    EXPECT_EQ(env.eval("LOWER(CITY)").text(), "münchen             "_cp);
}

TEST(CodePageTables, IndexKeysAreTheTablesOwnBytesInTheirByteOrder) {
    TestEnv env;
    copy_fixture("CP1252.DBF", env.dir.path());
    copy_fixture("CP1252.DBT", env.dir.path());
    ASSERT_TRUE(env.ws.use("CP1252"));
    env.cur().index_on("NAME", "CPNAME");
    // Independently: the raw NAME bytes of each record, sorted as bytes,
    // equal records by record number.
    const std::string dbf = read_file(env.path("CP1252.DBF"));
    std::vector<std::pair<std::string, std::uint32_t>> want;
    for (std::uint32_t r = 1; r <= 6; ++r) want.emplace_back(field_bytes(dbf, static_cast<int>(r), 1, 20), r);
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
        int c = std::memcmp(a.first.data(), b.first.data(), 20);
        return c < 0 || (c == 0 && a.second < b.second);
    });
    env.ws.close_all();
    const std::string ntx = read_file(env.path("CPNAME.NTX"));
    auto u32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(ntx[at + static_cast<std::size_t>(i)]);
        return v;
    };
    std::vector<std::pair<std::string, std::uint32_t>> got;
    walk(ntx, u32(4), 20, got);
    EXPECT_EQ(got, want);
    // Ä (0xC4) sorts below Ö (0xD6) and both above Z, as in code page 1252.
    ASSERT_TRUE(env.ws.use("CP1252"));
    env.cur().set_index("CPNAME");
    env.cur().go_top();
    std::vector<std::string> order;
    for (; !env.cur().eof(); env.cur().skip()) order.push_back(cell(env.cur(), "NAME"));
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[4].substr(0, 8), "Äbischer"_cp);
    EXPECT_EQ(order[5].substr(0, 6), "Öztürk"_cp);
    // SEEK takes CP437 text and finds by the table's bytes.
    EXPECT_TRUE(env.cur().seek(xb::Value::chr("Öz"_cp)));
    EXPECT_EQ(env.cur().recno(), 2u);
    EXPECT_TRUE(env.cur().seek(xb::Value::chr("Strauß"_cp)));
    EXPECT_EQ(env.cur().recno(), 3u);
    // A change keeps the index in the same bytes.
    env.cur().go_to(1);
    env.cur().put("NAME", xb::Value::chr("Ärmel"_cp));
    EXPECT_TRUE(env.cur().seek(xb::Value::chr("Ärmel"_cp)));
    EXPECT_EQ(env.cur().recno(), 1u);
}

TEST(CodePageTables, SortToOrdersByTheTablesBytesAndUpperCasesInItsCodePage) {
    TestEnv env;
    // CP850: é 0x82, É 0x90, à 0x85, À 0xB7; CP437 has no À.
    write_table(env, "S850.DBF", 0x02, {"\xB7z", "\x85" "a", "b", "\x82x", "\x90y"});
    ASSERT_TRUE(env.ws.use("S850"));
    env.cur().sort_to("SORTED", {{"NAME", false, true}}, xb::Scope::all());
    env.ws.close_all();
    const std::string f = read_file(env.path("SORTED.DBF"));
    EXPECT_EQ(f[29], 0x02);
    std::vector<std::string> got;
    for (int r = 1; r <= 5; ++r) got.push_back(field_bytes(f, r, 1, 2));
    // Case-blind keys upper-cased in CP850: "B", "\x90X", "\x90Y", "\xB7A", "\xB7Z"
    // (à and é reach their capitals; CP437 has no À).
    const std::vector<std::string> want = {"b ", "\x82x", "\x90y", "\x85" "a", "\xB7z"};
    EXPECT_EQ(got, want);
}

TEST(CodePageTables, NewTablesGetTheDefaultOrTheSourcesByte) {
    TestEnv env;
    copy_fixture("CP850.DBF", env.dir.path());
    copy_fixture("TYPES.DBF", env.dir.path());
    env.ws.create_table("PLAIN", {{"A", 'C', 5, 0, 0}});
    env.set.table_code_page = CodePage::cp1252;
    env.ws.create_table("WIN", {{"A", 'C', 5, 0, 0}});
    env.ws.create_structure_table("STRU");
    EXPECT_EQ(read_file(env.path("PLAIN.DBF"))[29], 0x01);
    EXPECT_EQ(read_file(env.path("WIN.DBF"))[29], 0x03);
    EXPECT_EQ(read_file(env.path("STRU.DBF"))[29], 0x03);
    ASSERT_TRUE(env.ws.use("CP850"));
    env.cur().copy_to("C1", xb::Scope::all());
    env.cur().copy_to("C2", xb::Scope::all(), {"CITY"});
    env.cur().copy_structure("C3");
    env.cur().copy_structure_extended("C4");
    env.ws.create_table("C5", env.cur().structure(), env.cur().code_page_mark());
    for (const char* t : {"C1.DBF", "C2.DBF", "C3.DBF", "C4.DBF", "C5.DBF"}) EXPECT_EQ(read_file(env.path(t))[29], 0x02) << t;
    // A byte of 0 stays 0 in a table made from it; it reads in the default.
    ASSERT_TRUE(env.ws.use("TYPES"));
    EXPECT_FALSE(env.cur().code_page_known());
    EXPECT_EQ(env.cur().code_page(), CodePage::cp1252);
    env.cur().copy_to("T1", xb::Scope::all());
    EXPECT_EQ(read_file(env.path("T1.DBF"))[29], 0x00);
}

TEST(CodePageTables, AByteOfZeroOrUnknownReadsInTheDefaultCodePage) {
    struct Case {
        std::uint8_t mark;
        CodePage setting;
        CodePage want;
        bool known;
    };
    const Case cases[] = {
        {0x00, CodePage::cp437, CodePage::cp437, false},  {0x00, CodePage::cp1252, CodePage::cp1252, false},
        {0x7B, CodePage::cp850, CodePage::cp850, false},  {0x03, CodePage::cp850, CodePage::cp1252, true},
        {0x57, CodePage::cp437, CodePage::cp1252, true},  {0x26, CodePage::cp437, CodePage::cp866, true},
    };
    for (const auto& c : cases) {
        TestEnv env;
        write_table(env, "T.DBF", c.mark, {"M\xFCller"});  // ü in CP1252, ³ in CP850 ...
        env.set.table_code_page = c.setting;
        ASSERT_TRUE(env.ws.use("T"));
        EXPECT_EQ(env.cur().code_page(), c.want) << int(c.mark);
        EXPECT_EQ(env.cur().code_page_known(), c.known) << int(c.mark);
        const auto& t = xb::code_page_tables(c.want);
        EXPECT_EQ(cell(env.cur(), "NAME").substr(0, 6), xb::converted(t.to437, "M\xFCller")) << int(c.mark);
        // Written back in the same code page: the same bytes; PACK reopens
        // the table in the same code page.
        env.cur().put("NAME", env.cur().get("NAME"));
        env.cur().pack();
        EXPECT_EQ(env.cur().code_page(), c.want) << int(c.mark);
        env.ws.close_all();
        EXPECT_EQ(field_bytes(read_file(env.path("T.DBF")), 1, 1, 6), "M\xFCller");
        EXPECT_EQ(static_cast<std::uint8_t>(read_file(env.path("T.DBF"))[29]), c.mark);
    }
}

TEST(CodePageTables, AppendFromAnotherCodePageGoesByCharacter) {
    TestEnv env;
    copy_fixture("CP1252.DBF", env.dir.path());
    copy_fixture("CP1252.DBT", env.dir.path());
    env.ws.create_table("DOS850", {{"NAME", 'C', 20, 0, 0}, {"CITY", 'C', 20, 0, 0}, {"NOTE", 'M', 10, 0, 0}}, 0x02);
    ASSERT_TRUE(env.ws.use("DOS850"));
    EXPECT_EQ(env.cur().append_from("CP1252", xb::Scope::all()), 6);
    env.cur().go_to(2);
    EXPECT_EQ(cell(env.cur(), "NAME").substr(0, 6), "Öztürk"_cp);
    // € and the quotes have no counterpart in CP850: their nearest equivalents.
    EXPECT_EQ(env.cur().memo(2), "Preis: 20 E \"netto\"");
    env.cur().go_to(6);
    EXPECT_EQ(cell(env.cur(), "CITY").substr(0, 5), "\"Ort\"");
    env.cur().go_to(5);
    EXPECT_EQ(cell(env.cur(), "CITY").substr(0, 8), "Besançon"_cp);
    env.ws.close_all();
    const std::string f = read_file(env.path("DOS850.DBF"));
    EXPECT_EQ(field_bytes(f, 2, 1, 6), "\x99zt\x81rk");
}

TEST(CodePageTables, SdfTextFilesUseTheTextCodePage) {
    TestEnv env;
    copy_fixture("CP850.DBF", env.dir.path());
    ASSERT_TRUE(env.ws.use("CP850"));
    env.set.text_code_page = *xb::text_code_page_from_name("UTF-8");
    env.cur().copy_to_sdf("OUT", xb::Scope::next(1), {"NAME"});
    EXPECT_EQ(read_file(env.path("OUT.TXT")), "Müller              \r\n\x1A");
    env.set.text_code_page = *xb::text_code_page_from_name("1252");
    env.cur().go_top();
    env.cur().copy_to_sdf("OUT", xb::Scope::next(1), {"NAME"});
    EXPECT_EQ(read_file(env.path("OUT.TXT")), "M\xFCller              \r\n\x1A");
    // Import in UTF-8: the columns count characters.
    env.set.text_code_page = *xb::text_code_page_from_name("UTF-8");
    write_file(env.path("IN.TXT"), "Jörg                Köln                \r\n");
    env.cur().append_from_sdf("IN", xb::Scope::all());
    env.cur().go_bottom();
    EXPECT_EQ(cell(env.cur(), "NAME"), "Jörg                "_cp);
    EXPECT_EQ(cell(env.cur(), "CITY"), "Köln                "_cp);
    env.ws.close_all();
    EXPECT_EQ(field_bytes(read_file(env.path("CP850.DBF")), 6, 1, 4), "J\x94rg");
}

// The same conditions on a CP1252 table and on its twin in CP437 (every
// text byte converted, the byte 29 set to 0x01) pick the same records,
// whichever way the engine decides them (on the table's own bytes, through
// the conversion, or on converted text).
TEST(CodePageTables, ConditionsPickTheSameRecordsAsOnTheCp437Twin) {
    TestEnv env;
    copy_fixture("CP1252.DBF", env.dir.path());
    copy_fixture("CP1252.DBT", env.dir.path());
    const auto& t = xb::code_page_tables(CodePage::cp1252);
    std::string dbf = read_file(env.path("CP1252.DBF"));
    for (int r = 1; r <= 6; ++r) {
        const std::size_t at = 0x81 + static_cast<std::size_t>(r - 1) * 0x33 + 1;
        xb::convert_bytes(t.to437, dbf.data() + at, 40);  // NAME and CITY
    }
    dbf[29] = 0x01;
    write_file(env.path("TWIN.DBF"), dbf);
    std::string dbt = read_file(env.path("CP1252.DBT"));
    xb::convert_bytes(t.to437, dbt.data() + 512, dbt.size() - 512);
    write_file(env.path("TWIN.DBT"), dbt);

    const char* conditions[] = {
        "NAME = \"Müller\"",         "NAME = \"M\"",
        "NAME == \"Müller\"",        "NAME != \"Ö\"",
        "\"ü\" $ NAME",              "TRIM(NAME) $ \"Herr Müller und Frau Strauß\"",
        "NAME > \"Öz\"",             "NAME < \"Ä\"",
        "NAME >= \"Strauß\"",        "\"Z\" <= NAME",
        "\"Äbischer\" > NAME",       "SUBSTR(NAME, 2, 3) = \"üll\"",
        "LEFT(CITY, 2) = \"Gi\"",    "RIGHT(TRIM(NAME), 1) = \"ß\"",
        "SUBSTR(NAME, -14, 3) = \"ß\"", "UPPER(NAME) = \"ÖZTÜRK\"",
        "LOWER(NAME) = \"äb\"",      "NAME = CITY",
        "NAME + CITY = \"Müller\"",  "TRIM(NAME) + \"x\" = \"Müllerx\"",
        "\"Übermaß\" $ NOTE",        "ISUPPER(CITY) .AND. CITY > \"D\"",
        "SUBSTR(NAME, 7) = \" \"",   "NAME $ NAME",
        "\"Müller\" = NAME",         "\"Müller    \" = NAME",
        "\"M\" = NAME",              "\"Müller\" != NAME",
        "NAME = \"Müller    \"",     "\"Müller              \" == NAME",
    };
    for (bool exact : {false, true}) {
        env.set.exact = exact;
        for (const char* c : conditions) {
            const std::string cond = xb::cp437_from_utf8(c);
            ASSERT_TRUE(env.ws.use("CP1252"));
            const long in1252 = env.cur().count(xb::Scope::all(cond));
            ASSERT_TRUE(env.ws.use("TWIN"));
            ASSERT_EQ(env.cur().code_page(), CodePage::cp437);
            EXPECT_EQ(in1252, env.cur().count(xb::Scope::all(cond))) << c << (exact ? " EXACT" : "");
        }
    }
}

// A table large enough for INDEX ON to read its keys on several threads:
// the keys are still the table's own bytes in their byte order.
TEST(CodePageTables, AnIndexBuiltOnSeveralThreadsHoldsTheTablesBytes) {
    TestEnv env;
    const char* names[] = {"M\xFCller", "\xD6zt\xFCrk", "Stra\xDF" "e", "\xC4rger", "Meier", "\x80uro", "Zorn", "\xE9t\xE9"};
    const std::uint32_t n = 20000;
    std::vector<std::pair<std::string, std::uint32_t>> want;
    {
        xb::TableWriter w(env.path("BIG.DBF"), {{"NAME", 'C', 12, 0, 0}}, 0x03);
        for (std::uint32_t r = 1; r <= n; ++r) {
            std::string name = names[(r * 7) % 8] + std::to_string(r % 97);
            name.resize(12, ' ');
            w.add((" " + name).data());
            want.emplace_back(name, r);
        }
        w.commit();
    }
    std::sort(want.begin(), want.end(), [](const auto& a, const auto& b) {
        int c = std::memcmp(a.first.data(), b.first.data(), 12);
        return c < 0 || (c == 0 && a.second < b.second);
    });
    ASSERT_TRUE(env.ws.use("BIG"));
    env.cur().index_on("NAME", "BIGNAME");
    EXPECT_TRUE(env.cur().seek(xb::Value::chr("Ärger1"_cp)));
    EXPECT_EQ(cell(env.cur(), "NAME").substr(0, 6), "Ärger1"_cp);
    env.ws.close_all();
    const std::string ntx = read_file(env.path("BIGNAME.NTX"));
    std::uint32_t root = 0;
    for (int i = 3; i >= 0; --i) root = root << 8 | static_cast<unsigned char>(ntx[4 + static_cast<std::size_t>(i)]);
    std::vector<std::pair<std::string, std::uint32_t>> got;
    walk(ntx, root, 12, got);
    EXPECT_EQ(got, want);
}
