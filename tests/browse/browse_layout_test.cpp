// Geometry and texts of the table browser.
#include <gtest/gtest.h>

#include "browse/browse_layout.h"
#include "browse/memo_editor.h"
#include "runtime/value/cp437.h"
#include "tables/structure_text.h"

using namespace karteo;
using namespace xb::literals;

namespace {

// With hints the grid's lower frame lies three rows above the bottom: 21 gives 18. That leaves row
// 19 for the hints and row 20 for the triangles, while the data ends at 17, just above the status
// row.
TEST(BrowseLayout, MenuBrowserWithHints) {
    BrowseLayout g = browse_layout(5, 3, 21, 77, true);
    EXPECT_EQ(g.grid_bottom_frame, 18);
    EXPECT_EQ(g.zlo, 8);
    EXPECT_EQ(g.slo, 4);
    EXPECT_EQ(g.zru, 17);
    EXPECT_EQ(g.sru, 73);
    EXPECT_EQ(g.first_data_row(), 10);
    EXPECT_EQ(g.scroll_col(), 75);
    EXPECT_EQ(g.marker_row(), 6);
    EXPECT_EQ(g.marker_col(), 65);
    EXPECT_EQ(g.status_row(), 18);
    EXPECT_EQ(g.status_col(), 6);
    EXPECT_EQ(g.title_row(), 6);
    EXPECT_EQ(g.title_col(), 5);
    EXPECT_EQ(g.hint_row(), 19);
    EXPECT_EQ(g.triangle_row(), 20);
    EXPECT_EQ(g.left_triangle_col(), 74);
    EXPECT_EQ(g.right_triangle_col(), 75);
    EXPECT_EQ(g.close_row(), 5);
    EXPECT_EQ(g.close_col(), 3);
}

// Without hints only one row lies between status row and bottom, so a bottom of 19 reaches the
// same rows 17 and 18 as 21 does with hints.
TEST(BrowseLayout, ResultBrowserWithoutHints) {
    BrowseLayout g = browse_layout(6, 5, 19, 77, false);
    EXPECT_EQ(g.zru, 17);
    EXPECT_EQ(g.status_row(), 18);
}

// The thumb's offset is the record's share of the table times the span, rounded: record 1 of 1000
// gives 0.007 + 0.5, cut to 0, and so row 10.
TEST(BrowseThumb, Rows) {
    // Data rows 10..17: span 7.
    EXPECT_EQ(thumb_row(1, 1000, 8, 17), 10);
    EXPECT_EQ(thumb_row(1000, 1000, 8, 17), 17);
    EXPECT_EQ(thumb_row(500, 1000, 8, 17), 14);  // 0.5 * 7 + 0.5 = 4
    EXPECT_EQ(thumb_row(1001, 1000, 8, 17), 17); // phantom record capped
    EXPECT_EQ(thumb_row(1, 0, 8, 17), 10);       // empty table
    // The way back from row to record: row 14 lies 4 of 7 rows down, and 4 / 7 of 700 is 400.
    EXPECT_EQ(scroll_click_record(14, 8, 17, 700), 400);
}

// The literals are split after \x10 because the "A" that follows is a hex digit and would
// otherwise be read as part of the escape.
TEST(BrowseStatus, Text) {
    EXPECT_EQ(browse_status_text(3, 12, false, 0),
              "\x10" "Abs.Pos.: 3\x11\xC4\xC4\x10" "Anzahl: 12\x11\xC4\xC4");
    EXPECT_EQ(browse_status_text(3, 12, true, 5),
              "\x10" "Abs.Pos.: 3\x11\xC4\xC4\x10" "Anzahl: 12\x11\xC4\xC4"
              "\x10" "Gefilterte Anzahl: 5\x11\xC4\xC4");
}

TEST(BrowseSearch, Setup) {
    // w = _SRU - _SLO - 34 = 73 - 4 - 34 = 35 in the menu browser.
    SearchSetup c = search_setup('C', 20, 0, 35);
    EXPECT_EQ(c.picture, "@KS20");
    EXPECT_EQ(c.width, 43);
    // The input field is cut to the 35 columns available and scrolls inside them (@S). The box
    // follows the visible width: 23 + 20 = 43 for the short field, 23 + 35 = 58 here.
    SearchSetup wide = search_setup('C', 60, 0, 35);
    EXPECT_EQ(wide.picture, "@KS35");
    EXPECT_EQ(wide.width, 58);
    SearchSetup n = search_setup('N', 8, 2, 35);
    // The picture's 8 characters include the point: five digits, the point and two decimals.
    EXPECT_EQ(n.picture, "99999.99");
    EXPECT_EQ(n.width, 28);
    EXPECT_EQ(search_setup('N', 5, 0, 35).picture, "99999");
    EXPECT_EQ(search_setup('D', 8, 0, 35).width, 34);
    EXPECT_EQ(search_setup('L', 1, 0, 35).width, 22);
    EXPECT_EQ(search_setup('L', 1, 0, 35).prompt, "Gesuchter Wert: ");
    EXPECT_FALSE(search_setup('M', 10, 0, 35).searchable);
}

TEST(BrowseCells, PictureAndHeading) {
    EXPECT_EQ(cell_picture('C', 30, "", 70), "@KS30");
    EXPECT_EQ(cell_picture('C', 120, "", 70), "@KS70");
    // The decimals come from the sample value's text: two digits after the point in "   12.50"
    // give two in the picture.
    EXPECT_EQ(cell_picture('N', 8, "   12.50", 70), "99999.99");
    EXPECT_EQ(cell_picture('N', 5, "   12", 70), "99999");
    EXPECT_EQ(cell_picture('D', 8, "", 70), "");
    EXPECT_EQ(browse_heading("KUNDNR"), "Kundnr");
    EXPECT_EQ(browse_heading("plz_ort"), "Plz_ort");
}

TEST(StructureText, LinesAndPreview) {
    EXPECT_EQ(structure_line({"NAME", 'C', 30, 0}), "NAME           C     30     0  ");
    EXPECT_EQ(structure_line({"BETRAG", 'N', 10, 2}, 19), "BETRAG                  N     10     2  ");

    std::vector<FieldDesc> one{{"A", 'C', 5, 0}};
    auto t = preview_texts(one, 1);
    EXPECT_EQ(t[0], (PreviewText{1, 2, "1 Feld"}));
    EXPECT_EQ(t[1], (PreviewText{1, 16, "  1 Satz"}));
    EXPECT_EQ(preview_texts(one, 0)[1], (PreviewText{1, 13, "        Leer"}));
    // Several records take the plural; \x84 is the "ä" of code page 437.
    EXPECT_EQ(preview_texts(one, 1234)[1], (PreviewText{1, 16, "1234 S\x84tze"}));

    std::vector<FieldDesc> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back({"F" + std::to_string(i), 'N', 5, 1});
    auto w = preview_texts(twelve, 3);
    EXPECT_EQ(w[0], (PreviewText{13, 2, "Zusatzfelder..."}));
    EXPECT_EQ(w[1], (PreviewText{1, 2, "12 Felder"}));
    // Ten of the twelve fields are shown with four texts each, which makes 40. The other three are
    // the note on further fields, the field count and the record count.
    EXPECT_EQ(w.size(), 3u + 40u);
    EXPECT_EQ(w.back(), (PreviewText{12, 21, "   1"}));
}

TEST(EditorPosition, PagesOf68Lines) {
    struct { int line, page, in_page; } cases[] = {
        {1, 1, 1}, {68, 1, 68}, {69, 2, 1}, {136, 2, 68}, {137, 3, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(editor_page(c.line), c.page) << c.line;
        EXPECT_EQ(editor_page_line(c.line), c.in_page) << c.line;
    }
}

}  // namespace
