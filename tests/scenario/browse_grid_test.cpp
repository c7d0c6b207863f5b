// The table browser as a user drives it: layout, empty table, both ends,
// delete and recall, the column searches, read-only browse, Ins under an
// index, memo editing.
#include <gtest/gtest.h>

#include <vector>

#include "browse/browser.h"
#include "browse/memo_editor.h"
#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

struct Row {
    const char* name;
    double betrag;
};

// NAMEN.DBF: NAME C 20, BETRAG N 8 2, with the given rows.
void make_names(App& app, const std::vector<Row>& rows) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("NAMEN.DBF", {{"NAME", 'C', 20, 0, 0}, {"BETRAG", 'N', 8, 2, 0}});
    usenet(app, "NAMEN.DBF", true);
    for (const Row& r : rows) {
        appendnet(app);
        ws.current().put("NAME", xb::Value::chr(r.name));
        ws.current().put("BETRAG", xb::Value::number(r.betrag, 8, 2));
    }
    ws.current().go_top();
}

const std::vector<Row> kNames = {{"Hausmeister Krause", 10}, {"Bauer", 20}, {"Koch", 30},
                                 {"Bauernhof Lange", 40}, {"Wagner", 50}};

// The menu browser on NAMEN.DBF; *after receives the table state when the
// browse has ended.
struct After {
    long recno = 0, lastrec = 0;
    std::vector<bool> deleted;
    std::vector<std::string> names;
};

void browse_names(Scenario& s, After* after, const std::vector<Row>& rows = kNames, bool edit = true,
                  bool with_index = false) {
    start_after_init(s, [=](App& app) {
        make_names(app, rows);
        app.globals().dateiname = "NAMEN.DBF";
        if (with_index) {
            index_on(app, "NAME", "NAMEN");
            workspace(app).current().go_top();
        }
        MenuContext menu;
        if (edit) {
            proz2_1(app, menu);
        } else {
            dbfbrowse(app, 6, 5, 19, 77, app.globals()._fnwin, false, true);
        }
        xb::WorkArea& a = workspace(app).current();
        after->recno = static_cast<long>(a.recno());
        after->lastrec = static_cast<long>(a.lastrec());
        for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
            a.go_to(r);
            after->deleted.push_back(a.deleted());
            after->names.push_back(a.get("NAME").text());
        }
    });
}

bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

TEST(BrowseGrid, LayoutOfTheMenuBrowser) {
    Scenario s;
    After after;
    browse_names(s, &after);
    EXPECT_EQ(s.char_at(5, 3), 254) << s.dump();
    EXPECT_EQ(s.column_of(6, "DATEI: NAMEN.DBF"), 5);
    EXPECT_EQ(s.char_at(9, 3), 0xC6);  // ╞
    EXPECT_EQ(s.column_of(19, "<EINFG>"), 8);
    EXPECT_EQ(s.column_of(19, "<ENTF>"), 31);
    EXPECT_EQ(s.column_of(19, "<ALT+S>/<S>"), 53);
    EXPECT_EQ(s.char_at(20, 74), 17);  // ◄
    EXPECT_EQ(s.char_at(20, 75), 16);  // ►
    EXPECT_EQ(s.char_at(18, 74), 0xC1);  // ┴
    EXPECT_EQ(s.attr_at(21, 10), 8);     // shadow row
    EXPECT_EQ(s.column_of(8, "Name"), 4);  // heading, first letter upper case
    EXPECT_NE(s.row_text(10).find("Hausmeister Krause"), std::string::npos);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 1◄──►Anzahl: 5◄──"), 6);
    EXPECT_EQ(s.char_at(10, 75), 30);  // ▲ on the top cell
    EXPECT_EQ(s.char_at(11, 75), 18);  // thumb: 10 + INT(1/5 * 7 + 0.5)
    EXPECT_EQ(s.char_at(12, 75), 177);
    EXPECT_EQ(s.char_at(17, 75), 31);  // ▼ on the bottom cell
    s.press(key::ctrl_pgdn);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 5◄──►Anzahl: 5◄──"), 6) << s.dump();
    EXPECT_EQ(s.char_at(17, 75), 18);  // thumb at the bottom
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 5);
}

TEST(BrowseGrid, EmptyTableStartsWithAnAppendedRecordInEntry) {
    Scenario s;
    After after;
    browse_names(s, &after, {});
    EXPECT_NE(s.row_text(6).find("<ANFÜGEN>"), std::string::npos) << s.dump();
    EXPECT_TRUE(s.cursor_visible());
    EXPECT_EQ(s.cursor_row(), 10);
    s.type("Neumann");
    s.press(key::enter);  // stored; the next column opens at once
    EXPECT_TRUE(s.cursor_visible());
    s.type("12.5");
    s.press(key::enter);
    s.press(key::esc);
    s.wait_exit();
    ASSERT_EQ(after.lastrec, 1);
    EXPECT_EQ(after.names[0].substr(0, 7), "Neumann");
}

TEST(BrowseGrid, UpOnTheFirstRecordShowsBofForOneSecond) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.pause_timed_waits(true);
    s.press(key::up);
    EXPECT_EQ(s.column_of(6, "     <BOF>"), 65) << s.dump();
    EXPECT_EQ(s.char_at(10, 75), 31);  // the flipped arrow on the top cell
    EXPECT_TRUE(has_tone(s, 100, 2));
    s.release_timed_wait();
    s.pause_timed_waits(false);
    EXPECT_EQ(s.row_text(6).find("<BOF>"), std::string::npos) << s.dump();
    s.press(key::ctrl_pgdn);
    s.pause_timed_waits(true);
    s.press(key::down);
    EXPECT_EQ(s.column_of(6, "     <EOF>"), 65) << s.dump();
    EXPECT_EQ(s.char_at(17, 75), 30);
    s.release_timed_wait();
    s.pause_timed_waits(false);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 5);
}

TEST(BrowseGrid, DelAsksThenMarksAndDelOnAMarkedRecordRecalls) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.press(key::down);  // record 2
    s.press(key::del);
    EXPECT_NE(s.row_of("Wollen Sie den aktuellen Datensatz wirklich löschen?"), -1) << s.dump();
    s.type("j");          // marked, the pointer moves on to record 3
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 3◄"), 6) << s.dump();
    s.press(key::up);
    EXPECT_NE(s.row_text(6).find("<GELÖSCHT>"), std::string::npos) << s.dump();
    s.press(key::up);
    s.press(key::down);   // back on record 2
    s.press(key::del);    // recalled at once, no question
    EXPECT_EQ(s.row_of("wirklich löschen"), -1) << s.dump();
    s.press(key::down);
    s.press(key::del);    // record 4 ... answered Nein
    s.type("n");
    s.press(key::esc);
    s.wait_exit();
    ASSERT_EQ(after.deleted.size(), 5u);
    EXPECT_EQ(after.deleted, (std::vector<bool>{false, false, false, false, false}));
}

TEST(BrowseGrid, AltSFromTheLastRecordFindsTheFirstInTheSecondPass) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.press(key::ctrl_pgdn);
    s.press(key::alt_s);
    EXPECT_NE(s.row_of("Gesuchter String:"), -1) << s.dump();
    s.type("MEISTER");
    s.press(key::enter);
    EXPECT_NE(s.row_of("war erfolglos! Soll nun die Suche am Anfang der"), -1) << s.dump();
    EXPECT_TRUE(has_tone(s, 100, 3));
    s.type("j");
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 1◄"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 1);
}

TEST(BrowseGrid, FailedSearchAndAbbrechenReturnsToThePassStart) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.press(key::down);
    s.press(key::down);  // record 3
    s.type("s");
    s.type("Niemand");
    s.press(key::enter);
    EXPECT_NE(s.row_of("war erfolglos!"), -1) << s.dump();
    s.type("a");
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 3◄"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 3);
}

// The S search trims the entry: a prefix search on the field's content.
TEST(BrowseGrid, SSearchIsAPrefixSearch) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.type("S");
    s.type("Bauer");
    s.press(key::enter);  // Bauer (2) from record 1 on
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄"), 6) << s.dump();
    s.type("s");
    s.type("Bauer");
    s.press(key::enter);  // the next one after 2: Bauernhof Lange (4)
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 4◄"), 6) << s.dump();
    s.press(key::right);  // BETRAG column
    s.type("s");
    EXPECT_NE(s.row_of("Gesuchte Zahl:"), -1) << s.dump();
    s.type("20");
    s.press(key::enter);
    EXPECT_NE(s.row_of("war erfolglos!"), -1) << s.dump();  // 20 is behind record 4
    s.type("j");
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
}

TEST(BrowseGrid, ReadOnlyBrowseIgnoresInsDelAndEnterButSearches) {
    Scenario s;
    After after;
    browse_names(s, &after, kNames, false);
    s.press(key::ins);
    s.press(key::del);
    s.press(key::enter);
    EXPECT_EQ(s.row_of("wirklich löschen"), -1) << s.dump();
    EXPECT_EQ(s.row_of("<ANFÜGEN>"), -1);
    s.press(key::alt_s);
    s.type("koch");
    s.press(key::enter);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 3◄"), 8) << s.dump();
    s.press(key::alt_m);  // works read-only too: NAME is no memo field
    EXPECT_NE(s.row_of("Das aktuelle Feld ist kein Memofeld!"), -1) << s.dump();
    s.press(key::enter);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.lastrec, 5);
    EXPECT_EQ(after.deleted, (std::vector<bool>(5, false)));
}

TEST(BrowseGrid, InsUnderAnIndexKeepsTheNewRecordCurrent) {
    Scenario s;
    After after;
    browse_names(s, &after, kNames, true, true);
    s.press(key::down);
    s.press(key::ins);
    EXPECT_NE(s.row_text(6).find("<ANFÜGEN>"), std::string::npos) << s.dump();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 6◄──►Anzahl: 6◄──"), 6) << s.dump();
    s.type("Zander");
    s.press(key::enter);
    s.press(key::esc);  // leave the second cell unchanged
    s.press(key::esc);
    s.wait_exit();
    ASSERT_EQ(after.lastrec, 6);
    EXPECT_EQ(after.names[5].substr(0, 6), "Zander");
}

TEST(BrowseGrid, AltMEditsAMemoField) {
    Scenario s({"MEMOS.DBF", "MEMOS.DBT"});
    std::string memo_after;
    start_after_init(s, [&](App& app) {
        usenet(app, "MEMOS.DBF", true);
        app.globals().dateiname = "MEMOS.DBF";
        MenuContext menu;
        proz2_1(app, menu);
        xb::WorkArea& a = workspace(app).current();
        a.go_to(1);
        memo_after = a.memo(a.field_index("NOTES"));
    });
    s.press(key::right);
    s.press(key::right);  // NOTES
    s.press(key::alt_m);
    EXPECT_EQ(s.column_of(7, "Memofeldbearbeitung"), 13) << s.dump();
    EXPECT_EQ(s.column_of(7, "Ins"), 64);
    EXPECT_EQ(s.column_of(7, "Se.:1───Ze.:1───Sp.:1"), 39) << s.dump();
    s.type("Neu: ");
    s.press(key::esc);
    EXPECT_NE(s.row_of("Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"), -1) << s.dump();
    s.type("s");
    EXPECT_EQ(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(memo_after.substr(0, 5), "Neu: ");
}

// A table whose field name holds "ß" (byte 225) is refused before drawing.
TEST(BrowseGrid, FieldNameWithSharpSIsRefused) {
    Scenario s;
    std::string dbf(32, '\0');
    dbf[0] = 3;
    dbf[1] = 125;
    dbf[2] = 1;
    dbf[3] = 1;
    dbf[8] = 65;  // header length 32 + 32 + 1
    dbf[10] = 11; // record length 1 + 10
    std::string field(32, '\0');
    const char name[] = "STRA\xE1" "E";
    for (std::size_t i = 0; i + 1 < sizeof name; ++i) field[i] = name[i];
    field[11] = 'C';
    field[16] = 10;
    s.write_file("STRASSE.DBF", dbf + field + "\x0D\x1A");
    bool result = true;
    start_after_init(s, [&](App& app) {
        usenet(app, "STRASSE.DBF", true);
        result = dbfbrowse(app, 5, 3, 21, 77, app.globals()._fnwin, true, true);
    });
    EXPECT_NE(s.row_of("Die aktuelle Tabelle besitzt einen nicht gültigen"), -1) << s.dump();
    EXPECT_NE(s.row_of("Feldnamen (STRAßE). Ändern Sie das 'ß' in"), -1);
    EXPECT_EQ(s.row_of("DATEI:"), -1);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_FALSE(result);
}

TEST(BrowseGrid, MouseRowsScrollBarAndCloseBox) {
    Scenario s;
    s.set_mouse(true);
    After after;
    std::vector<Row> many;
    static const char* const names[] = {"A1", "A2", "A3", "A4", "A5", "A6", "A7", "A8", "A9", "A10",
                                        "A11", "A12", "A13", "A14", "A15", "A16", "A17", "A18", "A19", "A20"};
    for (int i = 0; i < 20; ++i) many.push_back({names[i], static_cast<double>(i)});
    browse_names(s, &after, many);
    s.click(13, 20);  // fourth data row: record 4
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 4◄"), 6) << s.dump();
    s.click(17, 75);  // bottom cell of the scroll bar: one record on
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 5◄"), 6) << s.dump();
    s.click(14, 75);  // between: INT((14 - 10) / 7 * 20) + 1 = 12
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 12◄"), 6) << s.dump();
    s.click(10, 75);  // top cell: one record back
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 11◄"), 6) << s.dump();
    s.click(5, 3);    // the close box ends the browse
    s.wait_exit();
    EXPECT_EQ(after.recno, 11);
}

// In a cell entry the close box puts two Escs: the entry ends unchanged and
// the browse ends too.
TEST(BrowseGrid, CloseBoxDuringACellEntryEndsEntryAndBrowse) {
    Scenario s;
    s.set_mouse(true);
    After after;
    browse_names(s, &after);
    s.press(key::enter);
    EXPECT_TRUE(s.cursor_visible()) << s.dump();
    s.type("Xaver");
    s.click(5, 3);
    s.wait_exit();
    ASSERT_EQ(after.names.size(), 5u);
    EXPECT_EQ(after.names[0].substr(0, 18), "Hausmeister Krause");
}

TEST(BrowseGrid, FilteredCountOnlyWhileAFilterIsOn) {
    Scenario s;
    start_after_init(s, [](App& app) {
        make_names(app, kNames);
        workspace(app).current().set_filter("BETRAG > 15");
        app.globals()._filteron = true;
        app.globals()._anzfilter = 4;
        MenuContext menu;
        proz2_1(app, menu);
        workspace(app).current().set_filter("");
        app.globals()._filteron = false;
        proz2_1(app, menu);
    });
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄──►Anzahl: 5◄──►Gefilterte Anzahl: 4◄──"), 6) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 1◄──►Anzahl: 5◄────"), 6) << s.dump();
    EXPECT_EQ(s.row_of("Gefilterte"), -1);
    s.press(key::esc);
    s.wait_exit();
}

TEST(BrowseGrid, FromTheMenuAfterOpeningATable) {
    Scenario s({"TYPES.DBF"});
    start_program(s);
    s.press(key::enter);  // Öffnen
    s.press(key::enter);  // TYPES.DBF
    s.press(key::right);  // Bearbeiten
    s.press(key::enter);  // Browsemodus
    EXPECT_EQ(s.column_of(6, "DATEI: TYPES.DBF"), 5) << s.dump();
    EXPECT_NE(s.row_text(18).find("Abs.Pos.: 1"), std::string::npos);
    s.press(key::esc);
    EXPECT_EQ(s.row_of("DATEI: TYPES.DBF"), -1) << s.dump();
    EXPECT_FALSE(s.finished());
}

// After Ins every stored cell opens the next column; Esc skips a column and
// the sequence goes on; the last column ends it.
TEST(BrowseGrid, FieldSequenceAfterInsSkipsAColumnOnEsc) {
    Scenario s({"TYPES.DBF"});
    std::vector<std::string> last;
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        MenuContext menu;
        proz2_1(app, menu);
        xb::WorkArea& a = workspace(app).current();
        a.go_to(a.lastrec());
        for (int i = 0; i < a.field_count(); ++i) {
            xb::Value v = a.get(i);
            last.push_back(v.type() == xb::Type::N ? std::to_string(v.number_value()) : v.is_text() ? v.text() : "");
        }
    });
    s.press(key::ins);
    s.type("Zuletzt");
    s.press(key::enter);  // NAME stored: QTY opens
    EXPECT_TRUE(s.cursor_visible()) << s.dump();
    s.press(key::esc);    // QTY skipped: PRICE opens
    EXPECT_TRUE(s.cursor_visible()) << s.dump();
    s.type("7.5");
    s.press(key::enter);  // PRICE stored: RATE opens
    s.press(key::enter);  // RATE unchanged: BORN opens
    s.press(key::enter);  // BORN unchanged: ACTIVE opens
    s.press(key::enter);  // the last column ends the sequence
    EXPECT_FALSE(s.cursor_visible()) << s.dump();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 8◄──►Anzahl: 8◄──"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    ASSERT_EQ(last.size(), 6u);
    EXPECT_EQ(last[0].substr(0, 7), "Zuletzt");
    EXPECT_EQ(last[1], std::to_string(0.0));
    EXPECT_EQ(last[2], std::to_string(7.5));
}

TEST(BrowseMemo, NichtSpeichernAndF2LeaveTheFieldUnchanged) {
    for (int way : {0, 1}) {
        Scenario s({"MEMOS.DBF", "MEMOS.DBT"});
        std::string before, after;
        start_after_init(s, [&](App& app) {
            usenet(app, "MEMOS.DBF", true);
            xb::WorkArea& a = workspace(app).current();
            a.go_to(1);
            before = a.memo(a.field_index("NOTES"));
            _lookmemo(app, "NOTES");
            after = a.memo(a.field_index("NOTES"));
        });
        s.type("xyz");
        if (way == 0) {
            s.press(key::esc);
            s.type("n");
        } else {
            s.press(key::f2);
        }
        s.wait_exit();
        EXPECT_EQ(after, before) << way;
    }
}


// A read-only browse of an empty table appends nothing: mode 3 shows the
// status and "<EOF>", Ins, Del and Enter do nothing.
TEST(BrowseGrid, ReadOnlyEmptyTableShowsEofAndAppendsNothing) {
    Scenario s;
    After after;
    browse_names(s, &after, {}, false);
    // Window (6, 5, 19, 77) without hints: marker at (7, 65), status from (18, 8).
    EXPECT_EQ(s.column_of(7, "     <EOF>"), 65) << s.dump();
    EXPECT_NE(s.row_text(18).find("Anzahl: 0"), std::string::npos) << s.dump();
    EXPECT_EQ(s.char_at(11, 75), 18);  // the thumb on the first data row
    s.press(key::ins);
    s.press(key::del);
    s.press(key::enter);
    EXPECT_EQ(s.row_of("<ANFÜGEN>"), -1) << s.dump();
    EXPECT_FALSE(s.cursor_visible());
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.lastrec, 0);
}

// The two triangles on the bottom frame scroll the columns: the search
// prompt shows which column is current.
TEST(BrowseGrid, TrianglesMoveBetweenColumns) {
    Scenario s;
    s.set_mouse(true);
    After after;
    browse_names(s, &after);
    s.click(20, 75);  // ► : BETRAG
    s.type("s");
    EXPECT_NE(s.row_of("Gesuchte Zahl:"), -1) << s.dump();
    s.press(key::esc);
    s.click(20, 74);  // ◄ : NAME
    s.type("s");
    EXPECT_NE(s.row_of("Gesuchter String:"), -1) << s.dump();
    s.press(key::esc);
    s.press(key::esc);
    s.wait_exit();
}

// Colours: the hint keys in the key colour, their texts in the text
// colour, the scroll bar in "W/N", the status text in the window colour.
TEST(BrowseGrid, ColoursOfHintsScrollBarAndStatus) {
    Scenario s;
    s.set_color(true);
    std::uint8_t key_attr = 0, text_attr = 0, wn = 0;
    start_after_init(s, [&](App& app) {
        make_names(app, kNames);
        key_attr = app.console().attr_of(app.globals()._fbrowse);
        text_attr = app.console().attr_of(app.globals()._fnwin);
        wn = app.console().attr_of("W/N");
        MenuContext menu;
        proz2_1(app, menu);
    });
    ASSERT_EQ(s.column_of(19, "<EINFG>-Satz einf."), 8) << s.dump();
    EXPECT_NE(key_attr, text_attr);  // the test below needs two colours
    EXPECT_EQ(s.attr_at(19, 8), key_attr);
    EXPECT_EQ(s.attr_at(19, 14), key_attr);   // ">" of "<EINFG>"
    EXPECT_EQ(s.attr_at(19, 15), text_attr);  // "-" right behind it
    EXPECT_EQ(s.attr_at(19, 53), key_attr);
    EXPECT_EQ(s.attr_at(12, 75), wn);
    EXPECT_EQ(s.attr_at(10, 75), wn);
    EXPECT_EQ(s.attr_at(18, 7), text_attr);
    s.press(key::esc);
    s.wait_exit();
}

// The memo editor's frame: the ruler, the Ins display toggled by Ins,
// "Abbrechen" going back to editing, the close box acting as Esc.
TEST(BrowseMemo, RulerInsDisplayAbbrechenAndCloseBox) {
    Scenario s({"MEMOS.DBF", "MEMOS.DBT"});
    s.set_mouse(true);
    std::string before, after;
    start_after_init(s, [&](App& app) {
        usenet(app, "MEMOS.DBF", true);
        xb::WorkArea& a = workspace(app).current();
        a.go_to(1);
        before = a.memo(a.field_index("NOTES"));
        _lookmemo(app, "NOTES");
        after = a.memo(a.field_index("NOTES"));
    });
    EXPECT_EQ(s.column_of(18, "[∙∙∙∙■∙∙∙∙1∙∙∙∙■∙∙∙∙2"), 11) << s.dump();
    EXPECT_EQ(s.char_at(18, 67), ']');  // 56 ruler characters, then "]"
    EXPECT_EQ(s.char_at(18, 61), '5');   // over text column 50
    EXPECT_EQ(s.char_at(18, 66), 0xFE);  // the square over text column 55
    s.press(key::ins);
    EXPECT_EQ(s.column_of(7, "Ins"), -1) << s.dump();
    EXPECT_EQ(s.char_at(7, 64), 0xC4);  // blanked with the frame line
    s.press(key::ins);
    EXPECT_EQ(s.column_of(7, "Ins"), 64) << s.dump();
    s.type("abc");
    EXPECT_NE(s.row_text(7).find("Sp.:4"), std::string::npos) << s.dump();
    s.press(key::esc);
    ASSERT_NE(s.row_of("Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"), -1) << s.dump();
    s.type("a");  // Abbrechen: editing goes on
    EXPECT_EQ(s.row_of("Wollen Sie wirklich"), -1) << s.dump();
    EXPECT_EQ(s.column_of(7, "Memofeldbearbeitung"), 13);
    s.click(7, 10);  // the close box: Esc
    EXPECT_NE(s.row_of("Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"), -1) << s.dump();
    s.type("n");
    s.wait_exit();
    EXPECT_EQ(after, before);
}


// On a short table the upper part of the scroll bar gives a target of 0:
// the pointer goes to the first record, never past the last.
TEST(BrowseGrid, ScrollBarClickOnAShortTableStaysOnARecord) {
    Scenario s;
    s.set_mouse(true);
    After after;
    browse_names(s, &after);
    s.press(key::ctrl_pgdn);
    s.click(11, 75);  // INT(1 / 7 * 5) = 0: the first record
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 1◄"), 6) << s.dump();
    s.click(14, 75);  // INT(4 / 7 * 5) + 1 = 3
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 3◄"), 6) << s.dump();
    s.click(16, 75);  // INT(6 / 7 * 5) + 1 = 5
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 5◄"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 5);
}


// During a cell entry Up ends the entry (and is used up by it); afterwards
// Up moves the grid again, as the bindings are gone.
TEST(BrowseGrid, UpEndsACellEntryAndIsFreeAfterwards) {
    Scenario s;
    After after;
    browse_names(s, &after);
    s.press(key::down);   // record 2
    s.press(key::enter);  // cell entry
    ASSERT_TRUE(s.cursor_visible()) << s.dump();
    s.press(key::up);
    EXPECT_FALSE(s.cursor_visible()) << s.dump();
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 2◄"), 6) << s.dump();
    s.press(key::up);
    EXPECT_EQ(s.column_of(18, "►Abs.Pos.: 1◄"), 6) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(after.recno, 1);
}


// The search window has its own close box; once it is gone the browser's
// close box is the target again, also for a cell entry.
TEST(BrowseGrid, AfterASearchTheCloseBoxOfTheBrowserCountsAgain) {
    Scenario s;
    s.set_mouse(true);
    After after;
    browse_names(s, &after);
    s.type("s");
    ASSERT_NE(s.row_of("Gesuchter String:"), -1) << s.dump();
    s.press(key::esc);
    s.press(key::enter);  // cell entry on record 1
    ASSERT_TRUE(s.cursor_visible()) << s.dump();
    s.type("Xaver");
    s.click(5, 3);  // two Escs: the entry ends unchanged, then the browse
    s.wait_exit();
    ASSERT_EQ(after.names.size(), 5u);
    EXPECT_EQ(after.names[0].substr(0, 18), "Hausmeister Krause");
}

}  // namespace
