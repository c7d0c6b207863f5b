// The rules of the record form and the structure editor, without a screen.
#include <gtest/gtest.h>

#include "browse/record_form_rules.h"
#include "tables/file_actions_rules.h"
#include "tables/structure_editor_rules.h"

using namespace karteo;

namespace {

// The entry is two columns wider than what it shows: 20 characters give 22, and text longer than
// 30 scrolls in 30 and gives 32. A date takes 10 places and gives 12. In the number picture the
// point counts towards the width, so 8 with 2 decimals leaves five digits before it.
TEST(RecordFormRules, PicturesWidthsAndStartValues) {
    const struct {
        xb::FieldInfo f;
        std::string picture;
        int width;
    } cases[] = {
        {{"NAME", 'C', 20, 0, 0}, "@KS20", 22},
        {{"LANG", 'C', 31, 0, 0}, "@KS30", 32},
        {{"SEHRLANG", 'C', 200, 0, 0}, "@KS30", 32},
        {{"BETRAG", 'N', 8, 2, 0}, "99999.99", 10},
        {{"NR", 'N', 6, 0, 0}, "999999", 8},
        {{"DATUM", 'D', 8, 0, 0}, "@D", 12},
        {{"AKTIV", 'L', 1, 0, 0}, "L", 3},
        {{"NOTIZ", 'M', 10, 0, 0}, "L", 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(form_picture(c.f), c.picture) << c.f.name;
        EXPECT_EQ(form_entry_width(c.f), c.width) << c.f.name;
    }
    EXPECT_EQ(form_start_value({"N", 'C', 4, 0, 0}).text(), "    ");
    EXPECT_EQ(form_start_value({"N", 'N', 4, 0, 0}).number_value(), 0);
    EXPECT_TRUE(form_start_value({"N", 'L', 1, 0, 0}).logical_value());
    // A memo field is handled in the form like a logical one, with the picture "L" and a start
    // value of true.
    EXPECT_TRUE(form_start_value({"N", 'M', 10, 0, 0}).logical_value());
    EXPECT_EQ(new_memo_text(), std::string(300, ' '));
}

// A page is a pair of first field and the field after the last, with at most ten fields. Twelve
// fields give 0 to 10 and 10 to 12, and no fields give no page.
TEST(RecordFormRules, PagesLabelsAndMarker) {
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(form_pages(0), P{});
    EXPECT_EQ(form_pages(10), (P{{0, 10}}));
    EXPECT_EQ(form_pages(12), (P{{0, 10}, {10, 12}}));
    EXPECT_EQ(form_pages(21), (P{{0, 10}, {10, 20}, {20, 21}}));
    std::vector<xb::FieldInfo> fields = {{"NAME", 'C', 10, 0, 0}, {"AKTIV", 'L', 1, 0, 0}};
    PageLayout l = page_layout(fields, 0, 2, 8, 25);
    // The widest entry is NAME with 10 + 2 = 12 and the longest label is AKTIV with 5 letters.
    // Both go into the right edge, 25 + 4 + 12 + 5 = 46.
    EXPECT_EQ(l.widest, 12);
    EXPECT_EQ(l.longest, 5);
    EXPECT_EQ(l.bottom, 12);
    EXPECT_EQ(l.right, 25 + 4 + 12 + 5);
    // Labels are put in capitals and brought to one character more than the longest name, here 6.
    // A longer name is cut there and loses its colon.
    EXPECT_EQ(form_label("name", 5), "NAME: ");
    EXPECT_EQ(form_label("LANGERNAME", 5), "LANGER");
    // The literal is split because a hex escape takes in every hex digit that follows, and the 7
    // would become part of it.
    EXPECT_EQ(record_marker(7, l), "\x10" "7. Datensatz\x11");
    PageLayout narrow = page_layout({{"A", 'L', 1, 0, 0}}, 0, 1, 8, 25);
    EXPECT_EQ(record_marker(12, narrow), "\x10" "12. Satz\x11");
}

// In the third case the 40 characters are capped at 30 + 2 = 32 and the longer name has 20
// letters. From column 25 the page would end at 25 + 4 + 32 + 20 = 81, so it moves left by 3 to
// end at 78.
TEST(RecordFormRules, PagesUnderARelation) {
    struct Case {
        std::vector<xb::FieldInfo> fields;
        bool relation;
        int widest, left, right;
    };
    const Case cases[] = {
        // A memo row shows " <Memo>" under a relation: room for "<Memo>".
        {{{"A", 'L', 1, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}}, false, 3, 25, 25 + 4 + 3 + 5},
        {{{"A", 'L', 1, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}}, true, 6, 25, 25 + 4 + 6 + 5},
        // The combined list's long names: a page that would pass column 78
        // moves left by as much.
        {{{"Kundennr", 'N', 6, 0, 0}, {"Kundendb->Strassenna", 'C', 40, 0, 0}}, true, 32, 22, 78},
        {{{"Kundendb->Ort", 'C', 20, 0, 0}}, true, 22, 25, 25 + 4 + 22 + 13},
    };
    for (const Case& c : cases) {
        const PageLayout l = page_layout(c.fields, 0, static_cast<int>(c.fields.size()), 8, 25, c.relation);
        EXPECT_EQ(l.widest, c.widest) << c.fields.back().name;
        EXPECT_EQ(l.left, c.left) << c.fields.back().name;
        EXPECT_EQ(l.right, c.right) << c.fields.back().name;
        // Moving a page must not change its width.
        EXPECT_EQ(l.right - l.left, 4 + l.widest + l.longest);
    }
}

// Columns 1 and 2 of an existing table open only with trotzdem set. Column 3 is open for C and N,
// column 4 for N alone, and column 5 stays closed even with both flags set.
TEST(StructureEditorRules, EditableCellsSizesCycleAndSequence) {
    // column, type, new table, trotzdem -> editable
    const struct {
        int column;
        char type;
        bool is_new, trotzdem, editable;
    } cells[] = {
        {1, 'C', true, false, true},  {1, 'C', false, false, false}, {1, 'C', false, true, true},
        {2, 'N', false, false, false}, {2, 'N', false, true, true},  {3, 'C', false, false, true},
        {3, 'N', false, false, true}, {3, 'D', true, false, false},  {3, 'M', true, false, false},
        {4, 'N', false, false, true}, {4, 'C', true, false, false},  {5, 'C', true, true, false},
    };
    for (const auto& c : cells)
        EXPECT_EQ(structure_cell_editable(c.column, c.type, c.is_new, c.trotzdem), c.editable)
            << c.column << c.type << c.is_new << c.trotzdem;
    // The decimals start at 5 to show that a type of fixed size sets them back to 0.
    int len = 0, dec = 5;
    EXPECT_TRUE(fixed_size_of('D', len, dec));
    EXPECT_EQ(len, 10);
    EXPECT_EQ(dec, 0);
    EXPECT_TRUE(fixed_size_of('L', len, dec));
    EXPECT_EQ(len, 1);
    EXPECT_TRUE(fixed_size_of('M', len, dec));
    EXPECT_EQ(len, 10);
    EXPECT_FALSE(fixed_size_of('C', len, dec));
    EXPECT_FALSE(fixed_size_of('N', len, dec));
    int pos = 0;
    std::string cycle;
    // next_cycle_type moves pos on itself. From 0 the first result is N, and C comes up fifth
    // before the round starts again.
    for (int i = 0; i < 6; ++i) cycle += next_cycle_type(pos);
    EXPECT_EQ(cycle, "NDLMCN");
    EXPECT_EQ(next_in_sequence(1, 'C'), NextCell::OpenRight);
    // A character field has no decimals to enter, so its length is the last cell of the row. A
    // number goes on to column 4.
    EXPECT_EQ(next_in_sequence(3, 'C'), NextCell::NextRow);
    EXPECT_EQ(next_in_sequence(3, 'N'), NextCell::OpenRight);
    EXPECT_EQ(structure_picture(1), "!!!!!!!!!!");
    EXPECT_EQ(structure_picture(2), "!");
    EXPECT_EQ(structure_picture(4), "999");
    for (int k : {5, 24, 18, 3, 31, 30}) EXPECT_TRUE(leaves_cell_unstored(k)) << k;
    for (int k : {13, 27, 4, 19}) EXPECT_FALSE(leaves_cell_unstored(k)) << k;
}

// Case, outer blanks and a missing extension make no difference, but another extension means
// another file. With no table open nothing matches. Only the DBF itself counts as the open table's
// file, not its memo or index file.
TEST(FileActionRules, SameTableAndOpenTableFile) {
    EXPECT_TRUE(names_same_table("kunden", "KUNDEN.DBF"));
    EXPECT_TRUE(names_same_table("KUNDEN.DBF", "kunden"));
    EXPECT_TRUE(names_same_table(" kunden.dbf ", "KUNDEN.DBF"));
    EXPECT_FALSE(names_same_table("kunden.sik", "KUNDEN.DBF"));
    EXPECT_FALSE(names_same_table("kunden", ""));
    EXPECT_TRUE(is_open_table_file("KUNDEN.DBF", "KUNDEN"));
    EXPECT_FALSE(is_open_table_file("KUNDEN.DBT", "KUNDEN"));
    EXPECT_FALSE(is_open_table_file("I_KUNDEN.NTX", "KUNDEN"));
    EXPECT_FALSE(is_open_table_file("KUNDEN.DBF", ""));
}

}  // namespace
