// The rebuild of a changed table: what is carried over, what is dropped,
// what an unconvertible value leaves, and a process killed at every write,
// fsync and rename of the rebuild.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "runtime/db/workspace.h"
#include "runtime/os/fault.h"
#include "runtime/term/headless_backend.h"
#include "runtime/value/code_page.h"
#include "runtime/value/cp437.h"
#include "runtime/value/error.h"
#include "app/app.h"
#include "app/engine.h"
#include "support/scenario.h"
#include "tables/structure_rebuild.h"
#include "tables/table_helpers.h"

using namespace karteo;
namespace fs = std::filesystem;

namespace {

// An App over dir as the working directory, without the program's screen.
class LocalApp {
public:
    // The starting directory is saved before the change, and App is built only after it, so the
    // bare file names the tests pass to it resolve inside dir.
    explicit LocalApp(const fs::path& dir) : old_(fs::current_path()) {
        fs::current_path(dir);
        app_ = std::make_unique<App>(backend_);
    }
    ~LocalApp() {
        // App has to go while dir is still the working directory. Left to the member destructors,
        // it would be torn down only after the switch back, with relative names pointing
        // elsewhere.
        app_.reset();
        fs::current_path(old_);
    }
    App& app() { return *app_; }

private:
    fs::path old_;
    // Declared before app_, so it is built first and destroyed last, and App never outlives the
    // backend it was constructed with.
    xb::HeadlessBackend backend_;
    std::unique_ptr<App> app_;
};

// Binary mode keeps every byte as stored, which the byte comparisons below rely on. A file that
// cannot be opened gives an empty string, not an error.
std::string file_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// mkdtemp replaces the X's in the buffer with a unique suffix and creates the directory. Each
// caller removes it again with remove_all.
fs::path temp_dir() {
    std::string tmpl = (fs::temp_directory_path() / "karteo-rebuild-XXXXXX").string();
    return ::mkdtemp(tmpl.data());
}

// Stores the wanted structure as one record per field in _TEMP.DBF in the working directory.
// rebuild_table is given only the table's name, so this file is how the new fields reach it; call
// this first.
void write_structure(xb::Workspace& ws, const std::vector<xb::FieldInfo>& fields) {
    ws.create_structure_table("_TEMP.DBF");
    ws.use("_TEMP.DBF");
    for (const auto& f : fields) {
        ws.current().append_blank();
        ws.current().put("FIELD_NAME", xb::Value::chr(f.name));
        ws.current().put("FIELD_TYPE", xb::Value::chr(std::string(1, f.type)));
        ws.current().put("FIELD_LEN", xb::Value::number(f.length));
        ws.current().put("FIELD_DEC", xb::Value::number(f.decimals));
    }
    ws.current().close();
}

struct Row {
    std::vector<std::string> cells;  // every field as text (memo texts whole)
    // Compares cell by cell in order, so the deletion mark that dump appends as the last cell
    // counts as well.
    bool operator==(const Row&) const = default;
};
struct Dump {
    std::vector<xb::FieldInfo> fields;
    std::vector<Row> rows;
};

// Numbers go through std::to_string with its six decimals, so 12.5 reads "12.500000" whatever
// decimals the field has; expected values must be built the same way. Character cells keep their
// padding: "Anna" in a C5 field is "Anna ".
std::string cell(xb::WorkArea& a, int i) {
    const auto& f = a.field(i);
    if (f.type == 'M') return a.memo(i);
    xb::Value v = a.get(i);
    switch (f.type) {
        case 'N': return std::to_string(v.number_value());
        case 'L': return v.logical_value() ? "T" : "F";
        case 'D': return std::to_string(static_cast<long>(v.number_value()));
        default: return v.text();
    }
}

// Opens the table itself and closes it at the end, so a caller that still has it open closes it
// first. Opening matters in the kill test, where this USE also settles an interrupted commit.
Dump dump(App& app, const std::string& name) {
    xb::Workspace& ws = workspace(app);
    ws.use(name);
    xb::WorkArea& a = ws.current();
    Dump d;
    d.fields = a.structure();
    for (a.go_top(); !a.eof(); a.skip(1)) {
        Row r;
        for (int i = 0; i < a.field_count(); ++i) r.cells.push_back(cell(a, i));
        r.cells.push_back(a.deleted() ? "*" : " ");
        d.rows.push_back(r);
    }
    a.close();
    return d;
}

// Decimals are left out: BETRAG with 12,3 becomes "BETRAG:N12". Two structures differing only in
// decimals look equal here.
std::vector<std::string> names(const Dump& d) {
    std::vector<std::string> n;
    for (const auto& f : d.fields) n.push_back(f.name + ":" + f.type + std::to_string(f.length));
    return n;
}

// KUNDEN: NAME C10, ORT C8, BETRAG N8.2, NOTIZ M; four records, the third
// marked deleted.
void make_kunden(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"NAME", 'C', 10, 0, 0}, {"ORT", 'C', 8, 0, 0}, {"BETRAG", 'N', 8, 2, 0},
                                   {"NOTIZ", 'M', 10, 0, 0}});
    ws.use("KUNDEN.DBF");
    struct R {
        const char *name, *ort;
        double betrag;
        // The rows sit on the limits: "Bernd Bauer" has 11 characters for a C10 field and is
        // stored as "Bernd Baue", 99999.99 fills all 8 places of N8,2, and the 700-character memo
        // is longer than one 512-byte memo block.
        std::string notiz;
    } rows[] = {{"Anna", "Wien", 12.5, "kurz"},
                {"Bernd Bauer", "Salzburg", -3, std::string(700, 'x') + "Ende"},
                {"Clara", "Graz", 1, "weg"},
                {"Dieter", "Linz", 99999.99, ""}};
    for (const auto& r : rows) {
        ws.current().append_blank();
        ws.current().put("NAME", xb::Value::chr(r.name));
        ws.current().put("ORT", xb::Value::chr(r.ort));
        ws.current().put("BETRAG", xb::Value::number(r.betrag));
        ws.current().put("NOTIZ", xb::Value::memo(r.notiz));
    }
    // Record numbers start at 1, so this is Clara.
    ws.current().go_to(3);
    ws.current().delete_record();
    ws.current().close();
}

TEST(StructureRebuild, FieldsWidenedNarrowedRemovedAddedMemosKeptDeletedDropped) {
    fs::path dir = temp_dir();
    {
        // The inner block ends l before remove_all, so the files are closed and the working
        // directory is restored by the time dir is deleted.
        LocalApp l(dir);
        App& app = l.app();
        make_kunden(app);
        // ORT removed, NAME narrowed to 5, PLZ added between, BETRAG widened.
        write_structure(workspace(app), {{"NAME", 'C', 5, 0, 0}, {"PLZ", 'C', 4, 0, 0}, {"BETRAG", 'N', 12, 3, 0},
                                         {"NOTIZ", 'M', 10, 0, 0}});
        // An index built on the old records and fields would no longer match, so the rebuild has
        // to delete it. Its content is never read here, so any bytes will do.
        fs::path idx = dir / "I_KUNDEN.NTX";
        { std::ofstream(idx) << "stale"; }
        // Four records less the deleted one.
        EXPECT_EQ(rebuild_table(app, "KUNDEN.DBF"), 3);
        EXPECT_TRUE(workspace(app).current().used());  // reopened
        workspace(app).close_all();
        EXPECT_FALSE(fs::exists(idx));
        EXPECT_FALSE(fs::exists(dir / "_temp1.dbf"));
        Dump d = dump(app, "KUNDEN.DBF");
        EXPECT_EQ(names(d), (std::vector<std::string>{"NAME:C5", "PLZ:C4", "BETRAG:N12", "NOTIZ:M10"}));
        ASSERT_EQ(d.rows.size(), 3u);
        EXPECT_EQ(d.rows[0], (Row{{"Anna ", "    ", std::to_string(12.5), "kurz", " "}}));
        EXPECT_EQ(d.rows[1], (Row{{"Bernd", "    ", std::to_string(-3.0), std::string(700, 'x') + "Ende", " "}}));
        // Dieter has moved up to the third place because Clara was dropped.
        EXPECT_EQ(d.rows[2], (Row{{"Diete", "    ", std::to_string(99999.99), "", " "}}));
    }
    fs::remove_all(dir);
}

TEST(StructureRebuild, MemoFieldRemovedTakesTheMemoFileAlong) {
    fs::path dir = temp_dir();
    {
        LocalApp l(dir);
        App& app = l.app();
        make_kunden(app);
        write_structure(workspace(app), {{"NAME", 'C', 20, 0, 0}});
        rebuild_table(app, "KUNDEN.DBF");
        workspace(app).close_all();
        // With no memo field left in the new structure, nothing refers to the memo file any more.
        EXPECT_FALSE(fs::exists(dir / "KUNDEN.DBT"));
        Dump d = dump(app, "KUNDEN.DBF");
        ASSERT_EQ(d.rows.size(), 3u);
        EXPECT_EQ(d.rows[1].cells[0], "Bernd Baue          ");  // cut to C10 when stored
    }
    fs::remove_all(dir);
}

TEST(StructureRebuild, AValueThatCannotBeConvertedOrALengthTooLargeLeavesTheOldTable) {
    // ORT becomes numeric under the same name: text cannot be stored; a
    // character field of 300 the engine cannot create.
    for (const auto& structure : {std::vector<xb::FieldInfo>{{"NAME", 'C', 10, 0, 0}, {"ORT", 'N', 8, 0, 0}},
                                  std::vector<xb::FieldInfo>{{"NAME", 'C', 300, 0, 0}}}) {
        fs::path dir = temp_dir();
        {
            LocalApp l(dir);
            App& app = l.app();
            make_kunden(app);
            Dump before = dump(app, "KUNDEN.DBF");
            // Read before the rebuild is tried and after dump has closed the table, so it can be
            // compared byte for byte with what the failed rebuild leaves.
            const std::string dbf = file_bytes(dir / "KUNDEN.DBF");
            write_structure(workspace(app), structure);
            EXPECT_THROW(rebuild_table(app, "KUNDEN.DBF"), xb::Error);
            EXPECT_TRUE(workspace(app).current().used());  // the old table is open again
            workspace(app).close_all();
            EXPECT_EQ(file_bytes(dir / "KUNDEN.DBF"), dbf);
            EXPECT_FALSE(fs::exists(dir / "_temp1.dbf"));
            Dump after = dump(app, "KUNDEN.DBF");
            EXPECT_EQ(names(after), names(before));
            EXPECT_EQ(after.rows.size(), before.rows.size());
        }
        fs::remove_all(dir);
    }
}

// A table of another code page stays in it: the language-driver byte and
// the stored bytes of its texts, umlauts included.
TEST(StructureRebuild, TheTablesCodePageIsKept) {
    fs::path dir = temp_dir();
    {
        LocalApp l(dir);
        App& app = l.app();
        xb::Workspace& ws = workspace(app);
        const std::uint8_t mark = xb::code_page_mark(xb::CodePage::cp1252);
        ws.create_table("WIN.DBF", {{"NAME", 'C', 10, 0, 0}, {"ORT", 'C', 6, 0, 0}}, mark);
        ws.use("WIN.DBF");
        ws.current().append_blank();
        // Texts inside the program are CP437, so the UTF-8 literal is converted first. The work
        // area recodes it to the table's own page when storing, as the byte checks below show.
        ws.current().put("NAME", xb::Value::chr(xb::cp437_from_utf8("Müller")));
        ws.current().put("ORT", xb::Value::chr(xb::cp437_from_utf8("Köln")));
        ws.current().close();
        const std::string before = file_bytes(dir / "WIN.DBF");
        write_structure(ws, {{"NAME", 'C', 12, 0, 0}, {"ORT", 'C', 8, 0, 0}});
        rebuild_table(app, "WIN.DBF");
        EXPECT_EQ(ws.current().code_page_mark(), mark);
        EXPECT_EQ(ws.current().get("NAME").text(), xb::cp437_from_utf8("Müller      "));
        EXPECT_EQ(ws.current().get("ORT").text(), xb::cp437_from_utf8("Köln    "));
        ws.close_all();
        const std::string after = file_bytes(dir / "WIN.DBF");
        ASSERT_GT(after.size(), 29u);
        EXPECT_EQ(static_cast<unsigned char>(after[29]), mark);
        // "ü" is 0xFC in CP1252, as the old file held it.
        EXPECT_NE(before.find("M\xfcller"), std::string::npos);
        // The escape ends after fc because "l" is no hex digit. A text left in CP437 would hold
        // 0x81 for the "ü" and not be found.
        EXPECT_NE(after.find("M\xfcller"), std::string::npos);
    }
    fs::remove_all(dir);
}

// A child process runs the rebuild and is killed just before the nth
// operation of a kind; the table read afterwards (the next USE completes an
// interrupted commit) is the old one or the new one, whole.
TEST(StructureRebuild, KilledAtEveryWriteSyncAndRenameLeavesOldOrNew) {
    // Holds the old table together with _TEMP.DBF. Every run works on a fresh copy, so all of them
    // start from identical files and differ only in where the kill falls.
    fs::path pristine = temp_dir();
    Dump old_dump, new_dump;
    const std::vector<xb::FieldInfo> new_fields = {{"NAME", 'C', 12, 0, 0}, {"NEU", 'N', 5, 0, 0},
                                                   {"NOTIZ", 'M', 10, 0, 0}, {"ORT", 'C', 3, 0, 0}};
    {
        LocalApp l(pristine);
        make_kunden(l.app());
        old_dump = dump(l.app(), "KUNDEN.DBF");
        write_structure(workspace(l.app()), new_fields);
    }
    {
        // An undisturbed rebuild supplies the expected new state.
        fs::path ref = temp_dir();
        fs::copy(pristine, ref, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        LocalApp l(ref);
        rebuild_table(l.app(), "KUNDEN.DBF");
        workspace(l.app()).close_all();
        new_dump = dump(l.app(), "KUNDEN.DBF");
        // l still has ref as its working directory here. POSIX allows removing it, and the
        // destructor then returns by the absolute path it saved.
        fs::remove_all(ref);
    }
    // The field names alone decide below which state a run left, so they must differ.
    ASSERT_NE(names(old_dump), names(new_dump));
    int old_seen = 0, new_seen = 0;
    for (xb::fault::Op op : {xb::fault::Op::Write, xb::fault::Op::Sync, xb::fault::Op::Rename}) {
        int n = 1;
        // If the rebuild does k operations of this kind, runs 1 to k are killed and run k+1
        // finishes, which ends the loop.
        for (;; ++n) {
            fs::path dir = temp_dir();
            fs::copy(pristine, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                int code = 0;
                try {
                    LocalApp l(dir);
                    // SIGKILL cannot be caught, so no destructor runs and no buffer is flushed. It
                    // is armed only once the App is up, so its start-up cannot be hit.
                    xb::fault::at(op, n, [] { ::kill(::getpid(), SIGKILL); });
                    rebuild_table(l.app(), "KUNDEN.DBF");
                    // Disarmed before l is destroyed, so that closing the files is not hit either.
                    xb::fault::disarm();
                } catch (...) {
                    // An exception must not escape into the test runner copied by fork. Code 3
                    // makes the parent's status check fail instead.
                    code = 3;
                }
                ::_exit(code);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
            ASSERT_TRUE(killed || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
                << "op " << static_cast<int>(op) << " #" << n << " status " << status;
            {
                // The parent opens the same directory with a new App, as the next program start
                // would.
                LocalApp l(dir);
                Dump d = dump(l.app(), "KUNDEN.DBF");
                if (names(d) == names(old_dump)) {
                    EXPECT_EQ(d.rows.size(), old_dump.rows.size()) << static_cast<int>(op) << " #" << n;
                    // Bounded by both sizes, so a wrong row count is reported above without
                    // reading past the shorter list.
                    for (std::size_t i = 0; i < d.rows.size() && i < old_dump.rows.size(); ++i)
                        EXPECT_EQ(d.rows[i], old_dump.rows[i]) << static_cast<int>(op) << " #" << n;
                    ++old_seen;
                } else {
                    ASSERT_EQ(names(d), names(new_dump)) << static_cast<int>(op) << " #" << n;
                    EXPECT_EQ(d.rows.size(), new_dump.rows.size()) << static_cast<int>(op) << " #" << n;
                    for (std::size_t i = 0; i < d.rows.size() && i < new_dump.rows.size(); ++i)
                        EXPECT_EQ(d.rows[i], new_dump.rows[i]) << static_cast<int>(op) << " #" << n;
                    ++new_seen;
                }
            }
            fs::remove_all(dir);
            if (!killed) break;  // the rebuild had fewer operations of this kind
            ASSERT_LT(n, 2000);
        }
        // Ending at n = 1 would mean the first run was never killed and the loop had tested
        // nothing for this kind.
        EXPECT_GT(n, 1) << "no operation of kind " << static_cast<int>(op);
    }
    // At least one kill must have come early enough to leave the old table; otherwise only one of
    // the two outcomes was exercised.
    EXPECT_GT(old_seen, 0);
    EXPECT_GT(new_seen, 0);
    fs::remove_all(pristine);
}

}  // namespace
