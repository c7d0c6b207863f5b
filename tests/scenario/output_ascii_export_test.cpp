// The ASCII export: the file byte for byte, the overwrite question, and a
// failed write that leaves an earlier file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "output/ascii_export.h"
#include "output_support.h"
#include "runtime/os/fault.h"
#include "runtime/value/error.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

const std::string meier = "Meier     ", huber = "Huber     ", bauer = "Bauer     ";
const std::string two_fields = meier + "   " + " 12.50" + "\r\n" + huber + "   " + " -3.25" + "\r\n" + bauer + "   " + "100.00";

struct ExportCase {
    const char* name;
    std::function<void(Scenario&)> input;
    std::string expected;
};

void PrintTo(const ExportCase& c, std::ostream* os) { *os << c.name; }

std::vector<ExportCase> export_cases() {
    return {
        {"DefaultsLineZeroNoLineEndAfterTheLast",
         [](Scenario& s) {
             pick(s, {1, 2}, 5);
             fill(s, {"#"});
         },
         two_fields},
        {"HeadersWithoutHeadingRecordNumbersSumsEveryType",
         [](Scenario& s) {
             pick(s, {1, 2, 3, 4, 5}, 5);
             fill(s, {"", "J", "", "", "J", "J", ""});
         },
         "SATZNR.   NAME         BETRAG   DATUM        AKT   MEN\r\n"
         "    1     Meier         12.50   24.12.2026   .T.   999\r\n"
         "    2     Huber         -3.25   05.01.2025   .F.     1\r\n"
         "    4     Bauer        100.00     .  .       .F.     0\r\n" +
             std::string(54, '-') + "\r\n" + sp(10) + sp(10) + "   " + "109.25" + "   " + sp(10) + "   " + sp(3) +
             "   " + "***" + "   " + "\r\n" + std::string(54, '-')},
        {"HeadingTooWideToCentreStartsAtColumnZero",
         [](Scenario& s) {
             pick(s, {1}, 5);
             fill(s, {std::string(80, 'H'), "", "", "45", "#"});
         },
         "\r\n" + sp(45) + std::string(80, 'H') + "\r\n\r\n\r\n" + sp(45) + meier + "\r\n" + sp(45) + huber +
             "\r\n" + sp(45) + bauer},
        {"HeadingCentredWithItsMargin",
         [](Scenario& s) {
             pick(s, {1}, 5);
             fill(s, {"Liste", "", "", "10", "#"});
         },
         "\r\n" + sp(32) + sp(10) + "Liste" + "\r\n\r\n\r\n" + sp(10) + meier + "\r\n" + sp(10) + huber + "\r\n" +
             sp(10) + bauer},
    };
}

class AsciiExport : public ::testing::TestWithParam<ExportCase> {};

TEST_P(AsciiExport, WritesExactly) {
    const ExportCase& c = GetParam();
    Scenario s;
    bool written = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        written = ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    c.input(s);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AsciiExport, ::testing::ValuesIn(export_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> names_in(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// A second export in the same run starts at line 0 again; the existing
// file is replaced only after " Ü^berschreiben ".
TEST(AsciiExportDialog, SecondExportOverwritesAfterTheQuestion) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        ascii_expo(app, app.globals()._fnwin, 6, 19);
        ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    pick(s, {1, 2}, 5);
    fill(s, {"#"});
    pick(s, {1, 2}, 5);
    fill(s, {"", "", "", "", "", "", ""});
    EXPECT_GE(s.row_of("Die angegebene Datei existiert schon!"), 0) << s.dump();
    s.type("a");  // Abbrechen: the name can be changed
    EXPECT_EQ(s.row_of("Die angegebene Datei existiert schon!"), -1);
    s.press(key::enter);
    EXPECT_GE(s.row_of("Die angegebene Datei existiert schon!"), 0) << s.dump();
    s.type("b");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), two_fields);
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"EXPORT.TXT", "KUNDEN.DBF", "KUNDEN.DBT"}));
}

TEST(AsciiExportDialog, FileNamesWithRefusedCharactersKeepTheField) {
    Scenario s;
    bool written = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        written = ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    pick(s, {1}, 5);
    fill(s, {"", "", "", "", "", ""});
    s.press(key::ctrl_y);
    s.pause_timed_waits(true);
    fill(s, {"EXP ORT"});
    EXPECT_GE(s.row_of("Ihre Eingabe ist nicht korrekt!"), 0) << s.dump();
    s.release_timed_wait();
    s.pause_timed_waits(false);
    EXPECT_EQ(s.row_of("Ihre Eingabe ist nicht korrekt!"), -1) << s.dump();
    s.press({key::home, key::ctrl_y});
    fill(s, {"EX.1"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(s.read_file("EX.1.TXT"), meier + "\r\n" + huber + "\r\n" + bauer);
}

TEST(AsciiExportDialog, EscInTheFormWritesNothing) {
    Scenario s;
    bool written = true;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        written = ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    pick(s, {1}, 5);
    s.press(key::esc);
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_FALSE(written);
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"KUNDEN.DBF", "KUNDEN.DBT"}));
}

// A write that fails once: "Ok" retries it and the file is complete.
TEST(AsciiExportDialog, AFailedWriteRetriedWithOkGivesTheWholeFile) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        xb::fault::arm(xb::fault::Op::Write, 1, ENOSPC);
        ascii_expo(app, app.globals()._fnwin, 6, 19);
        xb::fault::disarm();
    });
    pick(s, {1, 2}, 5);
    fill(s, {"#"});
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("o");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), two_fields);
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"EXPORT.TXT", "KUNDEN.DBF", "KUNDEN.DBT"}));
}

// Writes that keep failing, abandoned: the earlier file stays as it was
// and no scratch file is left.
TEST(AsciiExportDialog, AnAbandonedWriteLeavesTheEarlierFile) {
    Scenario s;
    s.write_file("EXPORT.TXT", "frueher");
    bool broke = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        xb::fault::arm(xb::fault::Op::Write, 1, EIO, true);
        try {
            ascii_expo(app, app.globals()._fnwin, 6, 19);
        } catch (const xb::Break&) {
            broke = true;
        }
        xb::fault::disarm();
    });
    pick(s, {1, 2}, 5);
    fill(s, {"", "", "", "", "", "", ""});
    s.type("b");  // overwrite
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("o");  // retry: fails again
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("a");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(broke);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "frueher");
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"EXPORT.TXT", "KUNDEN.DBF", "KUNDEN.DBT"}));
}

}  // namespace

namespace {

// The complete file cannot be put in place at first: the printer error's
// "Ok" tries again; "Abbruch" keeps the earlier file and removes the new one.
TEST(AsciiExportDialog, PuttingTheFileInPlaceFailsThenRetried) {
    Scenario s;
    s.write_file("EXPORT.TXT", "frueher");
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        xb::fault::arm(xb::fault::Op::Rename, 1, EACCES);
        ascii_expo(app, app.globals()._fnwin, 6, 19);
        xb::fault::disarm();
    });
    pick(s, {1, 2}, 5);
    fill(s, {"", "", "", "", "", "", ""});
    s.type("b");
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "frueher");
    s.type("o");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), two_fields);
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"EXPORT.TXT", "KUNDEN.DBF", "KUNDEN.DBT"}));
}

TEST(AsciiExportDialog, PuttingTheFileInPlaceAbandoned) {
    Scenario s;
    s.write_file("EXPORT.TXT", "frueher");
    bool broke = false;
    start_after_init(s, [&](App& app) {
        make_kunden(app);
        xb::fault::arm(xb::fault::Op::Rename, 1, EACCES, true);
        try {
            ascii_expo(app, app.globals()._fnwin, 6, 19);
        } catch (const xb::Break&) {
            broke = true;
        }
        xb::fault::disarm();
    });
    pick(s, {1, 2}, 5);
    fill(s, {"", "", "", "", "", "", ""});
    s.type("b");
    EXPECT_GE(s.row_of("Ein Druckerfehler ist im Moment aufgetreten!"), 0) << s.dump();
    s.type("a");
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_TRUE(broke);
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "frueher");
    EXPECT_EQ(names_in(s.dir()), (std::vector<std::string>{"EXPORT.TXT", "KUNDEN.DBF", "KUNDEN.DBT"}));
}

}  // namespace

namespace {

// A table in another code page exports its characters as the program's
// text (converted at the field boundary), not as the table's own bytes.
TEST(AsciiExportDialog, ATableOfAnotherCodePageExportsItsText) {
    Scenario s;
    start_after_init(s, [&](App& app) {
        workspace(app).create_table("ANSI.DBF", {{"NAME", 'C', 6, 0, 0}, {"BETRAG", 'N', 5, 1, 0}},
                                    xb::code_page_mark(xb::CodePage::cp1252));
        usenet(app, "ANSI.DBF", true);
        appendnet(app);
        workspace(app).current().put("NAME", xb::Value::chr("\x84rger"));  // "ärger" in CP437
        workspace(app).current().put("BETRAG", xb::Value::number(2.5));
        ascii_expo(app, app.globals()._fnwin, 6, 19);
    });
    pick(s, {1, 2}, 2);
    fill(s, {"#"});
    EXPECT_EQ(s.wait_exit(), 0);
    EXPECT_NE(s.read_file("ANSI.DBF").find("\xE4rger"), std::string::npos);  // stored in CP1252
    EXPECT_EQ(s.read_file("EXPORT.TXT"), "\x84rger    " "  2.5");
}

}  // namespace
