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
