// The help index as F1 finds it: a damaged or stale "help.ntx" is built
// anew like a missing one (no error box, no log), and a help directory that
// does not exist is said to be so, leaving no scratch table behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "frame_support.h"
#include "runtime/db/ntx_index.h"
#include "app/engine.h"
#include "ui/menu.h"
#include "utilities/help.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

// Adds one help record through work area 1 and closes the table again, so that the files are
// complete on disk when the test reads them as bytes. help.dbf must exist already.
void add_entry(App& app, const std::string& lookit, const std::string& text, bool with_index) {
    auto& ws = workspace(app);
    ws.select(1);
    auto& area = ws.current();
    area.use("help.dbf", xb::UseMode::Exclusive);
    // With the index open, the new record is entered in it as well. Without it the record goes
    // into the table alone and help.ntx falls behind.
    if (with_index) xb::set_index(ws, 1, {"help.ntx"});
    area.append_blank();
    area.put(std::string_view("_LOOKIT"), xb::Value::chr(lookit));
    area.put(std::string_view("_TOP"), xb::Value::number(5, 2, 0));
    area.put(std::string_view("_LEFT"), xb::Value::number(10, 2, 0));
    area.put(std::string_view("_BOTTOM"), xb::Value::number(15, 2, 0));
    area.put(std::string_view("_RIGHT"), xb::Value::number(60, 2, 0));
    area.put(std::string_view("_HELPSCR"), xb::Value::memo(text));
    area.close();
}

std::string read(const std::string& name) {
    std::string d;
    xb::host_read_file(name, d);
    return d;
}

// Writes v in four bytes, lowest first, over the text at that place: 1 << 30 becomes 00 00 00 40.
// The string must already reach to at + 4.
void set_u32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The names come back exactly as the host spells them, which lets the tests tell "help.ntx" from
// "help.NTX".
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
    return out;
}

}  // namespace

TEST(HelpIndex, ADamagedOrStaleIndexIsBuiltAnew) {
    // This has to be the very key F1 looks up with the first pull-down open; otherwise the entry
    // would not be found even with a sound index.
    const std::string menu_key = help_key("MAKEMENU", "_taste    1", "1");
    struct Case {
        const char* what;
        bool entry_in_index;  // the entry F1 looks for is in the index before the damage
        std::function<void(std::string&)> damage;
    };
    const Case cases[] = {
        {"empty", true, [](std::string& n) { n.clear(); }},
        {"garbage", true, [](std::string& n) { n.assign(3000, 'Z'); }},
        {"cut after the header", true, [](std::string& n) { n.resize(1024); }},
        {"cut inside the root", true, [](std::string& n) { n.resize(1500); }},
        {"root beyond the end", true, [](std::string& n) { set_u32(n, 4, 1u << 30); }},
        {"a page pointing to itself",
         true,
         [](std::string& n) {
             // Bytes 4 to 7 of the header hold the offset of the root page. The low two are enough
             // for an index this small.
             const std::uint32_t root = static_cast<unsigned char>(n[4]) | static_cast<unsigned char>(n[5]) << 8;
             // A page starts with its two-byte key count, and the offsets of its entries follow.
             // This reads the offset of the first entry.
             const std::size_t slot = static_cast<unsigned char>(n[root + 2]) | static_cast<unsigned char>(n[root + 3]) << 8;
             // An entry begins with the page below it. Pointing that at the root makes a loop,
             // which a search must notice instead of going round for ever.
             set_u32(n, root + slot, root);
         }},
        {"records added without it", false, [](std::string&) {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario s;
        s.start_dialog([&c, &menu_key](App& app) {
            set_identity(app);
            // Comes before add_entry, which opens help.dbf and does not create it.
            dohelp(app);
            // This entry goes into the index in every case. In the last one help.ntx is therefore
            // well formed and only lacks the record F1 wants.
            add_entry(app, help_key("OTHER", "", "X"), "Andere Hilfe", true);
            add_entry(app, menu_key, "Hilfe zum Datei-Menü", c.entry_in_index);
            std::string n = read("help.ntx");
            c.damage(n);
            // The damaged index is in place before main_loop starts, so F1 meets it as a file
            // found on disk.
            xb::host_write_file_atomic("help.ntx", n);
            register_menu_actions(app);
            main_loop(app);
        });
        s.press(key::f1);
        EXPECT_EQ(s.column_of(5, "► HILFE ◄"), 31) << s.dump();
        EXPECT_EQ(s.column_of(6, "Hilfe zum Datei-Men"), 12) << s.dump();
        EXPECT_EQ(s.row_of("INDEX FILE CORRUPTED"), -1) << s.dump();
        s.press(key::esc);
        EXPECT_EQ(s.column_of(4, "Öffnen"), 5) << s.dump();
        // F1 again finds the rebuilt index as it is.
        s.press(key::f1);
        EXPECT_EQ(s.column_of(6, "Hilfe zum Datei-Men"), 12) << s.dump();
        s.press(key::esc);
        const auto names = names_in(s.dir());
        EXPECT_NE(std::find(names.begin(), names.end(), "help.ntx"), names.end());
        for (const auto& name : names) {
            EXPECT_NE(fs::path(name).extension(), ".ERR") << name;
            // On a host that tells case apart, a rebuild under this name would leave the damaged
            // file beside the new one.
            EXPECT_NE(name, "help.NTX");
        }
    }
}

TEST(HelpIndex, ANewIndexIsNamedHelpNtx) {
    Scenario s;
    start_program(s);
    s.press(key::f1);  // no help table: it is made, with its index
    s.press(key::enter);
    const auto names = names_in(s.dir());
    // The exact spelling matters: the name the program looks for must be the one it creates.
    EXPECT_NE(std::find(names.begin(), names.end(), "help.ntx"), names.end()) << s.dump();
    EXPECT_EQ(std::find(names.begin(), names.end(), "help.NTX"), names.end());
}

TEST(HelpIndex, AHelpDirectoryThatDoesNotExistIsSaidToBeSo) {
    Scenario s;
    // The second word of the command line is the help directory. It is given without a final
    // backslash, and the message shows it with one.
    start_program(s, {"WIN", "C:\\KEIN\\HILFEVERZEICHNIS"});
    s.press(key::f1);
    EXPECT_NE(s.row_of("Die Hilfe-Datei kann in C:\\KEIN\\HILFEVERZEICHNIS\\"), -1) << s.dump();
    EXPECT_NE(s.row_of("weder gefunden noch angelegt werden!"), -1) << s.dump();
    s.press(key::enter);
    EXPECT_EQ(s.column_of(4, "Öffnen"), 5) << s.dump();
    for (const auto& name : names_in(s.dir())) {
        EXPECT_NE(fs::path(name).extension(), ".ERR") << name;
        // temp.dbf is the scratch table used in making the help table; it must not stay behind
        // when that fails.
        EXPECT_NE(name, "temp.dbf");
    }
}
