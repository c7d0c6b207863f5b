// Malformed and ill-typed expressions: the error class, message, operation
// and operands each raises, and what TYPE() says about them.
#include <gtest/gtest.h>

#include <string>

#include "runtime/expr/expression.h"
#include "runtime/expr/functions.h"
#include "test_environment.h"

namespace xb {
namespace {

using testing::TestEnvironment;

// Checks how expression text fails: the class, message, operation and operands of the error, and
// the type code that type_of() gives for the same text. The fixture provides one table and a set
// of memory variables, some of them holding macro text that is broken or leads back to itself.
// Most tests go through error_of(), which compiles and evaluates in one step and hands back the
// error for inspection. Tests that care about the stage call Expression directly.
class ExprErrors : public ::testing::Test {
public:
    ExprErrors() {
        auto& k = env.add_area("KUNDEN", {{"NAME", 'C', 20}, {"BETRAG", 'N', 10, 2}, {"GEBURT", 'D', 8},
                                          {"AKTIV", 'L', 1}});
        k.set("NAME", "Meier");
        k.set("BETRAG", "5");
        k.set("GEBURT", "19650314");
        k.set("AKTIV", "F");
        env.memvars.create("_TEXT", Value::chr("abc"));
        env.memvars.create("_ZAHL", Value::number(3, 10, 0));
        // Expanding this macro yields the same macro again, so expansion has to be cut off with an
        // error.
        env.memvars.create("_SELBST", Value::chr("&_SELBST"));
        env.memvars.create("_KAPUTT", Value::chr("1 +"));
        // The dot ends the macro name and glues on what follows. &_KLEBT.X becomes 1+&_KLEBT.X,
        // which holds the same macro again and grows with every round.
        env.memvars.create("_KLEBT", Value::chr("1+&_KLEBT."));
        // Leads back to itself in two ways, through TYPE(), which examines the text it is given,
        // and through the macro.
        env.memvars.create("_TYPSELBST", Value::chr("TYPE(_TYPSELBST) + &_TYPSELBST"));
    }

    // Compiles and evaluates; returns the error raised (fails when none).
    Error error_of(const std::string& text) {
        try {
            // Both stages stand in the same try, so callers cannot tell from the result whether
            // compiling or evaluating failed.
            Expression::compile(env, text).eval(env);
        } catch (const Error& e) {
            return e;
        }
        // ADD_FAILURE records the failure and carries on, which a function with a return value
        // needs; the ASSERT macros would return without one. The dummy error then makes the
        // caller's comparisons fail too.
        ADD_FAILURE() << "no error for " << text;
        return Error(ErrorClass::Misc, "none");
    }

    // GoogleTest builds a new fixture for each test, so variables created or released in one test
    // do not reach another.
    TestEnvironment env;
};

// Turns the class into the short text used in the table, so that a mismatch prints readable names.
// The switch has no default, which lets a compiler warn when an enumerator is not handled.
const char* class_name(ErrorClass c) {
    switch (c) {
    case ErrorClass::Expression: return "EXPR";
    case ErrorClass::Undefined: return "UNDEF";
    case ErrorClass::Misc: return "MISC";
    case ErrorClass::Database: return "DB";
    case ErrorClass::Printer: return "PRINT";
    }
    return "?";
}

struct ErrorCase {
    const char* expr;
    const char* cls;
    const char* message;
    const char* operation;  // nullptr: not checked
    const char* type;       // what TYPE() gives for the text
};

TEST_F(ExprErrors, TableOfFailures) {
    // UE marks text refused as it stands, UI text that is well formed but fails on its values, and
    // U an unknown name. The message alone does not decide: "1 +" gives UE, but &_KAPUTT, whose
    // content is the same "1 +", gives UI. Argument counts differ as well: IIF with two arguments
    // is UE, SUBSTR with one is UI.
    const ErrorCase cases[] = {
        // syntax
        {"1 +", "EXPR", "expression error", nullptr, "UE"},
        {"(1 + 2", "EXPR", "expression error", nullptr, "UE"},
        {"1 + 2)", "EXPR", "expression error", nullptr, "UE"},
        {"\"offen", "EXPR", "expression error", nullptr, "UE"},
        {"[offen", "EXPR", "expression error", nullptr, "UE"},
        {"1 2", "EXPR", "expression error", nullptr, "UE"},
        {"SUBSTR(\"a\",", "EXPR", "expression error", nullptr, "UE"},
        {".AND.", "EXPR", "expression error", nullptr, "UE"},
        {".X.", "EXPR", "expression error", nullptr, "UE"},
        {"NAME ~ 1", "EXPR", "expression error", nullptr, "UE"},
        {"12abc", "EXPR", "expression error", nullptr, "UE"},
        {"KUNDEN->", "EXPR", "expression error", nullptr, "UE"},
        {"&", "EXPR", "expression error", nullptr, "UE"},
        {"IIF(.T., 1)", "EXPR", "argument error", "IIF", "UE"},
        {"AKTIV = .NOT.", "EXPR", "expression error", nullptr, "UE"},
        {"1 + !", "EXPR", "expression error", nullptr, "UE"},
        // types
        {"BETRAG + NAME", "EXPR", "type mismatch", "_1 + _2", "UI"},
        {"NAME - 1", "EXPR", "type mismatch", "_1 - _2", "UI"},
        {"\"a\" * 2", "EXPR", "type mismatch", "_1 * _2", "UI"},
        {"GEBURT + GEBURT", "EXPR", "type mismatch", "_1 + _2", "UI"},
        {"1 - GEBURT", "EXPR", "type mismatch", "_1 - _2", "UI"},
        {"NAME = 1", "EXPR", "type mismatch", "_1 = _2", "UI"},
        {"_ZAHL == \"3\"", "EXPR", "type mismatch", "_1 == _2", "UI"},
        {"GEBURT < 1", "EXPR", "type mismatch", "_1 < _2", "UI"},
        {"AKTIV > 0", "EXPR", "type mismatch", "_1 > _2", "UI"},
        {"1 $ \"abc\"", "EXPR", "type mismatch", "_1 $ _2", "UI"},
        {"BETRAG .AND. .T.", "EXPR", "type mismatch", "_1 .AND. _2", "UI"},
        {".F. .OR. _TEXT", "EXPR", "type mismatch", "_1 .OR. _2", "UI"},
        {".NOT. NAME", "EXPR", "type mismatch", ".NOT. _1", "UI"},
        {"-NAME", "EXPR", "type mismatch", "-_1", "UI"},
        {"AKTIV = .NOT. NAME", "EXPR", "type mismatch", ".NOT. _1", "UI"},
        {"1 + .NOT. AKTIV", "EXPR", "type mismatch", "_1 + _2", "UI"},
        {"BETRAG / 0", "EXPR", "zero divide", "_1 / _2", "UI"},
        {"_ZAHL % 0", "EXPR", "zero divide", "_1 % _2", "UI"},
        {"MOD(1, 0)", "EXPR", "zero divide", "MOD", "UI"},
        // arguments
        {"SUBSTR(1, 2)", "EXPR", "argument error", "SUBSTR", "UI"},
        {"SUBSTR(\"abc\")", "EXPR", "argument error", "SUBSTR", "UI"},
        {"UPPER(1)", "EXPR", "argument error", "UPPER", "UI"},
        {"DTOC(\"1.1.2000\")", "EXPR", "argument error", "DTOC", "UI"},
        {"CTOD(GEBURT)", "EXPR", "argument error", "CTOD", "UI"},
        {"STR(\"1\")", "EXPR", "argument error", "STR", "UI"},
        {"STR(1, 0)", "EXPR", "argument error", "STR", "UI"},
        {"VAL(1)", "EXPR", "argument error", "VAL", "UI"},
        {"MAX(1, GEBURT)", "EXPR", "argument error", "MAX", "UI"},
        {"LOG(0)", "EXPR", "argument error", "LOG", "UI"},
        {"LEN(5)", "EXPR", "argument error", "LEN", "UI"},
        {"DATE(1)", "EXPR", "argument error", "DATE", "UI"},
        {"IIF(1, 2, 3)", "EXPR", "argument error", "IIF", "UI"},
        {"REPLICATE(\"x\", 100000000)", "MISC", "string overflow", "REPLICATE", "UI"},
        // names
        {"NICHTDA", "UNDEF", "undefined identifier", "_1", "U"},
        {"KUNDEN->NICHTDA", "UNDEF", "undefined identifier", "_1", "U"},
        {"ANDERE->NAME", "UNDEF", "undefined identifier", "_1", "U"},
        {"M->NAME", "UNDEF", "undefined identifier", "_1", "U"},
        {"NICHTDA(1)", "UNDEF", "undefined identifier", "_1", "U"},
        {"&_NICHTDA", "UNDEF", "undefined identifier", "_1", "U"},
        // macros
        {"&_ZAHL", "EXPR", "type mismatch", "&_1", "UI"},
        {"&_KAPUTT", "EXPR", "expression error", nullptr, "UI"},
        {"&_SELBST", "EXPR", "expression error", "&_1", "UI"},
        {"&(1)", "EXPR", "type mismatch", "&_1", "UI"},
        {"TYPE(_TYPSELBST) + &_TYPSELBST", "EXPR", "expression error", "&_1", "UI"},
        {"&_KLEBT.X", "EXPR", "expression error", "&_1", "UE"},
        {"&_ZAHL->NAME", "EXPR", "type mismatch", "&_1", "UE"},
        {"&_NICHTDA->NAME", "UNDEF", "undefined identifier", "_1", "U"},
    };
    for (const auto& c : cases) {
        // Names the row in each failure message, as all rows share the same checks.
        SCOPED_TRACE(c.expr);
        Error e = error_of(c.expr);
        EXPECT_STREQ(class_name(e.cls), c.cls);
        EXPECT_EQ(e.message, c.message);
        if (c.operation) {
            EXPECT_EQ(e.operation, c.operation);
        }
        EXPECT_EQ(type_of(env, c.expr), c.type);
    }
}

TEST_F(ExprErrors, OperandsTravelWithTheError) {
    Error e = error_of("BETRAG + NAME");
    // The size is asserted because the lines below index into the operands.
    ASSERT_EQ(e.operands.size(), 2u);
    EXPECT_EQ(e.operands[0].type(), Type::N);
    EXPECT_EQ(e.operands[0].number_value(), 5);
    // The field is 20 wide, so "Meier" travels with 15 trailing blanks, as evaluation saw it.
    EXPECT_EQ(e.operands[1].text(), "Meier               ");

    Error f = error_of("SUBSTR(\"abc\", \"x\")");
    // Both arguments are carried, not just the one of the wrong type.
    ASSERT_EQ(f.operands.size(), 2u);
    EXPECT_EQ(f.operands[1].text(), "x");
}

TEST_F(ExprErrors, UndefinedIdentifierNamesAliasAndName) {
    // Lower-case input is reported in upper case, and alias and name are kept apart as well as
    // joined.
    Error e = error_of("kunden->nichtda");
    EXPECT_EQ(e.alias, "KUNDEN");
    EXPECT_EQ(e.name, "NICHTDA");
    EXPECT_EQ(e.qualified_name(), "KUNDEN->NICHTDA");
    ASSERT_EQ(e.operands.size(), 1u);
    EXPECT_EQ(e.operands[0].text(), "KUNDEN->NICHTDA");

    Error f = error_of("nichtda + 1");
    EXPECT_EQ(f.alias, "");
    EXPECT_EQ(f.qualified_name(), "NICHTDA");
}

TEST_F(ExprErrors, ContextIsAddedFromInsideOut) {
    env.memvars.create("_BED", Value::chr("NAME + 1"));
    // The "macro" part of the message comes from evaluation itself; the two within() calls then
    // append the outer contexts, innermost first.
    Error e = error_of("&_BED");
    e.within("filter").within("LOCATE");
    EXPECT_EQ(e.full_message(), "type mismatch (in macro, filter, LOCATE)");
}

TEST_F(ExprErrors, ReleasedVariableIsUndefinedAtEvaluation) {
    // The variable is looked up at each evaluation, not fixed at compile time: the same compiled
    // object first gives 3 + 1 = 4 and fails once _ZAHL is released.
    Expression e = Expression::compile(env, "_ZAHL + 1");
    EXPECT_EQ(e.eval(env).number_value(), 4);
    env.memvars.release("_ZAHL");
    try {
        e.eval(env);
        ADD_FAILURE() << "no error";
    } catch (const Error& err) {
        EXPECT_EQ(err.cls, ErrorClass::Undefined);
        EXPECT_EQ(err.name, "_ZAHL");
    }
}

TEST_F(ExprErrors, EvalLogicalRefusesOtherTypes) {
    for (const char* text : {"BETRAG", "NAME", "GEBURT", "_TEXT"}) {
        SCOPED_TRACE(text);
        try {
            Expression::compile(env, text).eval_logical(env);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message, "type mismatch");
        }
    }
    // AKTIV holds F, so a false result is a valid answer; only the type leads to refusal.
    EXPECT_FALSE(Expression::compile(env, "AKTIV").eval_logical(env));
}

TEST_F(ExprErrors, DeepNestingIsAnExpressionErrorNotACrash) {
    for (int depth : {500, 20000}) {
        // Each unit nests through a different construct: bracket, sign, .NOT., function call and
        // the right side of a comparison. A single .NOT. on a wrong type is UI in the table above,
        // so UE here means the text was refused before its values mattered.
        for (const std::string& unit : {std::string("("), std::string("-"), std::string(".NOT. "),
                                        std::string("UPPER("), std::string("AKTIV = !")}) {
            std::string text;
            for (int i = 0; i < depth; ++i) text += unit;
            text += "1";
            SCOPED_TRACE(unit + " x " + std::to_string(depth));
            EXPECT_EQ(type_of(env, text), "UE");
        }
        // A flat chain has no brackets, yet 500 additions must be refused too, so the limit also
        // covers long runs of operators.
        std::string chain = "1";
        for (int i = 0; i < depth; ++i) chain += "+1";
        EXPECT_EQ(type_of(env, chain), "UE");
    }
    // Moderate nesting still works.
    EXPECT_EQ(Expression::compile(env, "((((((((((1))))))))))+1").eval(env).number_value(), 2);
}

struct TypeCase {
    const char* expr;
    const char* type;
};

TEST_F(ExprErrors, TypeOfValidExpressions) {
    // KUNDEN has to remain the selected area after this, because the rows below still use its
    // fields without an alias.
    env.add_area("MEMOS", {{"TEXT", 'M', 10}});
    // Empty and blank text count as undefined, U, and not as a syntax error. TYPE("NAME") is C
    // because TYPE() itself returns a character value, whatever it describes.
    const TypeCase cases[] = {
        {"NAME", "C"},          {"BETRAG", "N"},           {"GEBURT", "D"},   {"AKTIV", "L"},
        {"MEMOS->TEXT", "M"},   {"\"x\"", "C"},            {"1+1", "N"},      {"DATE()", "D"},
        {"_TEXT", "C"},         {"M->_ZAHL", "N"},         {"", "U"},         {"   ", "U"},
        {"UPPER(NAME)", "C"},   {"SOUNDEX(NAME)", "C"},    {"TYPE(\"NAME\")", "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(type_of(env, c.expr), c.type);
    }
}

}  // namespace
}  // namespace xb
