// Expressions and their results: every operator and function, EXACT on and
// off, date arithmetic, number display widths.
#include <gtest/gtest.h>

#include "runtime/expr/expression.h"
#include "runtime/value/cp437.h"
#include "test_environment.h"

namespace xb {
namespace {

using testing::TestEnvironment;

// The fixture table: KUNDEN with one record, and a second area ORTE.
class Expr : public ::testing::Test {
public:
    // Areas are numbered in the order they are added, so later tests reach KUNDEN as area 1 and
    // ORTE as area 2. KUNDEN stays current: a bare ORT means WIEN, and Graz needs ORTE->ORT. gtest
    // builds a new fixture for each test, so changed settings, fields and variables do not carry
    // over.
    Expr() {
        // LEER stays unset and serves as the blank date. Widths matter too: NAME reads as Meier
        // plus 15 blanks.
        auto& k = env.add_area("KUNDEN", {{"NAME", 'C', 20},
                                          {"ORT", 'C', 15},
                                          {"BETRAG", 'N', 10, 2},
                                          {"MENGE", 'N', 5},
                                          {"GEBURT", 'D', 8},
                                          {"AKTIV", 'L', 1},
                                          {"NOTIZ", 'M', 10},
                                          {"LEER", 'D', 8}});
        k.set("NAME", "Meier");
        k.set("ORT", "WIEN");
        k.set("BETRAG", "123.45");
        k.set("MENGE", "7");
        k.set("GEBURT", "19650314");
        k.set("AKTIV", "T");
        k.set("NOTIZ", "erste Zeile");
        auto& o = env.add_area("ORTE", {{"ORT", 'C', 10}, {"PLZ", 'C', 5}});
        o.set("ORT", "Graz");
        o.set("PLZ", "8010");
        env.memvars.create("_ZAHL", Value::number(42, 10, 0));
        env.memvars.create("_TEXT", Value::chr("abc"));
        env.memvars.create("_FELD", Value::chr("NAME"));
        env.memvars.create("_COND", Value::chr("MENGE > 5"));
        env.memvars.create("_DATUM", Value::date(julian_from_ymd(2026, 12, 24)));
        env.memvars.create("_JA", Value::logical(true));
        env.memvars.create("_ALIAS", Value::chr("ORTE"));
        env.memvars.create("_PLZFELD", Value::chr("PLZ"));
        env.memvars.create("_PRE", Value::chr("NAM"));
    }

    // Compiles anew on each call, so it cannot show how one compiled expression reacts to later
    // changes; tests about that hold an Expression themselves.
    Value eval(const std::string& text) { return Expression::compile(env, text).eval(env); }

    // "C:text", "N:display" (STR without length), "D:dd.mm.yyyy", "L:.T."
    std::string show(const std::string& text) {
        Value v = eval(text);
        return std::string(1, v.type_letter()) + ":" + display_text(v, env.settings());
    }

    TestEnvironment env;
};

struct Case {
    const char* expr;
    const char* expected;
};

// An Error is caught inside the loop and recorded, so one failing case does not stop the rest of
// the table. The left side of the comparison is a std::string, so the expected literal is compared
// by content, not by address.
void check_table(Expr& fixture, std::initializer_list<Case> cases, std::string (Expr::*show)(const std::string&)) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        try {
            EXPECT_EQ((fixture.*show)(c.expr), c.expected);
        } catch (const Error& e) {
            ADD_FAILURE() << "error: " << e.full_message() << " " << e.operation;
        }
    }
}

// Variadic because the preprocessor splits the braced cases at their commas; __VA_ARGS__ joins
// them again into one initializer list.
#define CHECK_TABLE(...) check_table(*this, {__VA_ARGS__}, &Expr::show)

TEST_F(Expr, LiteralsAndArithmetic) {
    // Literals and results keep ten columns for the integer part, then the point and decimals: 1 /
    // 3 takes 13 columns. A bare field keeps its own width, so BETRAG takes 10 but BETRAG * 2
    // takes 13. 0.1 + 0.2 = 0.3 must hold although the two sides differ as binary doubles. Minus
    // between texts moves the left one's trailing blanks to the end, so NAME - ORT still has 20 +
    // 15 characters.
    CHECK_TABLE({"12", "N:        12"},
                {"1.5", "N:         1.5"},
                {".5", "N:         0.5"},
                {"'x'", "C:x"},
                {"[a'b]", "C:a'b"},
                {"\"it's\"", "C:it's"},
                {".T.", "L:.T."},
                {".f.", "L:.F."},
                {".y.", "L:.T."},
                {".N.", "L:.F."},
                {"1 + 2 * 3", "N:         7"},
                {"(1 + 2) * 3", "N:         9"},
                {"-2 + 5", "N:         3"},
                {"+4", "N:         4"},
                {"2 ** 3", "N:         8.00"},
                {"2 ^ 10", "N:      1024.00"},
                {"7 % 3", "N:         1"},
                {"10 / 4", "N:         2.50"},
                {"1 / 3", "N:         0.33"},
                {"1.25 * 2", "N:         2.50"},
                {"1.5 * 1.5", "N:         2.25"},
                {"0.1 + 0.2 = 0.3", "L:.T."},
                {"BETRAG * 2", "N:       246.90"},
                {"BETRAG", "N:    123.45"},
                {"MENGE + 1", "N:         8"},
                {"12345678901 + 1", "N: 12345678902"},
                {"\"ab\" + \"cd\"", "C:abcd"},
                {"\"ab  \" - \"cd\"", "C:abcd  "},
                {"TRIM(NAME) + \"!\"", "C:Meier!"},
                {"NAME - ORT", "C:MeierWIEN                          "});
}

TEST_F(Expr, Dates) {
    // 1965 is no leap year, so 14 days before 14 March is 28 February. A text that names no real
    // day gives the blank date, which stays blank when days are added and sorts before GEBURT.
    // Grouping from the left makes GEBURT + 1 - GEBURT a number of days, not a date.
    CHECK_TABLE({"GEBURT", "D:14.03.1965"},
                {"GEBURT + 30", "D:13.04.1965"},
                {"30 + GEBURT", "D:13.04.1965"},
                {"GEBURT - 14", "D:28.02.1965"},
                {"CTOD(\"01.03.1965\") - GEBURT", "N:       -13"},
                {"_DATUM - CTOD(\"24.12.2025\")", "N:       365"},
                {"LEER", "D:  .  .    "},
                {"LEER + 5", "D:  .  .    "},
                {"CTOD(\"31.02.2020\")", "D:  .  .    "},
                {"CTOD(\"29.02.2020\")", "D:29.02.2020"},
                {"CTOD(\"01.02.65\")", "D:01.02.1965"},
                {"CTOD(\"\")", "D:  .  .    "},
                {"CTOD(\"ab.cd.efgh\")", "D:  .  .    "},
                {"DTOC(GEBURT)", "C:14.03.1965"},
                {"DTOS(GEBURT)", "C:19650314"},
                {"DTOS(LEER)", "C:        "},
                {"DAY(GEBURT)", "N: 14"},
                {"MONTH(GEBURT)", "N:  3"},
                {"YEAR(GEBURT)", "N: 1965"},
                {"DOW(GEBURT)", "N:  1"},
                {"CDOW(GEBURT)", "C:Sunday"},
                {"CMONTH(GEBURT)", "C:March"},
                {"DAY(LEER)", "N:  0"},
                {"CMONTH(LEER)", "C:"},
                {"GEBURT < _DATUM", "L:.T."},
                {"GEBURT = CTOD(\"14.03.1965\")", "L:.T."},
                {"GEBURT == CTOD(\"14.3.65\")", "L:.T."},
                {"GEBURT != CTOD(\"15.03.1965\")", "L:.T."},
                {"GEBURT >= GEBURT + 1", "L:.F."},
                {"GEBURT + 1 - GEBURT", "N:         1"},
                {"LEER < GEBURT", "L:.T."},
                {"EMPTY(LEER)", "L:.T."},
                {"EMPTY(GEBURT)", "L:.F."});
}

TEST_F(Expr, RelationsOfEveryType) {
    // EXACT is off unless a test sets it, so NOTIZ = "erste" holds as a prefix match. In
    // 1<2.AND.2<3 the period after the 2 must begin .AND. and not a decimal fraction. .T. .OR. .F.
    // .AND. .F. is true because .AND. binds first; grouping from the left would make it false, as
    // the parenthesised case shows.
    CHECK_TABLE({"MENGE = 7", "L:.T."},
                {"MENGE == 7", "L:.T."},
                {"MENGE != 7", "L:.F."},
                {"MENGE <> 8", "L:.T."},
                {"MENGE # 8", "L:.T."},
                {"MENGE < 8", "L:.T."},
                {"MENGE > 8", "L:.F."},
                {"MENGE <= 7", "L:.T."},
                {"MENGE >= 7.5", "L:.F."},
                {"BETRAG > 100 .AND. ORT = \"WIEN\"", "L:.T."},
                {"AKTIV = .T.", "L:.T."},
                {".F. < .T.", "L:.T."},
                {"AKTIV", "L:.T."},
                {"\"abc\" < \"abd\"", "L:.T."},
                {"\"b\" > \"abc\"", "L:.T."},
                {"\"\x81\" > \"z\"", "L:.T."},  // bytes compare unsigned: ü after z
                {"\"ab\" $ \"xabx\"", "L:.T."},
                {"\"AB\" $ \"xabx\"", "L:.F."},
                {"\"\" $ \"abc\"", "L:.F."},
                {"\"IEN\" $ ORT", "L:.T."},
                {"\"Zeile\" $ NOTIZ", "L:.T."},
                {"NOTIZ = \"erste\"", "L:.T."},
                {"_ZAHL = 42", "L:.T."},
                {"M->_ZAHL * 2", "N:        84"},
                {"_JA .AND. .NOT. .F.", "L:.T."},
                {".T..AND..NOT..F.", "L:.T."},
                {"1<2.AND.2<3", "L:.T."},
                {"MENGE=7.and.ORT='WIEN'", "L:.T."},
                {"! AKTIV", "L:.F."},
                {".NOT. AKTIV .OR. MENGE = 7", "L:.T."},
                {".T. .OR. .F. .AND. .F.", "L:.T."},
                {"(.T. .OR. .F.) .AND. .F.", "L:.F."});
}

// Binding and grouping: unary signs bind tightest, then ** and ^ (grouped
// from the left, as every other binary operator), then * / %, + -, the
// relations and $, .NOT., .AND., .OR.; a negation may also stand as an
// operand of a relation.
TEST_F(Expr, PrecedenceAndGrouping) {
    // -2 ** 2 squares -2, and 2 ** 3 ** 2 is 8 ** 2 = 64, where grouping from the right would give
    // 512. % keeps the sign of the left operand, so -7 % 3 is -1. In .F. = .NOT. MENGE = 8 the
    // negation takes the whole relation MENGE = 8 and gives .T., which makes the outer comparison
    // false. In the last two cases the left side settles the answer, and 1/0 on the right must not
    // disturb it.
    CHECK_TABLE({"-2 ** 2", "N:         4.00"},
                {"2 ** 3 ** 2", "N:        64.00"},
                {"2 ^ -1", "N:         0.50"},
                {"2 * -3", "N:        -6"},
                {"- -3", "N:         3"},
                {"1 + 2 * 3 ** 2", "N:        19.00"},
                {"10 - 2 - 3", "N:         5"},
                {"100 / 10 / 2", "N:         5.00"},
                {"2 * 3 % 4", "N:         2"},
                {"-7 % 3", "N:        -1"},
                {"\"a\" + \"b\" $ \"xaby\"", "L:.T."},
                {"MENGE + 1 = 8", "L:.T."},
                {".NOT. MENGE = 8", "L:.T."},
                {"AKTIV = .NOT. .F.", "L:.T."},
                {"AKTIV == !.T.", "L:.F."},
                {".F. = .NOT. MENGE = 8 .OR. .F.", "L:.F."},
                {".T. .OR..NOT. .T.", "L:.T."},
                {".F. .AND..NOT. .F.", "L:.F."},
                {"AKTIV .Or. 1/0 = 1", "L:.T."},
                {".F. .and. 1/0 = 1", "L:.F."});
}

TEST_F(Expr, SetDecimalsGovernsComputedFractions) {
    // The setting gives the decimals of quotients, powers and roots. STR() without a length takes
    // them over, so STR(1 / 3) has 15 characters: ten, the point and four.
    env.settings().decimals = 4;
    CHECK_TABLE({"1 / 3", "N:         0.3333"},
                {"10 / 4", "N:         2.5000"},
                {"SQRT(2)", "N:         1.4142"},
                {"2 ** 0.5", "N:         1.4142"},
                {"BETRAG * 2", "N:       246.90"},  // a product keeps its operands' decimals
                {"STR(1 / 3)", "C:         0.3333"});
    // A quotient is rounded for display, not in its value: 10 / 4 shows as 3, yet 7 / 2 still
    // gives 3.5 when STR() asks for one decimal.
    env.settings().decimals = 0;
    CHECK_TABLE({"10 / 4", "N:         3"}, {"STR(7 / 2, 5, 1)", "C:  3.5"});
}

TEST_F(Expr, ExactOffIsPrefixMatch) {
    // With EXACT off the right operand sets the length compared, so the order matters: NAME = ""
    // is true and "" = NAME is false. <= and >= count a prefix as equal, hence "abc" <= "ab". ==
    // takes no part in this: it includes the 15 trailing blanks of NAME and is false until TRIM()
    // removes them.
    env.settings().exact = false;
    CHECK_TABLE({"NAME = \"Mei\"", "L:.T."},
                {"NAME = \"\"", "L:.T."},
                {"\"\" = NAME", "L:.F."},
                {"\"Mei\" = NAME", "L:.F."},
                {"NAME = \"Meier\"", "L:.T."},
                {"NAME == \"Meier\"", "L:.F."},
                {"TRIM(NAME) == \"Meier\"", "L:.T."},
                {"NAME != \"Mei\"", "L:.F."},
                {"\"abc\" >= \"ab\"", "L:.T."},
                {"\"abc\" <= \"ab\"", "L:.T."},
                {"\"ab\" < \"abc\"", "L:.T."},
                {"UPPER(NAME) = \"MEI\"", "L:.T."},
                {"Kunden->Name = \"Meier\"", "L:.T."},
                {"ORTE->ORT = \"Gr\"", "L:.T."});
}

TEST_F(Expr, ExactOnIgnoresOnlyTrailingBlanks) {
    // Trailing blanks are now left out on either side, while a leading blank still counts. ==
    // answers as it does with EXACT off.
    env.settings().exact = true;
    CHECK_TABLE({"NAME = \"Mei\"", "L:.F."},
                {"NAME = \"Meier\"", "L:.T."},
                {"\"Meier\" = NAME", "L:.T."},
                {"NAME = \"\"", "L:.F."},
                {"NAME = \" Meier\"", "L:.F."},
                {"NAME == \"Meier\"", "L:.F."},
                {"NAME != \"Mei\"", "L:.T."},
                {"\"abc\" <= \"ab\"", "L:.F."},
                {"\"ab \" = \"ab\"", "L:.T."},
                {"UPPER(NAME) = \"MEI\"", "L:.F."});
}

TEST_F(Expr, TextFunctions) {
    // Arguments out of range shorten or empty the text instead of failing: SUBSTR from 9 in six
    // characters is empty, RIGHT("ab", 5) is the whole text. CHR() wraps at 256, so 321 gives 321
    // - 256 = 65, the letter A. PADC puts the odd filler on the right. A macro inside a quoted
    // text is replaced only if its variable exists, and its closing period is dropped: "x&_TEXT.y"
    // gives xabcy, while &_NICHTDA and AT&T stay as written.
    CHECK_TABLE({"SUBSTR(\"abcdef\", 2, 3)", "C:bcd"},
                {"SUBSTR(\"abcdef\", 4)", "C:def"},
                {"SUBSTR(\"abcdef\", -2)", "C:ef"},
                {"SUBSTR(\"abcdef\", 9)", "C:"},
                {"SUBSTR(\"abcdef\", 2, 0)", "C:"},
                {"ALLTRIM(\"  a b  \")", "C:a b"},
                {"TRIM(\"  a  \")", "C:  a"},
                {"RTRIM(\"x  \") + \"|\"", "C:x|"},
                {"LTRIM(\"  a  \")", "C:a  "},
                {"AT(\"c\", \"abcabc\")", "N:         3"},
                {"RAT(\"c\", \"abcabc\")", "N:         6"},
                {"AT(\"z\", \"abc\")", "N:         0"},
                {"AT(\"\", \"abc\")", "N:         0"},
                {"UPPER(\"m\x81ller \x84\x94\")", "C:M\x9aLLER \x8e\x99"},
                {"LOWER(\"\x8e\x99\x9a ABC\")", "C:\x84\x94\x81 abc"},
                {"LEFT(\"abcdef\", 2)", "C:ab"},
                {"RIGHT(\"abcdef\", 2)", "C:ef"},
                {"RIGHT(\"ab\", 5)", "C:ab"},
                {"LEFT(\"ab\", -1)", "C:"},
                {"LEN(NAME)", "N:        20"},
                {"LEN(\"\")", "N:         0"},
                {"LEN(NOTIZ)", "N:        11"},
                {"SPACE(3) + \"|\"", "C:   |"},
                {"REPLICATE(\"ab\", 3)", "C:ababab"},
                {"REPLICATE(\"ab\", 0)", "C:"},
                {"PADR(\"ab\", 4) + \"|\"", "C:ab  |"},
                {"PADL(\"ab\", 4, \"*\")", "C:**ab"},
                {"PADC(\"ab\", 5, \"-\")", "C:-ab--"},
                {"PADR(\"abcdef\", 3)", "C:abc"},
                {"PADL(42, 5)", "C:   42"},
                {"PADR(GEBURT, 12) + \"|\"", "C:14.03.1965  |"},
                {"STUFF(\"abcdef\", 2, 3, \"XY\")", "C:aXYef"},
                {"STUFF(\"abc\", 4, 0, \"d\")", "C:abcd"},
                {"STRTRAN(\"a-b-c\", \"-\", \"+\")", "C:a+b+c"},
                {"STRTRAN(\"a-b-c\", \"-\")", "C:abc"},
                {"STRTRAN(\"a-b-c-d\", \"-\", \"+\", 2, 1)", "C:a-b+c-d"},
                {"CHR(65) + CHR(321)", "C:AA"},
                {"ASC(\"A\")", "N:        65"},
                {"ASC(\"\")", "N:         0"},
                {"ISALPHA(\"a1\")", "L:.T."},
                {"ISALPHA(\"\x84\")", "L:.T."},
                {"ISALPHA(\"1a\")", "L:.F."},
                {"ISDIGIT(\"1a\")", "L:.T."},
                {"ISUPPER(\"Ab\")", "L:.T."},
                {"ISUPPER(\"\x8e\")", "L:.T."},
                {"ISLOWER(\"Ab\")", "L:.F."},
                {"ISLOWER(\"\x81\")", "L:.T."},
                {"EMPTY(\"   \")", "L:.T."},
                {"EMPTY(NAME)", "L:.F."},
                {"EMPTY(0)", "L:.T."},
                {"EMPTY(.F.)", "L:.T."},
                {"IIF(MENGE > 5, \"viel\", \"wenig\")", "C:viel"},
                {"IIF(.F., 1/0, 2)", "N:         2"},
                {"IF(.T., \"a\", \"b\")", "C:a"},
                {"VALTYPE(GEBURT)", "C:D"},
                {"\"x&_TEXT.y\"", "C:xabcy"},
                {"\"&_TEXT-&_NICHTDA\"", "C:abc-&_NICHTDA"},
                {"\"AT&T\"", "C:AT&T"},
                {"UPPER(LTRIM(\"  ab\" + TRIM(NAME)))", "C:ABMEIER"},
                {"LTRIM(\"  x\" + \"y\") + LTRIM(\" z\")", "C:xyz"});
}

TEST_F(Expr, NumberFunctionsAndDisplayWidths) {
    // STR() rounds half away from zero in decimal terms: -1.005 gives -1.01 although the nearest
    // double is slightly smaller in size than 1.005. The width is judged after rounding, so 99.995
    // becomes 100.00, six characters for five columns, and turns into stars. MOD() takes the sign
    // of its divisor, so MOD(-7, 3) is 2 where % gives -1. VAL() reads the leading number and
    // keeps the decimals written.
    CHECK_TABLE({"STR(123.456, 8, 2)", "C:  123.46"},
                {"STR(-1.005, 6, 2)", "C: -1.01"},
                {"STR(2.5, 3)", "C:  3"},
                {"STR(-2.5, 3)", "C: -3"},
                {"STR(12345, 3)", "C:***"},
                {"STR(99.995, 5, 2)", "C:*****"},  // rounding carries past the width
                {"STR(99.994, 5, 2)", "C:99.99"},
                {"STR(-0.001, 6, 2)", "C:  0.00"},
                {"STR(-12.5, 4)", "C: -13"},
                {"STR(-12.5, 2)", "C:**"},
                {"STR(42)", "C:        42"},
                {"STR(1.5)", "C:         1.5"},
                {"STR(BETRAG)", "C:    123.45"},
                {"STR(MENGE)", "C:    7"},
                {"STR(10/4)", "C:         2.50"},
                {"STRZERO(42, 5)", "C:00042"},
                {"STRZERO(-42, 5)", "C:-0042"},
                {"STRZERO(3.14159, 6, 2)", "C:003.14"},
                {"VAL(\"12.50\")", "N:        12.50"},
                {"VAL(\"  -3\")", "N:        -3"},
                {"VAL(\"abc\")", "N:         0"},
                {"VAL(\"7x\")", "N:         7"},
                {"VAL(STR(BETRAG)) = BETRAG", "L:.T."},
                {"INT(7.9)", "N:         7"},
                {"INT(-7.9)", "N:        -7"},
                {"ROUND(2.345, 2)", "N:         2.35"},
                {"ROUND(-2.5, 0)", "N:        -3"},
                {"ROUND(1234, -2)", "N:      1200"},
                {"ABS(-BETRAG)", "N:    123.45"},
                {"MIN(3, 5)", "N:         3"},
                {"MAX(3, 5)", "N:         5"},
                {"MAX(GEBURT, _DATUM)", "D:24.12.2026"},
                {"MOD(7, 3)", "N:         1"},
                {"MOD(-7, 3)", "N:         2"},
                {"MOD(7, -3)", "N:        -2"},
                {"SQRT(16)", "N:         4.00"},
                {"SQRT(2)", "N:         1.41"},
                {"EXP(0)", "N:         1.00"},
                {"LOG(EXP(1))", "N:         1.00"},
                {"SOUNDEX(\"Meier\")", "C:M600"});
}

TEST_F(Expr, StrAndValRoundTrip) {
    const double numbers[] = {0, 1, -1, 0.5, 123.45, -999.99, 1e6, 3.14159};
    for (double n : numbers) {
        for (int dec : {0, 2, 4}) {
            SCOPED_TRACE(std::to_string(n) + " dec " + std::to_string(dec));
            // Rounding first is what lets the comparison hold: 3.14159 with 2 decimals is stored
            // as 3.14, which STR() can write in full. Width 15 has room for the longest case,
            // 1000000.0000 with 12 characters.
            env.memvars.create("_N", Value::number(round_half_away(n, dec), 15, dec));
            EXPECT_EQ(show("VAL(STR(_N, 15, " + std::to_string(dec) + ")) = _N"), "L:.T.");
        }
    }
}

TEST_F(Expr, MacrosEvaluateTextsAndNames) {
    // A period after a macro name ends the name and is dropped, so &_PRE.E becomes NAM + E = NAME;
    // in &_COND.AND.AKTIV the same period has to serve .AND. instead. &( ) evaluates its operand
    // to a text first: MEN + GE names MENGE, and 7 + 1 gives 8.
    CHECK_TABLE({"&_FELD", "C:Meier               "},
                {"&_FELD.", "C:Meier               "},
                {"&_COND", "L:.T."},
                {"&_COND .AND. AKTIV", "L:.T."},
                {"&_COND.AND.AKTIV", "L:.T."},
                {"&(\"MEN\" + \"GE\") + 1", "N:         8"},
                {"TYPE(\"&_FELD\")", "C:C"},
                {"LEN(&_FELD)", "N:        20"},
                {"&_ALIAS->ORT", "C:Graz      "},
                {"ORTE->&_PLZFELD", "C:8010 "},
                {"&_ALIAS->&_PLZFELD", "C:8010 "},
                {"&_PRE.E", "C:Meier               "},
                {"&_PRE.E + \"!\"", "C:Meier               !"});
    env.memvars.create("_COND", Value::chr("MENGE > 10"));  // a macro sees the variable's current text
    EXPECT_EQ(show("&_COND"), "L:.F.");
}

// A compiled macro is compiled again when its text changes between two
// evaluations of the same expression, and follows the current record.
TEST_F(Expr, CompiledMacroFollowsItsTextAndTheRecord) {
    // Compiled only once; _COND supplies a whole condition and _FELD a field name. EXACT is off,
    // so the test for Mei is a prefix match that respects case.
    Expression e = Expression::compile(env, "&_COND .AND. &(_FELD) = \"Mei\"");
    EXPECT_TRUE(e.eval_logical(env));
    // The text stays MENGE > 5 and only the record changes, so the compiled macro must read the
    // field again.
    env.area(1).set("MENGE", "3");
    EXPECT_FALSE(e.eval_logical(env));
    // Now the text changes and the record does not: 3 < 5 holds only if the new text has replaced
    // the old.
    env.memvars.create("_COND", Value::chr("MENGE < 5"));
    EXPECT_TRUE(e.eval_logical(env));
    // With the condition still true, the results turn on ORT alone: WIEN and MEIDLING do not begin
    // with Mei, Meidling does.
    env.memvars.create("_FELD", Value::chr("ORT"));
    EXPECT_FALSE(e.eval_logical(env));
    env.area(1).set("ORT", "MEIDLING");
    EXPECT_FALSE(e.eval_logical(env));
    env.area(1).set("ORT", "Meidling");
    EXPECT_TRUE(e.eval_logical(env));
    // An incomplete condition surfaces when e is evaluated, not when the variable is created, and
    // the message must place it in the macro.
    env.memvars.create("_COND", Value::chr("MENGE <"));
    try {
        e.eval_logical(env);
        ADD_FAILURE() << "no error";
    } catch (const Error& err) {
        EXPECT_EQ(err.full_message(), "expression error (in macro)");
    }
    env.memvars.create("_COND", Value::chr(".T."));
    EXPECT_TRUE(e.eval_logical(env));  // a failed text leaves nothing stale behind
}

TEST_F(Expr, FieldsAreReadFromTheCurrentRecord) {
    Expression e = Expression::compile(env, "BETRAG > 100 .AND. ORT = \"WIEN\"");
    EXPECT_EQ(e.result_type(), 'L');
    EXPECT_TRUE(e.eval_logical(env));
    env.area(1).set("BETRAG", "99.99");
    EXPECT_FALSE(e.eval_logical(env));
    env.area(1).set("BETRAG", "100.01");
    // The town fills all 15 characters of ORT and begins with WIEN, so the condition holds until
    // EXACT goes on. The compiled expression follows that switch without being compiled again.
    env.area(1).set("ORT", "WIENER NEUSTADT");
    EXPECT_TRUE(e.eval_logical(env));
    env.settings().exact = true;
    EXPECT_FALSE(e.eval_logical(env));
    env.area(1).set("BETRAG", "");  // blank number reads as 0
    EXPECT_EQ(Expression::compile(env, "BETRAG").eval(env).number_value(), 0);
}

TEST_F(Expr, NamesAreCaseInsensitiveAndSignificantToTenCharacters) {
    // _FILTERBED has exactly ten characters, so the longer _filterbedingung is cut to the same
    // name. BERECHNUNGEN is registered with twelve, so the cut must apply to registration as well
    // as to the call: both come down to BERECHNUNG.
    env.memvars.create("_FILTERBED", Value::chr("x"));
    env.functions().add("BERECHNUNGEN", [](Environment&, std::span<const Value>) { return Value::chr("b"); });
    CHECK_TABLE({"name = \"Mei\"", "L:.T."},
                {"_filterbedingung", "C:x"},
                {"upper(\"a\")", "C:A"},
                {"berechnungxy()", "C:b"},
                {"m->_zahl", "N:        42"},
                {"kunden->menge", "N:    7"});
}

TEST_F(Expr, ProgramFunctionsCanBeRegistered) {
    // The result carries the argument count, so #2 shows that both arguments arrived.
    env.functions().add("BALKEN", [](Environment&, std::span<const Value> args) {
        return Value::chr("#" + std::to_string(args.size()));
    });
    EXPECT_EQ(show("BALKEN(1, 2) + NAME"), "C:#2Meier               ");
    // A replaced standard function is called as registered, also on the fast path.
    env.functions().add("UPPER", [](Environment&, std::span<const Value>) { return Value::chr("own"); });
    EXPECT_EQ(show("UPPER(NAME)"), "C:own");
}

// DATE(), TIME() and SECONDS() read the environment's clock.
class ClockEnvironment : public TestEnvironment {
public:
    // Returns the member as it stands, so a test sets the clock by assigning to now.
    LocalTime local_time() override { return now; }
    LocalTime now;
};

TEST(ExprClock, DateTimeAndSecondsComeFromTheEnvironment) {
    ClockEnvironment env;
    // The fields run from the year down to hundredths, so the last 7 gives SECONDS() its .07. The
    // count starts at midnight.
    env.now = {2026, 12, 24, 0, 0, 42, 7};
    auto show = [&](const char* text) { return display_text(Expression::compile(env, text).eval(env), env.settings()); };
    EXPECT_EQ(show("DATE()"), "24.12.2026");
    EXPECT_EQ(show("TIME()"), "00:00:42");
    EXPECT_EQ(show("SECONDS()"), "       42.07");
    // The error log's name: eight characters, two decimals, zero-filled.
    EXPECT_EQ(show("\"F\" + LEFT(STRZERO(SECONDS(), 8, 2), 5) + \".ERR\""), "F00042.ERR");
    // One hundredth before midnight: 23 * 3600 + 59 * 60 + 59 = 86399 seconds, plus .99. The year
    // has turned as well, so the date difference is counted across it.
    env.now = {2027, 1, 1, 23, 59, 59, 99};
    EXPECT_EQ(show("TIME()"), "23:59:59");
    EXPECT_EQ(show("SECONDS()"), "    86399.99");
    EXPECT_EQ(show("DATE() - CTOD(\"24.12.2026\")"), "         8");
}

TEST_F(Expr, DatesOutsideTheCalendarAreRefused) {
    // A million days is about 2,700 years, enough to leave the calendar backwards, and ten million
    // runs far past the year 9999. 10 ** 300 fits no integer day number, and 10 ** 400 is beyond
    // the range of a double, where zero times infinity is not a number. type_of() reports a
    // refused expression as UI.
    for (const char* text : {"GEBURT + 10000000", "GEBURT - 1000000", "GEBURT + 10 ** 300", "GEBURT + 0 / 1 * (10 ** 400)"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(type_of(env, text), "UI");
    }
    // Both ends of the range from year 1 to year 9999 are still valid dates.
    EXPECT_EQ(show("CTOD(\"31.12.9999\") - CTOD(\"01.01.0001\")"), "N:   3652058");
    EXPECT_EQ(show("CTOD(\"01.01.0001\")"), "D:01.01.0001");
}

}  // namespace
}  // namespace xb

namespace xb {
namespace {

// Which keys a parallel index build may evaluate on its worker threads.
TEST_F(Expr, ParallelSafeKeysReadOnlyTheirAreaThroughPureFunctions) {
    // PROGFN and BALKEN return the same and differ in how they are registered: a call added with
    // add() makes a key unsafe, while add_progress() also supplies a second function whose value
    // can stand in for the call.
    env.functions().add("PROGFN", [](Environment&, std::span<const Value>) { return Value::chr(""); });
    env.functions().add_progress(
        "BALKEN", [](Environment&, std::span<const Value>) { return Value::chr(""); },
        [](Environment&, std::span<const Value>) { return Value::chr(""); });
    // This local Case hides the one above. progress_calls is compared only as zero or more,
    // because has_progress_calls() answers yes or no.
    struct Case {
        const char* text;
        bool safe;
        std::size_t progress_calls;
    } cases[] = {
        {"NAME", true, 0},
        {"UPPER(NAME)+DTOS(GEBURT)+STR(BETRAG, 10, 2)", true, 0},
        {"IIF(AKTIV, NAME, ORT)", true, 0},
        {"'x'", true, 0},
        {"NAME+Balken( .T.)", true, 1},
        {"Balken( .T.)+NAME+Balken( .T.)", true, 2},
        {"NAME+PROGFN()", false, 0},           // a program function
        {"NAME+ORTE->ORT", false, 0},          // another area's field
        {"ORTE->ORT", false, 0},               // not the area asked about
        {"NAME+_TEXT", false, 0},              // a memory variable
        {"NAME+M->_TEXT", false, 0},
        {"&_FELD", false, 0},                  // a macro
        {"NAME+'&_TEXT'", false, 0},           // a text that may take a variable
        {"NOTIZ", false, 0},                   // a memo field
        {"NAME+DTOS(DATE())", false, 0},       // the clock
        {"NAME+TYPE('NAME')", false, 0},
        {"NAME+Balken(NAME = 'x')", false, 1},  // a progress call reading a field
        {"IIF(AKTIV, NAME+Balken( .T.), NAME)", false, 1},  // a progress call that may be skipped
        {"AKTIV .AND. Balken( .T.) = ''", false, 1},
    };
    for (const Case& c : cases) {
        Expression e = Expression::compile(env, c.text);
        // The two answers are independent: NAME+Balken( .T.) is safe with a progress call, and
        // NAME+Balken(NAME = 'x') has one and is not.
        EXPECT_EQ(e.parallel_safe(1), c.safe) << c.text;
        EXPECT_EQ(e.has_progress_calls(), c.progress_calls > 0) << c.text;
    }
    // Safety depends on the area asked about: the field refused for area 1 above is accepted for
    // its own area.
    EXPECT_TRUE(Expression::compile(env, "ORTE->ORT").parallel_safe(2));
}

// Where progress calls are deferred they give their neutral value and are
// not called; call_progress() calls each once.
TEST_F(Expr, DeferredProgressCallsGiveTheNeutralValue) {
    int calls = 0;
    // The first function is the real call and counts itself; the last gives the neutral value.
    // That one sees the arguments too, so its value can depend on them: .T. gives an empty text,
    // .F. the number 0. It reads a[0] and so needs at least one argument.
    env.functions().add_progress(
        "BALKEN",
        [&calls](Environment&, std::span<const Value>) {
            ++calls;
            return Value::chr("");
        },
        [](Environment&, std::span<const Value> a) { return a[0].logical_value() ? Value::chr("") : Value::number(0); });
    // Whether calls are put off is asked of the environment an expression is evaluated in, not of
    // the one it was compiled in.
    struct Deferring : TestEnvironment {
        bool defers_progress() const override { return true; }
    };
    Expression e = Expression::compile(env, "TRIM(NAME)+Balken( .T.)+Balken( .T.)");
    EXPECT_EQ(e.eval(env).text(), "Meier");
    EXPECT_EQ(calls, 2);
    Deferring deferring;
    // e was compiled against env, so this area repeats the start of the fixture's KUNDEN: NAME
    // first and 20 wide. The different name shows which record was read.
    deferring.add_area("KUNDEN", {{"NAME", 'C', 20}}).set("NAME", "Abel");
    EXPECT_EQ(e.eval(deferring).text(), "Abel");
    EXPECT_EQ(calls, 2);
    // The expression holds two Balken calls, so the count goes from 2 to 4.
    e.call_progress(env);
    EXPECT_EQ(calls, 4);
}

}  // namespace
}  // namespace xb
