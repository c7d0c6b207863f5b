// put_field_bytes and replace_table: fields carried unconverted, and a
// rebuilt table put in place of the old one with its memo file.
#include <gtest/gtest.h>

#include "db_test_env.h"
#include "runtime/db/table_replace.h"
#include "runtime/os/file.h"

using namespace xbtest;

namespace {

TEST(FieldBytes, CharacterCutOrPaddedOthersExactAndIndexesFollow) {
    TestEnv env;
    env.ws.create_table("T.DBF", {{"NAME", 'C', 6, 0, 0}, {"N", 'N', 5, 1, 0}, {"M", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("T.DBF"));
    xb::WorkArea& a = env.cur();
    a.append_blank();
    a.put_field_bytes(0, "Bernhard");  // cut to 6
    a.put_field_bytes(1, " 12.5");
    EXPECT_EQ(cell(a, "NAME"), "Bernha");
    EXPECT_EQ(cell(a, "N"), " 12.5");
    a.put_field_bytes(0, "Al");  // padded
    EXPECT_EQ(cell(a, "NAME"), "Al    ");
    EXPECT_THROW(a.put_field_bytes(1, "12.5"), xb::Error);  // not the field's length
    EXPECT_THROW(a.put_field_bytes(2, "         1"), xb::Error);  // memo refused
    EXPECT_EQ(cell(a, "N"), " 12.5");
    a.append_blank();
    a.put_field_bytes(0, "Zora");
    a.index_on("NAME", "T_NAME");
    a.go_to(2);
    a.put_field_bytes(0, "Aaron");  // the order sees the change
    a.go_top();
    EXPECT_EQ(cell(a, "NAME"), "Aaron ");
}

TEST(ReplaceTable, NewTableAndMemoReplaceTheOldAndAnUnneededMemoGoes) {
    TestEnv env;
    env.ws.create_table("ALT.DBF", {{"A", 'C', 3, 0, 0}, {"M", 'M', 10, 0, 0}});
    env.ws.create_table("NEU.DBF", {{"B", 'C', 4, 0, 0}, {"M", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("NEU.DBF"));
    env.cur().append_blank();
    env.cur().put("M", xb::Value::memo("Text"));
    env.cur().close();
    xb::replace_table(env.ws, "NEU.DBF", "ALT.DBF");
    EXPECT_FALSE(xb::host_exists(env.path("NEU.DBF")));
    EXPECT_FALSE(xb::host_exists(env.path("NEU.DBT")));
    ASSERT_TRUE(env.ws.use("ALT.DBF"));
    EXPECT_EQ(env.cur().field(0).name, "B");
    EXPECT_EQ(env.cur().memo(1), "Text");
    // A table in use is not replaced.
    env.ws.create_table("DRITT.DBF", {{"C", 'C', 1, 0, 0}});
    EXPECT_THROW(xb::replace_table(env.ws, "DRITT.DBF", "ALT.DBF"), xb::Error);
    env.cur().close();
    xb::replace_table(env.ws, "DRITT.DBF", "ALT.DBF");
    EXPECT_FALSE(xb::host_exists(env.path("ALT.DBT")));  // no memo field any more
    ASSERT_TRUE(env.ws.use("ALT.DBF"));
    EXPECT_EQ(env.cur().field(0).name, "C");
}

}  // namespace
