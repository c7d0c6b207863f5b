// The real binary in tmux sets a relation from the demo table BESTELL to
// KUNDEN through KUNDNR and browses the combined columns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"

namespace {

using karteo_e2e::Tmux;

// Runs one whole session on a private copy of the demo tables: open BESTELL.DBF, choose a key
// field and a child table, browse the result and leave. Nearly every step waits for text that
// shows the program has arrived, so a failure stops at the first screen that differs and prints
// it. The session sits in an inner block, so tmux is gone before the directory is inspected and
// removed.
TEST(RelationDemoE2E, BestellWithKundenBrowsesTheCombinedColumns) {
    NEED_TMUX();
    const std::filesystem::path demo =
        std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "demo";
    ASSERT_TRUE(std::filesystem::exists(demo / "BESTELL.DBF"));
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("karteo-relation-e2e-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The run writes an index beside the tables, so it works on copies and leaves the demo
    // directory unchanged. Overwriting copes with a directory left under the same pid.
    for (const char* f : {"ARTIKEL.DBF", "BESTELL.DBF", "KUNDEN.DBF", "KUNDEN.DBT", "PERSONAL.DBF", "TERMINE.DBF"})
        std::filesystem::copy_file(demo / f, dir / f, std::filesystem::copy_options::overwrite_existing);
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(200)); };
    {
        // Passing dir keeps Tmux from deleting the directory in its destructor; the index check
        // below still needs it.
        Tmux s("WIN", "", "karteo", dir);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.wait_for("Datei")) << s.screen();
        s.keys("Enter");  // Öffnen
        ASSERT_TRUE(s.wait_for("[*.DBF]")) << s.screen();
        s.keys("Down");
        ASSERT_TRUE(s.wait_for("7 Felder")) << s.screen();
        ASSERT_TRUE(s.wait_for("3000 Sätze")) << s.screen();  // BESTELL.DBF
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("Aktuelle Tabelle: BESTELL.DBF")) << s.screen();
        // One key at a time: the menu empties the type-ahead as it opens a pull-down.
        for (int i = 0; i < 4; ++i) {
            s.keys("Right");
            pause();
        }
        s.keys("r");  // Relation
        ASSERT_TRUE(s.wait_for("Mögliche Schlüsselfelder")) << s.screen();
        s.keys("Down Enter");  // KUNDNR
        ASSERT_TRUE(s.wait_for("Tochterdatei")) << s.screen();
        ASSERT_TRUE(s.wait_for("KUNDEN.DBF")) << s.screen();
        const std::string list = s.screen();
        // The order of the chooser is not assumed: if TERMINE.DBF is listed ahead of KUNDEN.DBF,
        // one extra Down is needed to reach KUNDEN.DBF.
        const auto termine = list.find("TERMINE.DBF"), kunden = list.find("KUNDEN.DBF");
        if (termine != std::string::npos && termine < kunden) s.keys("Down");
        s.keys("Enter");
        ASSERT_TRUE(s.wait_for("Relation: Eltern BESTELL.DBF; Schlüssel 'KUNDNR'")) << s.screen();
        for (int i = 0; i < 3; ++i) {  // to Bearbeiten
            s.keys("Left");
            pause();
        }
        s.keys("Enter");  // Browsemodus
        ASSERT_TRUE(s.wait_for("DATEI: BESTELL.DBF")) << s.screen();
        EXPECT_TRUE(s.wait_for("Abs.Pos.: 1◄──►Anzahl: 3000")) << s.screen();
        // Move right to the customer's columns.
        for (int i = 0; i < 8; ++i) {
            s.keys("Right");
            pause();
        }
        EXPECT_TRUE(s.wait_for("Kunden->Name")) << s.screen();
        s.keys("PgDn");
        // One page takes the position from record 1 to record 9.
        EXPECT_TRUE(s.wait_for("Abs.Pos.: 9◄")) << s.screen();
        s.keys("Escape");
        pause();
        s.keys("M-x");
        ASSERT_TRUE(s.wait_for("beenden?")) << s.screen();
        s.keys("j");
        EXPECT_TRUE(s.wait_for("EXIT=0")) << s.screen();
    }
    // No index was copied in. Both spellings are tried because file names may be case-sensitive.
    EXPECT_TRUE(std::filesystem::exists(dir / "KUNDEN.NTX") || std::filesystem::exists(dir / "kunden.ntx"));
    std::error_code ec;
    // With an error_code, a failed cleanup does not throw.
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
