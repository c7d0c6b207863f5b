// The rules of the filter, index, sort and builder dialogs, without a
// screen: the key with its progress call, box geometry, sort
// flags, the builder's appending, redisplay and cursor rules.
#include <gtest/gtest.h>

#include "query/builder_rules.h"
#include "query/field_rows.h"
#include "query/filter_rules.h"
#include "query/index_rules.h"

using namespace karteo;

// Fixed inputs go through the rules behind the query dialogs, and the strings, positions and flags
// they return are compared, mostly in tables with one row per case. The first tests cover the
// index and sort rules, the next the field lists that rows are picked from. The last follow the
// expression builder: how picked tokens join into one text of fixed width, and how each dialog
// variant limits what can be picked. Apart from the text built up token by token, no state passes
// from one check to the next.
TEST(QueryRules, StoredKeyCarriesTheProgressCallOfItsType) {
    struct Case {
        const char* key;
        char type;
        const char* stored;
    } cases[] = {{"NAME", 'C', "NAME+Balken( .T.)"},
                 {"BETRAG", 'N', "BETRAG+Balken( .F.)"},
                 {"DATUM", 'D', "DATUM+Balken( .F.)"},
                 {"AKTIV", 'L', "AKTIV+Balken( .F.)"},
                 {"NAME +", 'U', "NAME ++Balken( .F.)"}};
    // A text key gets .T. and each other type here .F., even the unknown 'U'. The key itself isn't
    // tidied: "NAME +" keeps its plus and gets a second one.
    for (const auto& c : cases) EXPECT_EQ(stored_index_key(c.key, c.type), c.stored) << c.key;
}

TEST(QueryRules, IndexBoxGeometry) {
    // width = max(len + 14, 26) + 4; left = 38 - width/2; right = 41 + width/2.
    struct Case {
        std::string ntx;
        int width, left, right;
    } cases[] = {{"I_A", 30, 23, 56}, {"I_KUNDEN", 30, 23, 56}, {"I_KUNDEN12345", 31, 23, 56},
                 {"C:\\DATEN\\TABELLEN\\I_KUNDEN", 44, 16, 63}};
    for (const auto& c : cases) {
        // The halves are integer divisions, so widths 30 and 31 give the same edges: 38 - 15 = 23
        // and 41 + 15 = 56. The path has 26 characters, which makes 26 + 14 + 4 = 44 and edges 16
        // and 63.
        IndexBox b = index_box(c.ntx);
        EXPECT_EQ(b.width, c.width) << c.ntx;
        EXPECT_EQ(b.left, c.left) << c.ntx;
        EXPECT_EQ(b.right, c.right) << c.ntx;
    }
    // One is added to the record count before the division by 25: 999 gives 1000 / 25 = 40. An
    // empty file so still has a step above zero.
    EXPECT_DOUBLE_EQ(bar_step(0), 1.0 / 25);
    EXPECT_DOUBLE_EQ(bar_step(999), 40.0);
}

TEST(QueryRules, IndexRequestDefaults) {
    // Without a key as third argument there is nothing to index, and the result is empty.
    EXPECT_FALSE(index_request({"KUNDEN", "I_KUNDEN"}).has_value());
    // With the three names alone the rest takes its defaults, which the call further down
    // overrides one by one.
    auto r = index_request({"KUNDEN", "I_KUNDEN", "NAME"});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, "C");
    EXPECT_TRUE(r->db_open);
    EXPECT_EQ(r->colour, "W+/N");
    r = index_request({"KUNDEN", "I_KUNDEN", "NAME"}, "N", false, "GR+/B");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, "N");
    EXPECT_FALSE(r->db_open);
    EXPECT_EQ(r->colour, "GR+/B");
}

TEST(QueryRules, SortOrdersAndTheirEngineFlags) {
    struct Case {
        int order;
        const char* text;
        bool descending, case_blind;
    } cases[] = {{1, " aufsteigend sortieren ", false, false},
                 {2, " absteigend sortieren ", true, false},
                 {3, " ignoriere Schreibweise ", false, true},
                 {4, " aufsteigend & ignorieren ", false, true},
                 {5, " absteigend & ignorieren ", true, true}};
    for (const auto& c : cases) {
        // Orders count from 1 and the texts from 0. Orders 3 and 4 differ in their text but give
        // the same flags, since ascending is what remains when descending is off.
        EXPECT_EQ(sort_order_texts()[static_cast<std::size_t>(c.order - 1)], c.text);
        xb::SortKey k = sort_key_for("NAME", c.order);
        EXPECT_EQ(k.field, "NAME");
        EXPECT_EQ(k.descending, c.descending) << c.order;
        EXPECT_EQ(k.case_blind, c.case_blind) << c.order;
    }
    EXPECT_EQ(sorted_name("KUNDEN.DBF"), "_KUNDEN.DBF");
    EXPECT_EQ(unsorted_name("_KUNDEN.DBF"), "KUNDEN.DBF");
}

TEST(QueryRules, FieldRowsAndSortableFields) {
    std::vector<xb::FieldInfo> s{{"name", 'C', 20, 0, 0}, {"BETRAG", 'N', 8, 2, 0}, {"DATUM", 'D', 8, 0, 0},
                                 {"AKTIV", 'L', 1, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}};
    EXPECT_EQ(field_row(s[0]), "NAME          C  20   0  ");
    EXPECT_EQ(field_row(s[1]), "BETRAG        N  8    2  ");
    // The columns after the name take 13 characters, whatever the name width.
    EXPECT_EQ(field_row(s[0], 21).size(), 21u + 13u);
    EXPECT_EQ(field_of_row(field_row(s[1])), "BETRAG");
    EXPECT_EQ(length_of_row(field_row(s[0])), 20);
    // The reading must get the same name width as the writing, because that width shifts the
    // columns behind it.
    EXPECT_EQ(length_of_row(field_row(s[0], 21), 21), 20);
    auto sortable = sortable_fields(s);
    // The logical and the memo field drop out and the others keep their order.
    ASSERT_EQ(sortable.size(), 3u);
    EXPECT_EQ(sortable[2].name, "DATUM");
}

TEST(QueryRules, BuilderAppendsWithOneBlankBetweenTokens) {
    std::string t(70, ' ');
    // The blanks that fill the field are cut before a token is added, and the text is then filled
    // up to 70 again. Otherwise the second token would land behind the padding and be lost.
    t = builder_append(t, "NAME", 70);
    EXPECT_EQ(t.size(), 70u);
    t = builder_append(t, builder_operators()[0], 70);
    t = builder_append(t, builder_functions()[4], 70);
    EXPECT_EQ(t.substr(0, 16), "NAME = UPPER( ) ");
    EXPECT_EQ(t.find_last_not_of(' '), 14u);
    // Beyond the field length the text is lost.
    std::string longer = builder_append(std::string(60, 'X'), " .AND..NOT. ", 70);
    EXPECT_EQ(longer.size(), 70u);
    EXPECT_EQ(longer.substr(60), " .AND..NOT");
    // The replace dialog's field name is 12 long.
    EXPECT_EQ(builder_append("", "KUNDENNUMMER", 12), "KUNDENNUMMER");
}

TEST(QueryRules, BuilderCursorAndRedisplay) {
    EXPECT_EQ(builder_cursor_keys(std::string(70, ' ')), 0);
    // The count is the length without trailing blanks, as long as it stays below 40. From 40 on it
    // is 0, so no cursor keys are sent.
    EXPECT_EQ(builder_cursor_keys("NAME = UPPER( )" + std::string(55, ' ')), 15);
    EXPECT_EQ(builder_cursor_keys(std::string(39, 'A')), 39);
    EXPECT_EQ(builder_cursor_keys(std::string(40, 'A')), 0);
    // The text is cut or filled to exactly 45; the filling also overwrites what a longer text left
    // on the screen.
    EXPECT_EQ(builder_redisplay(std::string(50, 'A') + "B", 45), std::string(45, 'A'));
    EXPECT_EQ(builder_redisplay("X", 45).size(), 45u);
}

TEST(QueryRules, FilterhelpVariantRow) {
    const BuilderVariant* v = builder_variant("FILTERHELP");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(builder_variant("NOSUCH"), nullptr);
    // The main menu has the plain code; each submenu adds its number.
    EXPECT_EQ(builder_help_code(*v, 0), "Pf1");
    EXPECT_EQ(builder_help_code(*v, 4), "Pf1_4");
    auto free = builder_selectable(*v, false);
    // The flag selects the restricted mode, in which "Verbindung" can't be picked.
    auto index = builder_selectable(*v, true);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(free[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(index[0] && index[1] && index[3]);
    EXPECT_FALSE(index[2]);  // "Verbindung"
    // An ASSERT, because the next line reads the colour and may not do so when there is none.
    ASSERT_TRUE(v->final_colour);
    EXPECT_EQ(*v->final_colour, "RB/N");
    EXPECT_EQ(builder_main_items()[2], " Verbindung ");
    EXPECT_EQ(builder_operators().size(), 9u);
    EXPECT_EQ(builder_connectives().size(), 5u);
    EXPECT_EQ(builder_functions().size(), 15u);
    // Equal widths keep the rows of the list flush; builder_append removes the padding again.
    for (const auto& f : builder_functions()) EXPECT_EQ(f.size(), 17u) << f;
}

TEST(QueryRules, VariantTableRows) {
    const struct {
        const char* name;
        const char* help;
        int offset;
        bool zs1;
        const char* final_colour;  // "" none
        std::array<bool, 4> restricted_on;
        int restricted_length;
    } rows[] = {{"FILTERHELP", "Pf1", 19, true, "RB/N", {true, true, false, true}, 70},
                {"SUCHHELP", "Pss1", 17, false, "", {true, true, true, true}, 70},
                {"DELETEHELP", "Pd1", 19, false, "BG/N", {true, true, true, true}, 70},
                {"ERSETZHELP", "Pe1", 24, false, "", {true, false, false, false}, 12}};
    for (const auto& r : rows) {
        const BuilderVariant* v = builder_variant(r.name);
        ASSERT_NE(v, nullptr) << r.name;
        EXPECT_EQ(builder_help_code(*v, 2), std::string(r.help) + "_2");
        EXPECT_EQ(v->redisplay_offset, r.offset) << r.name;
        EXPECT_EQ(v->add_zs1, r.zs1) << r.name;
        EXPECT_EQ(v->final_colour.value_or(""), r.final_colour) << r.name;
        EXPECT_EQ(builder_selectable(*v, true), r.restricted_on) << r.name;
        // Restricting shortens the text in the replace dialog alone, where 12 characters hold a
        // field name instead of an expression.
        EXPECT_EQ(builder_mode(*v, true).text_length, r.restricted_length) << r.name;
        EXPECT_EQ(builder_mode(*v, false).text_length, 70) << r.name;
        EXPECT_EQ(builder_selectable(*v, false), (std::array<bool, 4>{true, true, true, true})) << r.name;
    }
    const BuilderMode& name = builder_mode(*builder_variant("ERSETZHELP"), true);
    // In this mode a single field name is wanted, so the builder closes and asks for confirmation
    // right after the pick, and no cursor keys are queued.
    EXPECT_TRUE(name.close_after_field);
    EXPECT_TRUE(name.confirm_after_field);
    EXPECT_FALSE(name.queue_cursor);
    EXPECT_EQ(name.visible, 12);
    EXPECT_TRUE(builder_variant("ERSETZHELP")->own_expression_clears_keys);
    EXPECT_FALSE(builder_variant("FILTERHELP")->own_expression_clears_keys);
}

TEST(QueryRules, BuilderPickerGeometry) {
    PickerGeometry p = builder_picker(2);
    EXPECT_EQ(p.top, 1);
    EXPECT_EQ(p.right, 19);
    EXPECT_EQ(p.arrow_row, 7);
    EXPECT_EQ(builder_picker(1, true).right, 52);
    // The list ends three columns inside the right edge of its frame, 49 against 52.
    EXPECT_EQ(builder_picker(1, true).list_right, 49);
    EXPECT_EQ(builder_picker(4).list_bottom, 11);
}
