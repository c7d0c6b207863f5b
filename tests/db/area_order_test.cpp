// The work area driven by a real index: moves, SEEK, updates, PACK, COPY TO
// in key order, and relations through the child's index.
#include "db_test_env.h"
#include "runtime/db/ntx_index.h"

using namespace xbtest;
using xb::Scope;
using xb::Value;

namespace {

// Creates the table, opens it in the selected area and fills it. Records are numbered from 1 in
// the order of rows, which the expected lists below rely on.
void make(TestEnv& env, const char* name, const std::vector<std::pair<const char*, double>>& rows) {
    env.ws.create_table(name, {{"NAME", 'C', 8, 0, 0}, {"N", 'N', 5, 0, 0}});
    ASSERT_TRUE(env.ws.use(name));
    for (const auto& [n, v] : rows) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr(n));
        env.cur().put("N", Value::number(v));
    }
}

std::vector<std::uint32_t> walk(xb::WorkArea& a) {
    std::vector<std::uint32_t> out;
    for (a.go_top(); !a.eof(); a.skip()) out.push_back(a.recno());
    return out;
}

// Skipping back from the first record sets bof but stays on that record, so the loop must test bof
// before it stores a number. The eof test covers an area with no visible record, and the limit of
// 100 ends a walk that never reaches the top.
std::vector<std::uint32_t> walk_back(xb::WorkArea& a) {
    std::vector<std::uint32_t> out;
    for (a.go_bottom(); !a.bof() && !a.eof(); a.skip(-1)) {
        out.push_back(a.recno());
        if (out.size() > 100) break;
    }
    return out;
}

using Recs = std::vector<std::uint32_t>;

}  // namespace

TEST(Order, MovesFollowTheControllingIndex) {
    TestEnv env;
    //               1        2        3        4        5
    make(env, "T", {{"Dora", 4}, {"Anna", 1}, {"Emil", 5}, {"Bert", 2}, {"Cora", 3}});
    auto& a = env.cur();
    xb::index_on(env.ws, 1, "NAME", "T_NAME");
    EXPECT_EQ(a.index_ord(), 1);
    EXPECT_EQ(env.eval("INDEXKEY()").text(), "NAME");
    EXPECT_EQ(walk(a), (Recs{2, 4, 5, 1, 3}));
    EXPECT_EQ(walk_back(a), (Recs{3, 1, 5, 4, 2}));
    a.go_to(4);
    // Two records drop out in different ways: 4 (Bert) as deleted once env.set.deleted is on, and
    // 5 (Cora) by the filter. Moves pass over both, in key order and in natural order.
    a.delete_record();
    env.set.deleted = true;
    a.set_filter("N <> 3");
    EXPECT_EQ(walk(a), (Recs{2, 1, 3}));
    a.go_top();
    a.skip(-1);
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 2u);
    a.set_order(0);  // natural order again
    EXPECT_EQ(walk(a), (Recs{1, 2, 3}));
    EXPECT_EQ(env.eval("STR(INDEXORD())").text(), "         0");
}

TEST(Order, SeekFindsSoftAndMisses) {
    TestEnv env;
    make(env, "T", {{"Dora", 4}, {"Anna", 1}, {"Emil", 5}, {"Bert", 2}, {"Berta", 7}});
    auto& a = env.cur();
    EXPECT_THROW(a.seek(Value::chr("Anna")), xb::Error);  // no order: "not indexed"
    xb::index_on(env.ws, 1, "NAME", "T_NAME");
    EXPECT_TRUE(a.seek(Value::chr("Bert")));  // prefix: "Bert" matches "Bert" first
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_TRUE(env.eval("FOUND()").logical_value());
    EXPECT_FALSE(a.seek(Value::chr("Carl")));
    EXPECT_TRUE(a.eof());
    // A soft seek still returns false and leaves FOUND() false; only the position tells it from a
    // plain miss, which ends at eof.
    EXPECT_FALSE(a.seek(Value::chr("Carl"), true));  // soft: on the next greater key
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_FALSE(a.found());
    a.go_to(4);
    a.delete_record();
    env.set.deleted = true;
    // "Berta" begins with the sought text as well, so it counts as a match and not as the next
    // greater key.
    EXPECT_TRUE(a.seek(Value::chr("Bert")));  // the deleted "Bert" is passed over for "Berta"
    EXPECT_EQ(a.recno(), 5u);
    // Keys are padded to the field's 8 characters: "Bert" plus four blanks differs from this text
    // in the last place.
    EXPECT_FALSE(a.seek(Value::chr("Bert   X")));
}

TEST(Order, AppendReplacePackKeepTheIndex) {
    TestEnv env;
    make(env, "T", {{"Dora", 4}, {"Anna", 1}, {"Emil", 5}});
    auto& a = env.cur();
    xb::index_on(env.ws, 1, "N", "T_N");
    a.append_blank();
    a.put("NAME", Value::chr("Zeno"));
    a.put("N", Value::number(0));  // record 4 goes to the front
    EXPECT_EQ(walk(a), (Recs{4, 2, 1, 3}));
    a.go_to(3);
    // Writing the key field moves the record in the index at once: -1 sorts before the 0 of record
    // 4.
    a.put("N", Value::number(-1));
    EXPECT_EQ(walk(a), (Recs{3, 4, 2, 1}));
    // Anna's key grows from 1 to 11 and moves behind Dora's 4, ahead of the scan. The count of 1
    // shows that the record is not met and raised a second time.
    EXPECT_EQ(a.replace({{"N", "N + 10"}}, Scope::all("NAME = \"Anna\"")), 1);
    EXPECT_EQ(walk(a), (Recs{3, 4, 1, 2}));
    a.go_to(4);
    a.delete_record();
    // Record 4 was the last one, so the others keep their numbers and only its key is gone from
    // the index.
    a.pack();
    EXPECT_EQ(a.lastrec(), 3u);
    EXPECT_EQ(walk(a), (Recs{3, 1, 2}));
    // COPY TO writes in index order
    EXPECT_EQ(a.copy_to("C", Scope::all()), 3);
    // Another area is selected so that T stays open in area 1 with its index; a still refers to
    // it.
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("C"));
    std::vector<std::string> names;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) names.push_back(env.cur().get("NAME").text());
    EXPECT_EQ(names, (std::vector<std::string>{"Emil    ", "Dora    ", "Anna    "}));
    env.ws.select(1);
    a.zap();
    EXPECT_TRUE(a.eof());
    // The walk finds just the new record, so zap has emptied the index along with the table.
    a.append_blank();
    EXPECT_EQ(walk(a), (Recs{1}));
}

TEST(Order, RelationSeeksThroughTheChildsIndex) {
    TestEnv env;
    make(env, "CHILD", {{"x", 30}, {"y", 10}, {"z", 20}});
    xb::index_on(env.ws, 1, "N", "CHILD_N");
    env.ws.select(2);
    make(env, "PARENT", {{"a", 20}, {"b", 99}, {"c", 30}});
    // Each move in the parent seeks its N in the child's controlling index, so the child must be
    // indexed on the same value. 99 has no match: the child's fields then read as blanks and
    // found() is false.
    env.cur().set_relation("N", "CHILD");
    std::vector<std::string> seen;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip())
        seen.push_back(env.eval("CHILD->NAME").text() + (env.ws.area(1).found() ? "+" : "-"));
    EXPECT_EQ(seen, (std::vector<std::string>{"z       +", "        -", "x       +"}));
}
