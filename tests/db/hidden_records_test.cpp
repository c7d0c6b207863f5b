// Every command over a scope on one table with SET DELETED ON and a filter
// both hiding records: each must see exactly the visible ones.
#include "db_test_env.h"

using namespace xbtest;
using xb::Scope;
using xb::Value;

namespace {

struct Row {
    const char* name;
    const char* ort;
    double betrag;
    bool deleted;
};

// Visible with SET DELETED ON and the filter ORT <> "LINZ": 1, 2, 6, 7.
const Row kRows[] = {{"Berta", "WIEN", 700, false}, {"Anton", "GRAZ", 100, false}, {"Cora", "WIEN", 300, true},
                     {"Dora", "LINZ", 900, false},  {"Emil", "WIEN", 950, true},   {"anna", "GRAZ", 50, false},
                     {"Fritz", "WIEN", 500, false}, {"Gustav", "LINZ", 600, false}};

void make_hidden(TestEnv& env) {
    env.ws.create_table("P", {{"NAME", 'C', 8, 0, 0},
                              {"ORT", 'C', 6, 0, 0},
                              {"BETRAG", 'N', 7, 2, 0},
                              {"NOTIZ", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("P"));
    for (const auto& r : kRows) {
        env.cur().append_blank();
        env.cur().put("NAME", Value::chr(r.name));
        env.cur().put("ORT", Value::chr(r.ort));
        env.cur().put("BETRAG", Value::number(r.betrag, 7, 2));
        env.cur().put("NOTIZ", Value::chr(std::string("memo ") + r.name));
        if (r.deleted) env.cur().delete_record();
    }
    env.set.deleted = true;
    env.cur().set_filter("ORT <> \"LINZ\"");
    env.cur().go_top();
}

std::string name_of(xb::WorkArea& a) {
    std::string n = a.get("NAME").text();
    return n.substr(0, n.find_last_not_of(' ') + 1);
}

std::vector<std::string> names_in(TestEnv& env, const char* table) {
    int saved = env.ws.current_number();
    env.ws.select(9);
    EXPECT_TRUE(env.ws.use(table));
    std::vector<std::string> out;
    bool deleted = env.set.deleted;
    env.set.deleted = false;  // list what the file holds
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) out.push_back(name_of(env.cur()));
    env.set.deleted = deleted;
    env.cur().close();
    env.ws.select(saved);
    return out;
}

using Names = std::vector<std::string>;

TEST(HiddenRecords, ScanCommandsSeeOnlyVisibleRecords) {
    TestEnv env;
    make_hidden(env);
    auto& a = env.cur();
    EXPECT_EQ(a.count(Scope::all()), 4);
    EXPECT_EQ(a.count(Scope::all("BETRAG >= 500")), 2);  // Berta, Fritz (Dora, Emil, Gustav hidden)
    long taken = 0;
    EXPECT_DOUBLE_EQ(a.sum({"BETRAG"}, Scope::all(), &taken)[0].number_value(), 1350);
    EXPECT_EQ(taken, 4);
    EXPECT_DOUBLE_EQ(a.average({"BETRAG"}, Scope::all())[0].number_value(), 337.5);
    a.go_top();
    EXPECT_EQ(a.count(Scope::next(3)), 3);  // 1, 2, 6
    a.go_top();
    EXPECT_EQ(a.count(Scope::rest().while_("BETRAG > 60")), 2);  // 1, 2; anna stops it
    a.go_to(6);
    EXPECT_EQ(a.count(Scope::rest()), 2);  // 6, 7
    // LOCATE and CONTINUE step over hidden records.
    EXPECT_TRUE(a.locate(Scope::all("BETRAG > 400")));
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_TRUE(a.continue_locate());
    EXPECT_EQ(a.recno(), 7u);
    EXPECT_FALSE(a.continue_locate());
    EXPECT_TRUE(a.eof());
}

TEST(HiddenRecords, ChangingCommandsTouchOnlyVisibleRecords) {
    TestEnv env;
    make_hidden(env);
    auto& a = env.cur();
    EXPECT_EQ(a.replace({{"NOTIZ", "\"neu\""}, {"BETRAG", "BETRAG + 1"}}, Scope::all()), 4);
    EXPECT_EQ(a.delete_records(Scope::all("BETRAG > 600")), 1);  // Berta
    env.set.deleted = false;
    a.set_filter("");
    std::vector<std::string> memo, deleted;
    std::vector<double> betrag;
    for (a.go_top(); !a.eof(); a.skip()) {
        memo.push_back(a.get("NOTIZ").text());
        betrag.push_back(a.get("BETRAG").number_value());
        deleted.push_back(a.deleted() ? "*" : " ");
    }
    EXPECT_EQ(memo, (Names{"neu", "neu", "memo Cora", "memo Dora", "memo Emil", "neu", "neu", "memo Gustav"}));
    EXPECT_EQ(betrag, (std::vector<double>{701, 101, 300, 900, 950, 51, 501, 600}));
    EXPECT_EQ(deleted, (Names{"*", " ", "*", " ", "*", " ", " ", " "}));
    // RECALL under a filter only: the deleted records that pass it.
    a.set_filter("ORT = \"WIEN\"");
    // Berta, Cora and Fritz (not deleted) are taken; Emil fails FOR.
    EXPECT_EQ(a.recall_records(Scope::all("BETRAG < 900")), 3);
    a.set_filter("");
    a.go_to(5);
    EXPECT_TRUE(a.deleted());
    a.go_to(3);
    EXPECT_FALSE(a.deleted());
}

TEST(HiddenRecords, CopiesAndSortsTakeOnlyVisibleRecords) {
    TestEnv env;
    make_hidden(env);
    auto& a = env.cur();
    EXPECT_EQ(a.copy_to("C1", Scope::all()), 4);
    EXPECT_EQ(names_in(env, "C1"), (Names{"Berta", "Anton", "anna", "Fritz"}));
    EXPECT_EQ(a.sort_to("S1", {{"BETRAG", false, false}}, Scope::all()), 4);
    EXPECT_EQ(names_in(env, "S1"), (Names{"anna", "Anton", "Fritz", "Berta"}));
    EXPECT_EQ(a.sort_to("S2", {{"NAME", true, true}}, Scope::all("ORT = \"GRAZ\"")), 2);
    EXPECT_EQ(names_in(env, "S2"), (Names{"Anton", "anna"}));
    EXPECT_EQ(a.copy_to_sdf("T1", Scope::all()), 4);
    EXPECT_EQ(read_file(env.path("T1.TXT")),
              "Berta   WIEN   700.00\r\nAnton   GRAZ   100.00\r\nanna    GRAZ    50.00\r\n"
              "Fritz   WIEN   500.00\r\n\x1A");
    // Memo texts follow the records they belong to.
    env.ws.select(9);
    ASSERT_TRUE(env.ws.use("S1"));
    env.cur().go_to(4);
    EXPECT_EQ(env.cur().get("NOTIZ").text(), "memo Berta");
    env.cur().close();
    // APPEND FROM takes the FOR condition on the source's records; with
    // SET DELETED ON the source's deleted records stay behind.
    env.ws.create_table("DST", {{"NAME", 'C', 8, 0, 0}});
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("DST"));
    // P is open in area 1; its filter there is the area's, not the file's.
    EXPECT_EQ(env.cur().append_from("P", Scope::all("BETRAG < 600")), 3);  // Cora is deleted
    Names got;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) got.push_back(name_of(env.cur()));
    EXPECT_EQ(got, (Names{"Anton", "anna", "Fritz"}));
}

}  // namespace
