// The error handlers: the general message with its log file for unexpected
// errors, the dialog kinds that restore their table and ask again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "errors/handlers.h"
#include "errors/recovery_point.h"
#include "frame_support.h"
#include "runtime/value/cp437.h"
#include "shell/catalogue.h"
#include "app/enabling.h"
#include "app/engine.h"
#include "app/recovery.h"
#include "ui/window.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;
using namespace xb::literals;

namespace {

// Accepts names of exactly ten characters that start with F and end in .ERR, so F12345.ERR passes
// and HELP.NTX does not. The length is tested first because substr(6) throws on names shorter than
// six characters.
std::vector<fs::path> log_files(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string n = e.path().filename().string();
        if (n.size() == 10 && n[0] == 'F' && n.substr(6) == ".ERR") out.push_back(e.path());
    }
    // Directory iteration has no defined order. The names have equal length, so sorting puts the
    // lower number first, and the two-file test subtracts logs[0] from logs[1] on that basis.
    std::sort(out.begin(), out.end());
    return out;
}

// Splits at CR LF and marks a last piece that lacks the ending, so "a\r\nb" gives "a" and "b<no CR
// LF>" and an exact comparison of the last line fails. Text that ends in CR LF yields no extra
// empty line, and empty text yields no lines at all.
std::vector<std::string> crlf_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        auto e = text.find("\r\n", pos);
        if (e == std::string::npos) {
            lines.push_back(text.substr(pos) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return lines;
}

// Binary mode keeps the CR LF pairs as written; text mode on Windows would turn them into plain LF
// and crlf_lines would find no line end. A file that cannot be opened comes back as an empty
// string, which then fails the callers' line count.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Each field set here comes back in the expected log: the text as Fehlermeldung, proc and line as
// "'TESTDLG' Zeile 12", and operation as "in Variable _1 + _2". Changing a value here means
// changing the expected texts as well.
xb::Error mismatch() {
    xb::Error e(xb::ErrorClass::Expression, "type mismatch");
    e.operation = "_1 + _2";
    e.proc = "TESTDLG";
    e.line = 12;
    return e;
}

}  // namespace

TEST(FrameErrors, UnexpectedErrorShowsGeneralTextAndWritesOneLog) {
    // Starts with the value the test must not end with, so the check fails if the dialog never
    // assigns it. It is declared before the scenario because the dialog captures it by reference
    // and locals are destroyed in reverse order.
    bool completed = true;
    Scenario s;
    start_after_init(s, [&](App& app) {
        // recovery_point returns false when its body was left by an error, and the dialog carries
        // on with the next statement instead of ending.
        completed = recovery_point(app, [&] { throw mismatch(); });
        // Keeps the dialog waiting for one more key after the message is closed, which is why the
        // test presses Enter twice: once for the Ok button and once for this wait.
        app.console().inkey(0);
    });
    // Five lines and a button: box rows 8..17, lines 9..13.
    EXPECT_EQ(s.row_of("Bei der Ausführung von Karteo 1.28 ist ein noch nicht"), 9) << s.dump();
    EXPECT_EQ(s.row_of("Bescheid. Er wird dann so schnell als möglich behoben!"), 12);
    // The message shows the error text in capitals, while the log further down keeps it as thrown,
    // in small letters.
    EXPECT_GE(s.column_of(13, "'TYPE MISMATCH' in 'TESTDLG' Zeile 12"), 0) << s.dump();
    EXPECT_EQ(s.row_of("Ok"), 15);
    // An assertion that ends the test, because back() on an empty list is undefined.
    ASSERT_GE(s.tones().size(), 1u);
    EXPECT_EQ(s.tones().back().frequency, 800);
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    EXPECT_FALSE(completed);

    auto logs = log_files(s.dir());
    // Ends the test on a wrong count, since logs[0] is read next. The same guard stands before the
    // indexed lines.
    ASSERT_EQ(logs.size(), 1u);
    auto lines = crlf_lines(slurp(logs[0]));
    ASSERT_EQ(lines.size(), 5u);
    // rfind with start position 0 can match only at the beginning, so this tests a prefix. Date
    // and time differ from run to run, so the next check compares just the length with a sample
    // stamp.
    EXPECT_EQ(lines[0].rfind("Auftreten des Fehlers am ", 0), 0u);
    EXPECT_EQ(lines[0].size(), std::string("Auftreten des Fehlers am 01.01.2000 um 00:00:00").size());
    EXPECT_EQ(lines[1], "Fehlerprozedur: EXPR_ERROR");
    EXPECT_EQ(lines[2], "Fehlermeldung:  type mismatch");
    EXPECT_EQ(lines[3], "In Modul:       'TESTDLG' Zeile 12");
    // The log holds code page 437 bytes, so a literal with an umlaut needs _cp before it can
    // match. The lines above are plain ASCII and compare equal without it.
    EXPECT_EQ(lines[4], "Zusätzliche Information: in Variable _1 + _2"_cp);
}

TEST(FrameErrors, TwoErrorsInARowGiveTwoFilesOneSecondApart) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        // The result is ignored: both rounds fail on purpose, and each shows a message that needs
        // its own Enter.
        for (int i = 0; i < 2; ++i) recovery_point(app, [&] { throw mismatch(); });
    });
    s.press(key::enter);
    s.press(key::enter);
    s.wait_exit();
    auto logs = log_files(s.dir());
    ASSERT_EQ(logs.size(), 2u);
    // Takes the five characters between F and .ERR as a number; stoi would throw if they did not
    // start with digits. A name F00041.ERR gives 41, and the second error must then have produced
    // F00042.ERR, not overwritten the first file.
    int a = std::stoi(logs[0].filename().string().substr(1, 5));
    int b = std::stoi(logs[1].filename().string().substr(1, 5));
    EXPECT_EQ(b - a, 1);
}

TEST(FrameErrors, UndefinedIdentifierAddsASixthLine) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        recovery_point(app, [&] {
            // No operation is set here, unlike in mismatch(). The fifth log line therefore names
            // just the placeholder _1, and the additional sixth line resolves it from alias and
            // name to KUNDEN->XYZ.
            xb::Error e(xb::ErrorClass::Undefined, "undefined identifier");
            e.alias = "KUNDEN";
            e.name = "XYZ";
            e.proc = "TESTDLG";
            e.line = 3;
            throw e;
        });
    });
    s.press(key::enter);
    s.wait_exit();
    auto logs = log_files(s.dir());
    ASSERT_EQ(logs.size(), 1u);
    auto lines = crlf_lines(slurp(logs[0]));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[1], "Fehlerprozedur: UNDEF_ERROR");
    EXPECT_EQ(lines[4], "Zusätzliche Information: in Variable _1"_cp);
    // The 21 blanks are part of the expected format and indent the explanation of _1 below the
    // line before it.
    EXPECT_EQ(lines[5], std::string(21, ' ') + "_1: KUNDEN->XYZ");
}

TEST(FrameErrors, DialogKindShowsItsLinesRestoresTheScreenAndAsksAgain) {
    int attempts = 0;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        // A kind set in _errorart makes the handler show the texts from _errortext in place of the
        // general message. The body lines start at index 1, so the array is emptied first and then
        // filled from there.
        g._errorart = ErrorKind::filter;
        g.recovery.clear_filter = true;
        g._errortext.fill("");
        g._errortext[1] = "Die von Ihnen angegebene Filterbedingung ist fehlerhaft!";
        // Saved before the window is drawn. Restoring this picture therefore removes the window
        // together with the message, and the next round draws on a clean background.
        g.recovery.screen = app.console().save_screen();
        bool done = false;
        while (!done) {
            // A failed body gives false, so the loop runs the dialog again; a body that reaches
            // its end gives true and stops it. Typing f and then x makes two rounds, which is what
            // attempts counts.
            done = recovery_point(app, [&] {
                ++attempts;
                fenster(app, 12, 4, 16, 60, g._fnwin, g._rtyp[1], true);
                app.console().say(13, 6, "Bedingung:");
                int k = app.console().inkey(0);
                if (k == 'f') throw mismatch();
            });
        }
        new_fehler(app);
    });
    EXPECT_EQ(s.column_of(13, "Bedingung:"), 6);
    s.type("f");
    EXPECT_GE(s.row_of("Die von Ihnen angegebene Filterbedingung ist fehlerhaft!"), 0) << s.dump();
    // -1 means the text is nowhere on the screen: the dialog's own line has replaced the general
    // message, it was not added to it.
    EXPECT_EQ(s.row_of("Bei der Ausführung"), -1);
    s.press(key::enter);
    // Asked again: the window is drawn anew over the restored screen.
    EXPECT_EQ(s.column_of(13, "Bedingung:"), 6) << s.dump();
    s.type("x");
    s.wait_exit();
    EXPECT_EQ(attempts, 2);
    EXPECT_TRUE(log_files(s.dir()).empty());
}

TEST(FrameErrors, DialogKindReopensTheTableExclusivelyWithItsFilter) {
    std::string filter_after, dbf_after;
    // Starts as true so that the final false can only come from asking the reopened table.
    bool shared_after = true;
    Scenario s({"TYPES.DBF"});
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        auto& area = workspace(app).current();
        area.use("TYPES", xb::UseMode::Exclusive);
        area.set_filter("QTY > 0");
        g._errorart = ErrorKind::suchen;
        g._errortext.fill("");
        g._errortext[1] = "Die Suchbedingung ist fehlerhaft!";
        // The snapshot is filled by hand: the screen, the table to reopen, an empty index name for
        // no index, and the filter to set again. These values match the state of the area just
        // before the body runs.
        g.recovery.screen = app.console().save_screen();
        g.recovery.table = "TYPES";
        g.recovery.index = "";
        g.recovery.filter = "QTY > 0";
        recovery_point(app, [&] {
            // The body destroys what the snapshot describes, removing the filter and closing the
            // table, before it fails. An open table with a filter afterwards is therefore the work
            // of the handler.
            area.set_filter("");
            area.close();
            throw mismatch();
        });
        dbf_after = area.dbf();
        filter_after = area.filter_text();
        shared_after = area.shared();
    });
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(dbf_after, "TYPES");
    EXPECT_EQ(filter_after, "QTY > 0");
    EXPECT_FALSE(shared_after);
}

TEST(FrameErrors, PrinterErrorRetriesOnOkAndBreaksOnAbbruch) {
    bool retry = false, broke = false;
    Scenario s;
    start_after_init(s, [&](App& app) {
        xb::Error e(xb::ErrorClass::Printer, "printer error");
        // Called directly, outside the recovery point of the next line, and answered with o, so it
        // returns true as the request to try again. The second call is answered with a, which
        // leaves the body early and makes recovery_point return false.
        retry = print_erro(app, e);
        broke = !recovery_point(app, [&] { print_erro(app, e); });
    });
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Abbruch"), 0);
    // The keys are answered in the order of the two calls: o belongs to the direct call, a to the
    // one inside the recovery point.
    s.type("o");
    s.type("a");
    s.wait_exit();
    EXPECT_TRUE(retry);
    EXPECT_TRUE(broke);
    EXPECT_TRUE(log_files(s.dir()).empty());
}

TEST(FrameErrors, DatabaseErrorClosesTheIndexAndSwitchesTheIndexItemOff) {
    // -1 is neither the expected 0 nor the 1 of an open index, so a dialog that never got as far
    // as asking is noticed.
    int order = -1;
    bool indexon = true;
    std::string label;
    Scenario s({"TYPES.DBF"});
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        workspace(app).current().use("TYPES", xb::UseMode::Exclusive);
        index_on(app, "NAME", "I_TYPES");
        // Flag and label are both set to the on state by hand, to match the index just built. The
        // handler has to change all three: the open index, the flag and the menu text.
        g._indexon = true;
        g._umenpkt[2][7] = "^Indizieren      EIN";
        // The error carries nothing but its class and text. With no operation to report, the log
        // says "in Variable keine", as checked at the end.
        recovery_point(app, [&] { throw xb::Error(xb::ErrorClass::Database, "exclusive required"); });
        order = workspace(app).current().index_ord();
        indexon = g._indexon;
        label = g._umenpkt[2][7];
    });
    EXPECT_GE(s.column_of(13, "'EXCLUSIVE REQUIRED'"), 0) << s.dump();
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(order, 0);
    EXPECT_FALSE(indexon);
    EXPECT_EQ(label, "^Indizieren      AUS");
    auto logs = log_files(s.dir());
    ASSERT_EQ(logs.size(), 1u);
    auto lines = crlf_lines(slurp(logs[0]));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "Fehlerprozedur: DB_ERROR");
    EXPECT_EQ(lines[4], "Zusätzliche Information: in Variable keine"_cp);
}

TEST(FrameErrors, NoLogWhenTheDriveTestIsDeclinedButTheMessageIsShown) {
    Scenario s;
    // A directory occupies this name, so no file can be created under it and the write test fails.
    // It has to exist before the dialog raises its error.
    std::filesystem::create_directory(s.dir() / "_$._$");
    s.start_dialog([&](App& app) {
        set_identity(app);
        load_frame_styles(app.globals());
        dateneinle(app.globals(), true, "1994", "Karteo 1.28");
        new_fehler(app);
        register_runtime_hooks(app);
        recovery_point(app, [&] { throw mismatch(); });
    });
    EXPECT_GE(s.row_of("Schreibfehler!!!"), 0) << s.dump();
    // Declining the question gives up the log but not the message: the general text must still
    // appear and be confirmed before the dialog ends.
    s.type("n");
    EXPECT_GE(s.row_of("Bei der Ausführung von Karteo 1.28"), 0) << s.dump();
    s.press(key::enter);
    s.wait_exit();
    EXPECT_TRUE(log_files(s.dir()).empty());
}

TEST(FrameErrors, DialogKindsRestoreIndexAndFilterFromTheSnapshot) {
    struct Case {
        ErrorKind kind;
        const char* index;   // _FEHLER2
        const char* filter;  // _FEHLER3
        int order;           // INDEXORD() afterwards
        const char* filter_after;
        long recno;          // record 7 has the blank NAME, first by the index
    } cases[] = {
        // A search dialog with an index open at its start: reopened with it
        // and with the previous filter.
        {ErrorKind::suchen, "I_TYPES", "QTY > 0", 1, "QTY > 0", 7},
        {ErrorKind::loeschen, "", "", 0, "", 1},
        // The filter dialog's own condition failed: no filter afterwards.
        {ErrorKind::filter, "I_TYPES", "QTY > 0", 1, "", 7},
    };
    // Each case runs in a scenario of its own, so an index file, filter or saved screen from one
    // case cannot influence the next.
    for (const auto& c : cases) {
        int order = -1;
        long recno = -1;
        // The question mark stands for never assigned. An empty string would not do, because an
        // empty filter is a valid result for two of the cases.
        std::string filter_after = "?", dbf_after;
        Scenario s({"TYPES.DBF"});
        start_after_init(s, [&](App& app) {
            auto& g = app.globals();
            auto& area = workspace(app).current();
            area.use("TYPES", xb::UseMode::Exclusive);
            index_on(app, "NAME", "I_TYPES");
            // The index file has to exist, but it must not be open when the error comes. Closing
            // everything and opening the table again without it means that order 1 afterwards can
            // only come from the handler.
            close_databases(app);
            area.use("TYPES", xb::UseMode::Exclusive);
            // Moves to the last record so that the position is telling: a reopened table stands on
            // its first record, which is 7 in index order and 1 in natural order.
            area.go_bottom();
            g._errorart = c.kind;
            // Set for the filter kind alone. With the same snapshot filter QTY > 0, the search
            // case gets it back and the filter case ends with none.
            g.recovery.clear_filter = c.kind == ErrorKind::filter;
            g._errortext.fill("");
            g._errortext[1] = "Die Bedingung ist fehlerhaft!";
            g.recovery.screen = app.console().save_screen();
            g.recovery.table = "TYPES";
            g.recovery.index = c.index;
            g.recovery.filter = c.filter;
            recovery_point(app, [&] {
                // Leaves a third filter behind, different from both expected results, so a handler
                // that did not touch the filter would fail in all cases.
                area.set_filter("NAME = 'x'");
                throw mismatch();
            });
            dbf_after = area.dbf();
            order = area.index_ord();
            filter_after = area.filter_text();
            recno = static_cast<long>(area.recno());
        });
        EXPECT_GE(s.row_of("Die Bedingung ist fehlerhaft!"), 0) << error_kind_name(c.kind) << s.dump();
        s.press(key::enter);
        s.wait_exit();
        EXPECT_EQ(dbf_after, "TYPES") << error_kind_name(c.kind);
        EXPECT_EQ(order, c.order) << error_kind_name(c.kind);
        EXPECT_EQ(filter_after, c.filter_after) << error_kind_name(c.kind);
        EXPECT_EQ(recno, c.recno) << error_kind_name(c.kind);
        EXPECT_TRUE(log_files(s.dir()).empty()) << error_kind_name(c.kind);
    }
}

TEST(FrameErrors, DialogKindDoesNotReopenWhileARelationIsActive) {
    std::string dbf_after = "?";
    Scenario s({"TYPES.DBF"});
    start_after_init(s, [&](App& app) {
        auto& g = app.globals();
        g._errorart = ErrorKind::suchen;
        g._errortext.fill("");
        g._errortext[1] = "Die Suchbedingung ist fehlerhaft!";
        g.recovery.screen = app.console().save_screen();
        g.recovery.table = "TYPES";
        // With this flag set the handler leaves the tables alone even though the snapshot names
        // one. No table was opened in the dialog, so the empty name at the end shows that TYPES
        // was not opened.
        g._relok = true;
        recovery_point(app, [&] { throw mismatch(); });
        dbf_after = workspace(app).current().dbf();
    });
    s.press(key::enter);
    s.wait_exit();
    EXPECT_EQ(dbf_after, "");
}

TEST(FrameErrors, HandlersShowOnTheScreenWhilePrintingButOnlyThePrinterHandlerKeepsThePrinter) {
    // The first pair starts as true and the second as false, each the opposite of what is
    // expected, so values never assigned fail the test.
    bool device_after_error = true, open_after_error = true;
    bool device_after_retry = false, open_after_retry = false;
    Scenario s;
    start_after_init(s, [&](App& app) {
        auto& printer = app.rt().printer();
        printer.set_printer_to("LISTE");
        printer.set_device(true);
        recovery_point(app, [&] { throw mismatch(); });
        device_after_error = printer.device_is_printer();
        open_after_error = printer.is_open();

        // Both settings have to be made again, because the general handler has just closed the
        // printer and sent output back to the screen.
        printer.set_printer_to("LISTE");
        printer.set_device(true);
        print_erro(app, xb::Error(xb::ErrorClass::Printer, "printer error"));
        device_after_retry = printer.device_is_printer();
        open_after_retry = printer.is_open();
        // Puts the output back on the screen by hand, since the printer handler leaves the printer
        // open and selected after a retry.
        printer.set_printer_to("");
        printer.set_device(false);
    });
    // The general message appears on the screen although the device was
    // the printer.
    EXPECT_GE(s.row_of("Bei der Ausführung von Karteo 1.28 ist ein noch nicht"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("o");
    s.wait_exit();
    EXPECT_FALSE(device_after_error);
    EXPECT_FALSE(open_after_error);
    EXPECT_TRUE(device_after_retry);
    EXPECT_TRUE(open_after_retry);
}

TEST(FrameErrors, APrinterThatCannotBeWrittenReachesThePrinterHandler) {
    bool completed = true;
    Scenario s;
    // A directory where the printer file should go: every attempt fails.
    std::filesystem::create_directory(s.dir() / "LISTE.PRN");
    start_after_init(s, [&](App& app) {
        // Nothing is thrown by the test itself here; the failing write raises the error. Retrying
        // repeats it as long as the directory is in the way, so the body can only be left through
        // Abbruch, which gives false.
        completed = recovery_point(app, [&] {
            app.rt().printer().set_printer_to("LISTE");
            app.rt().printer().say(0, 0, "Zeile");
        });
        app.rt().printer().set_printer_to("");
    });
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("o");  // retried, and failing again
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("a");
    s.wait_exit();
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log_files(s.dir()).empty());
}

// A dialog that fills the snapshot through open_recovery gets the same
// restoring as one that filled it by hand, and close_recovery turns it off.
TEST(FrameErrors, OpenRecoveryTakesTheCurrentTableAndCloseRecoveryForgetsIt) {
    struct Case {
        ErrorKind kind;
        bool index_mode;
        const char* filter_after;
        int order;
    } cases[] = {
        {ErrorKind::suchen, true, "QTY > 0", 1},
        {ErrorKind::filter, false, "", 0},
        {ErrorKind::ersetzen, false, "QTY > 0", 0},
    };
    for (const auto& c : cases) {
        std::string filter_after = "?", table_after = "?", kind_name;
        int order = -1;
        Scenario s({"TYPES.DBF"});
        start_after_init(s, [&](App& app) {
            auto& g = app.globals();
            auto& area = workspace(app).current();
            area.use("TYPES", xb::UseMode::Exclusive);
            index_on(app, "NAME", "I_TYPES");
            // index_on leaves its index open, so the cases without index mode close it again. The
            // flag set below then agrees with what is really open.
            if (!c.index_mode) close_current_indexes(app);
            area.set_filter("QTY > 0");
            g._indexon = c.index_mode;
            // Has to follow the filter and index steps, because the snapshot takes the table as it
            // stands now. Taken after the body had run, it would record the failing condition as
            // the filter to restore.
            open_recovery(app, c.kind, {"Die Bedingung ist fehlerhaft!"},
                          snapshot_of_current_table(app, c.kind));
            kind_name = error_kind_name(g._errorart);
            recovery_point(app, [&] {
                area.set_filter("NAME = 'x'");
                throw mismatch();
            });
            // Read before close_recovery, so that filter and order show the handler's work; the
            // table name is read after it, because that call is what must empty it.
            filter_after = area.filter_text();
            order = area.index_ord();
            close_recovery(app);
            table_after = g.recovery.table;
        });
        EXPECT_GE(s.row_of("Die Bedingung ist fehlerhaft!"), 0) << kind_name << s.dump();
        s.press(key::enter);
        s.wait_exit();
        EXPECT_EQ(filter_after, c.filter_after) << kind_name;
        EXPECT_EQ(order, c.order) << kind_name;
        EXPECT_EQ(table_after, "") << kind_name;
        EXPECT_TRUE(log_files(s.dir()).empty()) << kind_name;
    }
}

TEST(FrameEnabling, SwitchLabelsSayEinOrAus) {
    const struct {
        Switch item;
        int heading, slot;
        bool on;
        const char* label;
    } cases[] = {
        {Switch::filter, 2, 5, true, "^Filterung       EIN"},
        {Switch::sort, 2, 6, false, "^Sortieren       AUS"},
        {Switch::index, 2, 7, true, "^Indizieren      EIN"},
        {Switch::exact, 3, 4, false, "^Exakter Vergleich AUS"},
    };
    Scenario s;
    s.start_dialog([&](App& app) {
        // The checks run inside the dialog, right after each label is set. No key is needed, as
        // the dialog ends by itself after the last case.
        for (const auto& c : cases) {
            // The three short items are padded so that the state word begins at offset 17,
            // counting the caret: one caret, nine letters and seven blanks for Filterung. Exakter
            // Vergleich is too long for that and gets a single blank.
            set_switch_label(app, c.item, c.on);
            EXPECT_EQ(app.globals()._umenpkt[c.heading][c.slot], c.label);
        }
    });
    s.wait_exit();
}
