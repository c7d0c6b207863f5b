// Where printer output goes (KARTEO_LPT1: a path, a command, unset) and
// what a printer that is not ready or a failing command does.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "output/list_print.h"
#include "output_support.h"
#include "runtime/value/error.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

// Restores KARTEO_LPT1 when the test ends.
struct Lpt1 {
    // The constructor replaces a value that is already set. The destructor leaves the variable
    // unset, the state in which output goes to LPT1.PRN, so a target cannot leak into the next
    // test.
    explicit Lpt1(const std::string& value) { setenv("KARTEO_LPT1", value.c_str(), 1); }
    ~Lpt1() { unsetenv("KARTEO_LPT1"); }
};

// NAME is C10, so each name is padded to ten characters; the deleted record "Weg" is missing. The
// names stand on rows 0 to 2, so 60 line ends lead to row 62, and one more after the condensed
// code puts the foot on row 63.
const std::string one_column = "Meier     \r\nHuber     \r\nBauer     " + nl(60) + kCondensed + nl(1) + list_foot(1) +
                               kNormal + "\f\r";

// Tells three endings apart: printed, abandoned by a Break, or returned without success, which
// leaves both flags false.
struct ListRun {
    bool printed = false;
    bool broke = false;
};

// The lambda keeps a reference to run, so run must outlive the session. Its flags are settled once
// wait_exit has returned, and the tests read them after that.
void start_list(Scenario& s, ListRun& run) {
    start_after_init(s, [&run](App& app) {
        make_kunden(app);
        try {
            run.printed = listen_dru(app, app.globals()._fnwin, 6, 19);
        } catch (const xb::Break&) {
            run.broke = true;
        }
    });
}

TEST(PrinterTarget, APathAppendsLikeAPrinterKeepingEarlierPages) {
    Scenario s;
    Lpt1 lpt1((s.dir() / "drucker.out").string());
    s.write_file("drucker.out", "vorher");
    ListRun run;
    start_list(s, run);
    // Row 1 is NAME. The count is 5 although KUNDEN has six fields, because the memo field gets no
    // picker row.
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(run.printed);
    // The old text in front shows that the file was extended and not truncated.
    EXPECT_EQ(s.read_file("drucker.out"), "vorher" + one_column);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "LPT1.PRN"));
}

TEST(PrinterTarget, ACommandReceivesTheOutput) {
    Scenario s;
    // The leading bar marks a command. The quotes keep a directory name with blanks in one piece
    // for the shell.
    Lpt1 lpt1("|cat > '" + (s.dir() / "pipe.out").string() + "'");
    ListRun run;
    start_list(s, run);
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(s.read_file("pipe.out"), one_column);
}

// A command that fails is a printer error: the handler's question, no
// success tone; " ^Abbruch " abandons the action.
TEST(PrinterTarget, AFailingCommandReachesThePrinterErrorHandler) {
    Scenario s;
    // cat reads the output to its end, so writing succeeds and the failure shows in the exit
    // status 3.
    Lpt1 lpt1("|cat > /dev/null; exit 3");
    ListRun run;
    start_list(s, run);
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    EXPECT_GE(s.row_of("Überprüfen Sie bitte Ihren Drucker und starten Sie"), 0);
    // Abbruch leaves listen_dru through xb::Break, so its result is never assigned and printed
    // stays false.
    s.type("a");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(run.broke);
    EXPECT_FALSE(run.printed);
    for (const auto& t : s.tones()) EXPECT_FALSE(t.frequency == 800 && t.duration == 1) << "success tone";
}

// " ^Ok " acknowledges a failed command; the list still does not count
// as printed.
TEST(PrinterTarget, AFailingCommandAcknowledgedIsNotASuccess) {
    Scenario s;
    Lpt1 lpt1("|cat > /dev/null; exit 3");
    ListRun run;
    start_list(s, run);
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    // Unlike Abbruch, Ok lets listen_dru return normally, but with false.
    s.type("o");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(run.broke);
    EXPECT_FALSE(run.printed);
    for (const auto& t : s.tones()) EXPECT_FALSE(t.frequency == 800 && t.duration == 1) << "success tone";
}

TEST(PrinterTarget, APrinterThatIsNotReadyAsksAndNeinPrintsNothing) {
    Scenario s;
    // The directory "fehlt" does not exist yet, so the file cannot be created there.
    Lpt1 lpt1((s.dir() / "fehlt" / "drucker.out").string());
    ListRun run;
    start_list(s, run);
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_GE(s.row_of("Der Drucker ist im Moment nicht betriebsbereit!"), 0) << s.dump();
    s.type("j");  // tries again: still not ready
    EXPECT_GE(s.row_of("Der Drucker ist im Moment nicht betriebsbereit!"), 0) << s.dump();
    // From here on the path could be written. The missing file at the end therefore proves that
    // Nein prints nothing, not that printing was impossible.
    std::filesystem::create_directory(s.dir() / "fehlt");
    s.type("n");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(run.printed);
    EXPECT_FALSE(std::filesystem::exists(s.dir() / "fehlt" / "drucker.out"));
}

TEST(PrinterTarget, APrinterThatBecomesReadyPrints) {
    Scenario s;
    Lpt1 lpt1((s.dir() / "fehlt" / "drucker.out").string());
    ListRun run;
    start_list(s, run);
    pick(s, {1}, 5);
    fill(s, {"#"});
    EXPECT_GE(s.row_of("Der Drucker ist im Moment nicht betriebsbereit!"), 0) << s.dump();
    // Must come before the "j", because that answer triggers the new attempt.
    std::filesystem::create_directory(s.dir() / "fehlt");
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(s.read_file("fehlt/drucker.out"), one_column);
}

}  // namespace
