// DBEDIT on the headless console over real tables: the modes a user
// function sees for key sequences, paging, panning, filter, index order and
// SET DELETED, an empty table and appending from the user function.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/db/ntx_index.h"
#include "runtime/forms/dbedit.h"
#include "widget_harness.h"

using namespace xb;
using xb::test::TempDir;
using xb::test::WidgetRun;

namespace {

using Call = std::tuple<int, int, long>;  // mode, column, RECNO() at the call

// KUNDEN: 30 records; NAME runs backwards (K30 .. K01) so that an index on
// it reverses the natural order; NR = RECNO().
void make_customers(Runtime& rt, int count = 30) {
    // The lengths 10, 8 and 4 fix the screen columns that the tests below read.
    std::vector<FieldInfo> fields = {{"NAME", 'C', 10, 0, 0}, {"ORT", 'C', 8, 0, 0}, {"NR", 'N', 4, 0, 0}};
    rt.db().create_table("KUNDEN", fields);
    rt.db().use("KUNDEN");
    WorkArea& a = rt.db().current();
    for (int i = 1; i <= count; ++i) {
        a.append_blank();
        char name[16];
        // Two digits with a leading zero make the text order of the names match their numeric
        // order. With 30 records, record 1 is K30 and record 30 is K01, so the name's number is 31
        // minus RECNO().
        std::snprintf(name, sizeof name, "K%02d", count + 1 - i);
        a.put("NAME", Value::chr(name));
        a.put("ORT", Value::chr(i % 2 ? "Berlin" : "Wien"));
        a.put("NR", Value::number(i, 4, 0));
    }
    // Appending leaves the pointer on the last record, and the grids are to open on the first.
    a.go_top();
}

// Idle calls are counted apart, so the expected lists hold just the calls caused by keys and do
// not depend on how often the grid was idle.
struct Recorder {
    std::vector<Call> calls;  // every call but idle
    int idle = 0;
    DbeditFunction fn(Runtime& rt) {
        return [this, &rt](int mode, int column) {
            if (mode == 0) {
                ++idle;
                return 1;
            }
            // The record number is taken during the call, which shows where the grid had put the
            // pointer before it asked the function.
            calls.emplace_back(mode, column, static_cast<long>(rt.db().current().recno()));
            // Only Esc ends the grid; every other call is answered with 1 to go on.
            if (mode == 4 && rt.console().last_key() == key::esc) return 0;
            return 1;
        };
    }
};

// Grid rows 5..14: headings on 5, separator on 6, data rows 7..14 (8 rows).
void browse(Runtime& rt, Recorder& rec) {
    dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "ORT", "NR"}, rec.fn(rt));
}

}  // namespace

// Moves the grid can carry out make no call, apart from idle ones. Three Downs therefore show only
// in the Esc call, which finds record 4. A move past the first record gives mode 1, past the last
// one mode 2, and keys the grid does not use itself give mode 4.
TEST(Dbedit, KeySequencesGiveModesAndThePointer) {
    struct Case {
        const char* name;
        std::vector<int> keys;
        // With eight data rows PgDn goes from record 1 to 9, 17, 25 and then 30, where the table
        // ends; only the fifth one cannot move and gives mode 2. A Right on the last column is
        // dropped without a call.
        std::vector<Call> calls;
    } cases[] = {
        {"esc ends through mode 4", {key::esc}, {{4, 1, 1}}},
        {"down three times", {key::down, key::down, key::down, key::esc}, {{4, 1, 4}}},
        {"up on the first record", {key::up, key::esc}, {{1, 1, 1}, {4, 1, 1}}},
        {"down on the last record", {key::ctrl_pgdn, key::down, key::esc}, {{2, 1, 30}, {4, 1, 30}}},
        {"pgdn moves a window", {key::pgdn, key::esc}, {{4, 1, 9}}},
        {"pgdn to the end", {key::pgdn, key::pgdn, key::pgdn, key::pgdn, key::pgdn, key::esc},
         {{2, 1, 30}, {4, 1, 30}}},
        {"pgup back to the top", {key::pgdn, key::pgup, key::pgup, key::esc}, {{1, 1, 1}, {4, 1, 1}}},
        {"columns", {key::right, key::right, key::right, 'x', key::left, key::alt_s, key::esc},
         {{4, 3, 1}, {4, 2, 1}, {4, 2, 1}}},
        {"home and end of the row", {key::end, key::enter, key::home, key::del, key::esc},
         {{4, 3, 1}, {4, 1, 1}, {4, 1, 1}}},
        {"mouse and ins reach the function", {key::mouse, key::ins, key::esc},
         {{4, 1, 1}, {4, 1, 1}, {4, 1, 1}}},
    };
    for (const auto& c : cases) {
        // Each case gets its own directory, so KUNDEN is created afresh and no case sees the
        // records of another.
        TempDir dir;
        Recorder rec;
        WidgetRun w;
        w.start(
            [&](Runtime& rt) {
                make_customers(rt);
                browse(rt, rec);
            },
            dir.str());
        for (int k : c.keys) w.press(k);
        w.finish();
        EXPECT_EQ(rec.calls, c.calls) << c.name;
        // The number of idle calls is left open; the test only asks that there were some.
        EXPECT_GT(rec.idle, 0) << c.name;
    }
}

TEST(Dbedit, DrawsHeadingsSeparatorAndRowsAndFollowsTheCursor) {
    TempDir dir;
    Recorder rec;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            rt.console().set_color("W/N,GR+/B");
            make_customers(rt);
            browse(rt, rec);
        },
        dir.str());
    // Line characters in code page 437. The tees of the separator must stand in the same screen
    // columns as the bars between the cells, here 11 and 22.
    const std::string bar = "\xB3", tee = "\xD1";
    auto line = [](int n) { return std::string(n, '\xCD'); };
    // Each column is as wide as its field, plus three characters for blank, bar and blank. ORT
    // therefore starts at 0 + 10 + 3 = 13 and NR at 13 + 8 + 3 = 24, which makes 28 characters
    // with the four of NR.
    EXPECT_EQ(w.text(5, 0, 28), "NAME" + std::string(9, ' ') + "ORT" + std::string(8, ' ') + "NR  ");
    EXPECT_EQ(w.text(6, 0, 28), line(11) + tee + line(10) + tee + line(5));
    EXPECT_EQ(w.text(7, 0, 28), "K30       " " " + bar + " " "Berlin  " " " + bar + " " "   1");
    EXPECT_EQ(w.text(14, 0, 3), "K23");
    // Only the current cell has the highlight colour, not its whole row, so the next cell is still
    // in the normal one.
    EXPECT_EQ(w.attr(7, 0), 0x1Eu);   // the current cell
    EXPECT_EQ(w.attr(7, 13), 0x07u);
    EXPECT_EQ(w.cursor_row(), 7);
    EXPECT_EQ(w.cursor_col(), 0);
    w.press(key::right);
    EXPECT_EQ(w.cursor_col(), 13);
    EXPECT_EQ(w.attr(7, 13), 0x1Eu);
    // Seven steps reach the bottom row and the eighth scrolls: records 2 to 9 are now shown, K29
    // to K22.
    for (int i = 0; i < 8; ++i) w.press(key::down);  // scrolls one row past the window
    EXPECT_EQ(w.text(7, 0, 3), "K29");
    EXPECT_EQ(w.text(14, 0, 3), "K22");
    EXPECT_EQ(w.cursor_row(), 14);
    // Paging keeps the highlight on its screen row. From record 9 the pointer goes eight on to 17,
    // still on row 14.
    w.press(key::pgdn);
    EXPECT_EQ(w.text(14, 0, 3), "K14");  // record 17 on the bottom row
    EXPECT_EQ(w.cursor_row(), 14);
    w.press(key::esc);
    w.finish();
}

TEST(Dbedit, PansOverMoreColumnsThanFit) {
    TempDir dir;
    Recorder rec;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt);
            // Twenty columns hold NAME and its gap, 13 in all. The 7 left over are too few for the
            // 8 of ORT, and a column that does not fit is left out rather than cut.
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 19, {"NAME", "ORT", "NR"}, rec.fn(rt));
        },
        dir.str());
    EXPECT_EQ(w.text(5, 0, 4), "NAME");  // only NAME fits in 20 columns
    EXPECT_EQ(w.text(5, 13, 3), "   ");
    // Right moves to ORT, which is not on the screen, so the grid pans. With ORT at the left edge
    // NR fits too and starts at 8 + 3 = 11.
    w.press(key::right);
    EXPECT_EQ(w.text(5, 0, 3), "ORT");
    EXPECT_EQ(w.text(5, 11, 2), "NR");
    w.press(key::ctrl_left);
    EXPECT_EQ(w.text(5, 0, 4), "NAME");
    w.press(key::ctrl_end);
    EXPECT_EQ(w.text(7, 11, 4), "   1");
    // The letters are there to make the function report the column: 3 after Ctrl-End and 1 after
    // Ctrl-Home.
    w.press('x');
    w.press(key::ctrl_home);
    w.press('y');
    w.press(key::esc);
    w.finish();
    EXPECT_EQ(rec.calls, (std::vector<Call>{{4, 3, 1}, {4, 1, 1}, {4, 1, 1}}));
}

TEST(Dbedit, FilterIndexOrderAndDeletedAreRespected) {
    TempDir dir;
    Recorder rec;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt);
            WorkArea& a = rt.db().current();
            a.go_to(29);
            // Record 29 is K02. It passes the filter set below, so it can be missing from the grid
            // only because of SET DELETED.
            a.delete_record();
            rt.settings().deleted = true;
            index_on(rt.db(), rt.db().current_number(), "NAME", "KNAME");
            a.set_filter("NR > 20");
            // Index and filter are set first, so that the top is the first record that passes in
            // index order, record 30, and not record 1.
            a.go_top();
            browse(rt, rec);
        },
        dir.str());
    // Index order K01 (record 30), K03 (28; 29 is deleted), K04 (27), ...
    EXPECT_EQ(w.text(7, 0, 3), "K01");
    // Records 21 to 30 without 29 are nine, one more than the grid has rows, so K10 is still below
    // the window at first.
    EXPECT_EQ(w.text(8, 0, 3), "K03");
    EXPECT_EQ(w.text(14, 0, 3), "K09");
    w.press(key::down);
    w.press(key::ctrl_pgdn);
    // Ctrl-PgDn has gone to the last record that passes. The Down after it must find the end there
    // and give mode 2, although the file has lower and higher record numbers.
    w.press(key::down);
    w.press(key::esc);
    w.finish();
    // Nine records pass; the last one in index order is record 21 (K10).
    EXPECT_EQ(rec.calls, (std::vector<Call>{{2, 1, 21}, {4, 1, 21}}));
}

TEST(Dbedit, EmptyTableIsModeThreeUntilTheFunctionAppends) {
    TempDir dir;
    std::vector<Call> calls;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt, 0);
            // The key is waiting before the grid opens, so the first call is the one for Down and
            // not an idle one.
            rt.console().keyboard(std::string(1, static_cast<char>(key::down)));
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "NR"}, [&](int mode, int col) {
                int k = rt.console().last_key();
                calls.emplace_back(mode, col, static_cast<long>(rt.db().current().recno()));
                if (mode == 3 && k == key::down) {  // an editable browse starts with an append
                    // The function cannot append from mode 3 by its answer alone. It queues Ins,
                    // which the grid hands back to it as a mode 4 key.
                    rt.console().keyboard(std::string(1, static_cast<char>(key::ins)));
                    return 1;
                }
                if (mode == 4 && k == key::ins) {
                    rt.db().current().append_blank();
                    rt.db().current().put("NAME", Value::chr("NEU"));
                    // The answer 2 makes the grid read the table again, which is how the new
                    // record gets onto the screen.
                    return 2;
                }
                if (mode == 4 && k == key::esc) return 0;
                return 1;
            });
        },
        dir.str());
    EXPECT_EQ(w.text(7, 0, 3), "NEU");
    w.press('q');
    w.press(key::esc);
    w.finish();
    // Guards the fixed positions read below. The total stays open because the number of idle calls
    // is not fixed.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], (Call{3, 1, 1}));  // Down on the empty table
    EXPECT_EQ(calls[1], (Call{4, 1, 1}));  // Ins: appends record 1
    EXPECT_EQ(calls[2], (Call{0, 1, 1}));  // idle on the new record
    // The final Esc is the last call, now on record 1 that really exists.
    EXPECT_EQ(calls.back(), (Call{4, 1, 1}));
}

TEST(Dbedit, FollowsThePointerTheFunctionMoved) {
    TempDir dir;
    // Filled in by the function when r is pressed; -1 is no screen position, so a call that never
    // came would show.
    int cursor_row_in_function = -1, cursor_col_in_function = -1;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt);
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME"}, [&](int mode, int) {
                int k = rt.console().last_key();
                // Idle calls and refused moves leave the table alone, and only keys passed in mode
                // 4 move the pointer.
                if (mode != 4) return 1;
                if (k == key::esc) return 0;
                if (k == 'j') rt.db().current().skip(3);  // a click three rows down
                // Record 25 lies outside the window of records 1 to 8, so this jump is answered
                // with 2 to have the window read again.
                if (k == 'g') rt.db().current().go_to(25);
                if (k == 'r') {
                    cursor_row_in_function = rt.console().row();
                    cursor_col_in_function = rt.console().col();
                    // The change is answered with 1 and still has to appear, so the current row is
                    // drawn again even without a full re-read.
                    rt.db().current().put("NAME", Value::chr("RENAMED"));
                }
                return k == 'g' ? 2 : 1;
            });
        },
        dir.str());
    w.press('j');
    // From record 1 on row 7 the skip leads to record 4, three rows down on row 10.
    EXPECT_EQ(w.cursor_row(), 10);  // the highlight moved, the window did not
    EXPECT_EQ(w.text(7, 0, 3), "K30");
    w.press('r');
    EXPECT_EQ(cursor_row_in_function, 10);  // the cursor on the current cell
    EXPECT_EQ(cursor_col_in_function, 0);
    EXPECT_EQ(w.text(10, 0, 7), "RENAMED");
    w.press('g');
    EXPECT_EQ(w.cursor_row(), 10);  // record 25 shown on the same row, window re-read
    EXPECT_EQ(w.text(10, 0, 3), "K06");
    // With record 25 kept on row 10, row 7 shows the record three before it, number 22 or K09.
    EXPECT_EQ(w.text(7, 0, 3), "K09");
    w.press(key::esc);
    w.finish();
}

TEST(Dbedit, ColumnsOfARelatedTableShowTheRelatedRecord) {
    TempDir dir;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt, 3);
            rt.db().select(2);
            rt.db().create_table("ORTE", {{"NR", 'N', 4, 0, 0}, {"LAND", 'C', 10, 0, 0}});
            rt.db().use("ORTE");
            WorkArea& orte = rt.db().current();
            // Stored in the order 3, 1, so that the record numbers in ORTE differ from the NR
            // values. Customer 1 must find the second record, which shows that the relation goes
            // by key and not by record number.
            for (int nr : {3, 1}) {
                orte.append_blank();
                orte.put("NR", Value::number(nr, 4, 0));
                orte.put("LAND", Value::chr(nr == 1 ? "Deutsch" : "Schweiz"));
            }
            // The relation looks up the customer's NR through this index.
            index_on(rt.db(), 2, "NR", "ORTNR");
            // ORTE is the current area until here; the relation has to be set from KUNDEN, and the
            // grid browses the current area.
            rt.db().select(1);
            rt.db().current().set_relation("NR", "ORTE");
            rt.db().current().go_top();
            // No user function is given, so Esc ends the grid by itself. The empty list after it
            // stands for the pictures, and the last one replaces the field names as headings.
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "ORTE->LAND"}, {}, {},
                   {"Name", "Land"});
        },
        dir.str());
    EXPECT_EQ(w.text(5, 13, 4), "Land");
    EXPECT_EQ(w.text(7, 13, 7), "Deutsch");
    // The cell must be blank here and not repeat the record found for the row above.
    EXPECT_EQ(w.text(8, 13, 7), "       ");  // record 2 has no match
    EXPECT_EQ(w.text(9, 13, 7), "Schweiz");
    w.press(key::esc);
    w.finish();
}

// A filter no record passes: the table shows no record, so idle and the
// movement keys are mode 3, other keys still mode 4, and nothing is drawn.
TEST(Dbedit, FilterThatNoRecordPassesIsModeThree) {
    TempDir dir;
    std::vector<std::pair<int, int>> calls;  // mode, LASTKEY()
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt, 5);
            // NR runs from 1 to 5 here, so the table has records but none of them passes.
            rt.db().current().set_filter("NR > 99");
            rt.db().current().go_top();
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "NR"}, [&](int mode, int) {
                int k = rt.console().last_key();
                // The key tells idle calls from keyed ones: before the first key LASTKEY() is 0.
                calls.emplace_back(mode, k);
                // Mode 3 calls must not end the grid, so Esc counts only when it arrives in mode
                // 4.
                return mode == 4 && k == key::esc ? 0 : 1;
            });
        },
        dir.str());
    EXPECT_EQ(w.text(7, 0, 20), std::string(20, ' '));
    w.press(key::down);
    w.press(key::pgup);
    w.press('x');
    w.press(key::esc);
    w.finish();
    std::vector<std::pair<int, int>> keyed;
    for (auto& c : calls)
        if (c.second != 0) keyed.push_back(c);
    // Must hold before front() is used on the lists.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), (std::pair<int, int>{3, 0}));  // idle at the start
    EXPECT_EQ(keyed.front(), (std::pair<int, int>{3, key::down}));
    // Only the first and last keyed calls are tied to a position. PgUp and x may stand anywhere
    // between them, so repeated calls with the same last key do no harm.
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), std::pair<int, int>{3, key::pgup}), keyed.end());
    EXPECT_NE(std::find(keyed.begin(), keyed.end(), std::pair<int, int>{4, 'x'}), keyed.end());
    EXPECT_EQ(keyed.back(), (std::pair<int, int>{4, key::esc}));
    for (auto& c : calls) EXPECT_NE(c.first, 0);  // never idle mode 0 without a record
}

// Pictures format their columns through the shared picture engine.
TEST(Dbedit, PicturesFormatTheirColumns) {
    TempDir dir;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt, 3);
            // One picture for each column in order: @! shows ORT in capitals, and @B moves the
            // number to the left of its four places.
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"ORT", "NR"}, {}, {"@!", "@B 9999"},
                   {"Ort", "Nr"});
        },
        dir.str());
    EXPECT_EQ(w.text(7, 0, 8), "BERLIN  ");
    EXPECT_EQ(w.text(8, 0, 8), "WIEN    ");
    // ORT takes 8 characters and the gap 3, so NR starts at column 11. Without @B the 1 would
    // stand in the last of the four places.
    EXPECT_EQ(w.text(7, 11, 4), "1   ");  // left-aligned by @B
    w.press(key::esc);
    w.finish();
}

// The user function packs or empties the table under the grid: with the
// answer 2 the grid shows what is left (or no record, mode 3), never rows
// of records that are gone.
TEST(Dbedit, PackAndZapFromTheUserFunction) {
    TempDir dir;
    std::vector<int> modes;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            make_customers(rt, 10);
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME"}, [&](int mode, int) {
                int k = rt.console().last_key();
                WorkArea& a = rt.db().current();
                modes.push_back(mode);
                if (mode == 4 && k == 'p') {
                    // The three records are marked first and removed together by pack(). Their
                    // numbers hold until then; packing in between would renumber the ones behind.
                    for (std::uint32_t r : {2u, 3u, 4u}) {
                        a.go_to(r);
                        a.delete_record();
                    }
                    a.pack();
                    // Puts the pointer on a record that exists after renumbering; before this,
                    // Down had placed it on record 2, one of those removed.
                    a.go_top();
                    return 2;
                }
                if (mode == 4 && k == 'z') {
                    a.zap();
                    return 2;
                }
                return mode == 4 && k == key::esc ? 0 : 1;
            });
        },
        dir.str());
    w.press(key::down);
    w.press('p');
    EXPECT_EQ(w.text(7, 0, 3), "K10");
    // Records 2 to 4 were K09, K08 and K07, so K06 follows K10. The seven that are left fill rows
    // 7 to 13, and row 14 must be cleared.
    EXPECT_EQ(w.text(8, 0, 3), "K06");
    EXPECT_EQ(w.text(13, 0, 3), "K01");
    EXPECT_EQ(w.text(14, 0, 3), "   ");
    EXPECT_EQ(w.cursor_row(), 7);
    w.press('z');
    EXPECT_EQ(w.text(7, 0, 3), "   ");
    // Drops the calls made so far, so that the first entry checked below belongs to the emptied
    // table.
    modes.clear();
    w.press(key::down);
    w.press(key::esc);
    w.finish();
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.front(), 3);  // Down on the emptied table
    // Esc still reaches the function as mode 4 without a record; otherwise it could not end the
    // grid.
    EXPECT_EQ(modes.back(), 4);
}

// The user function changes the current record so that it leaves the
// filter (or deletes it under SET DELETED): after re-reading, the pointer
// stands on the highlighted record, not on the one no longer shown.
TEST(Dbedit, ARecordThatLeavesTheFilterHandsThePointerToTheShownRow) {
    // Both ways of losing the record run through the same steps and must end alike.
    for (bool by_delete : {false, true}) {
        TempDir dir;
        std::vector<long> recnos;  // RECNO() at each 'x'
        WidgetRun w;
        w.start(
            [&](Runtime& rt) {
                make_customers(rt, 10);
                // On in both rounds. It has no effect in the filter round, where nothing is
                // deleted.
                rt.settings().deleted = true;
                // Passes all ten records at first, since NR runs from 1 to 10; only the 99 stored
                // below falls out.
                rt.db().current().set_filter("NR <> 99");
                rt.db().current().go_top();
                dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "NR"}, [&](int mode, int) {
                    int k = rt.console().last_key();
                    WorkArea& a = rt.db().current();
                    if (mode != 4) return 1;
                    if (k == 'x') recnos.push_back(static_cast<long>(a.recno()));
                    if (k == 'h') {
                        if (by_delete) a.delete_record();
                        else a.put("NR", Value::number(99, 4, 0));
                        // Asks for the re-read that drops record 3 from the window while the
                        // pointer still stands on it.
                        return 2;
                    }
                    return k == key::esc ? 0 : 1;
                });
            },
            dir.str());
        w.press({key::down, key::down});  // record 3 (K08) on row 9
        w.press('h');
        EXPECT_EQ(w.text(9, 0, 3), "K07") << by_delete;  // record 4 moved up
        EXPECT_EQ(w.cursor_row(), 9) << by_delete;
        w.press('x');
        // Goes from record 4 straight to 2, because record 3 is no longer shown. With the x before
        // it this gives the list 4, 2.
        w.press(key::up);
        w.press('x');
        w.press(key::esc);
        w.finish();
        EXPECT_EQ(recnos, (std::vector<long>{4, 2})) << by_delete;
    }
}

TEST(Dbedit, ADamagedMemoMarksItsCellAndTheGridGoesOn) {
    TempDir dir;
    WidgetRun w;
    w.start(
        [&](Runtime& rt) {
            rt.db().create_table("NOTIZ", {{"NAME", 'C', 6, 0, 0}, {"TEXT", 'M', 10, 0, 0}});
            rt.db().use("NOTIZ");
            WorkArea& a = rt.db().current();
            for (int i = 1; i <= 3; ++i) {
                a.append_blank();
                a.put("NAME", Value::chr("N" + std::to_string(i)));
                a.put("TEXT", Value::chr("text " + std::to_string(i)));
            }
            // Record 2 points far past the end of the memo file.
            rt.db().close_all();
            std::string dbf = dir.str() + "/NOTIZ.DBF";
            FILE* f = std::fopen(dbf.c_str(), "r+b");
            // Skips the 32-byte header, two field descriptors of 32 bytes and the end mark, then
            // record 1 with 1 + 6 + 10 = 17 bytes, then the flag and NAME of record 2. That is
            // byte 121, where its memo pointer starts.
            std::fseek(f, 32 + 2 * 32 + 1 + 17 + 7, SEEK_SET);
            // Ten characters, the full width of the memo field, so that nothing of record 3 is
            // overwritten.
            std::fputs("  99999999", f);
            std::fclose(f);
            rt.db().use("NOTIZ");
            // The last argument is the text shown in place of a memo that cannot be read.
            dbedit(rt, rt.db().current(), rt, 5, 0, 14, 39, {"NAME", "TEXT"}, {}, {}, {}, "<kaputt>");
        },
        dir.str());
    const std::string bar = "\xB3";
    EXPECT_EQ(w.text(7, 0, 17), "N1     " + bar + " <Memo>  ");
    // Only the damaged cell shows the marker; the name beside it and the rows around it are drawn
    // as usual.
    EXPECT_EQ(w.text(8, 0, 17), "N2     " + bar + " <kaputt>");
    EXPECT_EQ(w.text(9, 0, 17), "N3     " + bar + " <Memo>  ");
    w.press(key::down);
    w.press(key::down);
    // The highlight has passed over the damaged row to the third record, so moving onto it did not
    // end the grid.
    EXPECT_EQ(w.cursor_row(), 9);
    w.press(key::esc);
    w.finish();
}
