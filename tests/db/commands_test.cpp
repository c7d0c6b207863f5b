// Each command on a small table with a filter and deleted records.
#include "db_test_env.h"
#include "runtime/db/dbf_table.h"

#include <filesystem>

using namespace xbtest;
using xb::Scope;
using xb::Value;

namespace {

// Runs work-area commands on a small table of people and compares the record numbers, values,
// counts and file sizes they give with results worked out by hand. Most tests build a TestEnv,
// fill a table from the rows below through make_people, and then drive the current area by
// reference. Inside a test the lines depend on each other: the record pointer, the filter, the
// selected area and env.set.deleted carry over from one check to the next. The sort memory limit
// is set through a free function, not on the environment, so the sort tests put 256 MiB back when
// they finish. The expected numbers are tied to the row order, so a change to one row shifts
// results in many tests.
struct Row {
    const char* name;
    const char* ort;
    double betrag;
    bool deleted;
    const char* note;
};

// recno:           1        2         3        4        5         6        7         8
const Row kRows[] = {{"Berta", "WIEN", 700, false, "erste"},  {"Anton", "GRAZ", 100, false, ""},
                     {"Cora", "WIEN", 300, true, "weg"},     {"Dora", "LINZ", 900, false, "lang"},
                     {"Emil", "WIEN", 950, true, ""},        {"anna", "GRAZ", 50, false, "klein"},
                     {"Fritz", "WIEN", 500, false, ""},      {"Gustav", "LINZ", 600, false, "x"}};

// Leaves the new table open in the area that was current on entry, standing on record 1 with no
// filter. It must return void, because ASSERT_TRUE leaves the function with a plain return.
void make_people(TestEnv& env, const char* name = "PEOPLE") {
    env.ws.create_table(name, {{"NAME", 'C', 10, 0, 0},
                               {"ORT", 'C', 10, 0, 0},
                               {"BETRAG", 'N', 8, 2, 0},
                               {"DATUM", 'D', 8, 0, 0},
                               {"NOTIZ", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use(name));
    auto& a = env.cur();
    int i = 0;
    for (const auto& r : kRows) {
        a.append_blank();
        a.put("NAME", Value::chr(r.name));
        a.put("ORT", Value::chr(r.ort));
        a.put("BETRAG", Value::number(r.betrag));
        // Record n gets 1 January 2000 plus n - 1 days, so record 8 holds 8 January.
        a.put("DATUM", Value::date(xb::julian_from_ymd(2000, 1, 1) + i++));
        a.put("NOTIZ", Value::chr(r.note));
        // Deleting sets a mark and leaves the record in place, so Cora and Emil keep the numbers 3
        // and 5 until a PACK.
        if (r.deleted) a.delete_record();
    }
    // append_blank moves the pointer to each new record, so without this the callers would start
    // on record 8.
    a.go_top();
}

// Record numbers visited by SKIP from the top.
std::vector<std::uint32_t> walk(xb::WorkArea& a) {
    std::vector<std::uint32_t> out;
    // Movement goes through go_top and skip, so hidden records are missing from the result;
    // reading by number would not show that.
    for (a.go_top(); !a.eof(); a.skip()) out.push_back(a.recno());
    return out;
}

// Returns the visible names in table order, cut at the first blank: "Berta     " becomes "Berta".
// A name filling all ten characters has no blank, and substr then keeps it whole.
std::vector<std::string> names(xb::WorkArea& a) {
    std::vector<std::string> out;
    for (a.go_top(); !a.eof(); a.skip()) out.push_back(xb::Value(a.get("NAME")).text().substr(0, a.get("NAME").text().find(' ')));
    return out;
}

using Recs = std::vector<std::uint32_t>;

}  // namespace

// Adds the deleted setting and then a filter to the same area, and checks where each kind of move
// lands and when BOF and EOF are raised.
TEST(Pointer, MovesRespectFilterAndDeleted) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    EXPECT_EQ(walk(a), (Recs{1, 2, 3, 4, 5, 6, 7, 8}));
    // From here on the marked records 3 and 5 are hidden; the setting stays on to the end of this
    // test.
    env.set.deleted = true;
    EXPECT_EQ(walk(a), (Recs{1, 2, 4, 6, 7, 8}));
    a.set_filter("ORT = \"WIEN\"");
    EXPECT_EQ(a.filter_text(), "ORT = \"WIEN\"");
    // WIEN matches 1, 3, 5 and 7, and the deleted setting removes 3 and 5.
    EXPECT_EQ(walk(a), (Recs{1, 7}));
    a.go_bottom();
    EXPECT_EQ(a.recno(), 7u);
    // One step back from 7 passes over the hidden records 2 to 6 and lands on 1. That is a real
    // move, so BOF stays false until the next step finds nothing.
    a.skip(-1);
    EXPECT_EQ(a.recno(), 1u);
    EXPECT_FALSE(a.bof());
    a.skip(-1);  // on the first visible record: BOF, and stay there
    EXPECT_TRUE(a.bof());
    EXPECT_EQ(a.recno(), 1u);
    a.go_bottom();
    a.skip(1);  // past the end: the phantom record
    EXPECT_TRUE(a.eof());
    // The phantom record is numbered one past the physical end, 8 + 1 = 9, although the last
    // visible record is 7.
    EXPECT_EQ(a.recno(), 9u);
    EXPECT_EQ(a.get("NAME").text(), std::string(10, ' '));
    // Stepping back from the phantom record finds the last visible record, 7, and not the physical
    // last one, 8.
    a.skip(-1);
    EXPECT_EQ(a.recno(), 7u);
    // Record 3 is in WIEN but carries the deletion mark, so this also shows that a direct GOTO
    // reaches a record hidden by the deleted setting.
    a.go_to(3);  // GOTO ignores the filter
    EXPECT_EQ(a.recno(), 3u);
    EXPECT_FALSE(a.eof());
    a.go_to(100);
    EXPECT_TRUE(a.eof());
    // The largest BETRAG is 950, so the view is empty, and go_top then raises EOF and BOF
    // together.
    a.set_filter("BETRAG > 5000");  // nothing passes
    a.go_top();
    EXPECT_TRUE(a.eof());
    EXPECT_TRUE(a.bof());
    // An empty text removes the filter, but the deleted setting still hides two of the eight
    // records, which leaves 6.
    a.set_filter("");
    EXPECT_EQ(a.filter_text(), "");
    EXPECT_EQ(walk(a).size(), 6u);
}

// With no records the phantom record is number 0 + 1 = 1, and the area is at both ends at once.
// Stepping back must keep BOF set.
TEST(Pointer, EmptyTableIsEofAndBof) {
    TestEnv env;
    env.ws.create_table("E", {{"A", 'C', 2, 0, 0}});
    ASSERT_TRUE(env.ws.use("E"));
    EXPECT_TRUE(env.cur().eof());
    EXPECT_TRUE(env.cur().bof());
    EXPECT_EQ(env.eval("RECNO()").number_value(), 1);
    EXPECT_EQ(env.eval("LASTREC()").number_value(), 0);
    env.cur().skip(-1);
    EXPECT_TRUE(env.cur().bof());
}

TEST(Functions, RecordAndAreaFunctions) {
    TestEnv env;
    make_people(env);
    // Record 3 is Cora, who is marked deleted; the DELETED(), RECNO() and field cases below rely
    // on this position.
    env.cur().go_to(3);
    const std::pair<const char*, const char*> cases[] = {
        {"STR(RECNO())", "         3"}, {"STR(LASTREC())", "         8"}, {"STR(RECCOUNT())", "         8"},
        {"IIF(DELETED(), \"j\", \"n\")", "j"}, {"IIF(EOF(), \"j\", \"n\")", "n"}, {"ALIAS()", "PEOPLE"},
        {"DBF()", "PEOPLE"}, {"STR(SELECT())", "         1"}, {"STR(FCOUNT())", "         5"},
        {"FIELDNAME(2)", "ORT"}, {"FIELDNAME(9)", ""}, {"IIF(USED(), \"j\", \"n\")", "j"},
        {"STR(INDEXORD())", "         0"}, {"IIF(NETERR(), \"j\", \"n\")", "n"}, {"PEOPLE->NAME", "Cora      "},
        {"TRIM(NAME) + \"/\" + ORT", "Cora/WIEN      "},
    };
    // All cases are compared as text, so numbers pass through STR, which pads to ten characters,
    // and logical values through IIF.
    for (const auto& [expr, want] : cases) EXPECT_EQ(env.eval(expr).text(), want) << expr;
    // In an area without a table the functions give empty or false results, while a field named
    // with its alias still reads area 1, where the pointer has stayed on record 3.
    env.ws.select(2);
    EXPECT_EQ(env.eval("ALIAS()").text(), "");
    EXPECT_EQ(env.eval("DBF()").text(), "");
    EXPECT_FALSE(env.eval("USED()").logical_value());
    EXPECT_EQ(env.eval("PEOPLE->ORT").text(), "WIEN      ");
}

TEST(Areas, SelectByNumberAliasAndZero) {
    TestEnv env;
    make_people(env);
    make_people(env, "OTHER");  // USE in area 1 closes PEOPLE
    // An alias that is not open gives 0, which cannot be mistaken for an area because the
    // numbering starts at 1.
    EXPECT_EQ(env.ws.area_of("PEOPLE"), 0);
    // Area 1 holds OTHER, so the lowest free area is 2.
    env.ws.select(0);
    EXPECT_EQ(env.ws.current_number(), 2);
    ASSERT_TRUE(env.ws.use("PEOPLE", xb::UseMode::Default, "P"));
    EXPECT_EQ(env.cur().alias(), "P");
    // The alias was given as P and is found as p: the lookup ignores case.
    EXPECT_EQ(env.ws.area_of("p"), 2);
    env.ws.select("OTHER");
    EXPECT_EQ(env.ws.current_number(), 1);
    EXPECT_THROW(env.ws.select("NOPE"), xb::Error);
    // SELECT 0 never hands out the scratch areas
    env.ws.create_table("SH", {{"A", 'C', 1, 0, 0}});
    // Shared mode lets the same table be open in all these areas, and the number in the alias
    // keeps the names distinct. With areas 1 and 2 already taken, 1 to 250 are now in use, and
    // SELECT 0 must pass over 251 to 253 and give 254.
    for (int i = 3; i <= 250; ++i) ASSERT_TRUE(env.ws.area(i).use("SH", xb::UseMode::Shared, "A" + std::to_string(i)));
    env.ws.select(0);
    EXPECT_EQ(env.ws.current_number(), 254);
    env.ws.close_all();
    // close_all also selects area 1 again, whichever area was current before.
    EXPECT_EQ(env.ws.current_number(), 1);
    EXPECT_FALSE(env.ws.area(2).used());
}

TEST(Commands, CountSumAverage) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    EXPECT_EQ(a.count(Scope::all()), 8);
    // Berta (700) and Emil (950) match; Fritz has exactly 500 and does not. Hiding deleted records
    // then drops Emil.
    EXPECT_EQ(a.count(Scope::all("BETRAG > 500 .AND. ORT = \"WIEN\"")), 2);
    env.set.deleted = true;
    EXPECT_EQ(a.count(Scope::all("BETRAG > 500 .AND. ORT = \"WIEN\"")), 1);
    a.set_filter("ORT <> \"LINZ\"");
    // Filter and deleted setting together leave records 1, 2, 6 and 7, and the sums below run over
    // these four.
    EXPECT_EQ(a.count(Scope::all()), 4);
    long n = 0;
    // Summing the constant 1 adds one for each record visited, so the second result must equal the
    // count returned in n.
    auto s = a.sum({"BETRAG", "1"}, Scope::all(), &n);
    EXPECT_EQ(n, 4);
    EXPECT_DOUBLE_EQ(s[0].number_value(), 700 + 100 + 50 + 500);
    EXPECT_DOUBLE_EQ(s[1].number_value(), 4);
    auto avg = a.average({"BETRAG"}, Scope::all());
    EXPECT_DOUBLE_EQ(avg[0].number_value(), 1350.0 / 4);
    // NEXT and WHILE from the current record
    a.go_to(2);
    // NEXT counts visible records, not record numbers: from 2 it passes over 3 and 5 (deleted) and
    // 4 (LINZ) to reach 6.
    EXPECT_EQ(a.count(Scope::next(2)), 2);  // 2, 6
    a.go_to(1);
    // WHILE ends the scan at the first visible record that fails. Fritz on record 7 has 500 and
    // would pass, but anna on 6 has 50 and stops it first.
    EXPECT_EQ(a.count(Scope::rest().while_("BETRAG > 60")), 2);  // 1, 2; stops at 6
    // Record 4 is in LINZ and so outside the filter, yet a scope naming one record still processes
    // it.
    EXPECT_EQ(a.count(Scope::record(4)), 1);
    EXPECT_THROW(a.sum({"NAME"}, Scope::all()), xb::Error);
}

// LOCATE stops on the first match and the area keeps the condition, so continue_locate takes no
// argument and goes on after the current record. Running out of matches leaves the area at EOF
// with FOUND() false.
TEST(Commands, LocateAndContinue) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    EXPECT_TRUE(a.locate(Scope::all("ORT = \"LINZ\"")));
    EXPECT_EQ(a.recno(), 4u);
    EXPECT_TRUE(env.eval("FOUND()").logical_value());
    EXPECT_TRUE(a.continue_locate());
    EXPECT_EQ(a.recno(), 8u);
    EXPECT_FALSE(a.continue_locate());
    EXPECT_TRUE(a.eof());
    EXPECT_FALSE(a.found());
    EXPECT_FALSE(a.locate(Scope::all("ORT = \"BERLIN\"")));
    EXPECT_TRUE(a.eof());
    try {
        a.locate(Scope::all("ORT = 1"));
        // Reached when locate does not throw; without it a missing error would let the test pass.
        ADD_FAILURE();
    } catch (const xb::Error& e) {
        EXPECT_EQ(e.message, "type mismatch");
    }
}

TEST(Commands, ReplaceDeleteRecall) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    // GRAZ matches records 2 and 6, whose amounts go from 100 to 200 and from 50 to 100. The
    // second target shows that a field name may carry the alias of its own area.
    EXPECT_EQ(a.replace({{"BETRAG", "BETRAG * 2"}, {"PEOPLE->NOTIZ", "TRIM(NAME) + \" neu\""}},
                        Scope::all("ORT = \"GRAZ\"")),
              2);
    a.go_to(2);
    EXPECT_DOUBLE_EQ(a.get("BETRAG").number_value(), 200);
    EXPECT_EQ(a.get("NOTIZ").text(), "Anton neu");
    a.go_to(6);
    EXPECT_EQ(a.get("NOTIZ").text(), "anna neu");
    // a replace that does not fit stops with the database error
    a.go_to(1);
    // 700 * 1000 is 700000.00, nine characters for a field eight wide. The stored value must stay
    // 700.
    EXPECT_THROW(a.replace({{"BETRAG", "BETRAG * 1000"}}, Scope::current()), xb::Error);
    EXPECT_DOUBLE_EQ(a.get("BETRAG").number_value(), 700);

    // Anton no longer matches, because the replace above raised him to exactly 200.
    EXPECT_EQ(a.delete_records(Scope::all("BETRAG < 200")), 1);  // anna (100)
    a.go_to(6);
    EXPECT_TRUE(a.deleted());
    // The result counts the records in scope, not the marks removed: 1, 3, 5 and 7 are in WIEN,
    // though 1 and 7 were not deleted.
    EXPECT_EQ(a.recall_records(Scope::all("ORT = \"WIEN\"")), 4);
    a.go_to(3);
    EXPECT_FALSE(a.deleted());
    a.go_to(4);
    a.delete_record();
    EXPECT_TRUE(env.eval("DELETED()").logical_value());
    a.recall_record();
    EXPECT_FALSE(a.deleted());
}

// PACK drops the marked records and renumbers the rest in their old order; ZAP empties the table
// but keeps its structure.
TEST(Commands, PackAndZap) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    a.pack();
    EXPECT_EQ(a.lastrec(), 6u);
    EXPECT_EQ(names(a), (std::vector<std::string>{"Berta", "Anton", "Dora", "anna", "Fritz", "Gustav"}));
    a.go_to(3);
    // Dora moved from record 4 to 3, and her memo text must have moved with her.
    EXPECT_EQ(a.get("NOTIZ").text(), "lang");
    a.go_to(1);
    EXPECT_EQ(a.get("NOTIZ").text(), "erste");
    // Closing and reopening makes the next check read the record count from the file and not from
    // the state of the open area.
    env.ws.close_all();
    ASSERT_TRUE(env.ws.use("PEOPLE"));
    EXPECT_EQ(env.cur().lastrec(), 6u);
    env.cur().zap();
    EXPECT_EQ(env.cur().lastrec(), 0u);
    EXPECT_TRUE(env.cur().eof());
    std::string d = read_file(env.path("PEOPLE.DBF"));
    // 32 bytes of header, 32 for each of the five fields, one byte ending the field list and one
    // end-of-file byte: 194 in all. The memo file shrinks to its 512-byte header block.
    EXPECT_EQ(d.size(), 32u + 5 * 32 + 1 + 1);
    EXPECT_EQ(read_file(env.path("PEOPLE.DBT")).size(), 512u);
}

TEST(Commands, CopyToRespectsFilterAndFields) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    env.set.deleted = true;
    a.set_filter("BETRAG >= 500");
    // Emil has 950 but is deleted, so he is left out; Fritz is kept because 500 meets the bound.
    EXPECT_EQ(a.copy_to("RICH", Scope::all()), 4);  // Berta Dora Fritz Gustav
    // The FOR condition narrows the filtered view further, leaving records 4 and 8. The field list
    // is matched without regard to case and sets the column order of the new table.
    EXPECT_EQ(a.copy_to("SOME", Scope::all("ORT = \"LINZ\""), {"ort", "NOTIZ", "NAME"}), 2);
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("RICH"));
    EXPECT_EQ(names(env.cur()), (std::vector<std::string>{"Berta", "Dora", "Fritz", "Gustav"}));
    env.cur().go_to(2);
    EXPECT_EQ(env.cur().get("NOTIZ").text(), "lang");
    ASSERT_TRUE(env.ws.use("SOME"));
    ASSERT_EQ(env.cur().field_count(), 3);
    EXPECT_EQ(env.cur().field_name(1), "ORT");
    EXPECT_EQ(env.cur().field_name(3), "NAME");
    env.cur().go_to(2);
    EXPECT_EQ(env.cur().get("NOTIZ").text(), "x");
    // the open table itself is never overwritten
    env.ws.select(1);
    // PEOPLE is the source itself, open in area 1. The copy must fail before it touches the file,
    // hence the record count check after it.
    EXPECT_THROW(a.copy_to("PEOPLE", Scope::all()), xb::Error);
    EXPECT_EQ(a.lastrec(), 8u);
}

// Follows a structure through its table form: each field becomes one record, a length is edited
// there, and a new table is built from the result.
TEST(Commands, StructureCopiesAndCreateFrom) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    a.copy_structure("EMPTYP", {"NAME", "BETRAG"});
    a.copy_structure_extended("STRU");
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("EMPTYP"));
    EXPECT_EQ(env.cur().lastrec(), 0u);
    EXPECT_EQ(env.cur().field_count(), 2);
    ASSERT_TRUE(env.ws.use("STRU"));
    ASSERT_EQ(env.cur().lastrec(), 5u);
    // Record 3 describes the third field, BETRAG, an N field of width 8 with 2 decimals.
    env.cur().go_to(3);
    EXPECT_EQ(cell(env.cur(), "FIELD_NAME"), "BETRAG    ");
    EXPECT_EQ(cell(env.cur(), "FIELD_TYPE"), "N");
    EXPECT_EQ(cell(env.cur(), "FIELD_LEN"), "  8");
    EXPECT_EQ(cell(env.cur(), "FIELD_DEC"), "  2");
    env.cur().put("FIELD_LEN", Value::number(12));
    // create_from gets STRU by name, so the edited length has to come from the file and not from
    // an open area.
    env.ws.close_all();
    env.ws.create_from("NEWP", "STRU");
    ASSERT_TRUE(env.ws.use("NEWP"));
    auto s = env.cur().structure();
    ASSERT_EQ(s.size(), 5u);
    // structure() is a zero-based vector, so index 2 is the BETRAG record edited above;
    // field_name() counts from 1.
    EXPECT_EQ(s[2].length, 12);
    EXPECT_EQ(s[2].decimals, 2);
    EXPECT_EQ(s[4].type, 'M');
    // The structure contains an M field, so creating the table must create its memo file too.
    EXPECT_TRUE(env.fs.file_exists("NEWP.DBT"));
    // CREATE: the empty structure table of four columns
    env.ws.create_structure_table("CSTRU");
    ASSERT_TRUE(env.ws.use("CSTRU"));
    ASSERT_EQ(env.cur().field_count(), 4);
    EXPECT_EQ(env.cur().field_name(1), "FIELD_NAME");
    // field() counts from 0, so this is the third column, the numeric FIELD_LEN.
    EXPECT_EQ(env.cur().field(2).type, 'N');
}

TEST(Commands, AppendFromTableMatchesByNameAndConverts) {
    TestEnv env;
    make_people(env);
    env.ws.close_all();
    env.ws.create_table("TARGET", {{"ORT", 'C', 4, 0, 0},
                                   {"BETRAG", 'C', 10, 0, 0},
                                   {"NAME", 'C', 3, 0, 0},
                                   {"EXTRA", 'N', 3, 0, 0},
                                   {"NOTIZ", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("TARGET"));
    auto& a = env.cur();
    // Matches records 3, 4, 5 and 8: Dora and Gustav by town, Cora and Emil by their marks. They
    // arrive in that order, so target record 1 is Cora and 2 is Dora.
    EXPECT_EQ(a.append_from("PEOPLE", Scope::all("ORT = \"LINZ\" .OR. DELETED()")), 4);
    EXPECT_FALSE(env.ws.area(251).used());  // the scratch area is free again
    ASSERT_EQ(a.lastrec(), 4u);
    a.go_to(1);
    EXPECT_EQ(cell(a, "NAME"), "Cor");
    // A number going into a character field is written with the decimals of its source field and
    // starts at the left edge; names too long for the target are cut, Cora to Cor.
    EXPECT_EQ(cell(a, "BETRAG"), "300.00    ");
    EXPECT_TRUE(a.deleted());  // the deletion mark comes along
    a.go_to(2);
    EXPECT_EQ(cell(a, "ORT"), "LINZ");
    EXPECT_EQ(a.get("NOTIZ").text(), "lang");
    // EXTRA has no counterpart in PEOPLE and keeps the value of a blank numeric field.
    EXPECT_EQ(cell(a, "EXTRA"), "  0");
    EXPECT_THROW(a.append_from("MISSING", Scope::all()), xb::Error);
}

// In a SortKey the first flag means descending and the second case-blind. With neither set, anna
// sorts after Gustav, because lower-case letters follow upper-case ones in byte order.
TEST(Commands, SortToAscendingDescendingCaseBlind) {
    TestEnv env;
    make_people(env);
    auto& a = env.cur();
    struct Case {
        std::vector<xb::SortKey> keys;
        std::string for_cond;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {{{"NAME", false, false}}, "", {"Anton", "Berta", "Cora", "Dora", "Emil", "Fritz", "Gustav", "anna"}},
        {{{"NAME", false, true}}, "", {"anna", "Anton", "Berta", "Cora", "Dora", "Emil", "Fritz", "Gustav"}},
        {{{"NAME", true, false}}, "", {"anna", "Gustav", "Fritz", "Emil", "Dora", "Cora", "Berta", "Anton"}},
        {{{"ORT", false, false}, {"BETRAG", true, false}}, "",
         {"Anton", "anna", "Dora", "Gustav", "Emil", "Berta", "Fritz", "Cora"}},
        {{{"BETRAG", false, false}}, "ORT = \"WIEN\"", {"Cora", "Fritz", "Berta", "Emil"}},
    };
    for (const auto& c : cases) {
        // Both limits must give the same order, so the expected list is shared between them.
        for (std::size_t limit : {std::size_t(256) << 20, std::size_t(4096)}) {  // in memory and in runs
            xb::set_sort_memory_limit(limit);
            // The previous round left area 2 selected; a refers to the table in area 1.
            env.ws.select(1);
            long n = a.sort_to("SORTED", c.keys, Scope::all(c.for_cond));
            EXPECT_EQ(n, static_cast<long>(c.want.size()));
            env.ws.select(2);
            ASSERT_TRUE(env.ws.use("SORTED"));
            EXPECT_EQ(names(env.cur()), c.want);
            // SORTED is written again in the next round, so it must not stay open.
            env.cur().close();
        }
    }
    xb::set_sort_memory_limit(std::size_t(256) << 20);
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("SORTED"));
    env.cur().go_to(1);  // memo texts follow their records
    // The last case sorted the WIEN records by amount, so record 1 is Cora with 300 and her memo
    // is "weg".
    EXPECT_EQ(env.cur().get("NOTIZ").text(), "weg");
}

// PEOPLE has no index here, so the numeric key is taken as a record number: moving in LINK
// positions PEOPLE on 4, then 1. 99 lies past the eight records and gives blanks.
TEST(Relations, ChildFollowsParentByRecordNumber) {
    TestEnv env;
    make_people(env);
    env.ws.create_table("LINK", {{"NR", 'N', 3, 0, 0}});
    env.ws.select(2);
    ASSERT_TRUE(env.ws.use("LINK"));
    for (int n : {4, 1, 99}) {
        env.cur().append_blank();
        env.cur().put("NR", Value::number(n));
    }
    env.cur().set_relation("NR", "PEOPLE");
    EXPECT_EQ(env.eval("DBRELATION(1)").text(), "NR");
    EXPECT_EQ(env.eval("STR(DBRSELECT(1))").text(), "         1");
    std::vector<std::string> seen;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) seen.push_back(env.eval("PEOPLE->NAME").text());
    EXPECT_EQ(seen, (std::vector<std::string>{"Dora      ", "Berta     ", "          "}));
    EXPECT_TRUE(env.ws.area(1).eof());  // no match: the child's phantom record
    env.cur().clear_relations();
    EXPECT_EQ(env.eval("DBRELATION(1)").text(), "");
}

// Without a lock, a shared table refuses changes to a record, and PACK and ZAP demand exclusive
// use. Each case pairs a message with the action that must raise it.
TEST(Commands, SharedUseIsReadOnly) {
    TestEnv env;
    make_people(env);
    env.ws.close_all();
    ASSERT_TRUE(env.ws.use("PEOPLE", xb::UseMode::Shared));
    auto& a = env.cur();
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"lock required", [&] { a.put("NAME", Value::chr("x")); }},
        {"lock required", [&] { a.append_blank(); }},
        {"lock required", [&] { a.delete_record(); }},
        {"exclusive required", [&] { a.pack(); }},
        {"exclusive required", [&] { a.zap(); }},
    };
    for (const auto& [msg, fn] : cases) {
        try {
            fn();
            // ADD_FAILURE does not leave the test, so the remaining cases still run.
            ADD_FAILURE() << msg;
        } catch (const xb::Error& e) {
            EXPECT_EQ(e.message, msg);
            EXPECT_EQ(e.cls, xb::ErrorClass::Database);
        }
    }
    // The refused append and ZAP must have left all eight records in place.
    EXPECT_EQ(a.lastrec(), 8u);
    EXPECT_EQ(a.count(Scope::all()), 8);
}

TEST(Paths, SetDefaultAndCaseBlindNames) {
    TestEnv env;
    std::filesystem::create_directories(env.path("daten"));
    // The directory on disk is spelled daten, so the lookup has to ignore case even where the host
    // file system does not. A new file keeps the spelling it was given, Kunden.
    env.set.default_dir = "DATEN";
    env.ws.create_table("Kunden", {{"A", 'C', 1, 0, 0}});
    EXPECT_TRUE(std::filesystem::exists(env.path("daten/Kunden.DBF")));
    ASSERT_TRUE(env.ws.use("KUNDEN"));  // bare name: the default directory, any case
    EXPECT_EQ(env.cur().alias(), "KUNDEN");
    EXPECT_EQ(env.cur().host_path(), env.path("daten/Kunden.DBF"));
    env.ws.close_all();
    env.set.default_dir = "";
    EXPECT_THROW(env.ws.use("KUNDEN"), xb::Error);  // not in the current directory
    // A path with a backslash, another case and an extension must resolve to the same host file as
    // the bare name did.
    ASSERT_TRUE(env.ws.use("DATEN\\kunden.dbf"));
    EXPECT_EQ(env.cur().host_path(), env.path("daten/Kunden.DBF"));
}

TEST(Areas, ExpressionOverAClosedAreaReadsBlanks) {
    TestEnv env;
    make_people(env);
    env.ws.select(2);
    env.ws.create_table("OTHER", {{"X", 'C', 3, 0, 0}});
    ASSERT_TRUE(env.ws.use("OTHER"));
    // The filter on OTHER depends on another area alone, so the count changes with the state of
    // PEOPLE although OTHER's own record stays as it is.
    env.cur().set_filter("PEOPLE->ORT = \"WIEN\"");
    EXPECT_EQ(env.cur().count(Scope::all()), 0);  // OTHER is empty
    env.cur().append_blank();
    EXPECT_EQ(env.cur().count(Scope::all()), 1);  // PEOPLE stands on Berta in WIEN
    // The filter still names PEOPLE. Its field now reads as blanks, which do not equal WIEN, so
    // the one record disappears from the count.
    env.ws.area(1).close();
    EXPECT_EQ(env.cur().count(Scope::all()), 0);  // blanks, not a crash
}

TEST(Commands, SortAndPackWithoutMemoFields) {
    TestEnv env;
    env.ws.create_table("PLAIN", {{"K", 'N', 4, 0, 0}, {"S", 'C', 3, 0, 0}});
    ASSERT_TRUE(env.ws.use("PLAIN"));
    auto& a = env.cur();
    const int keys[] = {5, -2, 9, 0, -7, 3, 9};
    for (int k : keys) {
        a.append_blank();
        a.put("K", Value::number(k));
        // S keeps the original record number, which identifies a row after sorting or packing has
        // renumbered it.
        a.put("S", Value::chr(std::to_string(a.recno())));
    }
    // Record 3 is one of the two rows with key 9, so the sort has to keep both its mark and its
    // place before record 7.
    a.go_to(3);
    a.delete_record();
    for (std::size_t limit : {std::size_t(256) << 20, std::size_t(4096)}) {
        xb::set_sort_memory_limit(limit);
        env.ws.select(1);
        // The deleted setting is off here, so the marked record is sorted and counted too.
        EXPECT_EQ(a.sort_to("BYK", {{"K", true, false}}, Scope::all()), 7);
        env.ws.select(2);
        ASSERT_TRUE(env.ws.use("BYK"));
        std::vector<std::string> order;
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip())
            order.push_back(env.cur().get("S").text() + (env.cur().deleted() ? "*" : ""));
        // descending numbers, equal keys in table order, the deletion mark kept
        EXPECT_EQ(order, (std::vector<std::string>{"3  *", "7  ", "1  ", "6  ", "4  ", "2  ", "5  "}));
        env.cur().close();
    }
    xb::set_sort_memory_limit(std::size_t(256) << 20);
    env.ws.select(1);
    // Sorting wrote to BYK and left this table in its old order; PACK then removes record 3 and
    // closes the gap.
    a.pack();
    std::vector<std::string> left;
    for (a.go_top(); !a.eof(); a.skip()) left.push_back(a.get("S").text());
    EXPECT_EQ(left, (std::vector<std::string>{"1  ", "2  ", "4  ", "5  ", "6  ", "7  "}));
}

// SUM of a plain numeric field reads the record bytes directly; F + 0 goes
// through the general evaluation. Both must agree on every stored form.
TEST(Commands, SumOfAFieldMatchesTheGeneralPath) {
    struct Width {
        int length, decimals;
    };
    const Width widths[] = {{1, 0}, {3, 0}, {5, 2}, {8, 2}, {10, 0}, {12, 4}, {15, 3}, {18, 0}, {19, 9}, {19, 0}};
    const char* contents[] = {"", "0", "7", "-1", "-", ".", "*", "  12.5", "-0.25", "1e3", "12a4", "+3", " 9 9",
                              "123456789012345678", "-99999.999", "0.0001", "***", "abc", "1.", ".5", "3,5"};
    TestEnv env;
    std::vector<xb::FieldInfo> fields;
    for (std::size_t w = 0; w < std::size(widths); ++w)
        fields.push_back({"F" + std::to_string(w), 'N', widths[w].length, widths[w].decimals, 0});
    env.ws.create_table("ZAHLEN", fields);
    ASSERT_TRUE(env.ws.use("ZAHLEN"));
    auto& a = env.cur();
    int k = 0;
    for (const char* c : contents) {
        a.append_blank();
        for (std::size_t w = 0; w < std::size(widths); ++w) {
            const auto len = static_cast<std::size_t>(widths[w].length);
            std::string s(c);
            // Shorter texts are padded and longer ones cut to the field width: at width 5, "7"
            // becomes four blanks and a 7, and "123456789012345678" becomes "12345".
            s = s.size() >= len ? s.substr(0, len) : std::string(len - s.size(), ' ') + s;  // right-aligned
            // Turning the whole field around moves the padding to the end: at width 8, "    12.5"
            // becomes "5.21    ".
            if (k % 3 == 1) std::reverse(s.begin(), s.end());  // left-aligned, odd blanks
            // Writes the raw bytes, so forms such as "12a4" reach the record, which storing a
            // numeric Value would not produce. The field index counts from 0.
            a.put_field_bytes(static_cast<int>(w), s);
        }
        // Marks records 5, 10, 15 and 20, so the two settings of deleted below sum different sets.
        if (k % 5 == 4) a.delete_record();
        ++k;
    }
    for (bool deleted : {false, true})
        for (const char* cond : {"", "RECNO() > 3"}) {
            env.set.deleted = deleted;
            for (std::size_t w = 0; w < std::size(widths); ++w) {
                const std::string f = "F" + std::to_string(w);
                SCOPED_TRACE(f + " deleted=" + std::to_string(deleted) + " for=" + cond);
                long n_fast = 0, n_gen = 0;
                auto fast = a.sum({f}, Scope::all(cond), &n_fast);
                auto gen = a.sum({f + " + 0"}, Scope::all(cond), &n_gen);
                EXPECT_EQ(n_fast, n_gen);
                // Compared exactly and not with a tolerance: both paths must read each field as
                // the same number. The decimals are checked too, since they belong to the result
                // as well.
                EXPECT_EQ(fast[0].number_value(), gen[0].number_value());
                EXPECT_EQ(fast[0].decimals(), gen[0].decimals());
                EXPECT_EQ(a.average({f}, Scope::all(cond))[0].number_value(),
                          a.average({f + " + 0"}, Scope::all(cond))[0].number_value());
            }
        }
    // A nonzero sum shows the fields were read at all.
    EXPECT_NE(a.sum({"F3"}, Scope::all())[0].number_value(), 0.0);
}
