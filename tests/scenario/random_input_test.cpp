// A few thousand seeded random keys and clicks on the whole program over a
// copy of the demo tables: the program always comes back to a wait, and
// afterwards every table and index still passes the engine's checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "runtime/db/ntx_tree.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "support/scenario.h"

using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;

namespace {

// Reads every field of every record (memo texts included); "" when sound.
std::string table_fault(const fs::path& dir, const std::string& name) {
    xb::FileSystem files("", dir.string());
    xb::Workspace ws(files);
    xb::TableEnvironment env(ws);
    try {
        if (!ws.use(name, xb::UseMode::Exclusive)) return "locked";
        auto& a = ws.current();
        for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
            a.go_to(r);
            for (int i = 0; i < a.field_count(); ++i) a.get(i);
        }
        ws.close_all();
        return "";
    } catch (const xb::Error& e) {
        return e.full_message();
    }
}

std::string index_fault(const fs::path& file) {
    try {
        xb::ntx::FilePageStore store(xb::File::open(file.string(), xb::OpenMode::Read));
        xb::ntx::Tree tree(store);
        tree.check();
        return "";
    } catch (const xb::Error& e) {
        return e.full_message();
    }
}

}  // namespace

TEST(RandomInput, TheProgramAndItsTablesSurviveSeededKeysAndClicks) {
    const fs::path demo = fs::path(KARTEO_SOURCE_DIR) / "demo";
    std::vector<std::string> tables;
    for (const auto& e : fs::directory_iterator(demo))
        if (e.path().extension() == ".DBF" || e.path().extension() == ".DBT") tables.push_back(e.path().string());
    Scenario s(tables);
    s.set_mouse(true);
    s.start({"WIN"});
    // Keys a user reaches for, menu hotkeys and the edit keys; no Alt-X and
    // no Alt-C, so the run is not ended on purpose.
    const std::vector<int> keys = {
        key::up, key::down, key::left, key::right, key::enter, key::esc, key::enter, key::down, key::pgup,
        key::pgdn, key::home, key::end, key::ins, key::del, key::tab, key::backspace, key::ctrl_home,
        key::ctrl_end, key::ctrl_pgup, key::ctrl_pgdn, key::f1, key::f2, key::alt_m, key::alt_s, 'j', 'n', 'a',
        's', 'S', 'o', '1', '5', ' ', 'K', 'e', 'z', 0x84 /* ä */};
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(keys.size()) - 1), percent(0, 99);
    std::uniform_int_distribution<int> row(0, 24), col(0, 79);
    // Now and then back to the menu and a demo table opened through the
    // file chooser (Alt-D arrives as 0; "f" is Öffnen's hotkey), so that
    // the keys work on tables.
    auto open_table = [&](int downs) {
        for (int i = 0; i < 8 && !s.finished(); ++i) s.press(key::esc);
        s.press(0);
        s.type("f");
        for (int i = 0; i < downs; ++i) s.press(key::down);
        s.press(key::enter);
    };
    int steps = 0, opened = 0;
    for (; steps < 4000 && !s.finished(); ++steps) {
        if (steps % 300 == 0) {
            open_table(steps / 300 % 4);
            opened += s.row_of("Keine Tabelle") == -1;
        }
        if (percent(rng) < 15) {
            const int r = row(rng), c = col(rng);
            // Not on "ALT+X-Ende" of the bottom row, the way out.
            if (r == 24 && c >= 14 && c <= 25) continue;
            s.click(r, c);
        } else {
            s.press(keys[static_cast<std::size_t>(pick(rng))]);
        }
        if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) break;
    }
    EXPECT_EQ(steps, 4000) << s.dump();
    EXPECT_GE(opened, 5);  // the keys did work on open tables
    s.pause_timed_waits(false);
    std::string screen = s.dump();
    // Leave whatever is open, then the program.
    for (int i = 0; i < 20 && !s.finished(); ++i) s.press(key::esc);
    if (!s.finished()) {
        s.press(key::alt_x);
        if (!s.finished()) s.type("j");
    }
    s.wait_exit();
    int checked = 0;
    for (const auto& e : fs::directory_iterator(s.dir())) {
        const std::string ext = e.path().extension().string();
        std::string upper = ext;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (upper == ".DBF") {
            EXPECT_EQ(table_fault(s.dir(), e.path().filename().string()), "") << e.path() << screen;
            ++checked;
        }
        if (upper == ".NTX") EXPECT_EQ(index_fault(e.path()), "") << e.path();
    }
    EXPECT_GE(checked, 3);

}
