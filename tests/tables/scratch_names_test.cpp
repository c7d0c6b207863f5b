#include "tables/scratch_names.h"

#include <gtest/gtest.h>

using namespace karteo;

namespace {

struct Case {
    const char* wanted;
    std::vector<std::string> taken;
    bool memo;
    const char* want;
};

TEST(ScratchNames, TheFixedNameUnlessATableInvolvedHasIt) {
    const std::vector<Case> cases{
        // The normal case: the program's fixed names.
        {"_temp.dbf", {}, true, "_temp.dbf"},
        {"_temp.dbf", {"KUNDEN.DBF", "C:\\DATEN\\BESTELL.DBF"}, true, "_temp.dbf"},
        {"_temp1.dbf", {"_TEMP.DBF"}, true, "_temp1.dbf"},
        // The same file, in any case, with or without directory or extension.
        {"_temp.dbf", {"_TEMP.DBF"}, false, "_temp1.dbf"},
        {"_temp.dbf", {" _temp "}, false, "_temp1.dbf"},
        {"_temp.dbf", {"C:\\DATEN\\_Temp.Dbf"}, false, "_temp1.dbf"},
        {"C:\\DATEN\\_temp.dbf", {"_TEMP"}, false, "C:\\DATEN\\_temp1.dbf"},
        {"_temp1.dbf", {"_TEMP1.DBF"}, true, "_temp11.dbf"},
        // Another extension: only its memo file is shared.
        {"_temp.dbf", {"_TEMP.TXT"}, false, "_temp.dbf"},
        {"_temp.dbf", {"_TEMP.TXT"}, true, "_temp1.dbf"},
        // The first free one when the next is taken too.
        {"_temp.dbf", {"_TEMP.DBF", "_temp1.dbf"}, true, "_temp2.dbf"},
        {"_temp1.dbf", {"_TEMP1.DBF", "_TEMP11.DBT"}, true, "_temp12.dbf"},
        {"_TEMP", {"_TEMP.DBF"}, false, "_TEMP1"},
        // Nothing named is not a table.
        {"_temp.dbf", {"", "  "}, true, "_temp.dbf"},
    };
    for (const Case& c : cases) {
        std::string taken;
        for (const auto& t : c.taken) taken += "'" + t + "' ";
        EXPECT_EQ(scratch_table_name(c.wanted, c.taken, c.memo), c.want) << c.wanted << " / " << taken << c.memo;
    }
}

TEST(ScratchNames, NoNameOfAFileOnDisk) {
    EXPECT_EQ(scratch_table_name("_temp.dbf", {}, true, {"KUNDEN.DBF", "_TEMP1.DBF", "_TEMP.NTX"}), "_temp.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {}, false, {"_TEMP.DBF"}), "_temp1.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {}, true, {"_TEMP.DBT"}), "_temp1.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {}, false, {"_TEMP.DBT"}), "_temp.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {"_TEMP.DBF"}, false, {"_TEMP.DBF", "_TEMP1.DBF"}), "_temp2.dbf");
    // A memo file on disk counts only for a table that can have one.
    EXPECT_EQ(scratch_table_name("_temp.dbf", {"_TEMP.DBF"}, false, {"_TEMP1.DBT"}), "_temp1.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {"_TEMP.DBF"}, true, {"_TEMP1.DBT"}), "_temp2.dbf");
    EXPECT_EQ(scratch_table_name("_temp.dbf", {"_TEMP.DBF"}, true, {"_TEMP1.TXT", "_TEMP1"}), "_temp1.dbf");
}

TEST(ScratchNames, AliasIsTheNameBeforeTheDotInUpperCase) {
    EXPECT_EQ(table_alias_of("_temp.dbf"), "_TEMP");
    EXPECT_EQ(table_alias_of("C:\\DATEN\\_temp11.dbf"), "_TEMP11");
    EXPECT_EQ(table_alias_of("kunden"), "KUNDEN");
}

}  // namespace
