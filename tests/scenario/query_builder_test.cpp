// The expression builder on F1 in the filter and index dialogs: a whole
// building sequence, the 40-character cursor rule, the index variant
// without "Verbindung", memo fields listed but not selectable, help codes.
#include <gtest/gtest.h>

#include "query/expression_builder.h"
#include "query_support.h"
#include "runtime/forms/read.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

constexpr int kFieldCol = 23;  // _S1 + 19

void open_dialog(Scenario& s, char letter) {
    s.press(key::right);
    s.press(letter);
}

}  // namespace

TEST(QueryBuilder, FieldOperatorFunctionSequenceBuildsTheCondition) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    s.press(key::f1);
    EXPECT_GE(s.column_of(4, " Feldname   "), 4) << s.dump();
    EXPECT_EQ(app.load()->globals()._proz_, "Pf1");
    s.press(key::enter);  // Feldname
    EXPECT_EQ(app.load()->globals()._proz_, "Pf1_1");
    EXPECT_GE(s.row_of("NAME          C  20   0"), 0) << s.dump();
    s.press(key::enter);  // NAME
    EXPECT_EQ(s.column_of(13, "NAME "), kFieldCol) << s.dump();
    s.press({key::down, key::enter});  // Operand
    EXPECT_EQ(app.load()->globals()._proz_, "Pf1_2");
    s.press(key::enter);  // " =  "
    s.press({key::down, key::down, key::down, key::enter});  // Ausdruck
    for (int i = 0; i < 4; ++i) s.press(key::down);
    s.press(key::enter);  // " UPPER( )        "
    // The builder is closed; the input goes on behind the text.
    EXPECT_EQ(s.row_of(" Feldname   "), -1) << s.dump();
    EXPECT_EQ(s.column_of(13, "NAME = UPPER( )"), kFieldCol) << s.dump();
    EXPECT_EQ(s.cursor_row(), 13);
    EXPECT_EQ(s.cursor_col(), kFieldCol + 15);
    // Completed by hand (overwriting the template's blank) and applied.
    s.press({key::left, key::left});
    s.type("\"meier\")");
    s.press(key::enter);
    EXPECT_TRUE(app.load()->globals()._filteron) << s.dump();
    EXPECT_EQ(workspace(*app.load()).current().filter_text(), "NAME = UPPER(\"meier\")");
    EXPECT_EQ(app.load()->globals()._anzfilter, 0);
}

TEST(QueryBuilder, CursorGoesBehindShortTextsOnly) {
    const struct {
        const char* typed;
        int cursor_offset;
    } cases[] = {{"BETRAG > 100", 14}, {"BETRAG > 100 .AND. BETRAG < 900 .AND. ORT", 0}};
    for (const auto& c : cases) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a); }, &app);
        open_dialog(s, 'f');
        s.type(c.typed);
        s.press(key::home);
        s.press(key::f1);
        s.press({key::down, key::enter});  // Operand
        s.press(key::enter);               // " =  "
        s.press(key::esc);                 // close the builder, keep the text
        EXPECT_EQ(s.row_of(" Feldname   "), -1) << s.dump();
        EXPECT_EQ(s.cursor_col(), kFieldCol + c.cursor_offset) << c.typed << s.dump();
        EXPECT_NE(s.row_text(13).find(std::string(c.typed).substr(0, 40)), std::string::npos) << s.dump();
    }
}

TEST(QueryBuilder, EscInASubListReturnsToTheMainMenu) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    s.press(key::f1);
    s.press({key::down, key::down, key::enter});  // Verbindung
    EXPECT_GE(s.row_of(" .AND.      "), 0) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.row_of(" .AND.      "), -1) << s.dump();
    EXPECT_GE(s.row_of(" Feldname   "), 0);
    s.press(key::esc);
    EXPECT_EQ(s.row_of(" Feldname   "), -1);
    EXPECT_GE(s.row_of("Filterbedingung:"), 0);
}

TEST(QueryBuilder, IndexVariantCannotChooseVerbindung) {
    Scenario s;
    s.set_mouse(true);
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'i');
    s.press(key::f1);
    // A click on "Verbindung" (row _ZZ1 + 3) is ignored, the menu stays.
    s.click(6, 6);
    EXPECT_EQ(s.row_of(" .AND.      "), -1) << s.dump();
    EXPECT_GE(s.row_of(" Feldname   "), 0) << s.dump();
    // The cursor keys pass over it: down twice lands on "Ausdruck".
    s.press({key::down, key::down, key::enter});
    EXPECT_EQ(s.row_of(" .AND.      "), -1) << s.dump();
    EXPECT_GE(s.row_of(" SUBSTR( , , )   "), 0) << s.dump();
    EXPECT_EQ(app.load()->globals()._proz_, "Pf1_4");
}

TEST(QueryBuilder, MemoFieldsAreListedButNotSelectable) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    s.press(key::f1);
    s.press(key::enter);
    // End goes to the last selectable row (AKTIV), never to the memo row
    // NOTIZ after it.
    s.press({key::end, key::enter});
    EXPECT_EQ(s.column_of(13, "AKTIV"), kFieldCol) << s.dump();
}

TEST(QueryBuilder, AFieldListWithNothingToChooseClosesWithEscAndTheBuilderAfterIt) {
    // Only memo fields: "Feldname" lists them, none can be taken. Esc (or
    // the close box) must leave that list, and Esc then the builder.
    for (bool mouse : {false, true}) {
        Scenario s;
        s.set_mouse(true);
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) {
            workspace(a).create_table("NOTIZEN.DBF", {{"TEXT", 'M', 10, 0, 0}, {"ANHANG", 'M', 10, 0, 0}});
            usenet(a, "NOTIZEN.DBF", true);
            appendnet(a);
            a.globals().dateiname = "NOTIZEN.DBF";
        }, &app);
        open_dialog(s, 'f');
        s.press(key::f1);
        s.press(key::enter);  // Feldname
        ASSERT_GE(s.row_of("TEXT          M  10   0"), 0) << s.dump();
        s.press(key::enter);  // nothing to take: the list stays
        EXPECT_GE(s.row_of("TEXT          M  10   0"), 0) << s.dump();
        if (mouse)
            s.click(6, 13);  // the field list's close box
        else
            s.press(key::esc);
        EXPECT_EQ(s.row_of("TEXT          M  10   0"), -1) << mouse << s.dump();
        EXPECT_GE(s.row_of(" Feldname   "), 0) << mouse << s.dump();
        s.press(key::esc);
        EXPECT_EQ(s.row_of(" Feldname   "), -1) << mouse << s.dump();
        EXPECT_GE(s.row_of("Filterbedingung:"), 0) << s.dump();
        EXPECT_EQ(app.load()->globals()._proz_, "Pf1");
    }
}

TEST(QueryBuilder, MouseOpensTheBuilderAtTheMarkerAndPicksRows) {
    Scenario s;
    s.set_mouse(true);
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    open_dialog(s, 'f');
    s.click(12, 6);  // the "?" on the top frame
    ASSERT_GE(s.column_of(4, " Feldname   "), 4) << s.dump();
    s.click(4, 6);  // Feldname
    ASSERT_GE(s.row_of("ORT           C  15   0"), 0) << s.dump();
    s.click(s.row_of("ORT           C  15   0"), 16);
    EXPECT_EQ(s.column_of(13, "ORT "), kFieldCol) << s.dump();
    s.click(3, 2);  // the builder's close box
    EXPECT_EQ(s.row_of(" Feldname   "), -1) << s.dump();
    EXPECT_EQ(s.cursor_col(), kFieldCol + 3);
}

TEST(QueryBuilder, ReplaceFieldNameModeClosesOnTheFieldAndConfirmsIt) {
    // The replace dialog's field name: only "Feldname" can be chosen; the
    // pick closes the builder and Enter confirms the name at once.
    Scenario s;
    std::string read_value;
    int last = 0;
    start_after_init(s, [&](App& app) {
        open_kunden(app);
        xb::Value name = xb::Value::chr(std::string(12, ' '));
        const BuilderVariant* v = builder_variant("ERSETZHELP");
        app.console().set_key(xb::key::f1, "ERSETZHELP", [&](const xb::KeyCall&) {
            BuilderContext ctx;
            ctx.text = name.text();
            ctx.s1 = 4;
            ctx.restricted = true;
            run_builder(app, *v, ctx);
            name = xb::Value::chr(ctx.text);
        });
        xb::GetList gets(app.rt());
        gets.say_get(13, 6, "Feldname:", name, "_ERSETZ1", "");
        last = gets.read();
        read_value = name.text();
    });
    s.press(key::f1);
    ASSERT_GE(s.column_of(4, " Feldname   "), 4) << s.dump();
    s.press(key::down);  // the other items cannot be chosen: still Feldname
    s.press(key::enter);
    s.press(key::down);  // ORT
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(read_value, "ORT" + std::string(9, ' '));
    EXPECT_EQ(last, key::enter);
}
