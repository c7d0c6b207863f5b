// The rules of the searches and of the replace dialog, without a screen:
// the input window of the index searches, the continuation conditions,
// the result field names and the decisions of the replace lines.
#include <gtest/gtest.h>

#include <algorithm>

#include "query/search_rules.h"
#include "runtime/console/keys.h"

using namespace karteo;
namespace key = xb::key;

// Checks pure functions by feeding them fixed inputs and comparing what they return, so no table
// or window is opened. Most tests walk a table of cases, and the streamed values name the case
// that failed. The window tests pin columns, the continuation tests pin the condition text
// character by character, and the column name tests pin how clashes are resolved within ten
// characters. The last test maps a key, a dialog line and the two entries to one verdict. The
// tests share no state and can run in any order.
TEST(SearchRules, InputWindowMovesRightForShortFields) {
    struct Case {
        xb::FieldInfo field;
        bool century;
        std::string picture;
        int width, left;
    } cases[] = {
        {{"NAME", 'C', 20, 0, 0}, false, "@KS20", 20, 4 + 12},
        {{"NAME", 'C', 44, 0, 0}, false, "@KS44", 44, 4},
        {{"TEXT", 'C', 60, 0, 0}, false, "@S45", 45, 4},
        {{"BETRAG", 'N', 8, 2, 0}, false, "99999.99", 8, 4 + 18},
        {{"DATUM", 'D', 8, 0, 0}, true, "", 10, 4 + 17},
        {{"DATUM", 'D', 8, 0, 0}, false, "", 8, 4 + 18},
    };
    for (const auto& c : cases) {
        // The 4 is the leftmost column. In these cases the window moves right by half of what the
        // width lacks to 44: width 20 gives (44 - 20) / 2 = 12, width 8 gives 18, and widths 44
        // and 45 stay at 4.
        const SearchInput in = search_input(c.field, 4, c.century);
        EXPECT_EQ(in.picture, c.picture) << c.field.name << c.field.length;
        EXPECT_EQ(in.width, c.width) << c.field.name << c.field.length;
        EXPECT_EQ(in.left, c.left) << c.field.name << c.field.length;
        EXPECT_EQ(in.right(), c.left + c.width + 20);
    }
}

TEST(SearchRules, TheFieldListWindowStaysOnTheScreen) {
    struct Case {
        int s2;
        bool relation;
        int left, right;
    } cases[] = {
        {39, false, 34, 72},  // fits as it is
        {39, true, 32, 79},   // the combined list moves left by 2
        {46, false, 41, 79},  // just fits
        {50, false, 41, 79},
    };
    for (const Case& c : cases) {
        SearchListGeometry g;
        g.s2 = c.s2;
        g.relation = c.relation;
        // Must follow both assignments, as the shift depends on them. With s2 = 46 the edges are
        // 41 and 79; s2 = 50 would reach 83 and is pulled back by 4 to the same place.
        g.keep_on_screen();
        EXPECT_EQ(g.left(), c.left) << c.s2 << " " << c.relation;
        EXPECT_EQ(g.right(), c.right) << c.s2 << " " << c.relation;
        EXPECT_LE(g.list_right(), 78);
    }
}

TEST(SearchRules, ContinuationConditions) {
    // The entry is padded to the given length inside the quotes, here five letters plus three
    // blanks, while the blanks after the field name are dropped.
    EXPECT_EQ(index_continuation("NAME      ", 'C', "Huber", 8), "NAME = 'Huber   '");
    // Numbers are padded as well, but stay unquoted.
    EXPECT_EQ(index_continuation("BETRAG", 'N', "12", 4), "BETRAG = 12  ");
    EXPECT_EQ(index_continuation("DATUM", 'D', "01.05.2020", 10), "DATUM = CTOD('01.05.2020')");
    EXPECT_EQ(phonetic_continuation("NAME ", "M600"), "SOUNDEX(NAME) = \"M600\"");
    EXPECT_EQ(search_quote('C'), "'");
    EXPECT_EQ(search_quote('D'), "'");
    EXPECT_EQ(search_quote('N'), "");
    for (char t : {'C', 'N', 'D'}) EXPECT_TRUE(search_selectable(t, false)) << t;
    for (char t : {'L', 'M'}) EXPECT_FALSE(search_selectable(t, false)) << t;
    EXPECT_TRUE(search_selectable('C', true));
    // With the flag set, a numeric field that was selectable above is turned down.
    EXPECT_FALSE(search_selectable('N', true));
}

TEST(SearchRules, ResultFieldOfTheRelatedTableGetsAnUnderscore) {
    EXPECT_EQ(result_field_name("NAME"), "NAME");
    // The alias and its arrow are dropped; the underscore alone marks the other table.
    EXPECT_EQ(result_field_name("ORTE->PLZ"), "_PLZ");
}

TEST(SearchRules, ResultStructureUnderARelationKeepsEveryFieldInItsOwnColumn) {
    struct Case {
        std::vector<RelField> combined;
        std::vector<std::string> names;
    };
    auto parent = [](const char* n) { return RelField{n, 'C', 5, 0, false, n}; };
    // The qualified name comes first and the bare one last; the expected column names are built
    // from the bare one.
    auto child = [](const std::string& f) { return RelField{"Kunden->" + f, 'N', 6, 2, true, f}; };
    // In the last case "_NAME" is shorter than ten letters, so the digit is appended and nothing
    // is cut.
    const Case cases[] = {
        // Plain: the parent's names, "_" + the child's.
        {{parent("Kundnr"), parent("Name"), child("Name"), child("Ort")}, {"KUNDNR", "NAME", "_NAME", "_ORT"}},
        // "_" + a ten-letter name is cut to ten; a second one cut alike gets
        // a digit in place of its last character.
        {{child("Strassenna"), child("Strassennr")}, {"_STRASSENN", "_STRASSEN1"}},
        // A parent field already named "_NAME".
        {{parent("_name"), child("Name")}, {"_NAME", "_NAME1"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        const auto structure = result_structure(c.combined);
        // Type, length and decimals must pass through unchanged and in the same order; only names
        // may differ. A result with too few fields would pass this loop and fail at the comparison
        // of the names.
        for (std::size_t i = 0; i < structure.size(); ++i) {
            names.push_back(structure[i].name);
            EXPECT_EQ(structure[i].type, c.combined[i].type);
            EXPECT_EQ(structure[i].length, c.combined[i].length);
            EXPECT_EQ(structure[i].decimals, c.combined[i].decimals);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST(SearchRules, FreeColumnNameNumbersEveryClash) {
    std::vector<std::string> taken;
    // Captures the list by reference, so each name pushed below is already taken for the next
    // call.
    auto in_use = [&](const std::string& n) { return std::find(taken.begin(), taken.end(), n) != taken.end(); };
    for (int i = 0; i < 11; ++i) taken.push_back(free_column_name("ABCDEFGHIJK", in_use));
    EXPECT_EQ(taken[0], "ABCDEFGHIJ");
    EXPECT_EQ(taken[1], "ABCDEFGHI1");
    EXPECT_EQ(taken[9], "ABCDEFGHI9");
    // The tenth clash needs two digits, so two letters give way and the name keeps its ten
    // characters.
    EXPECT_EQ(taken[10], "ABCDEFGH10");
    EXPECT_EQ(free_column_name("ORT", in_use), "ORT");
}

TEST(SearchRules, ReplaceLineVerdicts) {
    using V = ReplaceVerdict;
    using L = ReplaceLine;
    // Enter is judged by line: a missing field is reported even when a value is present, blanks
    // count as empty, and only the restriction line with both entries filled gives the replace
    // verdict.
    struct Case {
        int key;
        L line;
        const char *field, *value;
        V want;
    } cases[] = {
        {key::up, L::restriction, "", "", V::accept},
        {key::esc, L::value, "NAME", "", V::end_read},
        {key::down, L::field, "NAME", "", V::refuse},
        {key::enter, L::field, "  ", "", V::no_field},
        {key::enter, L::restriction, "", "1", V::no_field},
        {key::enter, L::field, "NAME", "", V::accept},
        {key::enter, L::value, "NAME", " ", V::no_value},
        {key::enter, L::value, "NAME", "1", V::accept},
        {key::enter, L::restriction, "NAME", "", V::accept},
        {key::enter, L::restriction, "NAME", "1", V::replace},
    };
    for (const auto& c : cases)
        EXPECT_EQ(replace_verdict(c.key, c.line, c.field, c.value), c.want)
            << c.key << " " << static_cast<int>(c.line) << " '" << c.field << "' '" << c.value << "'";
}
