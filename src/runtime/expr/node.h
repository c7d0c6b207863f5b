// Compiled expression trees (private to expr/).
//
// A Node computes one value. Each node knows its static result type: the
// type it gives whenever it gives a value at all ('C' 'N' 'D' 'L' 'M', or 0
// when only evaluation can tell). The parser picks specialised nodes where
// the types of the operands are known (a numeric field compared with a
// constant, a character field compared with a text), which read record
// bytes straight through the typed entry points eval_bool / eval_num /
// eval_date / eval_text without building Values; everything else goes
// through the generic operations on Values, which also raise the run-time
// errors. A typed entry point may be called only when the static type
// matches it (text for 'C' and 'M'); the defaults fall back to eval().
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/expr/environment.h"
#include "runtime/value/error.h"
#include "runtime/value/value.h"

namespace xb {

// Nesting deeper than this is refused with "expression error", so neither
// parsing, evaluating nor freeing a tree can exhaust the stack.
inline constexpr int kMaxTreeDepth = 200;
// No text an expression builds may grow past this many bytes.
inline constexpr std::size_t kMaxText = 1u << 20;

class Node {
public:
    Node(char type, int depth) : type(type), depth(depth) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    virtual Value eval(Environment& env) const = 0;
    virtual bool eval_bool(Environment& env) const;
    virtual double eval_num(Environment& env) const;
    virtual long eval_date(Environment& env) const;
    // The text result; the view points into buf, into the record or into
    // the node itself, and is valid until buf or the record changes.
    virtual std::string_view eval_text(Environment& env, std::string& buf) const;

    // Conditions on fields of one work area against constants are decided
    // on that area's raw record bytes alone: record_area() names the area
    // (0: the node needs the environment), and test_record() then gives
    // eval_bool() for rec, a full record of that area's table, with exact
    // as SET EXACT. test_record() never throws and has no side effects.
    virtual int record_area() const { return 0; }
    virtual bool test_record(const char* rec, bool exact) const;
    // The first of n records (rl bytes apart from rec on) for which
    // test_record() holds; n when none does.
    virtual std::size_t find_record(const char* rec, std::size_t n, std::size_t rl, bool exact) const;
    // The numeric field the node reads and nothing else, or nullptr.
    virtual const FieldRef* numeric_field() const { return nullptr; }

    const char type;
    const int depth;
};

using NodePtr = std::unique_ptr<Node>;

inline bool is_text_type(char t) { return t == 'C' || t == 'M'; }

enum class Op {
    Add, Sub, Mul, Div, Mod, Pow,
    Eq, ExactEq, Ne, Lt, Gt, Le, Ge, In,
    And, Or,
};

// Operation template of a binary operator for error reports ("_1 + _2").
const char* op_template(Op op);
// The generic binary operation with all type checks and errors.
Value apply_binary(Op op, const Value& a, const Value& b, const Settings& settings);
Value apply_not(const Value& a);
Value apply_negate(const Value& a, bool minus);

// Text comparison rules: `=` under SET EXACT (OFF: b is a prefix of a, an
// empty b always matches; ON: equal apart from trailing blanks) and the
// ordering that goes with it.
bool text_equal(std::string_view a, std::string_view b, bool exact);
int text_compare(std::string_view a, std::string_view b, bool exact);
// text_compare with the bytes of each side taken through a byte map first
// (the text of a table in another code page compared as CP437).
template <class MapA, class MapB>
int text_compare_by(std::string_view a, MapA&& ma, std::string_view b, MapB&& mb, bool exact) {
    if (exact) {
        while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
        while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    }
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        unsigned x = ma(static_cast<unsigned char>(a[i])), y = mb(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    if (a.size() < b.size()) return -1;
    // b is a proper prefix of a: equal unless the comparison is exact.
    return exact ? 1 : 0;
}
// Numbers equal within binary noise (0.1 + 0.2 = 0.3).
bool numbers_equal(double a, double b);

// Static result type of a binary operator given its operand types.
char binary_result_type(Op op, char a, char b);

// Macros and TYPE() evaluate texts inside an evaluation; a text may name
// itself (_X holding "&_X"). A guard object per nested evaluation bounds
// the nesting; the one too many raises "expression error".
class NestedEvaluation {
public:
    NestedEvaluation();
    ~NestedEvaluation();
    NestedEvaluation(const NestedEvaluation&) = delete;
    NestedEvaluation& operator=(const NestedEvaluation&) = delete;
};

// Node builders used by the parser.
NodePtr make_literal(Value v);
NodePtr make_text_literal(std::string text);  // substitutes &name at eval when it holds one
NodePtr make_field(const FieldRef& ref, std::string name);
NodePtr make_memvar(std::string name);
NodePtr make_binary(Op op, NodePtr a, NodePtr b);
NodePtr make_not(NodePtr a);
NodePtr make_negate(NodePtr a, bool minus);
NodePtr make_iif(NodePtr cond, NodePtr a, NodePtr b);
// A progress call (FunctionTable::add_progress) becomes a node that gives
// the neutral value where the environment defers progress calls.
NodePtr make_call(const FunctionTable& table, std::string name, std::vector<NodePtr> args);
NodePtr make_macro_name(std::string name);
NodePtr make_macro_expr(NodePtr text);

// What the parser learns of a tree for Expression::parallel_safe().
struct ParseTraits {
    bool parallel = true;
    int area = 0;                         // the area whose fields it reads; 0 none
    std::vector<const Node*> progress;    // the progress calls, in text order
};

// Parses text into a tree (expression errors and undefined identifiers are
// thrown as xb::Error), filling traits when given.
NodePtr parse_expression(Environment& env, std::string_view text, ParseTraits* traits = nullptr);

}  // namespace xb
