// Tables written here, checked byte by byte where the file format fixes the
// bytes, and round trips of every field type and of memo texts.
#include <cstring>
#include <ctime>

#include "db_test_env.h"

using namespace xbtest;

namespace {

// The tests write tables through a work area, close or flush it so that the bytes reach the disk,
// and then read the files as plain strings. u16 and u32 pick the header numbers out of those
// strings, low byte first. Where reading back matters, the table is opened again, so that values
// come from the file and not from the open work area. Refused input is tested along with accepted
// input: a put or create_table that fails must throw.
std::uint32_t u32(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8) |
           (static_cast<unsigned char>(s[at + 2]) << 16) | (static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24);
}
// The casts keep bytes from 0x80 up from turning negative: 0xC1 0x00 gives 193, the header length
// in NewTableBytes.
unsigned u16(const std::string& s, std::size_t at) {
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// The order fixes the record layout. After the one-byte delete flag, NAME starts at 1, QTY at 11,
// BORN at 17, OK at 25 and NOTE at 26, and the record ends at 36.
const std::vector<xb::FieldInfo> kFields = {
    {"NAME", 'C', 10, 0, 0}, {"QTY", 'N', 6, 2, 0}, {"BORN", 'D', 8, 0, 0},
    {"OK", 'L', 1, 0, 0},    {"NOTE", 'M', 10, 0, 0},
};

}  // namespace

TEST(Format, NewTableBytes) {
    TestEnv env;
    env.ws.create_table("T", kFields);
    ASSERT_TRUE(env.ws.use("T"));
    auto& a = env.cur();
    ASSERT_TRUE(a.append_blank());
    a.put("NAME", xb::Value::chr("Anna"));
    a.put("QTY", xb::Value::number(-1.5));
    a.put("BORN", xb::Value::date(xb::julian_from_ymd(1999, 12, 31)));
    a.put("OK", xb::Value::logical(true));
    a.put("NOTE", xb::Value::chr("hello"));
    env.ws.close_all();

    std::string d = read_file(env.path("T.DBF"));
    // The header is 32 bytes, 32 more for each of the five fields and one end byte, 193 in all; a
    // record is 36 bytes. With the closing 0x1A the file has 230 bytes.
    const std::size_t hl = 32 + 32 * 5 + 1, rl = 1 + 10 + 6 + 8 + 1 + 10;
    ASSERT_EQ(d.size(), hl + rl + 1);
    // 0x83 marks a table with a memo file; without a memo field the byte is 0x03.
    EXPECT_EQ(static_cast<unsigned char>(d[0]), 0x83);
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    EXPECT_EQ(static_cast<unsigned char>(d[1]), tm.tm_year);  // year - 1900
    EXPECT_EQ(d[2], tm.tm_mon + 1);
    EXPECT_EQ(d[3], tm.tm_mday);
    EXPECT_EQ(u32(d, 4), 1u);
    EXPECT_EQ(u16(d, 8), hl);
    EXPECT_EQ(u16(d, 10), rl);
    EXPECT_EQ(d[29], 0x01);
    for (std::size_t i : {12u, 20u, 28u, 30u, 31u}) EXPECT_EQ(d[i], 0) << i;
    // descriptors: name NUL padded, type, address 0, length, decimals
    EXPECT_EQ(std::string(d.data() + 32, 11), std::string("NAME\0\0\0\0\0\0\0", 11));
    EXPECT_EQ(d[32 + 11], 'C');
    EXPECT_EQ(u32(d, 32 + 12), 0u);
    // The second descriptor starts at 64, with its type at 11, length at 16 and decimals at 17
    // from there.
    EXPECT_EQ(d[64 + 11], 'N');
    EXPECT_EQ(d[64 + 16], 6);
    EXPECT_EQ(d[64 + 17], 2);
    EXPECT_EQ(d[hl - 1], 0x0D);
    // In order: a blank for "not deleted", NAME padded on the right, QTY aligned right as "
    // -1.50", the date as YYYYMMDD, T for true, and the memo's block number aligned right in 10
    // characters.
    EXPECT_EQ(std::string(d.data() + hl, rl), std::string(" Anna       -1.5019991231T         1"));
    EXPECT_EQ(d.back(), 0x1A);

    std::string m = read_file(env.path("T.DBT"));
    // Block 0 is the memo header and block 1 holds the text, 512 bytes each, so the next free
    // block is 2.
    ASSERT_EQ(m.size(), 1024u);
    EXPECT_EQ(u32(m, 0), 2u);  // next free block
    EXPECT_EQ(m[16], 0x03);
    EXPECT_EQ(std::string(m.data() + 512, 7), std::string("hello\x1A\x1A"));
    EXPECT_EQ(m.find_first_not_of('\0', 512 + 7), std::string::npos);
}

TEST(Format, TableWithoutMemoHasVersion3AndNoMemoFile) {
    TestEnv env;
    env.ws.create_table("plain", {{"A", 'C', 3, 0, 0}});
    std::string d = read_file(env.path("plain.DBF"));
    EXPECT_EQ(d[0], 0x03);
    EXPECT_EQ(d.size(), 32u + 32 + 1 + 1);
    EXPECT_EQ(d.back(), 0x1A);
    EXPECT_FALSE(env.fs.file_exists("PLAIN.DBT"));
}

TEST(Format, FieldValuesRoundTrip) {
    struct Case {
        xb::FieldInfo field;
        xb::Value in;
        std::string stored;  // the field's bytes
    };
    const Case cases[] = {
        {{"C", 'C', 5, 0, 0}, xb::Value::chr("abcdefg"), "abcde"},
        {{"C", 'C', 5, 0, 0}, xb::Value::chr("ab"), "ab   "},
        {{"C", 'C', 5, 0, 0}, xb::Value::chr(""), "     "},
        {{"N", 'N', 7, 2, 0}, xb::Value::number(3.14159), "   3.14"},
        {{"N", 'N', 7, 2, 0}, xb::Value::number(-1234.5), "-1234.50"},  // does not fit: refused
        {{"N", 'N', 7, 2, 0}, xb::Value::number(-123.456), "-123.46"},
        {{"N", 'N', 3, 0, 0}, xb::Value::number(999), "999"},
        {{"N", 'N', 3, 0, 0}, xb::Value::number(0.5), "  1"},
        {{"D", 'D', 8, 0, 0}, xb::Value::date(xb::julian_from_ymd(2000, 2, 29)), "20000229"},
        {{"D", 'D', 8, 0, 0}, xb::Value::date(0), "        "},
        {{"L", 'L', 1, 0, 0}, xb::Value::logical(false), "F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        TestEnv env;
        env.ws.create_table("R", {c.field});
        ASSERT_TRUE(env.ws.use("R"));
        auto& a = env.cur();
        a.append_blank();
        // A stored text of another length than the field marks the case that must be refused:
        // "-1234.50" needs 8 characters and the field has 7.
        if (c.stored.size() != static_cast<std::size_t>(c.field.length)) {
            try {
                a.put(0, c.in);
                FAIL() << "stored a number too wide";
            } catch (const xb::Error& e) {
                EXPECT_EQ(e.message, "data width error");
                EXPECT_EQ(e.cls, xb::ErrorClass::Database);
            }
            // The refused put must leave the appended record's field blank, all 7 characters of
            // it.
            EXPECT_EQ(std::string(a.record() + 1, 7), "       ");
            continue;
        }
        a.put(0, c.in);
        EXPECT_EQ(std::string(a.record() + 1, c.stored.size()), c.stored);
        env.ws.close_all();
        ASSERT_TRUE(env.ws.use("R"));
        xb::Value back = env.cur().get(0);
        EXPECT_EQ(back.type(), c.in.type() == xb::Type::M ? xb::Type::M : c.in.type());
        std::string d = read_file(env.path("R.DBF"));
        // The first field starts at 66, after a 65-byte header for one field and the delete flag.
        EXPECT_EQ(d.substr(32 + 32 + 1 + 1, c.stored.size()), c.stored);
    }
}

TEST(Format, WrongTypeIsATypeMismatch) {
    TestEnv env;
    env.ws.create_table("R", kFields);
    ASSERT_TRUE(env.ws.use("R"));
    env.cur().append_blank();
    const std::pair<const char*, xb::Value> cases[] = {
        {"NAME", xb::Value::number(1)}, {"QTY", xb::Value::chr("1")}, {"BORN", xb::Value::chr("20000101")},
        {"OK", xb::Value::number(1)},   {"NOTE", xb::Value::logical(true)},
    };
    for (const auto& [f, v] : cases) {
        try {
            env.cur().put(f, v);
            // ADD_FAILURE does not leave the test, so the remaining fields are still tried.
            ADD_FAILURE() << f;
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.message, "type mismatch") << f;
        }
    }
}

TEST(Format, MemoTextsRoundTripAndRewrite) {
    TestEnv env;
    env.ws.create_table("M", {{"ID", 'N', 3, 0, 0}, {"T", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("M"));
    auto& a = env.cur();
    // Text lengths around the block size: blocks taken = ceil((L + 2) / 512).
    const std::pair<std::size_t, std::uint32_t> sizes[] = {{0, 0}, {5, 1}, {510, 1}, {511, 2}, {1023, 3}, {3000, 6}};
    std::vector<std::string> texts;
    for (auto [len, blocks] : sizes) {
        std::string t(len, 'x');
        // The pattern repeats every 26 characters, which does not divide 512, so blocks read in
        // the wrong order would change the text.
        for (std::size_t i = 0; i < len; ++i) t[i] = static_cast<char>('a' + i % 26);
        texts.push_back(t);
        a.append_blank();
        std::string before = read_file(env.path("M.DBT"));
        a.put("T", xb::Value::chr(t));
        // The table stays open, so the new memo block has to be flushed before the file size is
        // read.
        a.flush();
        std::string after = read_file(env.path("M.DBT"));
        // 510 characters and the two end marks fill one block exactly, while 511 need a second. An
        // empty text takes no block at all.
        EXPECT_EQ(after.size() - before.size(), blocks * 512u) << len;
    }
    // A 0x1A inside a text is stored as a blank, since readers stop there.
    a.append_blank();
    // The literal is split because the b would otherwise be read as a further digit of the hex
    // escape.
    a.put("T", xb::Value::chr(std::string("a\x1A" "b")));
    texts.push_back("a b");
    env.ws.close_all();
    ASSERT_TRUE(env.ws.use("M"));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        env.cur().go_to(static_cast<std::uint32_t>(i + 1));
        EXPECT_EQ(env.cur().get("T").text(), texts[i]) << i;
    }
    // Rewritten longer and shorter: the new text is read, the old is dead space.
    env.cur().go_to(2);
    // Record 2 grows from 5 to 2000 characters, which takes four blocks in place of one.
    env.cur().put("T", xb::Value::chr(std::string(2000, 'L')));
    env.cur().go_to(3);
    env.cur().put("T", xb::Value::chr("s"));
    env.cur().go_to(4);
    env.cur().put("T", xb::Value::chr(""));
    env.ws.close_all();
    ASSERT_TRUE(env.ws.use("M"));
    env.cur().go_to(2);
    EXPECT_EQ(env.cur().get("T").text(), std::string(2000, 'L'));
    env.cur().go_to(3);
    EXPECT_EQ(env.cur().get("T").text(), "s");
    env.cur().go_to(4);
    EXPECT_EQ(env.cur().get("T").text(), "");
    // An empty text leaves no block number behind, only blanks. The memo field starts at 4, after
    // the delete flag and the 3 characters of ID.
    EXPECT_EQ(std::string(env.cur().record() + 4, 10), std::string(10, ' '));
    // PACK compacts the memo file to the live texts.
    std::size_t before = read_file(env.path("M.DBT")).size();
    env.cur().pack();
    std::size_t after = read_file(env.path("M.DBT")).size();
    EXPECT_LT(after, before);
    env.cur().go_to(2);
    EXPECT_EQ(env.cur().get("T").text(), std::string(2000, 'L'));
    // No record was deleted, so the numbers hold after the pack. Record 6 was never rewritten and
    // shows that its 3000 characters survive the compaction.
    env.cur().go_to(6);
    EXPECT_EQ(env.cur().get("T").text(), texts[5]);
}

TEST(Format, FieldNamesAreCutAndChecked) {
    TestEnv env;
    env.ws.create_table("N", {{"verylongname_x", 'C', 3, 0, 0}, {"_OWN", 'C', 1, 0, 0}});
    ASSERT_TRUE(env.ws.use("N"));
    // Names are put in upper case and cut to 10 characters.
    EXPECT_EQ(env.cur().field_name(1), "VERYLONGNA");
    EXPECT_EQ(env.cur().field_name(2), "_OWN");
    env.ws.close_all();
    // In turn: characters not allowed in a name, an unknown type, length 0, a number wider than
    // 19, 4 decimals that with the point leave no digit in a width of 5, and two names that differ
    // only in case.
    const std::vector<xb::FieldInfo> bad[] = {
        {{"A B-", 'C', 1, 0, 0}}, {{"A", 'X', 1, 0, 0}}, {{"A", 'C', 0, 0, 0}}, {{"A", 'N', 20, 0, 0}},
        {{"A", 'N', 5, 4, 0}},    {{"A", 'C', 1, 0, 0}, {"a", 'C', 1, 0, 0}},
    };
    for (const auto& fields : bad) EXPECT_THROW(env.ws.create_table("BAD", fields), xb::Error);
    EXPECT_FALSE(env.fs.file_exists("BAD.DBF"));
}

TEST(Format, NumbersAreStoredExactlyAsFormatted) {
    // Every stored number must read as format_number shows it, halves and
    // binary noise included.
    TestEnv env;
    const std::pair<int, int> shapes[] = {{10, 2}, {6, 0}, {8, 3}, {19, 9}, {4, 1}};
    std::vector<xb::FieldInfo> fields;
    for (std::size_t i = 0; i < std::size(shapes); ++i)
        fields.push_back({"N" + std::to_string(i), 'N', shapes[i].first, shapes[i].second, 0});
    env.ws.create_table("NUM", fields);
    ASSERT_TRUE(env.ws.use("NUM"));
    env.cur().append_blank();
    // A fixed start value makes each run test the same numbers.
    std::uint64_t x = 12345;
    std::vector<double> values = {0, -0.0, 0.5, -0.5, 1.005, 2.675, -2.675, 0.125, 999.995, -0.001, 1e-9, 123456.785};
    for (int i = 0; i < 20000; ++i) {
        // Unsigned arithmetic wraps at 64 bits, which the generator relies on.
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // Gives 0 to 19999.999 in steps of a thousandth; the shift drops the low bits, which vary
        // least in such a generator.
        double v = static_cast<double>(static_cast<std::int64_t>(x >> 20) % 20000000) / 1000.0;
        if (x & 1) v = -v;
        values.push_back(v);
        // A seventh seldom ends within the decimals of a field, so it tests the rounding.
        values.push_back(v / 7);
    }
    for (double v : values) {
        for (std::size_t i = 0; i < std::size(shapes); ++i) {
            auto [len, dec] = shapes[i];
            std::string want = xb::format_number(v, len, dec);
            const xb::FieldInfo& f = env.cur().field(static_cast<int>(i));
            // format_number fills a number that does not fit with asterisks; put must refuse it,
            // as with 123456.785 in a width of 4.
            if (want.find('*') != std::string::npos) {
                EXPECT_THROW(env.cur().put(static_cast<int>(i), xb::Value::number(v)), xb::Error) << v;
                continue;
            }
            env.cur().put(static_cast<int>(i), xb::Value::number(v));
            ASSERT_EQ(std::string(env.cur().record() + f.offset, static_cast<std::size_t>(len)), want) << v << " " << len << "," << dec;
        }
    }
}
