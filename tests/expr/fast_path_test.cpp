// The typed fast paths (a field compared with a constant straight on the
// record bytes) must give exactly what the general operators give on the
// same values. The general path is reached through memory variables
// holding the field's value, whose type is known only at evaluation.
#include <gtest/gtest.h>

#include <cmath>

#include "runtime/expr/expression.h"
#include "test_environment.h"

namespace xb {
namespace {

using testing::TestEnvironment;

class FastPath : public ::testing::Test {
public:
    FastPath() { env.add_area("T", {{"BETRAG", 'N', 8, 2}, {"ORT", 'C', 10}}); }

    bool logical(const std::string& text) { return Expression::compile(env, text).eval_logical(env); }

    // Puts raw bytes into the record and the field's value into _F.
    void load(const std::string& field, const std::string& bytes) {
        // Writes the bytes into the record directly, so malformed numbers get in too. bytes must
        // not be longer than the field, or it runs into the next one; as many bytes are replaced
        // as are written, so the record keeps its length. _F is a snapshot taken after the write
        // and goes stale when the record changes again.
        testing::TestArea& a = env.area(1);
        int i = a.index_of(field);
        a.record.replace(static_cast<std::size_t>(a.offsets[static_cast<std::size_t>(i)]), bytes.size(), bytes);
        env.memvars.create("_F", Expression::compile(env, field).eval(env));
    }

    TestEnvironment env;
};

const char* const kOps[] = {"=", "==", "!=", "<>", "#", "<", ">", "<=", ">="};

TEST_F(FastPath, NumericFieldAgainstConstant) {
    // Each text has the field's full 8 bytes. Besides plain numbers there are blanks, stars, two
    // points, a sign apart from its digits, a negative zero and digits not aligned to the right,
    // because both paths must read even these bytes alike.
    const char* bytes[] = {"  123.45", "  100.00", "   100.0", "     100", "   -5.50", "        ",
                           "   1.2.3", "********", "   -0.00", "  99.999", "99999.99", "  100.01",
                           "    -.50", "  - 5.00", "   +5.00", "  12.3  ", "   12.3 ", "     .05", "00100.00"};
    // 100.005 has one decimal more than the field declares and lies between the stored 100.00 and
    // 100.01, so rounding the constant to the field's decimals would give wrong answers.
    const char* constants[] = {"100", "100.5", "-5.5", "0", "123.45", "0.1", "99.999", "1000000", "100.005"};
    for (const char* b : bytes) {
        load("BETRAG", b);
        for (const char* op : kOps) {
            for (const char* c : constants) {
                std::string left = std::string("BETRAG ") + op + " " + c;
                std::string right = std::string(c) + " " + op + " BETRAG";
                SCOPED_TRACE(std::string("[") + b + "] " + left);
                EXPECT_EQ(logical(left), logical(std::string("_F ") + op + " " + c));
                // With the constant on the left the relation has to be mirrored: 100 < BETRAG asks
                // the same as BETRAG > 100.
                EXPECT_EQ(logical(right), logical(std::string(c) + " " + op + " _F"));
            }
        }
    }
}

TEST_F(FastPath, WideNumericFieldsFallBackToTheGeneralReading) {
    env.add_area("W", {{"GROSS", 'N', 19, 15}, {"LANG", 'N', 19, 0}});
    testing::TestArea& w = env.area(2);
    // Nineteen nines exceed the largest signed 64-bit integer, about 9.22e18, and have more digits
    // than a double keeps. Another text ends in a point with no decimals behind it.
    const char* rows[][2] = {{"9999.99999999999999", "9999999999999999999"},
                             {"   999999999999999.", "-999999999999999999"},
                             {"                   ", "                   "}};
    for (const auto& r : rows) {
        // A text of another length would shift the bytes behind it, so the widths are asserted
        // before the record is written. GROSS starts at byte 1 and LANG at 1 + 19 = 20.
        ASSERT_EQ(std::string(r[0]).size(), 19u);
        ASSERT_EQ(std::string(r[1]).size(), 19u);
        w.record.replace(1, 19, r[0]);
        w.record.replace(20, 19, r[1]);
        for (const char* text : {"W->GROSS > 9999.5", "W->GROSS = 0", "W->LANG > 1000000000", "W->LANG < 0"}) {
            SCOPED_TRACE(std::string(r[0]) + " | " + text);
            // Cuts at the first blank: W->GROSS > 9999.5 gives the field W->GROSS, and the rest is
            // put behind _F for the general form.
            std::string field = std::string(text).substr(0, std::string(text).find(' '));
            env.memvars.create("_F", Expression::compile(env, field).eval(env));
            std::string generic = "_F" + std::string(text).substr(field.size());
            EXPECT_EQ(logical(text), logical(generic));
        }
    }
}

TEST_F(FastPath, SubstrLeftRightOfAField) {
    load("ORT", "WIENER NEU");
    env.memvars.create("_NAN", Value::number(std::nan("")));
    // Positions before, inside and past the ten characters, fractions on both sides of zero, and
    // values without a usable integer form: one too large for 32 bits, a not-a-number, and zero
    // times a power beyond the range of a double.
    const char* positions[] = {"-20", "-3", "-1", "0", "1", "2", "2.9", "-2.9", "10", "11", "1000000000000", "_NAN", "0 * (10 ** 400)"};
    for (const char* p : positions) {
        for (const char* q : {"", "-1", "0", "1", "3", "9.99", "100", "_NAN", "0 * (10 ** 400)"}) {
            std::string args = std::string(p) + (*q ? std::string(", ") + q : std::string());
            for (const char* fn : {"SUBSTR", "LEFT", "RIGHT"}) {
                // LEFT and RIGHT take one number, so they run only in the round without a second
                // argument.
                if (std::string(fn) != "SUBSTR" && *q) continue;
                std::string fast = std::string(fn) + "(ORT, " + args + ")";
                std::string generic = std::string(fn) + "(_F, " + args + ")";
                SCOPED_TRACE(fast);
                EXPECT_EQ(type_of(env, fast), type_of(env, generic));
                // A refused call has no text to compare; there, equal type codes are enough.
                if (type_of(env, generic) == "C") {
                    Value a = Expression::compile(env, fast).eval(env);
                    Value b = Expression::compile(env, generic).eval(env);
                    EXPECT_EQ(a.text(), b.text());
                    // The bar marks the end of each text. EXACT is off, but a text whose only bar
                    // is its last character can begin with the other only if the two are equal, so
                    // a difference in trailing blanks shows.
                    EXPECT_EQ(logical(fast + " + \"|\" = " + generic + " + \"|\""), true);
                }
            }
        }
    }
}

TEST_F(FastPath, CharacterFieldAgainstConstant) {
    // \232 is written in octal because a hexadecimal escape would take the following B and E as
    // further digits; it is the same byte as \x9a among the constants.
    const char* bytes[] = {"WIEN      ", "WIENER NEU", "          ", "wien      ", "Wien X    ", "\232BER     "};
    const char* constants[] = {"\"WIEN\"", "\"\"", "\"WIEN      \"", "\"WIEN X\"", "\"wien\"", "\"WIENER NEUSTADT\"",
                               "\" WIEN\"", "\"\x9a\"", "\"WIENER N\"", "\"WIENER NE\""};
    for (bool exact : {false, true}) {
        env.settings().exact = exact;
        for (const char* b : bytes) {
            load("ORT", b);
            for (const char* op : kOps) {
                for (const char* c : constants) {
                    SCOPED_TRACE(std::string(exact ? "EXACT ON [" : "EXACT OFF [") + b + "] " + op + " " + c);
                    std::string tail = std::string(" ") + op + " " + c;
                    EXPECT_EQ(logical("ORT" + tail), logical("_F" + tail));
                    EXPECT_EQ(logical("UPPER(ORT)" + tail), logical("UPPER(_F)" + tail));
                    EXPECT_EQ(logical("LOWER(ORT)" + tail), logical("LOWER(_F)" + tail));
                    EXPECT_EQ(logical(std::string(c) + " " + op + " ORT"), logical(std::string(c) + " " + op + " _F"));
                    for (const char* fn : {"TRIM", "LTRIM", "ALLTRIM", "RTRIM"}) {
                        std::string f = fn;
                        // EXACT ON ignores blanks at the end of a text, which could hide a wrong
                        // trim. With the bar behind them, leftover blanks are inside the text and
                        // count.
                        EXPECT_EQ(logical(f + "(ORT) + \"|\"" + tail), logical(f + "(_F) + \"|\"" + tail));
                    }
                }
            }
        }
    }
}

// = == != of a character field and a constant, in either order, decided on
// the record bytes: with SET EXACT ON and OFF, the answers of the general
// operators for fields shorter and longer than a word, trailing blanks on
// either side, constants shorter and longer than the field, empty texts and
// umlauts (CP437), through eval, the record test and the record search.
TEST_F(FastPath, CharacterFieldAgainstConstantOnTheRecordBytes) {
    // Widths of 5, 8 and 20 bytes lie below, at and above the eight bytes of a 64-bit word.
    env.add_area("S", {{"K", 'C', 5}, {"M", 'C', 8}, {"L", 'C', 20}});
    const char* values[] = {"", "WIEN", "WIEN X", "WIEN  X", "WIENER NEUSTADT AM S", "Wien", " WIEN",
                            "M\x81NCHEN", "\x8e", "WIENER N", "WIENER NE"};
    const char* constants[] = {"\"\"", "\" \"", "\"WIEN\"", "\"WIEN   \"", "\"WIEN                      \"",
                               "\"WIEN X\"", "\"WIENE\"", "\"WIENER NEUSTADT AM SEE\"", "\"M\x81NCHEN\"",
                               "\"m\x81nchen\"", "\"\x8e\"", "\"\x8e \"", "\" WIEN\"", "\"WIENER N\"",
                               "\"WIENER NE\"", "\"WIENER NEUSTADT AM S\""};
    testing::TestArea& a = env.area(2);
    // The bare names K, M and L have to resolve in S, so it is made the current area.
    env.current = 2;
    int decided = 0;
    for (bool exact : {false, true}) {
        env.settings().exact = exact;
        for (const char* field : {"K", "M", "L"}) {
            const int i = a.index_of(field);
            const std::size_t at = static_cast<std::size_t>(a.offsets[static_cast<std::size_t>(i)]);
            const std::size_t len = field[0] == 'K' ? 5 : field[0] == 'M' ? 8 : 20;
            for (const char* v : values) {
                std::string bytes(v);
                // Cuts as well as pads: the 20 characters of WIENER NEUSTADT AM S fill L exactly
                // and become WIENE in K.
                bytes.resize(len, ' ');
                a.record.replace(at, len, bytes);
                env.memvars.create("_F", Value::chr(bytes));
                for (const char* op : {"=", "==", "!=", "<>", "#"}) {
                    for (const char* c : constants) {
                        // With EXACT off the operands of = are not interchangeable, the right one
                        // being the prefix, so both orders are checked.
                        for (bool field_first : {true, false}) {
                            const std::string f = field;
                            const std::string fast = field_first ? f + " " + op + " " + c : std::string(c) + " " + op + " " + f;
                            const std::string general =
                                field_first ? std::string("_F ") + op + " " + c : std::string(c) + " " + op + " _F";
                            SCOPED_TRACE(std::string(exact ? "EXACT ON [" : "EXACT OFF [") + bytes + "] " + fast);
                            const bool want = logical(general);
                            EXPECT_EQ(logical(fast), want);
                            Expression e = Expression::compile(env, fast);
                            // Asserted before the raw tests, which apply only to a condition that
                            // one area's record can decide; a 0 here ends the test.
                            ASSERT_EQ(e.record_area(), 2);
                            ++decided;
                            // The raw test gets no environment, so EXACT is handed in. The pointer
                            // is to the start of the record, not of the field.
                            EXPECT_EQ(e.test_record(a.record.data(), exact), want);
                            // Found among blank records: at once when blanks hold too.
                            const std::string blank(a.record.size(), ' ');
                            const std::string run = blank + a.record;
                            const bool blank_holds = e.test_record(blank.data(), exact);
                            // find_record() gives the index of the first match, or the number of
                            // records if there is none: 0 when blanks match, 1 for the record
                            // behind them, 2 for neither.
                            EXPECT_EQ(e.find_record(run.data(), 2, a.record.size(), exact),
                                      blank_holds ? 0u : want ? 1u : 2u);
                        }
                    }
                }
            }
        }
    }
    // Settings, fields, values, operators, constants and orders multiply to 10560, so no
    // combination was skipped. A longer or shorter list needs its factor changed here.
    EXPECT_EQ(decided, 2 * 3 * 11 * 5 * 16 * 2);
}

// Chains of field tests joined by .AND. / .OR. are evaluated as one node;
// they must agree with the same chains over memory variables.
TEST_F(FastPath, ChainsOfFieldTests) {
    const char* betrag[] = {"  500.00", "  500.01", "   -5.50", "        ", "   1.2.3"};
    const char* ort[] = {"WIEN      ", "WIENER NEU", "GRAZ      ", "          "};
    const char* conditions[] = {
        "B > 500 .AND. O = \"WIEN\"",
        "B > 500 .OR. O = \"WIEN\"",
        "O = \"WIEN\" .AND. B > 500 .AND. B < 1000",
        "B <= 0 .OR. O == \"GRAZ      \" .OR. O != \"\"",
        "(B > 500 .AND. O = \"WIEN\") .OR. (B < 0 .AND. O = \"GRAZ\")",
        "(B > 500 .OR. O = \"WIEN\") .AND. .NOT. (B = 500.01 .OR. O = \"WIENER\")",
        "B = 0 .AND. O = \"\" .OR. B > 1",
    };
    std::string blank(env.area(1).record.size(), ' ');
    int raw = 0;
    for (bool exact : {false, true}) {
        env.settings().exact = exact;
        for (const char* b : betrag) {
            for (const char* o : ort) {
                load("BETRAG", b);
                // load() overwrites _F each time, so the two field values are kept in variables of
                // their own.
                env.memvars.create("_B", Expression::compile(env, "BETRAG").eval(env));
                load("ORT", o);
                env.memvars.create("_O", Expression::compile(env, "ORT").eval(env));
                for (const char* c : conditions) {
                    std::string fields, vars;
                    // B and O stand for a field or its variable and are replaced only as operands:
                    // at the start, after a blank or after a parenthesis. The O of .OR. follows a
                    // period and stays. q == c is tested first, so q[-1] is not read before the
                    // start of the text.
                    for (const char* q = c; *q; ++q) {
                        if (*q == 'B' && (q == c || q[-1] == ' ' || q[-1] == '(')) {
                            fields += "BETRAG";
                            vars += "_B";
                        } else if (*q == 'O' && (q == c || q[-1] == ' ' || q[-1] == '(') && q[1] == ' ') {
                            fields += "ORT";
                            vars += "_O";
                        } else {
                            fields += *q;
                            vars += *q;
                        }
                    }
                    SCOPED_TRACE(std::string(exact ? "EXACT ON [" : "EXACT OFF [") + b + "|" + o + "] " + fields);
                    bool want = logical(vars);
                    EXPECT_EQ(logical(fields), want);
                    // The same on the raw record bytes, where the condition allows it.
                    Expression e = Expression::compile(env, fields);
                    if (e.record_area() == 1) {
                        ++raw;
                        const std::string& rec = env.area(1).record;
                        EXPECT_EQ(e.test_record(rec.data(), exact), want);
                        // The match found among copies of other records.
                        std::string run = blank + blank + rec + blank;
                        std::size_t rl = rec.size();
                        // The record is third of four, so index 2 is the match and 4 means none.
                        // Where a blank record also meets the condition, as with B <= 0, the
                        // search stops at index 0.
                        std::size_t at = e.find_record(run.data(), 4, rl, exact);
                        bool blank_holds = e.find_record(blank.data(), 1, rl, exact) == 0;
                        EXPECT_EQ(at, blank_holds ? 0u : want ? 2u : 4u);
                    }
                }
            }
        }
    }
    // Every condition above but the one under .NOT. is decided on the bytes.
    EXPECT_EQ(raw, 2 * 5 * 4 * 6);
}

// Conditions that need the environment (memory variables, functions,
// other areas, logical operators over general nodes) are not offered for
// the byte-level test.
TEST_F(FastPath, RecordAreaOnlyForFieldTestsOfOneArea) {
    env.add_area("U", {{"X", 'N', 4, 0}});
    env.memvars.create("_M", Value::number(1));
    // The number is the one area whose record bytes decide the condition, or 0 if there is none.
    // U->X > 1 gives 2 although area 1 is current; joined with a test of BETRAG it gives 0, since
    // two records would be needed.
    const std::pair<const char*, int> cases[] = {
        {"BETRAG > 500", 1},
        {"ORT = \"WIEN\"", 1},
        {"BETRAG > 500 .AND. ORT = \"WIEN\"", 1},
        {"U->X > 1", 2},
        {"BETRAG > 500 .AND. U->X > 1", 0},
        {"BETRAG > _M", 0},
        {"UPPER(ORT) = \"WIEN\"", 0},
        {".NOT. BETRAG > 500", 0},
        {"BETRAG + 1 > 500", 0},
        {"ORT", 0},
    };
    for (const auto& [text, area] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Expression::compile(env, text).record_area(), area);
    }
}

}  // namespace
}  // namespace xb
