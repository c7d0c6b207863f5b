// Tables written by another dBase tool read with the exact values its
// manifest lists; then the same tables rewritten here read back unchanged.
#include <cmath>

#include "db_test_env.h"
#include "json_lite.h"
#include "runtime/value/cp437.h"

using namespace xbtest;

namespace {

// Each table test walks the parsed manifest, copies one table and its memo file into a fresh
// TestEnv, opens it and hands the work area to expect_matches_manifest. That function compares the
// field layout first and then the records by number, passing texts of tables in other code pages
// on to expect_code_page_text. The copy test runs the same comparison on what copy_to wrote, and
// only then packs it. The manifest is parsed once into a function-local static, which the tests
// share and only read.
const Json& manifest() {
    static Json m = Json::parse(read_file(std::string(KARTEO_FIXTURE_DIR) + "/manifest.json"));
    return m;
}

// Hex text of bytes, as the manifest writes them.
std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Unsigned, so that a byte from 0x80 up still gives two indexes from 0 to 15: 0xE4 becomes
    // "e4".
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A text of a table in another code page: the program reads it as CP437
// text (the manifest's text, where CP437 has all its characters), and
// written back it gives exactly the bytes the other tool stored.
void expect_code_page_text(const xb::WorkArea& a, const std::string& got, const Json& want, const Json& raw,
                           std::size_t length) {
    std::string w = want.is_null() ? "" : xb::cp437_from_utf8(want.str);
    // Length 0 stands for a memo, whose text is compared without padding; a character field is
    // filled with blanks to its width.
    if (length) w.resize(length, ' ');
    // A '?' in the converted text skips only this comparison; the stored bytes are compared below
    // in either case.
    if (w.find('?') == std::string::npos) {
        EXPECT_EQ(got, w);
    }
    EXPECT_EQ(hex(xb::converted(xb::code_page_tables(a.code_page()).from437, got)), raw.str);
}

// Cuts at fixed positions, so "1999-12-31" gives 1999, 12 and 31 from offsets 0, 5 and 8.
long iso_julian(const std::string& iso) {
    return xb::julian_from_ymd(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), std::stoi(iso.substr(8, 2)));
}

// Checks every record and field of the open table against the manifest.
void expect_matches_manifest(xb::WorkArea& a, const Json& table) {
    const std::string& encoding = table["encoding"].str;
    bool cp437 = encoding == "cp437";
    bool other = encoding != "cp437" && encoding != "ascii";
    if (other) {
        EXPECT_EQ(a.code_page_mark(), table["code_page_byte"].num);
    }
    const auto& fields = table["fields"].items;
    // Must hold before the loop, which indexes the table's fields by the manifest's count. A
    // failed ASSERT leaves only this function, so the calling test goes on.
    ASSERT_EQ(a.field_count(), static_cast<int>(fields.size()));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const auto& f = a.field(static_cast<int>(i));
        EXPECT_EQ(f.name, fields[i]["name"].str);
        EXPECT_EQ(std::string(1, f.type), fields[i]["type"].str);
        EXPECT_EQ(f.length, fields[i]["length"].num);
        EXPECT_EQ(f.decimals, fields[i]["decimals"].num);
    }
    const auto& records = table["records"].items;
    // Deleted records are part of this count, since the manifest lists them with their flag.
    ASSERT_EQ(a.lastrec(), records.size());
    for (const auto& r : records) {
        a.go_to(static_cast<std::uint32_t>(r["recno"].num));
        SCOPED_TRACE(table["file"].str + " record " + std::to_string(a.recno()));
        EXPECT_EQ(a.deleted(), r["deleted"].b);
        for (const auto& f : fields) {
            const std::string& name = f["name"].str;
            const Json& want = r["values"][name];
            xb::Value got = a.get(name);
            SCOPED_TRACE(name);
            switch (f["type"].str[0]) {
                case 'C': {
                    if (other) {
                        expect_code_page_text(a, got.text(), want, r["raw"][name],
                                              static_cast<std::size_t>(f["length"].num));
                        break;
                    }
                    std::string w = want.is_null() ? "" : (cp437 ? xb::cp437_from_utf8(want.str) : want.str);
                    // A character field reads back at its full width, so the expected text is
                    // padded; null becomes all blanks.
                    w.resize(static_cast<std::size_t>(f["length"].num), ' ');
                    EXPECT_EQ(got.text(), w);
                    break;
                }
                case 'N':
                    // An empty number reads as 0. The tolerance allows for decimal fractions that
                    // have no exact binary form.
                    EXPECT_NEAR(got.number_value(), want.is_null() ? 0.0 : want.num, 1e-9);
                    EXPECT_EQ(got.decimals(), f["decimals"].num);
                    break;
                // An empty date has the day number 0.
                case 'D': EXPECT_EQ(got.julian(), want.is_null() ? 0 : iso_julian(want.str)); break;
                case 'L': EXPECT_EQ(got.logical_value(), !want.is_null() && want.b); break;
                case 'M':
                    if (other) expect_code_page_text(a, got.text(), want, r["raw"][name], 0);
                    else EXPECT_EQ(got.text(), want.is_null() ? "" : want.str);
                    break;
            }
        }
    }
}

}  // namespace

TEST(Fixtures, EveryTableReadsWithTheManifestValues) {
    for (const auto& table : manifest()["tables"].items) {
        TestEnv env;
        copy_fixture(table["file"].str, env.dir.path());
        if (!table["memo_file"].is_null()) copy_fixture(table["memo_file"].str, env.dir.path());
        ASSERT_TRUE(env.ws.use(table["file"].str));
        expect_matches_manifest(env.cur(), table);
    }
}

TEST(Fixtures, CopiedTablesKeepEveryValue) {
    for (const auto& table : manifest()["tables"].items) {
        TestEnv env;
        copy_fixture(table["file"].str, env.dir.path());
        if (!table["memo_file"].is_null()) copy_fixture(table["memo_file"].str, env.dir.path());
        ASSERT_TRUE(env.ws.use(table["file"].str));
        // The count covers deleted records too; the copy is then checked for their flags as well.
        EXPECT_EQ(env.cur().copy_to("COPY", xb::Scope::all()), static_cast<long>(table["records"].items.size()));
        env.ws.close_all();
        ASSERT_TRUE(env.ws.use("copy"));
        expect_matches_manifest(env.cur(), table);
        // PACK drops exactly the deleted records, memos included.
        env.cur().pack();
        long live = 0;
        // Adds 1 for each record not marked deleted, the number that must remain after the pack.
        for (const auto& r : table["records"].items) live += !r["deleted"].b;
        EXPECT_EQ(env.cur().lastrec(), static_cast<std::uint32_t>(live));
    }
}

TEST(Fixtures, CodePageByteIsKeptOnRewrite) {
    TestEnv env;
    copy_fixture("UMLAUT.DBF", env.dir.path());
    copy_fixture("TYPES.DBF", env.dir.path());
    ASSERT_TRUE(env.ws.use("UMLAUT"));
    env.cur().pack();
    env.ws.close_all();
    // Byte 29 of the header is the code page mark. Packing rewrites the table and must carry the
    // mark over, whether it is 0x01 here or 0x00 below.
    EXPECT_EQ(read_file(env.path("UMLAUT.DBF"))[29], 0x01);
    ASSERT_TRUE(env.ws.use("TYPES"));
    env.cur().pack();
    env.ws.close_all();
    EXPECT_EQ(read_file(env.path("TYPES.DBF"))[29], 0x00);
}
