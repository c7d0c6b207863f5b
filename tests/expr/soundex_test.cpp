/*
 * Runs soundex() over a table of names and compares each result with its expected four-character
 * code, tracing the name so that a failure shows which case broke.
 */
#include <gtest/gtest.h>

#include "runtime/expr/functions.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

using namespace xb::literals;

// Ashcraft gives A261 because s and c share the digit 2 and the h between them does not split
// them, so they count once. Umlauts code like their base letter, leading blanks are skipped, and
// input without a letter gives 0000.
TEST(Soundex, StandardCodes) {
    struct Case {
        std::string name;
        const char* code;
    } cases[] = {
        {"Robert", "R163"},   {"Rupert", "R163"},     {"Rubin", "R150"},   {"Ashcraft", "A261"},
        {"Ashcroft", "A261"}, {"Tymczak", "T522"},    {"Pfister", "P236"}, {"Honeyman", "H555"},
        {"Lee", "L000"},      {"A", "A000"},          {"Meier", "M600"},   {"Mayr", "M600"},
        {"Meyer", "M600"},    {"Maier", "M600"},      {"Schmidt", "S530"}, {"Schmitt", "S530"},
        {"Schmid", "S530"},   {"Jackson", "J250"},    {"Washington", "W252"},
        {"Gutierrez", "G362"}, {"VanDeusen", "V532"}, {"meier", "M600"},
        {"  Meier ", "M600"}, {"O'Hara", "O600"},     {"", "0000"},        {"123", "0000"},
        {"Müller"_cp, "M460"}, {"Mueller", "M460"},   {"Möller"_cp, "M460"}, {"Strauß"_cp, "S362"},
        {"Straus", "S362"},   {"Ärger"_cp, "A626"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(soundex(c.name), c.code);
    }
}

}  // namespace
}  // namespace xb
