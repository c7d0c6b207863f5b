// The rules of the relation, append-from, statistics and grouping dialogs:
// candidates, the combined field list, the fields of a saved relation, the
// result texts and the columns of GROUPS.DBF.
#include <gtest/gtest.h>

#include "app/relation_state.h"
#include "runtime/value/text.h"
#include "utilities/relation_rules.h"
#include "utilities/statistics_rules.h"

using namespace karteo;

namespace {

// Builds a field from what the rules look at; the last member is left at 0.
xb::FieldInfo f(const std::string& name, char type, int len, int dec = 0) { return {name, type, len, dec, 0}; }

}  // namespace

TEST(RelationRules, CandidateTablesByKeyAndName) {
    // A candidate must have a field that agrees with this one in name, type, length and decimals.
    // Only the case of the name may differ.
    const xb::FieldInfo key = f("KDNR", 'N', 6);
    struct Case {
        std::string file;
        std::vector<xb::FieldInfo> fields;
        bool offered;
    } cases[] = {
        {"KUNDEN.DBF", {f("NAME", 'C', 20), f("KDNR", 'N', 6)}, true},
        {"LOWER.DBF", {f("kdnr", 'N', 6)}, true},
        {"WIDE.DBF", {f("KDNR", 'N', 8)}, false},
        {"CHAR.DBF", {f("KDNR", 'C', 6)}, false},
        {"DEC.DBF", {f("KDNR", 'N', 6, 2)}, false},
        {"OTHER.DBF", {f("KUNDNR", 'N', 6)}, false},
        {"1999.DBF", {f("KDNR", 'N', 6)}, false},
        {"$TMP.DBF", {f("KDNR", 'N', 6)}, false},
    };
    // Both conditions are needed: 1999.DBF and $TMP.DBF hold a matching field and are turned down
    // by their names alone, a leading digit and a leading '$'.
    for (const auto& c : cases)
        EXPECT_EQ(has_key_field(c.fields, key) && offerable_name(c.file), c.offered) << c.file;
    // The name is compared without regard to case, and the remaining files keep their order.
    EXPECT_EQ(without_file({"A.DBF", "KUNDEN.DBF", "B.DBF"}, "kunden.dbf"),
              (std::vector<std::string>{"A.DBF", "B.DBF"}));
    EXPECT_EQ(without_file({"A.DBF"}, "X.DBF"), (std::vector<std::string>{"A.DBF"}));
    EXPECT_EQ(base_name("KUNDEN.DBF"), "KUNDEN");
}

TEST(RelationRules, KeyRowsLeaveOutMemoFields) {
    // With the memo field gone KDNR moves up to index 1, so a row number in the key list is not a
    // field number of the table.
    const auto keys = key_fields({f("NAME", 'C', 20), f("NOTIZ", 'M', 10), f("KDNR", 'N', 6)});
    ASSERT_EQ(keys.size(), 2u);
    // The columns are fixed: the name is padded to 14 characters and the numbers are left-aligned,
    // so 6 and 10 start at the same place.
    EXPECT_EQ(key_row(keys[1]), "KDNR          N  6    0  ");
    EXPECT_EQ(key_row(f("BETRAG", 'N', 10, 2)), "BETRAG        N  10   2  ");
}

TEST(RelationRules, CombinedListAndSavedFields) {
    // The parent's fields come first under their plain names, then the child's with the table name
    // in front. The child's key field is left out, since it would repeat the parent's; the key is
    // found although it is given in lower case.
    const auto list = combined_fields({f("KDNR", 'N', 6), f("NAME", 'C', 20)}, "KUNDEN",
                                      {f("KDNR", 'N', 6), f("NAME", 'C', 30), f("ORT", 'C', 15)}, "kdnr");
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Kdnr", "Name", "Kunden->Name", "Kunden->Ort"}));
    EXPECT_TRUE(list[2].child);
    EXPECT_EQ(list[2].length, 30);
    // The saved table keeps the parent's NAME only.
    const auto saved = saved_fields(list);
    // Of the four listed fields the child's NAME falls away, because a table cannot hold two
    // fields of one name. Length 20, not 30, shows that the parent's is the one kept.
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].field.name, "KDNR");
    EXPECT_EQ(saved[1].field.name, "NAME");
    EXPECT_EQ(saved[1].field.length, 20);
    EXPECT_EQ(saved[2].field.name, "ORT");
    // The saved field has the bare name ORT, while `source` keeps the combined name that tells
    // which table it is read from.
    EXPECT_EQ(saved[2].source, "Kunden->Ort");
}

TEST(RelationRules, AppendCandidatesNeedEveryFieldName) {
    const std::vector<xb::FieldInfo> current{f("NAME", 'C', 20), f("ORT", 'C', 15), f("PLZ", 'N', 4)};
    // Only names count: ORT differs in type and length and is still accepted, and PLZ may be
    // absent from the table to append from. A name unknown to the current table, such as TELEFON,
    // rules it out.
    EXPECT_TRUE(append_candidate(current, {f("NAME", 'C', 5), f("ORT", 'N', 3)}));
    EXPECT_FALSE(append_candidate(current, {f("NAME", 'C', 20), f("TELEFON", 'C', 15)}));
    EXPECT_TRUE(append_candidate(current, {f("plz", 'N', 4)}));
}

TEST(StatisticsRules, TextsArePaddedToTheLongest) {
    // The mean carries two decimals of its own and so shows as 2.00 beside a plain 6.
    const auto t = statistic_texts(xb::Value::number(6), xb::Value::number(2, 12, 2), 3);
    EXPECT_EQ(xb::trim(t[0]), "SUMME:      6");
    EXPECT_EQ(xb::trim(t[1]), "MITTELWERT: 2.00");
    EXPECT_EQ(xb::trim(t[2]), "ANZAHL:     3");
    // Compared before trimming: the shorter texts are filled with blanks up to the longest.
    EXPECT_EQ(t[0].size(), t[1].size());
    EXPECT_EQ(t[2].size(), t[1].size());
    EXPECT_EQ(xb::trim(statistic_texts(xb::Value::number(0), xb::Value::number(0), 1000)[2]), "ANZAHL:     1000");
    // No record: the mean shows 0.
    EXPECT_EQ(xb::trim(statistic_texts(xb::Value::number(0), mean_of(xb::Value(), 0), 0)[1]), "MITTELWERT: 0");
}

TEST(GroupingRules, GroupLengthAndText) {
    xb::Settings settings;
    settings.date_format = xb::DateFormat::German;
    // With the century on, the date text has a four-digit year and fills the 10 characters that
    // group_length gives for a date.
    settings.century = true;
    const xb::Value plz = xb::Value::number(9020, 4, 0);
    // A number gets 10 places although 9020 has only four digits; the value does not set the
    // length here.
    EXPECT_EQ(group_length('N', xb::Value::number(9020)), 10);
    EXPECT_EQ(group_text(xb::Value::number(9020), settings), "9020");
    // The trailing blank counts: a character group is as long as the value itself.
    EXPECT_EQ(group_length('C', xb::Value::chr("WIEN ")), 5);
    EXPECT_EQ(group_length('D', xb::Value::date(xb::julian_from_ymd(2026, 12, 24))), 10);
    EXPECT_EQ(group_text(xb::Value::date(xb::julian_from_ymd(2026, 12, 24)), settings), "24.12.2026");
    EXPECT_EQ(group_length('L', xb::Value::logical(true)), 1);
    // Length 0 for a memo, the one type here that gets no room for a group value.
    EXPECT_EQ(group_length('M', xb::Value::memo("x")), 0);
    (void)plz;
}

TEST(GroupingRules, SumColumnNames) {
    std::vector<RelField> numeric{{"Betrag", 'N', 8, 2, false, "BETRAG"},
                                  {"Bestell->Betrag", 'N', 8, 2, true, "BETRAG"},
                                  {"Bestell->Abcdefghij", 'N', 5, 0, true, "ABCDEFGHIJ"},
                                  {"Bestell->Abcdefghiz", 'N', 5, 0, true, "ABCDEFGHIZ"},
                                  {"Rbetrag", 'N', 3, 0, false, "RBETRAG"}};
    const auto cols = group_columns(10, numeric);
    std::vector<std::string> names;
    for (const auto& c : cols) names.push_back(c.name);
    // Sum columns follow the input order. Child fields get an R in front and are cut to 10
    // characters: ABCDEFGHIJ becomes RABCDEFGHI. ABCDEFGHIZ would give the same name, so its last
    // character becomes 1. The parent's own RBETRAG comes after the child's BETRAG has taken that
    // name and becomes RBETRAG1.
    EXPECT_EQ(names, (std::vector<std::string>{"_GRUPPE_", "_MEMBERS_", "BETRAG", "RBETRAG", "RABCDEFGHI",
                                               "RABCDEFGH1", "RBETRAG1"}));
    // The group column takes its length from the first argument of group_columns.
    EXPECT_EQ(cols[0].length, 10);
    EXPECT_EQ(cols[1].length, 7);
    // A sum needs more room than its single values: the field of length 8 gets a column of 12 and
    // keeps its two decimals.
    EXPECT_EQ(cols[2].length, 12);
    EXPECT_EQ(cols[2].decimals, 2);
}
