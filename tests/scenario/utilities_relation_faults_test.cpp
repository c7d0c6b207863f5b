// Bad input under a relation: the child table deleted from the disk, cut
// short, its header or its index overwritten after the relation was set,
// or held by another program when the relation opens it. Browse, list
// printing, export and the record form either go on or take the run-time
// error path; nothing crashes, the parent table stays as it was and can be
// opened again, and the relation is off or can be closed.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>

#include "frame_support.h"
#include "output_support.h"
#include "relation_support.h"
#include "runtime/db/dbf_table.h"
#include "shell/actions.h"
#include "shell/main_loop.h"
#include "tables_lock_holder.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

constexpr int kCustomers = 150000;

// KUNDEN.DBF: KUNDNR N6, NAME C12, customers 1 .. kCustomers named "Kunde"
// + number. Larger than the engine's table cache, so after the relation is
// set the pages of most customers are read from the disk again.
void write_customers(const fs::path& dir) {
    xb::TableWriter w((dir / "KUNDEN.DBF").string(), {{"KUNDNR", 'N', 6, 0, 0}, {"NAME", 'C', 12, 0, 0}}, 0x01);
    char rec[19];
    for (int i = 1; i <= kCustomers; ++i) {
        std::memset(rec, ' ', sizeof rec);
        const std::string nr = std::to_string(i), name = "Kunde" + nr;
        std::memcpy(rec + 1 + 6 - nr.size(), nr.data(), nr.size());
        std::memcpy(rec + 7, name.data(), name.size());
        w.add(rec);
    }
    w.commit();
}

// BESTELL.DBF: orders 10 (customer 2), 11 (no such customer), 12
// (customer 20000).
void write_orders(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 4, 0, 0}, {"KUNDNR", 'N', 6, 0, 0}, {"BETRAG", 'N', 7, 2, 0}});
    usenet(app, "BESTELL.DBF", true);
    xb::WorkArea& b = ws.current();
    put_row(b, {{"BESTNR", num(10, 4, 0)}, {"KUNDNR", num(2, 6, 0)}, {"BETRAG", num(5, 7, 2)}});
    put_row(b, {{"BESTNR", num(11, 4, 0)}, {"KUNDNR", num(999999, 6, 0)}, {"BETRAG", num(6, 7, 2)}});
    put_row(b, {{"BESTNR", num(12, 4, 0)}, {"KUNDNR", num(20000, 6, 0)}, {"BETRAG", num(7.25, 7, 2)}});
    ws.close_all();
}

// The whole program from its main loop (with its recovery point), the
// tables on disk and none open.
void start_program_with_tables(Scenario& s, std::atomic<App*>* out) {
    write_customers(s.dir());
    s.start_dialog([out](App& app) {
        set_identity(app);
        register_menu_actions(app);
        write_orders(app);
        app.globals().dateiname = "";
        *out = &app;
        main_loop(app);
    });
}

// From the Datei pull-down: Öffnen, BESTELL.DBF (the first table listed).
void open_orders(Scenario& s) {
    s.press('f');
    s.press(key::enter);
}

// From the Datei pull-down: Utilities > Relation, key KUNDNR.
void relation_key(Scenario& s) {
    for (int i = 0; i < 4; ++i) s.press(key::right);
    s.press('r');
    s.press(key::down);
    s.press(key::enter);
}

bool error_box_shown(const Scenario& s) { return s.row_of("Bei der Ausführung von Karteo 1.28") >= 0; }

void overwrite(Scenario& s, const std::string& name, std::size_t count) {
    std::string bytes = s.read_file(name);
    const std::size_t size = bytes.size();
    bytes.replace(0, std::min(count, size), std::string(std::min(count, size), '\xEE'));
    s.write_file(name, bytes);
}

struct Fault {
    const char* name;
    std::function<void(Scenario&)> apply;
    const char* error;  // the run-time error the actions meet, or nullptr
    bool child_again;   // the child is offered again when the relation is set anew
};

const Fault faults[] = {
    {"ChildDeleted",
     [](Scenario& s) {
         fs::remove(s.dir() / "KUNDEN.DBF");
         fs::remove(s.dir() / "KUNDEN.NTX");
     },
     nullptr, false},
    // The records read from the disk again are gone: an error, not blanks.
    {"ChildCutShort", [](Scenario& s) { fs::resize_file(s.dir() / "KUNDEN.DBF", 40); }, "'CORRUPTION DETECTED",
     false},
    // The open table goes on with the header it read.
    {"ChildHeaderOverwritten", [](Scenario& s) { overwrite(s, "KUNDEN.DBF", 32); }, nullptr, false},
    {"ChildIndexOverwritten",
     [](Scenario& s) { overwrite(s, "KUNDEN.NTX", fs::file_size(s.dir() / "KUNDEN.NTX")); },
     "'INDEX FILE CORRUPTED'", true},
};

struct Action {
    const char* name;
    // From the Utilities pull-down (where the relation leaves the menu);
    // each step one user input.
    std::vector<std::function<void(Scenario&)>> steps;
    // Without an error: what the user sees or gets, then back to the menu;
    // returns the number of pull-downs left of Utilities it ends on.
    std::function<int(Scenario&)> finish;
};

std::vector<Action> actions() {
    auto press = [](int k) { return [k](Scenario& s) { s.press(k); }; };
    return {
        {"Browse",
         {press(key::left), press(key::left), press(key::left), press('b')},
         [](Scenario& s) {
             EXPECT_GE(s.row_of("Kunde2 "), 0) << s.dump();
             EXPECT_GE(s.row_of(" 999999 "), 0) << s.dump();
             s.press(key::esc);
             return 3;
         }},
        {"ListPrint",
         {press(key::left), press('l'), [](Scenario& s) { pick(s, {1, 4}, 4); }, [](Scenario& s) { fill(s, {"#"}); }},
         [](Scenario& s) {
             EXPECT_EQ(s.read_file("LPT1.PRN").substr(0, 21), "  10   Kunde2      \r\n");
             return 1;
         }},
        {"Export",
         {press(key::left), press('d'), [](Scenario& s) { pick(s, {1, 4}, 4); }, [](Scenario& s) { fill(s, {"#"}); }},
         [](Scenario& s) {
             EXPECT_EQ(s.read_file("EXPORT.TXT").substr(0, 21), "  10   Kunde2      \r\n");
             return 1;
         }},
        {"RecordForm",
         {press(key::left), press(key::left), press(key::left), press('a'), press(key::enter), press(key::pgdn),
          press(key::pgdn)},
         [](Scenario& s) {
             // The third order with its customer's name.
             EXPECT_GE(s.row_of("3. Datensatz"), 0) << s.dump();
             EXPECT_GE(s.row_of("Kunde20000"), 0) << s.dump();
             s.press(key::esc);
             return 3;
         }},
    };
}

struct Case {
    Fault fault;
    Action action;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.fault.name << "/" << c.action.name; }

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Fault& f : faults)
        for (const Action& a : actions()) out.push_back({f, a});
    return out;
}

class RelationChildFault : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(RelationChildFault, TheParentStaysUsable) {
    const Case& c = GetParam();
    printer_port_is_lpt1_prn();
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_program_with_tables(s, &app);
    const std::string parent_before = s.read_file("BESTELL.DBF");
    open_orders(s);
    relation_key(s);
    s.press(key::enter);  // KUNDEN.DBF, the only child offered
    ASSERT_TRUE(app.load()->globals()._relok) << s.dump();

    c.fault.apply(s);
    bool error = false;
    for (const auto& step : c.action.steps) {
        step(s);
        ASSERT_FALSE(s.finished()) << s.dump();
        if ((error = error_box_shown(s))) break;
    }
    EXPECT_EQ(error, c.fault.error != nullptr) << s.dump();
    if (error) {
        // The run-time error path: the message, then the main loop closes
        // the tables and the relation is off.
        if (c.fault.error) EXPECT_GE(s.row_of(c.fault.error), 0) << s.dump();
        s.press(key::enter);
        EXPECT_NE(s.row_text(23).find("Keine Tabelle"), std::string::npos) << s.dump();
        EXPECT_FALSE(fs::exists(s.dir() / "EXPORT.TXT"));
        EXPECT_FALSE(fs::exists(s.dir() / "EXPORT.$00"));
    } else {
        const int lefts = c.action.finish(s);
        // Datei > Schließen switches the relation off with the tables.
        for (int i = 0; i < 4 - lefts; ++i) s.press(key::left);
        s.press('s');
        EXPECT_GE(s.row_of("Die Tabelle BESTELL.DBF ist nun geschlossen!"), 0) << s.dump();
        s.press(key::enter);
    }
    ASSERT_FALSE(s.finished()) << s.dump();
    EXPECT_FALSE(app.load()->globals()._relok);
    EXPECT_EQ(s.read_file("BESTELL.DBF"), parent_before);

    // The parent opens again; a relation is set anew only while the child
    // is a sound table.
    open_orders(s);
    EXPECT_NE(s.row_text(23).find("BESTELL"), std::string::npos) << s.dump();
    relation_key(s);
    if (c.fault.child_again) {
        ASSERT_GE(s.row_of("Tochterdatei"), 0) << s.dump();
        s.press(key::enter);
        EXPECT_TRUE(app.load()->globals()._relok) << s.dump();
    } else {
        EXPECT_GE(s.row_of("die das von Ihnen angegebene Schlüsselfeld besitzen!"), 0) << s.dump();
        s.press(key::enter);
        EXPECT_FALSE(app.load()->globals()._relok);
        EXPECT_NE(s.row_text(23).find("BESTELL"), std::string::npos) << s.dump();
    }
    EXPECT_FALSE(s.finished());
}

INSTANTIATE_TEST_SUITE_P(Cases, RelationChildFault, ::testing::ValuesIn(cases()), [](const auto& info) {
    return std::string(info.param.fault.name) + "_" + info.param.action.name;
});

// The child held by another program when the relation opens it: USENET
// asks, "Nein" abandons the action; the parent is as it was and the
// relation can be set once the other program lets go (after that no other
// program can take the child from under the relation).
TEST(RelationChildHeld, OpeningTheChildAsksAndNeinLeavesTheParentAsItWas) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_program_with_tables(s, &app);
    const std::string parent_before = s.read_file("BESTELL.DBF");
    open_orders(s);
    relation_key(s);
    ASSERT_GE(s.row_of("Tochterdatei"), 0) << s.dump();
    LockHolder holder((s.dir() / "KUNDEN.DBF").string());
    ASSERT_TRUE(holder.locked());
    s.press(key::enter);
    EXPECT_GE(s.row_of("Netzwerkfehler!!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Öffnen der Datenbank 'KUNDEN' zur Zeit"), 0) << s.dump();
    s.type("n");
    // Abandoned to the main loop, which closes the tables.
    ASSERT_FALSE(s.finished());
    EXPECT_NE(s.row_text(23).find("Keine Tabelle"), std::string::npos) << s.dump();
    EXPECT_FALSE(app.load()->globals()._relok);
    EXPECT_EQ(s.read_file("BESTELL.DBF"), parent_before);
    holder.release();
    open_orders(s);
    EXPECT_NE(s.row_text(23).find("BESTELL"), std::string::npos) << s.dump();
    relation_key(s);
    s.press(key::enter);
    EXPECT_TRUE(app.load()->globals()._relok) << s.dump();
    EXPECT_GE(s.row_of("Relation: Eltern BESTELL.DBF; Schlüssel 'KUNDNR'"), 0) << s.dump();
    // While the relation is set the program holds the child itself: no
    // other program gets it.
    EXPECT_FALSE(LockHolder((s.dir() / "KUNDEN.DBF").string(), LOCK_SH).locked());
}
