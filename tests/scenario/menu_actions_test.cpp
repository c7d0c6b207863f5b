// The actions of this work reached through the menu of the running
// program: a table created field by field, a record appended to it in the
// form, the text editor's sub-menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame_support.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

TEST(MenuActions, CreateATableAppendARecordAndOpenTheTextEditor) {
    Scenario s;
    start_program(s);
    s.type("e");  // Datei, Erstellen
    EXPECT_NE(s.row_of("DBF-Name:"), -1) << s.dump();
    s.press(key::ctrl_y);
    s.type("adressen");
    s.press(key::enter);
    EXPECT_NE(s.row_of("Struktur von ADRESSEN"), -1) << s.dump();
    s.type("name");
    s.press(key::enter);
    s.type("c");
    s.press(key::ctrl_y);
    s.type("12");
    s.press(key::enter);
    s.press(key::esc);  // the empty second row goes; the end question
    s.type("j");
    EXPECT_NE(s.row_of("Aktuelle Tabelle: ADRESSEN"), -1) << s.dump();
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "adressen.DBF") || std::filesystem::exists(s.dir() / "ADRESSEN.DBF"));
    s.press(key::right);  // Bearbeiten
    s.type("d");          // Datensatz anfügen
    EXPECT_NE(s.row_of("NAME:"), -1) << s.dump();
    s.type("Anna");
    s.press(key::enter);
    s.press(key::esc);
    for (int i = 0; i < 3; ++i) s.press(key::right);  // to Utilities
    s.type("t");                                      // Textverarbeitung
    EXPECT_NE(s.row_of("Textdatei erstellen"), -1) << s.dump();
    s.press(key::esc);
    s.press(key::alt_x);
    s.type("j");
    EXPECT_EQ(s.wait_exit(), 0);
    std::string dbf;
    for (const auto& e : std::filesystem::directory_iterator(s.dir()))
        if (e.path().filename().string() == "adressen.DBF" || e.path().filename().string() == "ADRESSEN.DBF")
            dbf = s.read_file(e.path().filename().string());
    ASSERT_GE(dbf.size(), 32u);
    EXPECT_EQ(dbf[4], 1);  // one record, appended by the form
    EXPECT_NE(dbf.find("Anna        "), std::string::npos);
}

}  // namespace
