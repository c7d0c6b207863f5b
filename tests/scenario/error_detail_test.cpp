// The detail line of the unexpected-error box names the file by its DOS
// path, shortened from the left so that the line fits the box.
#include <gtest/gtest.h>

#include "errors/error_log_text.h"

using karteo::error_detail_line;

TEST(ErrorDetailLine, AFileIsShortenedFromTheLeftToFit) {
    struct Case {
        const char* message;
        const char* line;
    };
    const Case cases[] = {
        {"open error (C:\\DATEN\\KUNDEN.DBF)", "'OPEN ERROR (C:\\DATEN\\KUNDEN.DBF)' in 'PROZ1_1' Zeile 12"},
        {"permission denied (C:\\tmp\\karteo-test-AbCdEf\\sehr\\tief\\verschachtelt\\kunden.dbt)",
         "'PERMISSION DENIED (...\\VERSCHACHTELT\\KUNDEN.DBT)' in 'PROZ1_1' Zeile 12"},
        {"disk full (C:\\a-very-long-directory-name-that-alone-is-too-long-for-the-box\\KUNDEN.DBT)",
         "'DISK FULL (...\\KUNDEN.DBT)' in 'PROZ1_1' Zeile 12"},
        {"type mismatch (in filter, LOCATE)", "'TYPE MISMATCH (IN FILTER, LOCATE)' in 'PROZ1_1' Zeile 12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string line = error_detail_line(c.message, "PROZ1_1", 12);
        EXPECT_EQ(line, c.line);
        EXPECT_LE(line.size(), 73u);
    }
}
