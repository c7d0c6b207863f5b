/*
 * Turns a text into a shared tree of nodes and hands each evaluation to the root of that tree.
 * compile() has to come first: without a root the eval functions raise an expression error, while
 * the queries answer 0, nullptr or false. type_of() runs both steps in turn and maps their errors
 * to letter codes.
 */
#include "runtime/expr/expression.h"

#include <new>

#include "runtime/expr/node.h"

namespace xb {

Expression Expression::compile(Environment& env, std::string_view text) {
    Expression e;
    e.text_ = std::string(text);
    ParseTraits traits;
    e.root_ = parse_expression(env, text, &traits);
    e.parallel_ = traits.parallel;
    e.parallel_area_ = traits.area;
    // These are raw pointers into the tree; root_, which copies share, keeps their nodes alive.
    e.progress_ = std::move(traits.progress);
    return e;
}

bool Expression::parallel_safe(int area) const {
    // Area 0 means no particular area was recorded at compile time, so every area fits.
    return root_ && parallel_ && (parallel_area_ == 0 || parallel_area_ == area);
}

void Expression::call_progress(Environment& env) const {
    // The values are dropped. An env that defers progress would only yield the neutral values
    // here.
    for (const Node* n : progress_) n->eval(env);
}

Value Expression::eval(Environment& env) const {
    if (!root_) throw expression_error(msg::expression_error);
    return root_->eval(env);
}

bool Expression::eval_logical(Environment& env) const {
    if (!root_) throw expression_error(msg::expression_error);
    // A root known to be logical skips building a Value; any other root, type 0 included, is
    // checked after evaluation.
    if (root_->type == 'L') return root_->eval_bool(env);
    Value v = root_->eval(env);
    if (v.type() != Type::L) throw expression_error(msg::type_mismatch, "", {v});
    return v.logical_value();
}

std::string_view Expression::eval_text(Environment& env, std::string& buf) const {
    if (!root_) throw expression_error(msg::expression_error);
    return root_->eval_text(env, buf);
}

double Expression::eval_number(Environment& env) const {
    if (!root_) throw expression_error(msg::expression_error);
    return root_->eval_num(env);
}

long Expression::eval_date(Environment& env) const {
    if (!root_) throw expression_error(msg::expression_error);
    return root_->eval_date(env);
}

char Expression::result_type() const { return root_ ? root_->type : 0; }

const FieldRef* Expression::numeric_field() const { return root_ ? root_->numeric_field() : nullptr; }

int Expression::record_area() const { return root_ ? root_->record_area() : 0; }

// There is no root check here, so call this only after record_area() gave a nonzero area.
bool Expression::test_record(const char* rec, bool exact) const { return root_->test_record(rec, exact); }

std::size_t Expression::find_record(const char* rec, std::size_t n, std::size_t rl, bool exact) const {
    return root_->find_record(rec, n, rl, exact);
}

std::string type_of(Environment& env, std::string_view text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return "U";
    // Declared outside the two try blocks because the same error means "UE" while compiling and
    // "UI" while evaluating.
    Expression e;
    try {
        e = Expression::compile(env, text);
    } catch (const Error& err) {
        return err.cls == ErrorClass::Undefined ? "U" : "UE";
    } catch (const std::bad_alloc&) {
        return "UE";
    }
    try {
        Value v = e.eval(env);
        if (v.is_nil()) return "U";
        return std::string(1, v.type_letter());
    } catch (const Error& err) {
        return err.cls == ErrorClass::Undefined ? "U" : "UI";
    } catch (const std::bad_alloc&) {
        return "UI";
    }
}

}  // namespace xb
