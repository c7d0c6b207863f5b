// Status rows, the function-key bar, enabling states, key-binding helpers.
#include <gtest/gtest.h>

#include "frame_support.h"
#include "runtime/value/cp437.h"
#include "shell/actions.h"
#include "ui/status.h"
#include "runtime/forms/read.h"
#include "ui/native/native.h"

using namespace karteo;
using namespace karteo::test;
using namespace xb::literals;
namespace key = xb::key;

TEST(FrameStatus, TableWithFilterAndIndexFromColumn13) {
    Scenario s;
    start_after_init(s, [](App& app) {
        auto& g = app.globals();
        // The name is stored in small letters to show that the status row puts it in capitals.
        g.dateiname = "kunden.dbf";
        g._filteron = true;
        g._indexon = true;
        _aktdbfdat(app, g._fmenline, 1);
        app.console().inkey(0);
    });
    // The text is 54 characters long with its arrows, and (80 - 54) / 2 = 13. It ends in column
    // 66, so the line character must go on at 67.
    EXPECT_EQ(s.column_of(23, "►Aktuelle Tabelle: KUNDEN.DBF (gefiltert & indiziert)◄"), 13)
        << s.dump();
    EXPECT_EQ(s.char_at(23, 12), 0xC4);  // ─ left of it
    EXPECT_EQ(s.char_at(23, 67), 0xC4);  // and right of it
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameStatus, RelationText) {
    Scenario s;
    start_after_init(s, [](App& app) {
        auto& g = app.globals();
        g.dateiname = "kunden.dbf";
        g._relok = true;
        g._relfeld = "kdnr";
        _aktdbfdat(app, g._fmenline, 1);
        app.console().inkey(0);
    });
    // With a relation active, this text takes the place of the one for the current table, and the
    // key field is shown in capitals.
    EXPECT_GE(s.column_of(23, "►Relation: Eltern KUNDEN.DBF; Schlüssel 'KDNR'◄"), 0) << s.dump();
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameStatus, FunctionKeyBarAppendAndRemove) {
    Scenario s;
    start_after_init(s, [](App& app) {
        // The ~ ends the name of the key and is not shown. A first argument of 0 adds the entry at
        // the end of the bar.
        fktzeile(app, 0, "F1~-Hilfe");
        fktzeile(app, 0, "ALT+X~-Ende");
        // _cp turns the ö into a single code page byte. As two UTF-8 bytes it would make the entry
        // one column too wide and shift what follows.
        fktzeile(app, 0, "ENTF~-Löschen"_cp);
        app.console().inkey(0);
        fktzeile(app, 0, "F6~-Markieren");
        app.console().inkey(0);
        // A number with an empty text removes that entry, here the third, and those after it move
        // up.
        fktzeile(app, 3, "");
        app.console().inkey(0);
    });
    EXPECT_EQ(s.column_of(24, "F1-Hilfe"), 2);
    // Each entry starts 4 columns after the one before, with the hidden ~ counted in the width: 2
    // + 9 + 4 = 15, then 15 + 11 + 4 = 30.
    EXPECT_EQ(s.column_of(24, "ALT+X-Ende"), 15);
    EXPECT_EQ(s.column_of(24, "ENTF-Löschen"), 30);
    s.press(key::enter);
    EXPECT_EQ(s.column_of(24, "F6-Markieren"), 30 + 13 + 4);
    s.press(key::enter);
    EXPECT_EQ(s.column_of(24, "ENTF-Löschen"), -1);
    EXPECT_EQ(s.column_of(24, "F6-Markieren"), 30) << s.dump();
    EXPECT_EQ(s.column_of(24, "F1-Hilfe"), 2);
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameEnabling, ThreeStates) {
    std::vector<bool> none, open, relation;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        auto snap = [&] {
            std::vector<bool> v;
            // Items are numbered from 1, while the copy counts from 0, which is why the checks
            // below read i - 1.
            for (int i = 1; i <= 50; ++i) v.push_back(g._menpktok[i]);
            return v;
        };
        none = snap();
        set_table_open_enabling(app);
        open = snap();
        set_relation_enabling(app);
        relation = snap();
    });
    s.wait_exit();
    // ASSERT, not EXPECT: were the copies empty, the loop below would read past their end.
    ASSERT_EQ(none.size(), 50u);
    for (int i = 1; i <= 50; ++i) {
        // These are the only items that can be chosen while no table is open.
        bool want_none = i == 1 || i == 5 || i == 6 || i == 9 || i == 10 || i == 34 || i == 41 || i == 42;
        // A relation takes away these six and leaves the others as they are with an open table.
        bool want_rel = !(i == 4 || i == 6 || i == 7 || i == 16 || i == 27 || i == 42);
        EXPECT_EQ(none[i - 1], want_none) << i;
        EXPECT_TRUE(open[i - 1]) << i;
        EXPECT_EQ(relation[i - 1], want_rel) << i;
    }
}

TEST(FrameEnabling, FreigabeResetsTheTableStateAndTheSwitchLabels) {
    Scenario s;
    start_after_init(s, [](App& app) {
        auto& g = app.globals();
        g.dateiname = "KUNDEN.DBF";
        g._filteron = g._sorton = g._indexon = g._relok = true;
        g._umenpkt[2][5] = "^Filterung       EIN";
        g._umenpkt[2][6] = "^Sortieren       EIN";
        g._umenpkt[2][7] = "^Indizieren      EIN";
        set_table_open_enabling(app);
        // The row is drawn with KUNDEN first, so that its absence at the end shows that freigabe
        // draws the row anew.
        _aktdbfdat(app, g._fmenline, 1);
        // Cleared by hand, so that a true value afterwards can only come from freigabe.
        g._wahlchang = false;
        freigabe(app);
        EXPECT_TRUE(g.dateiname.empty());
        EXPECT_FALSE(g._filteron || g._sorton || g._indexon || g._relok);
        EXPECT_EQ(g._umenpkt[2][5], "^Filterung       AUS");
        EXPECT_EQ(g._umenpkt[2][6], "^Sortieren       AUS");
        EXPECT_EQ(g._umenpkt[2][7], "^Indizieren      AUS");
        EXPECT_TRUE(g._wahlchang);
        // Item 2 needs a table and 42 does not, so the pair tells the state without a table from
        // the one set above.
        EXPECT_FALSE(g._menpktok[2]);
        EXPECT_TRUE(g._menpktok[42]);
        app.console().inkey(0);
    });
    EXPECT_EQ(s.column_of(23, "►Keine Tabelle geöffnet◄"), 28) << s.dump();
    EXPECT_EQ(s.column_of(23, "KUNDEN"), -1);
    s.press(key::enter);
    s.wait_exit();
}

TEST(FrameEnabling, DisabledItemShowsItsMessageButDoesNothing) {
    int runs = 0;
    Scenario s;
    s.set_mouse(true);
    s.start_dialog([&](App& app) {
        set_identity(app);
        register_menu_actions(app);
        add_menu_action(app, "PROZ2_1", [&](App&, MenuContext&) { ++runs; });
        main_loop(app);
    });
    s.press(key::right);  // Bearbeiten
    s.press(key::enter);  // 2.1 Browsemodus: disabled without a table
    // The help line is shown although the item is disabled; only running it is refused.
    EXPECT_EQ(s.row_of("Tabellarische Darstellung"), 22);
    EXPECT_EQ(s.column_of(4, "Browsemodus"), 15) << s.dump();
    s.type("b");          // nor by its hotkey
    s.click(4, 16);       // nor by a click
    // 0x08 is dark grey on black. The bar has stayed on the item through Enter, hotkey and click.
    EXPECT_EQ(s.attr_at(4, 16), 0x08) << s.dump();  // current, in the disabled highlight
    EXPECT_EQ(runs, 0);
}

TEST(FrameNativeKeys, RestkeyRefuses191BytesAndKeepsBindings) {
    bool refused = false, accepted = false;
    std::string binding_after;
    std::size_t size = 0;
    Scenario s;
    start_after_init(s, [&](App& app) {
        std::string table = native::savekey(app);
        size = table.size();
        refused = !native::restkey(app, table.substr(0, 191));
        // Read straight after the refusal: a table one byte short must be turned down as a whole,
        // before any binding is touched.
        binding_after = app.console().key_binding(28);
        // All bindings are cleared first, so that HELP on key 28 can come only from the restored
        // table.
        native::clearkey(app);
        accepted = native::restkey(app, table) && app.console().key_binding(28) == "HELP";
    });
    s.wait_exit();
    EXPECT_EQ(size, 192u);
    EXPECT_TRUE(refused);
    EXPECT_EQ(binding_after, "HELP");
    EXPECT_TRUE(accepted);
}

TEST(FrameStatus, EscdruckEndsTheFormAtOnceWithTheKeyAsLastKey) {
    // The record form binds Esc, PgUp, PgDn and Del to ESCDRUCK; here Del,
    // which inside a field would otherwise delete a character.
    int ended_by = 0, last = 0, valid_calls = 0;
    std::string text_after;
    Scenario s;
    start_after_init(s, [&](App& app) {
        // The handler holds app by reference and is taken off again once the form is done, before
        // the lambda ends.
        app.console().set_key(key::del, "ESCDRUCK", [&app](const xb::KeyCall&) { escdruck(app); });
        xb::Value name = xb::Value::chr("abc       ");
        xb::Value city = xb::Value::chr("          ");
        xb::GetList gets(app.rt());
        gets.get(10, 10, name, "_NAME", "", [&] {
            ++valid_calls;
            // An ordinary exit from the field would call this and be held back. A count of 0 shows
            // that ESCDRUCK ends the form without validating.
            return false;  // the field could not be left the ordinary way
        });
        gets.get(11, 10, city, "_ORT");
        ended_by = gets.read();
        last = app.console().last_key();
        // Copied out because name lives only as long as this lambda.
        text_after = name.text();
        app.console().clear_key(key::del);
    });
    EXPECT_EQ(s.column_of(10, "abc"), 10) << s.dump();
    s.press(key::del);
    s.wait_exit();
    EXPECT_EQ(ended_by, key::del);
    EXPECT_EQ(last, key::del);
    EXPECT_EQ(valid_calls, 0);
    EXPECT_EQ(text_after, "abc       ");  // nothing was deleted
}
