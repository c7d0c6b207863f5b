// The printer channel: positioned output compared byte for byte, targets,
// the LPT1 mapping and printer errors with retry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/os/fault.h"
#include "runtime/os/file.h"
#include "runtime/os/filesystem.h"
#include "runtime/print/printer.h"

using namespace xb;
namespace fs = std::filesystem;

namespace {

// Printers write to real files and commands, and the bytes that arrive are compared with the
// expected ones. Each test gets a directory of its own, and the FileSystem rooted there resolves
// the names given to set_printer_to. The usual path is to open a target, write with say or out,
// and close with an empty name before the result is read. Error tests arm a failing write or use a
// port that can't work; a handler that answers true makes the printer try a failed write or
// opening again.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests apart that run at the same time.
        dir_ = fs::temp_directory_path() /
               ("karteo_print_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Leftovers must go first, because output to LPT1.PRN is appended and old pages would show
        // up in the comparison.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        files_ = std::make_unique<FileSystem>("", dir_.string());
    }
    void TearDown() override {
        // The fault isn't tied to a Printer, so one left armed by a failed test would hit the next
        // test's writes.
        fault::disarm();
        fs::remove_all(dir_);
    }
    std::string read(const std::string& name) {
        std::string out;
        EXPECT_TRUE(host_read_file((dir_ / name).string(), out)) << name;
        return out;
    }
    fs::path dir_;
    // The printers get the raw pointer. They are locals of the test bodies and end before the
    // fixture does.
    std::unique_ptr<FileSystem> files_;
};

struct Say {
    int row, col;
    const char* text;
};

}  // namespace

TEST_F(PrinterTest, PositionedOutputIsByteExact) {
    struct Case {
        const char* name;
        std::vector<Say> says;
        std::string bytes;
        int prow, pcol;
    } cases[] = {
        {"origin", {{0, 0, "A"}}, "A", 0, 1},
        {"rows step with CR LF", {{0, 0, "A"}, {2, 0, "B"}}, "A\r\n\r\nB", 2, 1},
        {"blanks fill to the column", {{1, 3, "X"}}, "\r\n   X", 1, 4},
        {"same row further right", {{0, 0, "AB"}, {0, 5, "C"}}, "AB   C", 0, 6},
        {"column to the left writes CR", {{0, 4, "AB"}, {0, 1, "C"}}, "    AB\r C", 0, 2},
        {"a row above starts a new page",
         {{5, 0, "A"}, {1, 2, "B"}},
         "\r\n\r\n\r\n\r\n\r\nA\f\r\r\n  B",
         1,
         3},
        {"row 0 again is a page break too", {{3, 0, "A"}, {0, 0, "B"}}, "\r\n\r\n\r\nA\f\rB", 0, 1},
    };
    for (const auto& c : cases) {
        // A new Printer starts at row 0, column 0, and opening OUT.TXT again empties it, so the
        // cases don't affect each other.
        Printer p(files_.get());
        p.set_printer_to("OUT.TXT");
        // Moving down writes one CR LF per row, moving right writes blanks, and moving left writes
        // CR and then blanks from column 0. A row above the current one can't be reached, so a
        // form feed and CR start a new page and rows count from 0 again. After row 5, position (1,
        // 2) thus gives form feed, CR, one CR LF and two blanks.
        for (const auto& s : c.says) p.say(s.row, s.col, s.text);
        EXPECT_EQ(p.prow(), c.prow) << c.name;
        EXPECT_EQ(p.pcol(), c.pcol) << c.name;
        p.set_printer_to("");
        EXPECT_EQ(read("OUT.TXT"), c.bytes) << c.name;
    }
}

TEST_F(PrinterTest, EjectSetprcAndRawOutput) {
    Printer p(files_.get());
    p.set_printer_to("OUT.TXT");
    p.say(2, 0, "ab");
    p.out("\x1b(s10H");
    EXPECT_EQ(p.pcol(), 8);
    // out counted all six characters of the sequence, which took the column from 2 to 8. Without
    // the reset, column 4 would lie to the left and the next say would write a CR first. setprc
    // itself sends nothing.
    p.setprc(2, 2);  // control characters do not count as columns
    p.say(2, 4, "c");
    p.eject();
    EXPECT_EQ(p.prow(), 0);
    EXPECT_EQ(p.pcol(), 0);
    p.say(0, 1, "d");
    p.set_printer_to("");
    EXPECT_EQ(read("OUT.TXT"), "\r\n\r\nab\x1b(s10H  c\f\r d");
}

TEST_F(PrinterTest, DeviceAndPrinterSwitchesKeepTheCounters) {
    Printer p(files_.get());
    p.set_printer_to("A.TXT");
    p.say(3, 5, "x");
    p.set_device(true);
    p.set_device(false);
    p.set_printer_to("B.TXT");
    EXPECT_EQ(p.prow(), 3);
    EXPECT_EQ(p.pcol(), 6);
    // The new file starts with a single CR LF, because the row counter still stands at 3 from the
    // other target.
    p.say(4, 0, "y");
    p.set_printer_to("");
    EXPECT_EQ(read("B.TXT"), "\r\ny");
}

TEST_F(PrinterTest, BareNameGetsPrnAndAFileStartsAfresh) {
    {
        // Nothing closes this target explicitly; the file has to be complete once the Printer is
        // destroyed.
        Printer p(files_.get());
        p.set_printer_to("LISTE");
        p.say(0, 0, "first");
    }
    EXPECT_EQ(read("LISTE.PRN"), "first");
    Printer p(files_.get());
    p.set_printer_to("liste.prn");  // found case-blind, replaced
    p.say(0, 0, "second");
    p.set_printer_to("");
    EXPECT_EQ(read("LISTE.PRN"), "second");
    EXPECT_FALSE(fs::exists(dir_ / "liste.prn.PRN"));
}

TEST_F(PrinterTest, PortWithoutMappingIsLpt1PrnAndAppends) {
    // The three spellings mean the same port. Each new Printer adds to the file, unlike a named
    // file, which starts afresh.
    for (const char* name : {"LPT1", "lpt1:", "PRN"}) {
        Printer p(files_.get());
        p.set_printer_to(name);
        p.say(0, 0, "page");
        p.eject();
        p.set_printer_to("");
    }
    EXPECT_EQ(read("LPT1.PRN"), "page\f\rpage\f\rpage\f\r");
}

TEST_F(PrinterTest, DeviceOutputWithoutATargetGoesToThePort) {
    Printer p(files_.get());
    p.set_port((dir_ / "port.out").string());
    p.set_device(true);
    p.say(0, 2, "z");
    p.set_printer_to("");
    EXPECT_EQ(read("port.out"), "  z");
}

TEST_F(PrinterTest, PortMappedToACommandPipesTheOutput) {
    std::string target = (dir_ / "piped.out").string();
    Printer p(files_.get());
    // A port that begins with a bar runs the rest as a command and feeds it the output. The target
    // is quoted because the temporary path may contain blanks.
    p.set_port(("|cat > '" + target + "'").c_str());
    p.set_printer_to("LPT1");
    p.say(1, 1, "via pipe");
    p.set_printer_to("");  // waits for the command
    EXPECT_EQ(read("piped.out"), "\r\n via pipe");
}

TEST_F(PrinterTest, ACommandThatEndsEarlyIsAPrinterErrorNotACrash) {
    Printer p(files_.get());
    // This command exits without reading its input, so the pipe has no reader when the writes
    // come.
    p.set_port("|true");
    p.set_printer_to("LPT1");
    ::usleep(200000);  // let the command end
    std::string big(1 << 20, 'x');
    try {
        // A megabyte is more than a pipe usually buffers, so the data can't just vanish into it.
        // The write must fail with an error the program can catch, not end the process with a
        // signal.
        p.out(big);
        p.out(big);
        ADD_FAILURE() << "the write into a closed pipe succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.cls, ErrorClass::Printer);
    }
}

TEST_F(PrinterTest, ACommandThatFailsIsAPrinterErrorWhenItIsClosed) {
    {
        Printer bare(files_.get());
        // cat reads everything, so the writes succeed, and the exit status is known only when the
        // pipe is closed.
        bare.set_port("|cat > /dev/null; exit 3");
        bare.set_printer_to("LPT1");
        bare.say(0, 0, "x");
        EXPECT_THROW(bare.set_printer_to(""), Error);
        EXPECT_TRUE(bare.close_failed());
        // The channel counts as closed even though closing it raised an error.
        EXPECT_FALSE(bare.is_open());
    }
    ErrorHandlers handlers;
    int calls = 0;
    // Answering true can't repeat a print whose command has already ended, so the handler is
    // called once and close_failed stays set until a later print closes well.
    handlers.set(ErrorClass::Printer, [&](const Error&) {
        ++calls;
        return true;
    });
    Printer p(files_.get(), &handlers);
    p.set_port("|cat > /dev/null; exit 3");
    p.set_printer_to("LPT1");
    p.say(0, 0, "x");
    p.set_printer_to("");  // acknowledged: closed, but not a finished print
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(p.close_failed());
    p.set_port("|cat > /dev/null");
    p.set_printer_to("LPT1");
    p.set_printer_to("");
    EXPECT_FALSE(p.close_failed());
    EXPECT_EQ(calls, 1);
}

// Batched output: the same bytes, written when the batch ends; a piece
// that fails is retried whole.
TEST_F(PrinterTest, BatchedOutputIsTheSameBytesAndRetriesItsPiece) {
    ErrorHandlers handlers;
    int calls = 0;
    handlers.set(ErrorClass::Printer, [&](const Error&) {
        ++calls;
        return true;
    });
    Printer plain(files_.get()), batched(files_.get(), &handlers);
    plain.set_printer_to("A.TXT");
    batched.set_printer_to("B.TXT");
    batched.begin_batch();
    for (Printer* p : {&plain, &batched}) {
        p->say(0, 0, "");
        p->say(2, 4, "zwei");
        p->out("\x1B(s10H");
        p->say(1, 0, "neue Seite");
        p->eject();
    }
    // Both files were created on opening, so the size can be read; it is 0 because the batch still
    // holds the text.
    EXPECT_EQ(fs::file_size(dir_ / "B.TXT"), 0u);  // nothing written yet
    // Armed after the other printer has written its output directly. That one has no handler, so
    // an earlier fault would hit its first write and raise.
    fault::arm(fault::Op::Write, 1, ENOSPC);
    batched.end_batch();
    EXPECT_EQ(calls, 1);
    plain.set_printer_to("");
    batched.set_printer_to("");
    // Equal files show that the retried piece was neither lost nor written twice.
    EXPECT_EQ(read("B.TXT"), read("A.TXT"));
    EXPECT_EQ(read("A.TXT"), "\r\n\r\n    zwei\x1B(s10H\f\r\r\nneue Seite\f\r");
}

TEST_F(PrinterTest, ProgramNamesNeverRunCommands) {
    Printer p(files_.get());
    // The bar means a command in set_port alone; here it is part of a name that comes from the
    // program. The file is looked for in the test directory and in the working directory, since a
    // command could have created it in either.
    p.set_printer_to("|touch hacked");
    p.say(0, 0, "x");
    p.set_printer_to("");
    EXPECT_FALSE(fs::exists(dir_ / "hacked"));
    EXPECT_FALSE(fs::exists("hacked"));
}

TEST_F(PrinterTest, FailedWriteRetriesWhenTheHandlerAnswersTrue) {
    ErrorHandlers handlers;
    int calls = 0;
    handlers.set(ErrorClass::Printer, [&](const Error& e) {
        EXPECT_EQ(e.message, "printer error");
        ++calls;
        return true;
    });
    Printer p(files_.get(), &handlers);
    p.set_printer_to("OUT.TXT");
    // Armed after the file is open, so the first write of say fails and its repetition succeeds.
    fault::arm(fault::Op::Write, 1, ENOSPC);
    p.say(0, 0, "once");
    p.set_printer_to("");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read("OUT.TXT"), "once");
    // The four characters count once although they were sent twice.
    EXPECT_EQ(p.pcol(), 4);
}

TEST_F(PrinterTest, FailedWriteWithoutRetryIsRaised) {
    Printer bare(files_.get());
    bare.set_printer_to("OUT.TXT");
    fault::arm(fault::Op::Write, 1, EIO);
    EXPECT_THROW(bare.say(0, 0, "x"), Error);
    EXPECT_EQ(bare.pcol(), 0);  // nothing counted for output that failed

    ErrorHandlers handlers;
    // A handler may also leave by throwing. Its Break must pass through say to the caller and not
    // turn into an Error.
    handlers.set(ErrorClass::Printer, [](const Error&) -> bool { throw Break{}; });
    Printer p(files_.get(), &handlers);
    p.set_printer_to("OUT2.TXT");
    // Armed again because the first fault was used up by the failed write above.
    fault::arm(fault::Op::Write, 1, EIO);
    EXPECT_THROW(p.say(0, 0, "x"), Break);
}

TEST_F(PrinterTest, IsPrinterTellsWhetherThePortCanBeWritten) {
    Printer p(files_.get());
    EXPECT_TRUE(p.is_printer());  // LPT1.PRN can be created here
    p.set_port((dir_ / "missing" / "lp").string());
    // The directory for the port doesn't exist. The question is answered with false, while opening
    // the same port would raise an error.
    EXPECT_FALSE(p.is_printer());
    p.set_port(dir_.string());  // a directory
    EXPECT_FALSE(p.is_printer());
}

// A two-page list as the list printout writes it (condensed-print sequence
// sent without moving the head, heading, column headers, records, footer at
// the page length, the next page started by writing on row 0), compared with
// the expected printer file.
TEST_F(PrinterTest, TwoPageListMatchesTheExpectedFile) {
    Printer p(files_.get());
    p.set_printer_to("LPT1");
    p.say(0, 0, "");
    // The sequence doesn't move the print head, but out counts its nine characters as columns. The
    // saved position is therefore put back.
    int row = p.prow(), col = p.pcol();
    p.out("\x1b(s16.66H");
    p.setprc(row, col);
    p.say(1, 30, "Kundenliste");
    p.say(3, 0, "NAME      ORT");
    p.say(4, 0, "Meier     Berlin");
    p.say(5, 0, "");
    p.say(6, 0, "Seite -1-");
    // Row 0 after row 6 is what starts the second page; nothing calls eject between the pages.
    p.say(0, 0, "NAME      ORT");
    p.say(2, 0, "Huber     Wien");
    p.say(6, 0, "Seite -2-");
    p.eject();
    p.set_printer_to("");
    std::string expected;
    // An ASSERT, so that a missing file stops the test here and isn't compared as empty text.
    ASSERT_TRUE(host_read_file(std::string(KARTEO_SOURCE_DIR) + "/tests/print/expected/two_pages.prn", expected));
    EXPECT_EQ(read("LPT1.PRN"), expected);
}

// A port that cannot be opened is a printer error too: raised without a
// handler; a handler that answers true (the user switched the printer on)
// makes the channel try again.
TEST_F(PrinterTest, PortThatCannotBeOpenedIsAPrinterErrorWithRetry) {
    fs::path missing = dir_ / "spool";
    Printer bare(files_.get());
    bare.set_port((missing / "lp").string());
    try {
        bare.set_printer_to("LPT1");
        ADD_FAILURE() << "opening a port in a missing directory succeeded";
    } catch (const Error& e) {
        EXPECT_EQ(e.cls, ErrorClass::Printer);
    }
    EXPECT_FALSE(bare.is_open());

    ErrorHandlers handlers;
    int calls = 0;
    handlers.set(ErrorClass::Printer, [&](const Error&) {
        ++calls;
        // The handler removes the cause before it answers true, so the second attempt to open the
        // port succeeds.
        fs::create_directories(missing);
        return true;
    });
    Printer p(files_.get(), &handlers);
    p.set_port((missing / "lp").string());
    p.set_printer_to("LPT1");
    p.say(0, 0, "da");
    p.set_printer_to("");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(read("spool/lp"), "da");
}

TEST_F(PrinterTest, TextGoesOutInTheTextCodePageAndPcolCountsCharacters) {
    struct Case {
        const char* code_page;
        std::string bytes;
    } cases[] = {
        {"437", "\r\n  M\x81ller\x1D"},
        {"UTF-8", "\r\n  Müller\x1D"},
        {"1252", "\r\n  M\xFCller\x1D"},
        {"850", "\r\n  M\x81ller\x1D"},
    };
    for (const auto& c : cases) {
        // Declared before the Printer, which gets its address.
        Settings settings;
        settings.text_code_page = *text_code_page_from_name(c.code_page);
        Printer p(files_.get());
        p.use_settings(&settings);
        p.set_printer_to("OUT");
        p.say(1, 2, "M\x81ller");
        p.out("\x1D");  // control codes stay control codes
        // Two blanks, six letters and one control code make 9. In UTF-8 the umlaut takes two bytes
        // but still counts as one column, so positions don't depend on the code page.
        EXPECT_EQ(p.pcol(), 9) << c.code_page;
        p.set_printer_to("");
        EXPECT_EQ(read("OUT.PRN"), c.bytes) << c.code_page;
    }
}
