// The record form: appending over two pages and with memo fields, change
// mode's record number, paging and deleting.
#include <gtest/gtest.h>

#include "browse/record_form.h"
#include "frame_support.h"
#include "runtime/db/workspace.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Searches the scenario's whole tone log, so a match says that the tone sounded at some point, not
// when. The exact comparison of doubles works for whole values such as 100 and 1.
bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

// Makes F01 to F14, each C5. Fourteen is more than the ten rows of one form page, so the form
// needs a second page with the remaining four.
std::vector<xb::FieldInfo> fourteen_fields() {
    std::vector<xb::FieldInfo> f;
    for (int i = 1; i <= 14; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "F%02d", i);
        f.push_back({name, 'C', 5, 0, 0});
    }
    return f;
}

// Filled in by the lambda of run_form once the form has been left, so a test reads it only after
// wait_exit. A records value still at -1 means that point was never reached, while 0 means an
// empty table.
struct Outcome {
    long records = -1;
    std::vector<std::string> values;  // field 1 of each record, trimmed
    // Also empty when the table has no memo field.
    std::string memo;                 // memo of record 1
    // Not trimmed: "zz" in a C5 field reads back as "zz   ".
    std::string last_field;           // field F14 of record 1
};

// Opens the table, runs the form, then reads what is in the table.
void run_form(Scenario& s, const std::string& table, bool change, Outcome& out,
              std::function<void(xb::Workspace&)> fill = {}) {
    // The tests go on pressing keys after run_form has returned, while the form is open. The
    // lambda therefore holds its own copies of table, change and fill; only out is a reference,
    // and the caller must keep it alive until the program has ended.
    start_after_init(s, [=, &out](App& app) {
        xb::Workspace& ws = workspace(app);
        // Has to come before usenet, because fill creates the table that is opened next.
        if (fill) fill(ws);
        usenet(app, table, true);
        // Comes back only when the form is left; everything below sees the final state of the
        // table. The corner (8, 25) is what the row and column checks in the tests are based on.
        anfuegen(app, app.globals()._fnwin, 8, 25, change);
        xb::WorkArea& a = ws.current();
        // With the filter on, skip would pass over records marked as deleted, and "*Clara" would
        // be missing from the values.
        app.rt().settings().deleted = false;
        out.records = static_cast<long>(a.lastrec());
        for (a.go_top(); !a.eof(); a.skip(1)) {
            std::string v = a.get(0).text();
            while (!v.empty() && v.back() == ' ') v.pop_back();
            out.values.push_back(a.deleted() ? "*" + v : v);
        }
        // The loop above ended behind the last record, so the first one is selected again. An
        // empty table has no record 1, hence the check before anything is read.
        a.go_to(1);
        if (a.lastrec() >= 1) {
            int m = -1;
            for (int i = 0; i < a.field_count(); ++i)
                if (a.field(i).type == 'M') m = i;
            if (m >= 0) out.memo = a.memo(m);
            int f14 = a.field_index("F14");
            if (f14 >= 0) out.last_field = a.get(f14).text();
        }
    });
}

TEST(RecordForm, FourteenFieldsTwoPagesStoredByEnterOnTheLastField) {
    Scenario s;
    Outcome out;
    run_form(s, "T14.DBF", false, out, [](xb::Workspace& ws) { ws.create_table("T14.DBF", fourteen_fields()); });
    // Page 1: ten fields, the window from (8, 25).
    EXPECT_EQ(s.column_of(9, "F01: "), 27) << s.dump();
    EXPECT_EQ(s.column_of(18, "F10:"), 27);
    EXPECT_EQ(s.row_of("F11:"), -1);
    EXPECT_EQ(s.column_of(20, "\u25ba1. Satz\u25c4"), 27) << s.dump();
    s.type("abc");
    s.press(key::enter);
    // The Enter after "abc" left F01; these nine leave F02 to F10 and so turn to page 2.
    for (int i = 0; i < 9; ++i) s.press(key::enter);
    // Page 2: four fields; nothing stored yet.
    EXPECT_EQ(s.column_of(9, "F11:"), 27) << s.dump();
    EXPECT_EQ(s.row_of("F01:"), -1);
    // From F11 to F14, the last field, where the next Enter stores the record.
    for (int i = 0; i < 3; ++i) s.press(key::enter);
    s.type("zz");
    s.press(key::enter);
    // The next form is empty and shows record 2; the stored one is in the
    // file already, while the form is still open.
    EXPECT_NE(s.row_of("\u25ba2. Satz"), -1) << s.dump();
    const std::string on_disk = s.read_file("T14.DBF");
    // The fixed part of a DBF header is 32 bytes long, and the record count starts at byte 4, low
    // byte first. The size check keeps the index below in range.
    ASSERT_GE(on_disk.size(), 32u);
    EXPECT_EQ(on_disk[4], 1);
    EXPECT_NE(on_disk.find("abc  "), std::string::npos);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(out.records, 1);
    ASSERT_EQ(out.values.size(), 1u);
    EXPECT_EQ(out.values[0], "abc");
    EXPECT_EQ(out.last_field, "zz   ");
}

TEST(RecordForm, AppendLeftWithEscOrByDownStoresNothing) {
    // Each key gets a scenario of its own, so the second round starts with a newly created table.
    for (int last : {key::esc, key::down}) {
        Scenario s;
        Outcome out;
        run_form(s, "T14.DBF", false, out, [](xb::Workspace& ws) { ws.create_table("T14.DBF", fourteen_fields()); });
        s.type("abc");
        for (int i = 0; i < 13; ++i) s.press(key::enter);  // to the last field of page 2
        s.press(last);
        // Esc has already ended the form; after Down it takes a further Esc.
        if (last != key::esc) s.press(key::esc);
        s.wait_exit();
        EXPECT_EQ(out.records, 0) << last;
    }
}

// The 10 is the width of the memo reference in the DBF record; the text itself is kept in the DBT
// file.
std::vector<xb::FieldInfo> memo_fields() { return {{"NAME", 'C', 10, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}}; }

TEST(RecordForm, MemoRowAppendsTheRecordAndTheEditorWritesIntoIt) {
    Scenario s;
    Outcome out;
    run_form(s, "MEMO1.DBF", false, out, [](xb::Workspace& ws) { ws.create_table("MEMO1.DBF", memo_fields()); });
    s.type("Meier");
    s.press(key::enter);
    EXPECT_NE(s.row_of("NOTIZ: T"), -1) << s.dump();
    s.press(key::enter);  // leaving the memo row with T opens the editor
    EXPECT_NE(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    s.type("Hallo");
    s.press(key::esc);
    EXPECT_NE(s.row_of("Wollen Sie wirklich aus dem aktuellen Texteditor aussteigen?"), -1) << s.dump();
    s.type("s");
    // Back in the form, whose last field was left with Enter: stored.
    EXPECT_NE(s.row_of("\u25ba2. Datensatz"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(out.records, 1);
    ASSERT_EQ(out.values.size(), 1u);
    EXPECT_EQ(out.values[0], "Meier");
    EXPECT_EQ(out.memo.substr(0, 5), "Hallo");
    // The stored memo is longer than the five letters typed, which is why the text check looks
    // only at its beginning.
    EXPECT_EQ(out.memo.size(), 305u);
}

TEST(RecordForm, MemoRowAnsweredNoGivesOneRecordWithAnEmptyMemo) {
    Scenario s;
    Outcome out;
    run_form(s, "MEMO1.DBF", false, out, [](xb::Workspace& ws) { ws.create_table("MEMO1.DBF", memo_fields()); });
    s.type("Huber");
    s.press(key::enter);
    // Replaces the T that the memo row offers, so Enter stores the record without opening the
    // editor.
    s.type("n");
    s.press(key::enter);
    EXPECT_EQ(s.row_of("Memofeldbearbeitung"), -1) << s.dump();
    EXPECT_NE(s.row_of("\u25ba2. Datensatz"), -1) << s.dump();
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(out.records, 1);
    EXPECT_EQ(out.values, std::vector<std::string>{"Huber"});
    EXPECT_EQ(out.memo, "");
}

// The order of the names fixes the record numbers: Anna 1, Bernd 2, Clara 3. BETRAG stays blank;
// as the second and last field it is the one whose Enter stores the form.
void three_records(xb::Workspace& ws) {
    ws.create_table("DREI.DBF", {{"NAME", 'C', 8, 0, 0}, {"BETRAG", 'N', 8, 2, 0}});
    ws.use("DREI.DBF");
    for (const char* n : {"Anna", "Bernd", "Clara"}) {
        ws.current().append_blank();
        ws.current().put("NAME", xb::Value::chr(n));
    }
    // Closed again because run_form opens the same file through usenet.
    ws.current().close();
}

TEST(RecordForm, ChangeModeRefusesARecordNumberBeyondTheTable) {
    Scenario s;
    Outcome out;
    run_form(s, "DREI.DBF", true, out, three_records);
    EXPECT_NE(s.row_of("Gewünschter Datensatz:"), -1) << s.dump();
    EXPECT_NE(s.row_of("[3 Sätze verfügbar]"), -1) << s.dump();
    // One of the numbers beyond the three records; the question has to stay and no form may
    // appear.
    s.type("5");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Gewünschter Datensatz:"), -1) << s.dump();  // still asking
    EXPECT_EQ(s.row_of("NAME:"), -1);
    s.press(key::esc);
    s.wait_exit();
    EXPECT_EQ(out.values, (std::vector<std::string>{"Anna", "Bernd", "Clara"}));
}

TEST(RecordForm, ChangeModeStoresPagesAndDeletes) {
    Scenario s;
    Outcome out;
    run_form(s, "DREI.DBF", true, out, three_records);
    s.type("2");
    s.press(key::enter);
    EXPECT_NE(s.row_of("NAME:   Bernd"), -1) << s.dump();
    EXPECT_NE(s.row_of("\u25ba2. Datensatz\u25c4"), -1) << s.dump();
    EXPECT_NE(s.row_of("PG-UP/PG-DOWN"), -1);
    // As long as "Bernd", so no letters of the old name can be left behind it.
    s.type("Berta");
    s.press(key::enter);
    s.press(key::enter);  // stored; the same record again
    EXPECT_NE(s.row_of("NAME:   Berta"), -1) << s.dump();
    s.press(key::pgdn);
    EXPECT_NE(s.row_of("NAME:   Clara"), -1) << s.dump();
    s.press(key::pgdn);  // at the end: tone, stays
    EXPECT_NE(s.row_of("NAME:   Clara"), -1) << s.dump();
    EXPECT_TRUE(has_tone(s, 100, 1));
    s.press(key::del);  // Clara marked deleted; the last one not deleted is Berta
    EXPECT_NE(s.row_of("NAME:   Berta"), -1) << s.dump();
    s.press(key::pgup);
    EXPECT_NE(s.row_of("NAME:   Anna"), -1) << s.dump();
    s.press(key::esc);
    EXPECT_EQ(s.row_of("PG-UP/PG-DOWN"), -1) << s.dump();
    s.wait_exit();
    // Deleting only marks the record: Clara still counts and is read back with the "*" that
    // run_form puts in front.
    EXPECT_EQ(out.values, (std::vector<std::string>{"Anna", "Berta", "*Clara"}));
}

}  // namespace
