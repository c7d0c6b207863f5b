// Decisions of the form-field checks for structure cells, table names and
// directory entries.
#include <gtest/gtest.h>

#include "runtime/value/cp437.h"
#include "runtime/console/keys.h"
#include "tables/validation_rules.h"

using namespace karteo;
using namespace xb::literals;

namespace {


// Judges single characters only, not their position: a digit or underscore passes here, though a
// field name may not start with one. The two checks differ in the dot alone, which a table name
// needs before its extension. Codes from 128 up, umlauts included, are refused by both.
TEST(ValidationCharacters, FieldNameAllowsOnlyLettersDigitsAndUnderscore) {
    for (int c = 32; c < 256; ++c) {
        bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        bool allowed = letter || (c >= '0' && c <= '9') || c == '_';
        EXPECT_EQ(refused_in_field_name(static_cast<unsigned char>(c)), !allowed) << "code " << c;
        bool table_allowed = allowed || c == '.';
        EXPECT_EQ(refused_in_table_name(static_cast<unsigned char>(c)), !table_allowed) << "code " << c;
    }
}

// The verdict depends on all three inputs: the same entry can be refused with one key or row count
// and accepted with another.
struct NameCase {
    std::string entry;
    int key;
    int rows;
    CellVerdict want;
};

// With Enter the name must be well formed, and trailing blanks do not count while a blank inside
// does. A good name gives CheckDuplicate, not Accept, because the function sees no other names and
// the caller has to compare them. A cursor key with several rows lets even 1ABC pass.
TEST(ValidationFieldName, Cases) {
    const NameCase cases[] = {
        {"KUNDNR    ", xb::key::enter, 1, CellVerdict::CheckDuplicate},
        {"A1_B", xb::key::enter, 3, CellVerdict::CheckDuplicate},
        {"1ABC", xb::key::enter, 1, CellVerdict::WrongInput},
        {"_ABC", xb::key::enter, 1, CellVerdict::WrongInput},
        {"AB CD", xb::key::enter, 1, CellVerdict::WrongInput},
        {"STRA" "\x8E" "E", xb::key::enter, 1, CellVerdict::WrongInput},  // umlaut
        {"PLZ-ORT", xb::key::enter, 1, CellVerdict::WrongInput},
        {"          ", xb::key::enter, 1, CellVerdict::WrongInput},
        {"", xb::key::down, 2, CellVerdict::Accept},     // cursor key with several rows
        {"", xb::key::down, 1, CellVerdict::WrongInput}, // a single row must be named
        {"", xb::key::pgdn, 5, CellVerdict::Accept},
        {"", xb::key::left, 5, CellVerdict::WrongInput}, // Left is not one of the six
        {"1ABC", xb::key::up, 3, CellVerdict::Accept},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field_name_verdict(c.entry, c.key, c.rows), c.want) << "'" << c.entry << "' key " << c.key;
}

// A cursor key is less lenient here than for the name: Up lets a blank type pass, but X is refused
// with either key.
TEST(ValidationFieldType, Cases) {
    struct { const char* entry; int key; CellVerdict want; } cases[] = {
        {"C", xb::key::enter, CellVerdict::Accept}, {"N", xb::key::enter, CellVerdict::Accept},
        {"D", xb::key::enter, CellVerdict::Accept}, {"L", xb::key::enter, CellVerdict::Accept},
        {"M", xb::key::enter, CellVerdict::Accept}, {"X", xb::key::enter, CellVerdict::WrongInput},
        {" ", xb::key::enter, CellVerdict::WrongInput}, {" ", xb::key::up, CellVerdict::Accept},
        {"X", xb::key::up, CellVerdict::WrongInput},
    };
    for (const auto& c : cases) EXPECT_EQ(field_type_verdict(c.entry, c.key), c.want) << c.entry;
}

TEST(ValidationLengthAndDecimals, Cases) {
    EXPECT_EQ(field_length_verdict(0, xb::key::enter), CellVerdict::WrongInput);
    EXPECT_EQ(field_length_verdict(-3, xb::key::enter), CellVerdict::WrongInput);
    // A cursor key passes a length of 0, which Enter refuses.
    EXPECT_EQ(field_length_verdict(0, xb::key::down), CellVerdict::Accept);
    EXPECT_EQ(field_length_verdict(999, xb::key::enter), CellVerdict::Accept);

    // Decimals other than 0 must leave two places of the length, enough for a digit and the point:
    // 3 of 5 fits, 4 of 5 and 1 of 2 do not. 0 decimals pass even with length 1. Up forgives the
    // negative value but not the one that is too large.
    struct { double dec, len; int key; CellVerdict want; } cases[] = {
        {3, 5, xb::key::enter, CellVerdict::Accept},      {4, 5, xb::key::enter, CellVerdict::WrongInput},
        {1, 2, xb::key::enter, CellVerdict::WrongInput},  {0, 1, xb::key::enter, CellVerdict::Accept},
        {-1, 5, xb::key::enter, CellVerdict::WrongInput}, {-1, 5, xb::key::up, CellVerdict::Accept},
        {4, 5, xb::key::up, CellVerdict::WrongInput},
    };
    for (const auto& c : cases)
        EXPECT_EQ(field_decimals_verdict(c.dec, c.len, c.key), c.want) << c.dec << "/" << c.len;
}

TEST(ValidationTableName, SplitsDriveAndDirectory) {
    struct { const char* entry; bool drive; char letter; bool dir; const char* dirpart; } cases[] = {
        {" kunden ", false, 0, false, ""},
        {"C:\\DATEN\\X.DBF", true, 'C', true, "\\DATEN"},
        {"C:\\X.DBF", true, 'C', true, "\\"},
        {"\\X.DBF", false, 0, true, "\\"},
        {"DATEN\\X.DBF", false, 0, true, "DATEN\\"},
        {"A\\B\\C.DBF", false, 0, true, "A\\B"},
        {"Q:X.DBF", true, 'Q', false, ""},
    };
    for (const auto& c : cases) {
        TableNameParts p = split_table_name(c.entry);
        EXPECT_EQ(p.has_drive, c.drive) << c.entry;
        // 0 stands for no drive letter.
        EXPECT_EQ(p.drive, c.letter) << c.entry;
        EXPECT_EQ(p.has_dir, c.dir) << c.entry;
        EXPECT_EQ(p.dir, c.dirpart) << c.entry;
    }
    // The name part comes back trimmed and in upper case.
    EXPECT_EQ(split_table_name(" kunden ").name, "KUNDEN");
}

// Expects the bare name, as split_table_name() leaves it, so an entry that still has drive and
// directory is refused. .DBF is added only when there is no extension: KUNDEN.SIK stays as it is.
TEST(ValidationTableName, FormAndDefaultExtension) {
    struct { const char* name; TableNameVerdict want; const char* file; } cases[] = {
        {"KUNDEN", TableNameVerdict::Check, "KUNDEN.DBF"},
        {"KUNDEN.SIK", TableNameVerdict::Check, "KUNDEN.SIK"},
        {"*.DBF", TableNameVerdict::WrongInput, ""},
        {".DBF", TableNameVerdict::WrongInput, ""},
        {"", TableNameVerdict::WrongInput, ""},
        {"C:\\DATEN\\X", TableNameVerdict::WrongInput, ""},
        {"M\x9A" "LLER", TableNameVerdict::WrongInput, ""},
    };
    for (const auto& c : cases) {
        std::string file;
        EXPECT_EQ(table_name_verdict(c.name, file), c.want) << c.name;
        // The file name is compared only for Check; with WrongInput its content is left open.
        if (c.want == TableNameVerdict::Check) {
            EXPECT_EQ(file, c.file);
        }
    }
}

// A bare drive sets no change_dir, yet its prefix still ends in a backslash so that a file name
// can be appended.
TEST(ValidationDirectory, EntryAndPrefix) {
    DirectoryEntry d = split_directory_entry("  D:  ");
    EXPECT_EQ(d.drive, 'D');
    EXPECT_FALSE(d.change_dir);
    EXPECT_EQ(dir_prefix_of(d.trimmed), "D:\\");

    d = split_directory_entry("C:\\DATEN\\ALT");
    EXPECT_TRUE(d.change_dir);
    EXPECT_EQ(d.path, "\\DATEN\\ALT");
    EXPECT_EQ(dir_prefix_of(d.trimmed), "C:\\DATEN\\ALT\\");
    // The root already ends in a backslash, so no second one is added.
    EXPECT_EQ(dir_prefix_of("C:\\"), "C:\\");
}

}  // namespace
