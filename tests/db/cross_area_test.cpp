// Work areas that refer to each other: APPEND FROM a table open in another
// area, and compiled expressions naming a field of an area whose table was
// replaced since.
#include "db_test_env.h"

using namespace xbtest;
using xb::Scope;
using xb::Value;

namespace {

void make_names(TestEnv& env, const char* name, std::initializer_list<const char*> rows, bool deleted_second = false) {
    env.ws.create_table(name, {{"NAME", 'C', 12, 0, 0}, {"NR", 'N', 4, 0, 0}});
    env.ws.select(0);
    ASSERT_TRUE(env.ws.use(name));
    int nr = 0;
    for (const char* r : rows) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr(r));
        env.cur().put("NR", Value::number(++nr, 4, 0));
    }
    if (deleted_second) {
        env.cur().go_to(2);
        env.cur().delete_record();
    }
}

std::vector<std::string> column(xb::WorkArea& a, const char* field) {
    std::vector<std::string> out;
    for (a.go_top(); !a.eof(); a.skip()) out.push_back(cell(a, field));
    return out;
}

TEST(AppendFromOtherArea, ReadsATableThisProgramHoldsOpenElsewhere) {
    TestEnv env;
    make_names(env, "SRC", {"Anton", "Berta", "Cora"}, true);  // area 1, exclusive
    int src_area = env.ws.current_number();
    // A change still in the cache of the source's area must be seen.
    env.cur().go_to(3);
    env.cur().put("NAME", Value::chr("Cora neu"));
    make_names(env, "DST", {"Dora"});  // area 2
    auto& dst = env.cur();
    EXPECT_EQ(dst.append_from("SRC", Scope::all("NR >= 2")), 2);
    EXPECT_EQ(dst.lastrec(), 3u);
    EXPECT_EQ(column(dst, "NAME"), (std::vector<std::string>{"Dora        ", "Berta       ", "Cora neu    "}));
    dst.go_to(2);
    EXPECT_TRUE(dst.deleted());  // the deleted source record keeps its mark
    dst.go_to(3);
    EXPECT_FALSE(dst.deleted());
    // The source area is untouched and still usable and writable.
    auto& src = env.ws.area(src_area);
    EXPECT_TRUE(src.used());
    EXPECT_EQ(src.recno(), 3u);
    src.put("NAME", Value::chr("Cora"));
    EXPECT_EQ(cell(src, "NAME"), "Cora        ");
    for (int i = xb::Workspace::kFirstScratch; i <= xb::Workspace::kLastScratch; ++i)
        EXPECT_FALSE(env.ws.area(i).used()) << i;
}

TEST(AppendFromOtherArea, SameNameFromAnotherDirectory) {
    TestEnv env;
    std::filesystem::create_directory(env.path("SUB"));
    make_names(env, "SUB\\KUNDEN", {"Anton", "Berta"});
    env.ws.close_all();
    make_names(env, "KUNDEN", {"Cora"});  // alias KUNDEN is taken now
    EXPECT_EQ(env.cur().append_from("SUB\\KUNDEN", Scope::all()), 2);
    EXPECT_EQ(column(env.cur(), "NAME"), (std::vector<std::string>{"Cora        ", "Anton       ", "Berta       "}));
}

TEST(AppendFromOtherArea, ItselfIsRefused) {
    TestEnv env;
    make_names(env, "SRC", {"Anton"});
    try {
        env.cur().append_from("SRC", Scope::all());
        FAIL() << "appending a table to itself must fail";
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "file in use");
    }
    EXPECT_EQ(env.cur().lastrec(), 1u);
}

TEST(StaleFieldReferences, FilterNamingAReopenedAreaIsResolvedAgain) {
    TestEnv env;
    // Area 2 first holds a table with a long record and the field far out.
    env.ws.create_table("WIDE", {{"PAD", 'C', 200, 0, 0}, {"CODE", 'C', 4, 0, 0}});
    env.ws.create_table("NARROW", {{"CODE", 'C', 4, 0, 0}});
    env.ws.create_table("OTHER", {{"X", 'C', 4, 0, 0}});
    make_names(env, "MAIN", {"Anton", "Berta", "Cora"});  // area 1
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("WIDE"));
    env.cur().append_blank();
    env.cur().put("CODE", Value::chr("B"));
    env.ws.select(1);
    env.cur().set_filter("LEFT(NAME, 1) = TRIM(WIDE->CODE)");
    EXPECT_EQ(column(env.cur(), "NR"), (std::vector<std::string>{"   2"}));

    // Same alias, another table: CODE now sits at offset 1 of a 5-byte record.
    env.ws.select(2);
    env.cur().close();
    std::filesystem::copy_file(env.path("NARROW.DBF"), env.path("WIDE2.DBF"));
    ASSERT_TRUE(env.ws.use("WIDE2", xb::UseMode::Default, "WIDE"));
    env.cur().append_blank();
    env.cur().put("CODE", Value::chr("C"));
    env.ws.select(1);
    EXPECT_EQ(column(env.cur(), "NR"), (std::vector<std::string>{"   3"}));

    // A table without the field: a clear error, not stray bytes.
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("OTHER", xb::UseMode::Default, "WIDE"));
    env.ws.select(1);
    try {
        env.cur().go_top();
        FAIL() << "a filter naming a field that no longer exists must fail";
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "undefined identifier");
        EXPECT_NE(e.context.find("filter"), std::string::npos) << e.context;
    }
}

TEST(StaleFieldReferences, RelationKeyNamingAReopenedAreaIsResolvedAgain) {
    TestEnv env;
    env.ws.create_table("PTR", {{"PAD", 'C', 100, 0, 0}, {"TARGET", 'N', 3, 0, 0}});
    env.ws.create_table("PTR2", {{"TARGET", 'N', 3, 0, 0}});
    make_names(env, "CHILD", {"Anton", "Berta", "Cora"});  // area 1
    make_names(env, "PARENT", {"p1", "p2"});             // area 2
    env.ws.select(3);
    ASSERT_TRUE(env.ws.use("PTR", xb::UseMode::Default, "P"));
    env.cur().append_blank();
    env.cur().put("TARGET", Value::number(2, 3, 0));
    env.ws.select(2);
    env.cur().set_relation("P->TARGET", "CHILD");
    env.cur().go_top();
    EXPECT_EQ(env.ws.area(1).recno(), 2u);

    env.ws.select(3);
    ASSERT_TRUE(env.ws.use("PTR2", xb::UseMode::Default, "P"));
    env.cur().append_blank();
    env.cur().put("TARGET", Value::number(3, 3, 0));
    env.ws.select(2);
    env.cur().skip();
    EXPECT_EQ(env.ws.area(1).recno(), 3u);
}

TEST(StaleFieldReferences, ContinueAfterTheNamedAreaWasReopenedResolvesAgain) {
    TestEnv env;
    env.ws.create_table("W1", {{"PAD", 'C', 150, 0, 0}, {"CODE", 'C', 2, 0, 0}});
    env.ws.create_table("W2", {{"CODE", 'C', 2, 0, 0}});
    make_names(env, "MAIN", {"Anton", "Berta", "Anna", "Cora", "Bert"});  // area 1
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("W1", xb::UseMode::Default, "W"));
    env.cur().append_blank();
    env.cur().put("CODE", Value::chr("A"));
    env.ws.select(1);
    auto& a = env.cur();
    ASSERT_TRUE(a.locate(Scope::all("LEFT(NAME, 1) = TRIM(W->CODE)")));
    EXPECT_EQ(a.recno(), 1u);
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("W2", xb::UseMode::Default, "W"));
    env.cur().append_blank();
    env.cur().put("CODE", Value::chr("B"));
    env.ws.select(1);
    ASSERT_TRUE(a.continue_locate());
    EXPECT_EQ(a.recno(), 2u);
    ASSERT_TRUE(a.continue_locate());
    EXPECT_EQ(a.recno(), 5u);
}

TEST(StaleFieldReferences, ExpressionHeldOutsideTheEngineNeverReadsPastTheRecord) {
    TestEnv env;
    env.ws.create_table("WIDE", {{"PAD", 'C', 250, 0, 0}, {"PAD2", 'C', 250, 0, 0}, {"TAIL", 'C', 10, 0, 0}});
    env.ws.create_table("TINY", {{"A", 'C', 1, 0, 0}});
    env.ws.select(1);
    ASSERT_TRUE(env.ws.use("WIDE"));
    env.cur().append_blank();
    env.cur().put("TAIL", Value::chr("tail"));
    xb::Expression tail = xb::Expression::compile(env, "WIDE->TAIL");
    EXPECT_EQ(tail.eval(env).text(), "tail      ");
    // The same area now holds a one-byte-field table with one record; the
    // old reference points 500 bytes past its end. Under the sanitizer a
    // read past the record would fail this test.
    ASSERT_TRUE(env.ws.use("TINY", xb::UseMode::Default, "WIDE"));
    env.cur().append_blank();
    env.cur().put("A", Value::chr("z"));
    EXPECT_EQ(tail.eval(env).text(), std::string(10, ' '));
    EXPECT_EQ(xb::Expression::compile(env, "WIDE->A").eval(env).text(), "z");
}

}  // namespace
