// The node kinds of a compiled expression.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/expr/expression.h"
#include "runtime/expr/functions.h"
#include "runtime/expr/node.h"
#include "runtime/value/cp437.h"
#include "runtime/value/settings.h"
#include "runtime/value/text.h"

namespace xb {

namespace {
// Depth of nested evaluations, and how many the outermost one has started:
// texts that branch ("&_X + &_X" in _X) would otherwise grow
// exponentially within the depth bound.
thread_local int nested_depth = 0;
thread_local int nested_started = 0;
constexpr int kMaxNestedDepth = 16;
constexpr int kMaxNestedStarted = 2000;
}  // namespace

NestedEvaluation::NestedEvaluation() {
    if (nested_depth == 0) nested_started = 0;
    if (nested_depth >= kMaxNestedDepth || nested_started >= kMaxNestedStarted)
        throw expression_error(msg::expression_error, "&_1");
    ++nested_depth;
    ++nested_started;
}
NestedEvaluation::~NestedEvaluation() { --nested_depth; }

// ---- typed entry points: fallbacks through eval() ------------------------

bool Node::test_record(const char*, bool) const { return false; }

std::size_t Node::find_record(const char* rec, std::size_t n, std::size_t rl, bool exact) const {
    std::size_t i = 0;
    while (i < n && !test_record(rec + i * rl, exact)) ++i;
    return i;
}

bool Node::eval_bool(Environment& env) const {
    Value v = eval(env);
    if (v.type() != Type::L) throw expression_error(msg::type_mismatch, "", {v});
    return v.logical_value();
}

double Node::eval_num(Environment& env) const {
    Value v = eval(env);
    if (v.type() != Type::N) throw expression_error(msg::type_mismatch, "", {v});
    return v.number_value();
}

long Node::eval_date(Environment& env) const {
    Value v = eval(env);
    if (v.type() != Type::D) throw expression_error(msg::type_mismatch, "", {v});
    return v.julian();
}

std::string_view Node::eval_text(Environment& env, std::string& buf) const {
    Value v = eval(env);
    if (!v.is_text()) throw expression_error(msg::type_mismatch, "", {v});
    buf = std::move(v.text());
    return buf;
}

namespace {

// Makes buf hold exactly the text of v, which may point anywhere, buf
// itself included.
void hold(std::string& buf, std::string_view v) {
    if (v.data() == buf.data()) {
        buf.resize(v.size());
    } else {
        std::string copy(v);
        buf.swap(copy);
    }
}

int depth_of(std::initializer_list<const Node*> children) {
    int d = 0;
    for (const Node* c : children)
        if (c && c->depth > d) d = c->depth;
    if (d + 1 > kMaxTreeDepth) throw expression_error(msg::expression_error);
    return d + 1;
}

char type_char(const Value& v) {
    switch (v.type()) {
    case Type::C: return 'C';
    case Type::M: return 'M';
    case Type::N: return 'N';
    case Type::D: return 'D';
    case Type::L: return 'L';
    case Type::Nil: break;
    }
    return 0;
}

// ---- leaves ----------------------------------------------------------------

class Literal final : public Node {
public:
    explicit Literal(Value v) : Node(type_char(v), 1), value_(std::move(v)) {}
    const Value& value() const { return value_; }
    Value eval(Environment&) const override { return value_; }
    bool eval_bool(Environment&) const override { return value_.logical_value(); }
    double eval_num(Environment&) const override { return value_.number_value(); }
    long eval_date(Environment&) const override { return value_.julian(); }
    std::string_view eval_text(Environment&, std::string&) const override { return value_.text(); }

private:
    Value value_;
};

bool is_name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool is_name_char(char c) { return is_name_start(c) || (c >= '0' && c <= '9'); }

// A string literal holding "&name": the variable's text replaces it when
// the variable exists and holds text; otherwise the text stays as written.
class TextMacroLiteral final : public Node {
public:
    explicit TextMacroLiteral(std::string text) : Node('C', 1), text_(std::move(text)) {}
    Value eval(Environment& env) const override {
        std::string buf;
        return Value::chr(std::string(eval_text(env, buf)));
    }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        buf.clear();
        std::size_t i = 0;
        while (i < text_.size()) {
            char c = text_[i];
            if (c == '&' && i + 1 < text_.size() && is_name_start(text_[i + 1])) {
                std::size_t j = i + 1;
                while (j < text_.size() && is_name_char(text_[j])) ++j;
                std::string_view name(text_.data() + i + 1, j - i - 1);
                const Value* v = env.find_memvar(name);
                if (v && v->is_text()) {
                    if (buf.size() + v->text().size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
                    buf += v->text();
                    if (j < text_.size() && text_[j] == '.') ++j;  // the macro's terminator
                    i = j;
                    continue;
                }
            }
            buf += c;
            ++i;
        }
        return buf;
    }

private:
    std::string text_;
};

const char* record_of(Environment& env, int area) { return env.record_bytes(area); }

class FieldNode : public Node {
public:
    FieldNode(const FieldRef& ref, std::string name, char type) : Node(type, 1), ref_(ref), name_(std::move(name)) {}
    const FieldRef& ref() const { return ref_; }
    // The field's bytes, or nullptr when the area has no record buffer.
    const char* field_bytes(Environment& env) const { return bytes(env); }

protected:
    // The field's bytes, or nullptr when the area has no record buffer.
    const char* bytes(Environment& env) const {
        const char* rec = record_of(env, ref_.area);
        return rec ? rec + ref_.offset : nullptr;
    }
    FieldRef ref_;
    std::string name_;
};

class FieldC final : public FieldNode {
public:
    FieldC(const FieldRef& r, std::string n) : FieldNode(r, std::move(n), 'C') {}
    Value eval(Environment& env) const override {
        std::string buf;
        return Value::chr(std::string(eval_text(env, buf)));
    }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        std::string_view raw = raw_text(env, buf);
        if (!ref_.code_page || !has_high_bytes(raw.data(), raw.size())) return raw;
        // A table in another code page: the text as CP437.
        buf.assign(raw);
        convert_bytes(ref_.code_page->to437, buf.data(), buf.size());
        return buf;
    }
    // The field's bytes as stored (blanks in buf when the area has none).
    std::string_view raw_text(Environment& env, std::string& buf) const {
        const char* p = bytes(env);
        const auto len = static_cast<std::size_t>(ref_.length);
        if (p) return std::string_view(p, len);
        buf.assign(len, ' ');
        return buf;
    }
};

// A character field read from a table in another code page, or nullptr.
const FieldC* converting_field(const Node* n) {
    auto* f = dynamic_cast<const FieldC*>(n);
    return f && f->ref().code_page ? f : nullptr;
}

class FieldN final : public FieldNode {
public:
    FieldN(const FieldRef& r, std::string n) : FieldNode(r, std::move(n), 'N') {}
    Value eval(Environment& env) const override {
        return Value::number(eval_num(env), ref_.length, ref_.decimals);
    }
    double eval_num(Environment& env) const override { return number_from_field(bytes(env), ref_.length); }
    const FieldRef* numeric_field() const override { return &ref_; }
};

class FieldD final : public FieldNode {
public:
    FieldD(const FieldRef& r, std::string n) : FieldNode(r, std::move(n), 'D') {}
    Value eval(Environment& env) const override { return Value::date(eval_date(env)); }
    long eval_date(Environment& env) const override {
        const char* p = bytes(env);
        return p ? date_from_dtos(std::string_view(p, static_cast<std::size_t>(ref_.length))) : 0;
    }
};

class FieldL final : public FieldNode {
public:
    FieldL(const FieldRef& r, std::string n) : FieldNode(r, std::move(n), 'L') {}
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        const char* p = bytes(env);
        return p && ref_.length > 0 && logical_from_field(*p);
    }
};

class FieldM final : public FieldNode {
public:
    FieldM(const FieldRef& r, std::string n) : FieldNode(r, std::move(n), 'M') {}
    Value eval(Environment& env) const override { return Value::memo(env.memo_text(ref_)); }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        buf = env.memo_text(ref_);
        return buf;
    }
};

class Memvar final : public Node {
public:
    explicit Memvar(std::string name) : Node(0, 1), name_(std::move(name)) {}
    Value eval(Environment& env) const override {
        const Value* v = env.find_memvar(name_);
        if (!v) throw undefined_identifier("", name_);
        return *v;
    }

private:
    std::string name_;
};

// ---- operators -------------------------------------------------------------

class Binary final : public Node {
public:
    Binary(Op op, NodePtr a, NodePtr b)
        : Node(binary_result_type(op, a->type, b->type), depth_of({a.get(), b.get()})),
          op_(op), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override {
        if (op_ == Op::And || op_ == Op::Or) {
            // Short-circuit: the right side is not evaluated once the left
            // one decides, but a non-logical left side is still an error.
            Value l = a_->eval(env);
            if (l.type() == Type::L && l.logical_value() == (op_ == Op::Or)) return l;
            if (l.type() != Type::L) throw expression_error(msg::type_mismatch, op_template(op_), {l, Value()});
            return apply_binary(op_, l, b_->eval(env), env.settings());
        }
        Value l = a_->eval(env);
        return apply_binary(op_, l, b_->eval(env), env.settings());
    }

private:
    Op op_;
    NodePtr a_, b_;
};

// Both operands logical.
class Logic final : public Node {
public:
    Logic(bool is_and, NodePtr a, NodePtr b)
        : Node('L', depth_of({a.get(), b.get()})), and_(is_and), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        return and_ ? (a_->eval_bool(env) && b_->eval_bool(env)) : (a_->eval_bool(env) || b_->eval_bool(env));
    }

private:
    bool and_;
    NodePtr a_, b_;
};

bool holds(Op op, int cmp) {
    switch (op) {
    case Op::Eq:
    case Op::ExactEq: return cmp == 0;
    case Op::Ne: return cmp != 0;
    case Op::Lt: return cmp < 0;
    case Op::Gt: return cmp > 0;
    case Op::Le: return cmp <= 0;
    case Op::Ge: return cmp >= 0;
    default: return false;
    }
}

// Relation of two numbers, two dates or two logicals read through the
// typed entry points.
class NumRelation final : public Node {
public:
    NumRelation(Op op, char kind, NodePtr a, NodePtr b)
        : Node('L', depth_of({a.get(), b.get()})), op_(op), kind_(kind), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        int cmp;
        if (kind_ == 'N') {
            double x = a_->eval_num(env), y = b_->eval_num(env);
            cmp = numbers_equal(x, y) ? 0 : x < y ? -1 : 1;
        } else if (kind_ == 'D') {
            long x = a_->eval_date(env), y = b_->eval_date(env);
            cmp = x < y ? -1 : x > y ? 1 : 0;
        } else {
            int x = a_->eval_bool(env), y = b_->eval_bool(env);
            cmp = x < y ? -1 : x > y ? 1 : 0;
        }
        return holds(op_, cmp);
    }

private:
    Op op_;
    char kind_;
    NodePtr a_, b_;
};

constexpr double kScale[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// A numeric field compared with a constant: the constant is scaled once to
// the field's decimals, so each record costs an integer parse and compare.
class FieldNumConstRelation final : public Node {
public:
    FieldNumConstRelation(Op op, NodePtr field, NodePtr constant, double c)
        : Node('L', depth_of({field.get(), constant.get()})), op_(op), field_(std::move(field)),
          constant_(std::move(constant)), c_(c) {
        const FieldRef& r = static_cast<const FieldNode&>(*field_).ref();
        scaled_ = c * kScale[r.decimals];
        double rounded = std::nearbyint(scaled_);
        if (std::fabs(scaled_ - rounded) <= 1e-9 * std::fmax(1.0, std::fabs(scaled_))) scaled_ = rounded;
    }
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        const auto& f = static_cast<const FieldNode&>(*field_);
        const char* rec = record_of(env, f.ref().area);
        if (rec) return test(rec);
        double x = field_->eval_num(env);
        return holds(op_, numbers_equal(x, c_) ? 0 : x < c_ ? -1 : 1);
    }
    // The relation on a record of the field's area (rec: its first byte).
    bool test(const char* rec) const {
        const FieldRef& r = static_cast<const FieldNode&>(*field_).ref();
        const char* p = rec + r.offset;
        long long m = 0;
        int cmp;
        if (scaled_field_number(p, r.length, r.decimals, m)) {
            double x = static_cast<double>(m);
            cmp = (x > scaled_) - (x < scaled_);
        } else {
            double x = number_from_field(p, r.length);
            cmp = numbers_equal(x, c_) ? 0 : x < c_ ? -1 : 1;
        }
        return holds(op_, cmp);
    }
    int area() const { return static_cast<const FieldNode&>(*field_).ref().area; }
    int record_area() const override { return area(); }
    bool test_record(const char* rec, bool) const override { return test(rec); }

private:
    Op op_;
    NodePtr field_, constant_;
    double c_;
    double scaled_;
};

// memcmp(a, b, n) == 0 with the short lengths of search texts compared
// inline (a library call per record costs more than the comparison).
inline bool prefix_equal(const char* a, const char* b, std::size_t n) {
    switch (n) {
    case 0: return true;
    case 1: return a[0] == b[0];
    case 2: return std::memcmp(a, b, 2) == 0;
    case 3: return std::memcmp(a, b, 3) == 0;
    case 4: return std::memcmp(a, b, 4) == 0;
    case 5: return std::memcmp(a, b, 5) == 0;
    case 6: return std::memcmp(a, b, 6) == 0;
    case 7: return std::memcmp(a, b, 7) == 0;
    case 8: return std::memcmp(a, b, 8) == 0;
    default: return std::memcmp(a, b, n) == 0;
    }
}

// A character field compared with a constant text by = == != on the
// record bytes, the field on either side (swapped: the constant is the left
// operand; only = without SET EXACT depends on the order).
class FieldTextConstRelation final : public Node {
public:
    FieldTextConstRelation(Op op, NodePtr field, NodePtr constant, std::string c, bool swapped = false)
        : Node('L', depth_of({field.get(), constant.get()})), op_(op), field_(std::move(field)),
          constant_(std::move(constant)), c_(std::move(c)), swapped_(swapped) {
        // A field of a table in another code page is compared in the
        // table's own bytes: the conversion is one to one, so the answers
        // are the same, and no record is converted.
        if (const CodePageTables* cp = static_cast<const FieldNode&>(*field_).ref().code_page)
            convert_bytes(cp->from437, c_.data(), c_.size());
        trimmed_ = c_.size();
        while (trimmed_ > 0 && c_[trimmed_ - 1] == ' ') --trimmed_;
        const std::size_t len = static_cast<std::size_t>(static_cast<const FieldNode&>(*field_).ref().length);
        // A prefix of at most 8 bytes within a field at least 8 long is one
        // masked compare of the field's first 8 bytes.
        if (!swapped_ && op_ != Op::ExactEq && !c_.empty() && c_.size() <= 8 && len >= 8) {
            word_ = true;
            char w[8] = {}, m[8] = {};
            std::memcpy(w, c_.data(), c_.size());
            std::memset(m, 0xFF, c_.size());
            std::memcpy(&word_value_, w, 8);
            std::memcpy(&word_mask_, m, 8);
        }
        // SET EXACT ON: equal when both agree with trailing blanks ignored,
        // that is when the field's bytes are the trimmed constant padded
        // with blanks to the field's length (never when it is longer).
        fits_ = trimmed_ <= len;
        if (fits_) {
            padded_ = c_.substr(0, trimmed_);
            padded_.resize(len, ' ');
            if (len >= 8) std::memcpy(&padded_word_, padded_.data(), 8);
        }
        exact_word_ = fits_ && len >= 8 && op_ != Op::ExactEq;
    }
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        const auto& f = static_cast<const FieldNode&>(*field_);
        std::size_t len = static_cast<std::size_t>(f.ref().length);
        const char* p = f.field_bytes(env);
        std::string blank;
        if (!p) {
            blank.assign(len, ' ');
            p = blank.data();
        }
        return test_field(p, needs_exact() && env.settings().exact);
    }
    // The relation on a record of the field's area (rec: its first byte).
    bool test(const char* rec, bool exact) const {
        return test_field(rec + static_cast<const FieldNode&>(*field_).ref().offset, exact);
    }
    int area() const { return static_cast<const FieldNode&>(*field_).ref().area; }
    // Only = and != depend on SET EXACT.
    bool needs_exact() const { return op_ != Op::ExactEq; }
    int record_area() const override { return area(); }
    bool test_record(const char* rec, bool exact) const override { return test(rec, exact && needs_exact()); }

private:
    [[gnu::always_inline]] bool test_field(const char* p, bool exact) const {
        std::size_t len = static_cast<std::size_t>(static_cast<const FieldNode&>(*field_).ref().length);
        bool eq;
        if (exact ? exact_word_ : word_) {
            // The first word decides most records.
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            eq = exact ? x == padded_word_ && padded_rest_equal(p, len) : (x & word_mask_) == word_value_;
        } else if (op_ == Op::ExactEq) {
            eq = len == c_.size() && std::memcmp(p, c_.data(), len) == 0;
        } else if (!exact) {
            // field = "c": c begins the field; "c" = field: the field begins c.
            eq = swapped_ ? len <= c_.size() && prefix_equal(p, c_.data(), len)
                          : c_.size() <= len && prefix_equal(p, c_.data(), c_.size());
        } else if (!fits_) {
            eq = false;
        } else {
            eq = prefix_equal(p, padded_.data(), len);
        }
        return op_ == Op::Ne ? !eq : eq;
    }
    // Bytes 8 .. len of a field of at least 8 against padded_, a word at a
    // time, the last word overlapping the one before.
    bool padded_rest_equal(const char* p, std::size_t len) const {
        for (std::size_t i = 8; i < len; i += 8) {
            const std::size_t at = i + 8 <= len ? i : len - 8;
            std::uint64_t x, y;
            std::memcpy(&x, p + at, 8);
            std::memcpy(&y, padded_.data() + at, 8);
            if (x != y) return false;
        }
        return true;
    }

private:
    Op op_;
    NodePtr field_, constant_;
    std::string c_;
    bool swapped_;
    std::size_t trimmed_;
    bool word_ = false;
    std::uint64_t word_value_ = 0, word_mask_ = 0;
    bool fits_ = false;
    bool exact_word_ = false;  // SET EXACT ON starts with one compare of padded_word_
    std::string padded_;  // for SET EXACT ON, when fits_
    std::uint64_t padded_word_ = 0;
};

// .AND. / .OR. over field-with-constant relations of one work area: the
// record is fetched once and every relation is tested on its bytes without
// virtual calls. The relations have no side effects and cannot fail, so
// their order is free: the cheap text comparisons run first, and the first
// part that decides the chain ends it (a numeric field is parsed only for
// the records the text tests let through).
class FieldTestChain final : public Node {
public:
    // a and b are relations or chains of the same area (see fuse()).
    FieldTestChain(bool is_and, NodePtr a, NodePtr b, int area)
        : Node('L', depth_of({a.get(), b.get()})), and_(is_and), area_(area) {
        take(std::move(a));
        take(std::move(b));
        std::stable_sort(parts_.begin(), parts_.end(), [](const Part& x, const Part& y) { return cost(x) < cost(y); });
    }
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        const char* rec = record_of(env, area_);
        if (!rec) {  // no record buffer: the parts read blanks their own way
            for (const Part& p : parts_)
                if (p.node->eval_bool(env) != and_) return !and_;
            return and_;
        }
        return test(rec, exact_ && env.settings().exact);
    }
    bool test(const char* rec, bool exact) const {
        for (const Part& p : parts_) {
            bool v;
            switch (p.kind) {
            case Part::Num: v = static_cast<const FieldNumConstRelation*>(p.node.get())->test(rec); break;
            case Part::Text: v = static_cast<const FieldTextConstRelation*>(p.node.get())->test(rec, exact); break;
            default: v = static_cast<const FieldTestChain*>(p.node.get())->test(rec, exact); break;
            }
            if (v != and_) return v;
        }
        return and_;
    }
    bool is_and() const { return and_; }
    int area() const { return area_; }
    int record_area() const override { return area_; }
    bool test_record(const char* rec, bool exact) const override { return test(rec, exact && exact_); }
    std::size_t find_record(const char* rec, std::size_t n, std::size_t rl, bool exact) const override {
        exact = exact && exact_;
        std::size_t i = 0;
        if (and_ && parts_.front().kind == Part::Text) {
            // Most records fail the first text test: that test alone, inline.
            const auto* first = static_cast<const FieldTextConstRelation*>(parts_.front().node.get());
            for (; i < n; ++i) {
                const char* r = rec + i * rl;
                if (first->test(r, exact) && test(r, exact)) return i;
            }
            return n;
        }
        while (i < n && !test(rec + i * rl, exact)) ++i;
        return i;
    }

    // The area a relation or chain tests, 0 when n is neither.
    static int area_of(const Node* n) {
        if (auto* x = dynamic_cast<const FieldNumConstRelation*>(n)) return x->area();
        if (auto* x = dynamic_cast<const FieldTextConstRelation*>(n)) return x->area();
        if (auto* x = dynamic_cast<const FieldTestChain*>(n)) return x->area();
        return 0;
    }

private:
    struct Part {
        enum Kind { Num, Text, Chain } kind;
        NodePtr node;
    };
    static int cost(const Part& p) { return p.kind == Part::Text ? 0 : p.kind == Part::Num ? 1 : 2; }
    void take(NodePtr n) {
        if (auto* c = dynamic_cast<FieldTestChain*>(n.get())) {
            exact_ = exact_ || c->exact_;
            if (c->and_ == and_) {  // same operator: its parts join this chain
                for (Part& p : c->parts_) parts_.push_back(std::move(p));
                return;
            }
            parts_.push_back({Part::Chain, std::move(n)});
            return;
        }
        if (auto* t = dynamic_cast<const FieldTextConstRelation*>(n.get())) {
            exact_ = exact_ || t->needs_exact();
            parts_.push_back({Part::Text, std::move(n)});
            return;
        }
        parts_.push_back({Part::Num, std::move(n)});
    }

    bool and_;
    int area_;
    bool exact_ = false;  // some part depends on SET EXACT
    std::vector<Part> parts_;
};

// A relation of a field with a literal, with the field on either side;
// nullptr when the operands are not of that shape.
NodePtr field_constant_relation(Op op, NodePtr& a, NodePtr& b) {
    bool swapped = false;
    auto* field = dynamic_cast<const FieldNode*>(a.get());
    auto* lit = dynamic_cast<const Literal*>(b.get());
    if (!field || !lit) {
        field = dynamic_cast<const FieldNode*>(b.get());
        lit = dynamic_cast<const Literal*>(a.get());
        swapped = true;
    }
    if (!field || !lit) return nullptr;
    const FieldRef& r = field->ref();
    const Value& v = lit->value();
    if (r.type == 'N' && v.type() == Type::N && r.decimals >= 0 && r.decimals <= 15 && r.length <= 19 &&
        std::isfinite(v.number_value()) && std::fabs(v.number_value()) < 1e15) {
        Op o = op;
        if (swapped) {  // c < f  is  f > c
            switch (op) {
            case Op::Lt: o = Op::Gt; break;
            case Op::Gt: o = Op::Lt; break;
            case Op::Le: o = Op::Ge; break;
            case Op::Ge: o = Op::Le; break;
            default: break;
            }
        }
        double c = v.number_value();
        return swapped ? std::make_unique<FieldNumConstRelation>(o, std::move(b), std::move(a), c)
                       : std::make_unique<FieldNumConstRelation>(o, std::move(a), std::move(b), c);
    }
    if (r.type == 'C' && v.type() == Type::C && (op == Op::Eq || op == Op::ExactEq || op == Op::Ne)) {
        std::string c = v.text();
        return swapped ? std::make_unique<FieldTextConstRelation>(op, std::move(b), std::move(a), std::move(c), true)
                       : std::make_unique<FieldTextConstRelation>(op, std::move(a), std::move(b), std::move(c));
    }
    return nullptr;
}

class TextRelation final : public Node {
public:
    TextRelation(Op op, NodePtr a, NodePtr b)
        : Node('L', depth_of({a.get(), b.get()})), op_(op), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        std::string ba, bb;
        std::string_view x = a_->eval_text(env, ba);
        std::string_view y = b_->eval_text(env, bb);
        switch (op_) {
        case Op::ExactEq: return x == y;
        case Op::Eq: return text_equal(x, y, env.settings().exact);
        case Op::Ne: return !text_equal(x, y, env.settings().exact);
        case Op::In: return !x.empty() && y.find(x) != std::string_view::npos;
        default: return holds(op_, text_compare(x, y, env.settings().exact));
        }
    }

private:
    Op op_;
    NodePtr a_, b_;
};

// A text relation with a character field of a table in another code page
// on one side, decided on the field's own bytes so that no record text is
// converted: the conversion is one to one, so equality and $ hold between
// the field's bytes and the other side in the table's bytes; an order
// compares the field's bytes through the conversion as it goes.
class CodePageFieldRelation final : public Node {
public:
    CodePageFieldRelation(Op op, NodePtr a, NodePtr b, bool field_left)
        : Node('L', depth_of({a.get(), b.get()})), op_(op), a_(std::move(a)), b_(std::move(b)),
          field_left_(field_left) {
        const auto& f = static_cast<const FieldNode&>(field_left_ ? *a_ : *b_);
        cp_ = f.ref().code_page;
        if (auto* lit = dynamic_cast<const Literal*>(field_left_ ? b_.get() : a_.get())) {
            literal_ = true;
            other_in_table_ = converted(cp_->from437, lit->value().text());
        }
    }
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        const auto& f = static_cast<const FieldNode&>(field_left_ ? *a_ : *b_);
        const auto len = static_cast<std::size_t>(f.ref().length);
        const char* p = f.field_bytes(env);
        std::string blank;
        if (!p) {
            blank.assign(len, ' ');
            p = blank.data();
        }
        const std::string_view field(p, len);
        std::string buf;
        const std::string_view other = (field_left_ ? *b_ : *a_).eval_text(env, buf);
        const bool exact = env.settings().exact;
        if (op_ == Op::Lt || op_ == Op::Gt || op_ == Op::Le || op_ == Op::Ge) {
            const auto& to437 = cp_->to437;
            auto table = [&to437](unsigned c) -> unsigned { return to437[c]; };
            auto same = [](unsigned c) { return c; };
            int c = field_left_ ? text_compare_by(field, table, other, same, exact)
                                : text_compare_by(other, same, field, table, exact);
            return holds(op_, c);
        }
        std::string conv;
        std::string_view t = other_in_table_;
        if (!literal_) {
            conv = converted(cp_->from437, other);
            t = conv;
        }
        const std::string_view x = field_left_ ? field : t, y = field_left_ ? t : field;
        switch (op_) {
        case Op::ExactEq: return x == y;
        case Op::Eq: return text_equal(x, y, exact);
        case Op::Ne: return !text_equal(x, y, exact);
        case Op::In: return !x.empty() && y.find(x) != std::string_view::npos;
        default: return false;
        }
    }

private:
    Op op_;
    NodePtr a_, b_;
    bool field_left_;
    const CodePageTables* cp_ = nullptr;
    bool literal_ = false;
    std::string other_in_table_;  // a literal other side in the table's bytes
};

// The relation above when exactly one operand is such a field.
NodePtr code_page_field_relation(Op op, NodePtr& a, NodePtr& b) {
    const bool fa = converting_field(a.get()) != nullptr, fb = converting_field(b.get()) != nullptr;
    if (fa == fb) return nullptr;
    return std::make_unique<CodePageFieldRelation>(op, std::move(a), std::move(b), fa);
}

class Concat final : public Node {
public:
    Concat(NodePtr a, NodePtr b) : Node('C', depth_of({a.get(), b.get()})), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override {
        std::string buf;
        return Value::chr(std::string(eval_text(env, buf)));
    }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        std::string bb;
        std::string_view x = a_->eval_text(env, buf);
        std::string_view y = b_->eval_text(env, bb);
        if (x.size() + y.size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
        hold(buf, x);
        buf.append(y);
        return buf;
    }

private:
    NodePtr a_, b_;
};

class Not final : public Node {
public:
    explicit Not(NodePtr a) : Node('L', depth_of({a.get()})), a_(std::move(a)) {}
    Value eval(Environment& env) const override {
        if (a_->type == 'L') return Value::logical(!a_->eval_bool(env));
        return apply_not(a_->eval(env));
    }
    bool eval_bool(Environment& env) const override {
        if (a_->type == 'L') return !a_->eval_bool(env);
        return apply_not(a_->eval(env)).logical_value();
    }

private:
    NodePtr a_;
};

class Negate final : public Node {
public:
    Negate(NodePtr a, bool minus) : Node('N', depth_of({a.get()})), a_(std::move(a)), minus_(minus) {}
    Value eval(Environment& env) const override { return apply_negate(a_->eval(env), minus_); }

private:
    NodePtr a_;
    bool minus_;
};

class Iif final : public Node {
public:
    Iif(NodePtr c, NodePtr a, NodePtr b)
        : Node(a->type == b->type ? a->type : 0, depth_of({c.get(), a.get(), b.get()})),
          c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    Value eval(Environment& env) const override { return choose(env).eval(env); }
    bool eval_bool(Environment& env) const override { return choose(env).eval_bool(env); }
    double eval_num(Environment& env) const override { return choose(env).eval_num(env); }
    long eval_date(Environment& env) const override { return choose(env).eval_date(env); }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        return choose(env).eval_text(env, buf);
    }

private:
    const Node& choose(Environment& env) const {
        Value c = c_->eval(env);
        if (c.type() != Type::L) throw expression_error(msg::argument_error, "IIF", {c});
        return c.logical_value() ? *a_ : *b_;
    }
    NodePtr c_, a_, b_;
};

// ---- function calls --------------------------------------------------------

class Call : public Node {
public:
    Call(const Function* fn, std::string name, std::vector<NodePtr> args, char type, int depth)
        : Node(type, depth), fn_(fn), name_(std::move(name)), args_(std::move(args)) {}
    Value eval(Environment& env) const override {
        // Calls of up to four arguments (nearly all) need no heap block.
        constexpr std::size_t kInline = 4;
        Value inline_values[kInline];
        std::vector<Value> heap_values;
        std::span<Value> values;
        if (args_.size() <= kInline) {
            values = std::span<Value>(inline_values, args_.size());
        } else {
            heap_values.resize(args_.size());
            values = std::span<Value>(heap_values);
        }
        for (std::size_t i = 0; i < args_.size(); ++i) values[i] = args_[i]->eval(env);
        try {
            return (*fn_)(env, std::span<const Value>(values.data(), values.size()));
        } catch (Error& e) {
            if (e.operation.empty()) {
                e.operation = name_;
                if (e.operands.empty()) e.operands.assign(values.begin(), values.end());
            }
            throw;
        }
    }

protected:
    const Function* fn_;
    std::string name_;
    std::vector<NodePtr> args_;
};

// A progress call: where the environment defers progress calls (the worker
// threads of a parallel index build) it gives the neutral value of its
// arguments and leaves the call itself to the builder's calling thread.
class ProgressCall final : public Call {
public:
    ProgressCall(const Function* fn, const Function* neutral, std::string name, std::vector<NodePtr> args,
                 char type, int depth)
        : Call(fn, std::move(name), std::move(args), type, depth), neutral_(neutral) {}
    Value eval(Environment& env) const override {
        if (!env.defers_progress()) return Call::eval(env);
        std::vector<Value> values;
        values.reserve(args_.size());
        for (const auto& a : args_) values.push_back(a->eval(env));
        return (*neutral_)(env, std::span<const Value>(values.data(), values.size()));
    }

private:
    const Function* neutral_;
};

int depth_of_args(const std::vector<NodePtr>& args) {
    int d = 0;
    for (const auto& a : args) d = std::max(d, a->depth);
    if (d + 1 > kMaxTreeDepth) throw expression_error(msg::expression_error);
    return d + 1;
}

// Text functions of one text argument with a fast path that works on the
// argument's bytes: UPPER LOWER TRIM RTRIM LTRIM ALLTRIM.
class TextCall final : public Call {
public:
    enum Kind { Upper, Lower, Rtrim, Ltrim, Alltrim };
    TextCall(const Function* fn, std::string name, std::vector<NodePtr> args, int depth, Kind kind)
        : Call(fn, std::move(name), std::move(args), 'C', depth), kind_(kind) {}
    Value eval(Environment& env) const override {
        std::string buf;
        return Value::chr(std::string(eval_text(env, buf)));
    }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        std::string_view v = args_[0]->eval_text(env, buf);
        switch (kind_) {
        case Upper:
        case Lower: {
            hold(buf, v);
            const auto& table = kind_ == Upper ? cp437_upper_table : cp437_lower_table;
            for (char& c : buf) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
            return buf;
        }
        case Rtrim: return trim_view(v);
        case Ltrim: return ltrim_view(v);
        case Alltrim: return alltrim_view(v);
        }
        return v;
    }

    Kind kind() const { return kind_; }
    const Node& arg() const { return *args_[0]; }

private:
    Kind kind_;
};

// SUBSTR, LEFT and RIGHT of a text with numeric arguments: the result is a
// view into the argument's text, so nothing is copied. A position that is
// not a number (NaN) takes the general call, which reports it.
class SliceCall final : public Call {
public:
    enum Kind { Substr, Left, Right };
    SliceCall(const Function* fn, std::string name, std::vector<NodePtr> args, int depth, Kind kind)
        : Call(fn, std::move(name), std::move(args), 'C', depth), kind_(kind),
          field_(converting_field(args_[0].get())) {}
    Value eval(Environment& env) const override {
        std::string buf;
        return Value::chr(std::string(eval_text(env, buf)));
    }
    std::string_view eval_text(Environment& env, std::string& buf) const override {
        // A field of a table in another code page is sliced in its own bytes
        // (one byte a character in both), and only the slice is converted.
        bool general = false;
        if (!field_) return slice(env, args_[0]->eval_text(env, buf), buf, general);
        std::string_view part = slice(env, field_->raw_text(env, buf), buf, general);
        if (general || !has_high_bytes(part.data(), part.size())) return part;
        std::string text(part);
        convert_bytes(field_->ref().code_page->to437, text.data(), text.size());
        buf = std::move(text);
        return buf;
    }

private:
    // The slice of s; general is set when the general call made it (its
    // text is converted already).
    std::string_view slice(Environment& env, std::string_view s, std::string& buf, bool& general) const {
        long n1 = 0, n2 = 0;
        if (!position(env, 1, n1) || (args_.size() > 2 && !position(env, 2, n2))) {
            general = true;
            hold(buf, Call::eval(env).text());
            return buf;
        }
        long len = static_cast<long>(s.size());
        switch (kind_) {
        case Substr: {
            long start = n1 < 0 ? len + n1 + 1 : n1;
            if (start < 1) start = 1;
            if (start > len) return {};
            long count = args_.size() > 2 ? n2 : len;
            if (count <= 0) return {};
            return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
        }
        case Left:
            return n1 <= 0 ? std::string_view() : s.substr(0, static_cast<std::size_t>(n1));
        case Right:
            if (n1 <= 0) return {};
            if (n1 >= len) return s;
            return s.substr(static_cast<std::size_t>(len - n1));
        }
        return s;
    }

    // The argument as the library reads counts and positions: truncated
    // toward zero and clamped to +-1e9. False for NaN.
    bool position(Environment& env, std::size_t i, long& out) const {
        double v = args_[i]->eval_num(env);
        if (std::isnan(v)) return false;
        if (v > 1e9) v = 1e9;
        if (v < -1e9) v = -1e9;
        out = static_cast<long>(std::trunc(v));
        return true;
    }
    Kind kind_;
    const FieldC* field_;  // the text argument when it needs converting
};

// UPPER(field) or LOWER(field) compared with a constant text by = == !=:
// the field's bytes are case-mapped while they are compared, so no text is
// built per record.
class CaseFieldConstRelation final : public Node {
public:
    CaseFieldConstRelation(Op op, NodePtr call, NodePtr constant, std::string c)
        : Node('L', depth_of({call.get(), constant.get()})), op_(op), call_(std::move(call)),
          constant_(std::move(constant)), c_(std::move(c)) {
        const auto& t = static_cast<const TextCall&>(*call_);
        field_ = static_cast<const FieldNode*>(&t.arg());
        // The case map applies to the CP437 text: for a table in another
        // code page the conversion goes in front of it, in one table.
        const auto& cases = t.kind() == TextCall::Upper ? cp437_upper_table : cp437_lower_table;
        const CodePageTables* cp = field_->ref().code_page;
        for (int b = 0; b < 256; ++b) table_[static_cast<std::size_t>(b)] = cases[cp ? cp->to437[b] : b];
        trimmed_ = c_.size();
        while (trimmed_ > 0 && c_[trimmed_ - 1] == ' ') --trimmed_;
    }
    Value eval(Environment& env) const override { return Value::logical(eval_bool(env)); }
    bool eval_bool(Environment& env) const override {
        std::size_t len = static_cast<std::size_t>(field_->ref().length);
        const char* p = field_->field_bytes(env);
        std::string blank;
        if (!p) {
            blank.assign(len, ' ');
            p = blank.data();
        }
        bool eq;
        if (op_ == Op::ExactEq) {
            eq = len == c_.size() && same(p, len);
        } else if (!env.settings().exact) {
            eq = c_.size() <= len && same(p, c_.size());
        } else {
            std::size_t n = len;
            while (n > 0 && p[n - 1] == ' ') --n;
            eq = n == trimmed_ && same(p, n);
        }
        return op_ == Op::Ne ? !eq : eq;
    }

private:
    bool same(const char* p, std::size_t n) const {
        const auto& t = table_;
        for (std::size_t i = 0; i < n; ++i)
            if (static_cast<char>(t[static_cast<unsigned char>(p[i])]) != c_[i]) return false;
        return true;
    }
    Op op_;
    NodePtr call_, constant_;
    std::string c_;
    std::size_t trimmed_;
    std::array<unsigned char, 256> table_;
    const FieldNode* field_;
};

NodePtr case_field_constant_relation(Op op, NodePtr& a, NodePtr& b) {
    if (op != Op::Eq && op != Op::ExactEq && op != Op::Ne) return nullptr;
    auto* call = dynamic_cast<const TextCall*>(a.get());
    auto* lit = dynamic_cast<const Literal*>(b.get());
    if (!call || !lit || lit->value().type() != Type::C) return nullptr;
    if (call->kind() != TextCall::Upper && call->kind() != TextCall::Lower) return nullptr;
    if (!dynamic_cast<const FieldC*>(&call->arg())) return nullptr;
    std::string c = lit->value().text();
    return std::make_unique<CaseFieldConstRelation>(op, std::move(a), std::move(b), std::move(c));
}

// ---- macros ----------------------------------------------------------------

// &name and &(expr): the text is compiled as an expression (a bare name is
// an expression too) and evaluated in place. The last compiled text is kept
// so that a scan compiles once.
class Macro final : public Node {
public:
    Macro(std::string name, NodePtr text)
        : Node(0, text ? depth_of({text.get()}) : 1), name_(std::move(name)), text_(std::move(text)) {}
    Value eval(Environment& env) const override {
        std::string source;
        if (text_) {
            Value t = text_->eval(env);
            if (!t.is_text()) throw expression_error(msg::type_mismatch, "&_1", {t});
            source = t.text();
        } else {
            const Value* v = env.find_memvar(name_);
            if (!v) throw undefined_identifier("", name_);
            if (!v->is_text()) throw expression_error(msg::type_mismatch, "&_1", {*v});
            source = v->text();
        }
        NestedEvaluation guard;
        try {
            if (cached_.empty() || cached_source_ != source) {
                cached_ = Expression();
                cached_ = Expression::compile(env, source);
                cached_source_ = source;
            }
            return cached_.eval(env);
        } catch (Error& e) {
            e.within("macro");
            throw;
        }
    }

private:
    std::string name_;
    NodePtr text_;
    mutable std::string cached_source_;
    mutable Expression cached_;
};

}  // namespace

// ---- builders --------------------------------------------------------------

NodePtr make_literal(Value v) { return std::make_unique<Literal>(std::move(v)); }

NodePtr make_text_literal(std::string text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&' && is_name_start(text[i + 1])) return std::make_unique<TextMacroLiteral>(std::move(text));
    return std::make_unique<Literal>(Value::chr(std::move(text)));
}

NodePtr make_field(const FieldRef& ref, std::string name) {
    switch (ref.type) {
    case 'N':
    case 'F': return std::make_unique<FieldN>(ref, std::move(name));
    case 'D': return std::make_unique<FieldD>(ref, std::move(name));
    case 'L': return std::make_unique<FieldL>(ref, std::move(name));
    case 'M': return std::make_unique<FieldM>(ref, std::move(name));
    default: return std::make_unique<FieldC>(ref, std::move(name));
    }
}

NodePtr make_memvar(std::string name) { return std::make_unique<Memvar>(std::move(name)); }

NodePtr make_binary(Op op, NodePtr a, NodePtr b) {
    char ta = a->type, tb = b->type;
    switch (op) {
    case Op::And:
    case Op::Or:
        if (int area = FieldTestChain::area_of(a.get()); area && area == FieldTestChain::area_of(b.get()))
            return std::make_unique<FieldTestChain>(op == Op::And, std::move(a), std::move(b), area);
        if (ta == 'L' && tb == 'L') return std::make_unique<Logic>(op == Op::And, std::move(a), std::move(b));
        break;
    case Op::Eq:
    case Op::ExactEq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
        if (NodePtr n = field_constant_relation(op, a, b)) return n;
        if (NodePtr n = case_field_constant_relation(op, a, b)) return n;
        if (is_text_type(ta) && is_text_type(tb)) {
            if (NodePtr n = code_page_field_relation(op, a, b)) return n;
            return std::make_unique<TextRelation>(op, std::move(a), std::move(b));
        }
        if (ta == tb && (ta == 'N' || ta == 'D' || ta == 'L'))
            return std::make_unique<NumRelation>(op, ta, std::move(a), std::move(b));
        break;
    case Op::In:
        if (is_text_type(ta) && is_text_type(tb)) {
            if (NodePtr n = code_page_field_relation(op, a, b)) return n;
            return std::make_unique<TextRelation>(op, std::move(a), std::move(b));
        }
        break;
    case Op::Add:
        if (is_text_type(ta) && is_text_type(tb)) return std::make_unique<Concat>(std::move(a), std::move(b));
        break;
    default: break;
    }
    return std::make_unique<Binary>(op, std::move(a), std::move(b));
}

NodePtr make_not(NodePtr a) { return std::make_unique<Not>(std::move(a)); }
NodePtr make_negate(NodePtr a, bool minus) { return std::make_unique<Negate>(std::move(a), minus); }
NodePtr make_iif(NodePtr c, NodePtr a, NodePtr b) {
    return std::make_unique<Iif>(std::move(c), std::move(a), std::move(b));
}

NodePtr make_call(const FunctionTable& table, std::string name, std::vector<NodePtr> args) {
    const Function* fn = table.find(name);
    if (!fn) throw undefined_identifier("", FunctionTable::canonical(name));
    int depth = depth_of_args(args);
    if (const Function* neutral = table.progress_neutral(name))
        return std::make_unique<ProgressCall>(fn, neutral, FunctionTable::canonical(name), std::move(args),
                                              table.result_type(name), depth);
    if (args.size() == 1 && is_text_type(args[0]->type) && table.is_standard(name)) {
        static const struct {
            const char* name;
            TextCall::Kind kind;
        } fast[] = {{"UPPER", TextCall::Upper}, {"LOWER", TextCall::Lower}, {"TRIM", TextCall::Rtrim},
                    {"RTRIM", TextCall::Rtrim}, {"LTRIM", TextCall::Ltrim}, {"ALLTRIM", TextCall::Alltrim}};
        std::string key = FunctionTable::canonical(name);
        for (const auto& f : fast)
            if (key == f.name) {
                return std::make_unique<TextCall>(fn, key, std::move(args), depth, f.kind);
            }
    }
    if (args.size() >= 2 && is_text_type(args[0]->type) && args[1]->type == 'N' && table.is_standard(name)) {
        std::string key = FunctionTable::canonical(name);
        if (key == "SUBSTR" && (args.size() == 2 || (args.size() == 3 && args[2]->type == 'N')))
            return std::make_unique<SliceCall>(fn, key, std::move(args), depth, SliceCall::Substr);
        if ((key == "LEFT" || key == "RIGHT") && args.size() == 2)
            return std::make_unique<SliceCall>(fn, key, std::move(args), depth,
                                               key == "LEFT" ? SliceCall::Left : SliceCall::Right);
    }
    return std::make_unique<Call>(fn, FunctionTable::canonical(name), std::move(args), table.result_type(name), depth);
}

NodePtr make_macro_name(std::string name) { return std::make_unique<Macro>(std::move(name), nullptr); }
NodePtr make_macro_expr(NodePtr text) { return std::make_unique<Macro>(std::string(), std::move(text)); }

}  // namespace xb
