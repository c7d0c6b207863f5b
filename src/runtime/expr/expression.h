// Expression: a text of the dBase expression language, compiled once.
//
// compile() parses the text and resolves every field name to its record
// offset through the environment; eval() then computes the value on the
// environment's current records, reading only the fields it uses, straight
// from the record bytes. Memory variables are looked up by name on every
// evaluation (they may be released in between); functions are bound at
// compile time, so the FunctionTable must outlive the expression. Nesting
// deeper than about a hundred levels is refused as "expression error". Compiling reports a syntax error as the
// expression error "expression error" and an unknown name as "undefined
// identifier" (with alias and name); evaluating raises the run-time errors
// of error.h. Copies share the compiled tree.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expr/environment.h"
#include "runtime/value/error.h"
#include "runtime/value/value.h"

namespace xb {

class Node;  // compiled tree, private to expr/

class Expression {
public:
    Expression() = default;
    static Expression compile(Environment& env, std::string_view text);

    Value eval(Environment& env) const;
    // eval() that must give a logical (filters, FOR and WHILE conditions);
    // another type raises "type mismatch".
    bool eval_logical(Environment& env) const;
    // eval() of an expression whose result_type() is 'C', 'N' or 'D'
    // without building a Value: the text (in buf or in the record), the
    // number, the julian day (0 = empty). Another type raises "type mismatch".
    std::string_view eval_text(Environment& env, std::string& buf) const;
    double eval_number(Environment& env) const;
    long eval_date(Environment& env) const;

    // A condition that compares fields of one work area with constants
    // (`BETRAG > 500 .AND. ORT = "WIEN"`) can be decided on that area's raw
    // record bytes, without the environment: record_area() names the area,
    // 0 when the expression needs the environment. test_record() then gives
    // eval_logical() for rec, a complete record of the table the condition
    // was compiled on, with exact as SET EXACT; it never throws.
    int record_area() const;
    bool test_record(const char* rec, bool exact) const;
    // The first of n consecutive records (rl bytes apart from rec on) for
    // which test_record() holds; n when none does.
    std::size_t find_record(const char* rec, std::size_t n, std::size_t rl, bool exact) const;
    // The expression is a plain numeric field reference: that field, whose
    // eval() is Value::number(number_from_field(bytes, length), length,
    // decimals); nullptr otherwise.
    const FieldRef* numeric_field() const;

    // True when eval() may run on several threads at once, each with its
    // own environment showing its own record of `area`: the expression reads
    // no fields but those of `area` (no memo field), no memory variable and
    // no macro, and calls only pure functions (FunctionTable::is_pure) and
    // progress calls whose arguments read no field, outside any branch that
    // IIF, .AND. or .OR. may skip. Such an expression has no side effects on
    // the worker threads but its progress calls, which call_progress()
    // makes on the calling thread.
    bool parallel_safe(int area) const;
    bool has_progress_calls() const { return !progress_.empty(); }
    // Calls every progress call of the expression once, in text order.
    void call_progress(Environment& env) const;

    bool empty() const { return !root_; }
    // The type every successful eval() gives ('C' 'N' 'D' 'L' 'M'), or 0
    // when only evaluation can tell (memory variables, macros, MIN, ...).
    char result_type() const;
    const std::string& text() const { return text_; }

private:
    std::shared_ptr<const Node> root_;
    std::string text_;
    bool parallel_ = false;
    int parallel_area_ = 0;
    std::vector<const Node*> progress_;  // nodes inside root_
};

// TYPE(text): "C" "N" "D" "L" "M", "U" undefined name, "UE" syntax error,
// "UI" error while evaluating. Never throws.
std::string type_of(Environment& env, std::string_view text);

}  // namespace xb
