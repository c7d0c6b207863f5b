// The form and printer functions as the expression language calls them.
#include <gtest/gtest.h>

#include <string>

#include "runtime/forms/form_functions.h"
#include "widget_harness.h"

using namespace xb;
using xb::test::TempDir;

// The table is evaluated first, and the READINSERT and printer checks after it run in sequence on
// one Runtime, so each depends on the state the earlier calls left.
TEST(FormFunctions, EvaluateThroughTheExpressionLanguage) {
    TempDir dir;
    Runtime rt(nullptr, dir.str());
    register_form_functions(rt);
    rt.settings().date_format = DateFormat::German;
    rt.settings().century = true;
    // NAME is 120 wide and shows the cap, GET_PIC answering 78, while KURZ keeps its own 12.
    // PREIS, 8 wide with 2 decimals, leaves 8 - 2 - 1 = 5 nines before the point.
    rt.db().create_table("ARTIKEL", {{"NAME", 'C', 120, 0, 0}, {"PREIS", 'N', 8, 2, 0},
                                     {"AM", 'D', 8, 0, 0}, {"KURZ", 'C', 12, 0, 0}});
    rt.db().use("ARTIKEL");
    rt.db().current().append_blank();
    rt.db().current().put("PREIS", Value::number(3.5, 8, 2));
    struct Case {
        const char* expr;
        std::string result;
    } cases[] = {
        {"TRANSFORM(12.5, '999.99')", " 12.50"},
        {"TRANSFORM('abc', '@!')", "ABC"},
        {"TRANSFORM(.T., 'Y')", "Y"},
        {"GET_PIC('NAME')", "@KS78"},
        {"GET_PIC('KURZ')", "@KS12"},
        {"GET_PIC('PREIS')", "99999.99"},
        {"GET_PIC('ARTIKEL->PREIS')", "99999.99"},
        {"GET_PIC('AM')", ""},
        {"GET_PIC('FEHLT')", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(rt.eval(c.expr).text(), c.result) << c.expr;

    EXPECT_FALSE(rt.eval("READINSERT()").logical_value());
    // The call answers .F. and switches insert on in the same step, so the setting must be read
    // afterwards to see the change.
    EXPECT_FALSE(rt.eval("READINSERT(.T.)").logical_value());  // returns the old state
    EXPECT_TRUE(rt.settings().insert);
    EXPECT_EQ(rt.eval("READVAR()").text(), "");
    rt.printer().setprc(4, 7);
    EXPECT_EQ(rt.eval("PROW()").number_value(), 4);
    EXPECT_EQ(rt.eval("PCOL()").number_value(), 7);
    rt.eval("SETPRC(9, 2)");
    EXPECT_EQ(rt.eval("PROW()").number_value(), 9);
    EXPECT_EQ(rt.eval("PCOL()").number_value(), 2);
    EXPECT_FALSE(rt.printer().is_open());  // nothing was written
    // A wrong argument type and a missing argument both raise Error instead of falling back to a
    // default.
    EXPECT_THROW(rt.eval("SETPRC('a', 1)"), Error);
    EXPECT_THROW(rt.eval("TRANSFORM(1)"), Error);
}
