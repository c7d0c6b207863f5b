// The generic operators on Values, with their type rules and errors.
#include <algorithm>
#include <cmath>

#include "runtime/expr/node.h"
#include "runtime/value/settings.h"

namespace xb {

namespace {

// Returns the error rather than throwing it, so callers write throw themselves. The operands go
// along in source order to match _1 and _2 in the template.
Error mismatch(Op op, const Value& a, const Value& b) {
    return expression_error(msg::type_mismatch, op_template(op), {a, b});
}

// Date plus days. The empty date stays empty; a result outside the years
// 1..9999 is refused rather than wrapped.
Value date_plus(Op op, const Value& a, const Value& b, long julian, double days) {
    // Tested first because day number 0 marks the empty date and lies below the accepted range, so
    // adding to it would otherwise be refused.
    if (julian == 0) return Value::date(0);
    static const long first = julian_from_ymd(1, 1, 1), last = julian_from_ymd(9999, 12, 31);
    // Fractional days round to the nearest whole day, halves away from zero: 1.5 adds 2 and -1.5
    // takes off 2.
    double r = static_cast<double>(julian) + std::round(days);
    // The check runs on the double, before the cast to long, since converting an out-of-range
    // double is undefined. The negated form also refuses NaN, for which both comparisons are
    // false.
    if (!(r >= first && r <= last)) throw expression_error(msg::argument_error, op_template(op), {a, b});
    return Value::date(static_cast<long>(r));
}

// Computed numbers: decimals as the operation defines, the display length
// derived from them.
Value computed(double v, int dec) {
    if (dec < 0) dec = 0;
    if (dec > 15) dec = 15;
    return Value::number(v, -1, dec);
}

// Three-way result, negative, zero or positive, which the ordering operators test against 0. Text
// is recognised by is_text before the types are compared; other operands must share one type, and
// only N, D and L have an order.
int compare_values(Op op, const Value& a, const Value& b, bool exact) {
    Type ta = a.type(), tb = b.type();
    if (a.is_text() && b.is_text()) return text_compare(a.text(), b.text(), exact);
    if (ta != tb) throw mismatch(op, a, b);
    switch (ta) {
    case Type::N:
        // Near-equal numbers count as equal before < is tried, so 0.1 + 0.2 <= 0.3 holds, and <
        // and = can't both be true for one pair.
        if (numbers_equal(a.number_value(), b.number_value())) return 0;
        return a.number_value() < b.number_value() ? -1 : 1;
    case Type::D:
    case Type::L: {
        double x = a.number_value(), y = b.number_value();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    default: break;
    }
    throw mismatch(op, a, b);
}

bool equal_values(Op op, const Value& a, const Value& b, bool exact) {
    if (a.is_text() && b.is_text()) {
        // == on texts ignores the exact setting and compares every character, trailing blanks
        // included. For other types it behaves just like =.
        if (op == Op::ExactEq) return a.text() == b.text();
        return text_equal(a.text(), b.text(), exact);
    }
    // Nil equals only nil, and comparing it with another value gives false instead of an error.
    // This must come before compare_values, which has no case for nil.
    if (a.is_nil() || b.is_nil()) return a.is_nil() && b.is_nil();
    return compare_values(op, a, b, exact) == 0;
}

}  // namespace

const char* op_template(Op op) {
    switch (op) {
    case Op::Add: return "_1 + _2";
    case Op::Sub: return "_1 - _2";
    case Op::Mul: return "_1 * _2";
    case Op::Div: return "_1 / _2";
    case Op::Mod: return "_1 % _2";
    case Op::Pow: return "_1 ** _2";
    case Op::Eq: return "_1 = _2";
    case Op::ExactEq: return "_1 == _2";
    case Op::Ne: return "_1 != _2";
    case Op::Lt: return "_1 < _2";
    case Op::Gt: return "_1 > _2";
    case Op::Le: return "_1 <= _2";
    case Op::Ge: return "_1 >= _2";
    case Op::In: return "_1 $ _2";
    case Op::And: return "_1 .AND. _2";
    case Op::Or: return "_1 .OR. _2";
    }
    return "";
}

// The tolerance is relative for large magnitudes and absolute below 1: 0.3 and 0.1 + 0.2 are
// equal, and around 1e15 a gap of up to 1000 is ignored.
bool numbers_equal(double a, double b) {
    if (a == b) return true;
    // Equal infinities have already returned true. An infinite scale would make the tolerance
    // infinite and every number equal to infinity.
    if (!std::isfinite(a) || !std::isfinite(b)) return false;
    double scale = std::fmax(1.0, std::fmax(std::fabs(a), std::fabs(b)));
    return std::fabs(a - b) <= scale * 1e-12;
}

// Without exact, a only has to begin with b, so operand order matters: "Smith" matches "Sm", "Sm"
// does not match "Smith", and an empty b matches everything. With exact, trailing blanks on either
// side are ignored.
bool text_equal(std::string_view a, std::string_view b, bool exact) {
    if (!exact) {
        if (b.size() > a.size()) return false;
        return a.compare(0, b.size(), b) == 0;
    }
    while (!a.empty() && a.back() == ' ') a.remove_suffix(1);
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    return a == b;
}

int text_compare(std::string_view a, std::string_view b, bool exact) {
    // Each character code serves as its own weight, on both sides.
    auto same = [](unsigned c) { return c; };
    return text_compare_by(a, same, b, same, exact);
}

// Gives the result type from the operand types alone, with 0 for a + or - pair that has no result.
// Keep it in step with the branches of apply_binary; the other operators report their type without
// looking at the operands.
char binary_result_type(Op op, char a, char b) {
    switch (op) {
    case Op::Add:
        if (a == 'N' && b == 'N') return 'N';
        if (is_text_type(a) && is_text_type(b)) return 'C';
        if ((a == 'D' && b == 'N') || (a == 'N' && b == 'D')) return 'D';
        return 0;
    case Op::Sub:
        if (a == 'N' && b == 'N') return 'N';
        if (is_text_type(a) && is_text_type(b)) return 'C';
        if (a == 'D' && b == 'N') return 'D';
        if (a == 'D' && b == 'D') return 'N';
        return 0;
    case Op::Mul:
    case Op::Div:
    case Op::Mod:
    case Op::Pow: return 'N';
    default: return 'L';
    }
}

Value apply_binary(Op op, const Value& a, const Value& b, const Settings& settings) {
    Type ta = a.type(), tb = b.type();
    switch (op) {
    case Op::Add:
        if (ta == Type::N && tb == Type::N)
            return computed(a.number_value() + b.number_value(), std::max(a.decimals(), b.decimals()));
        if (a.is_text() && b.is_text()) {
            // Checked before joining, so an oversized string is never built; a result of exactly
            // kMaxText characters is allowed.
            if (a.text().size() + b.text().size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
            return Value::chr(a.text() + b.text());
        }
        if (ta == Type::D && tb == Type::N) return date_plus(op, a, b, a.julian(), b.number_value());
        // The number may come first in a sum, but a and b are still passed in source order for the
        // error text.
        if (ta == Type::N && tb == Type::D) return date_plus(op, a, b, b.julian(), a.number_value());
        throw mismatch(op, a, b);
    case Op::Sub:
        if (ta == Type::N && tb == Type::N)
            return computed(a.number_value() - b.number_value(), std::max(a.decimals(), b.decimals()));
        if (a.is_text() && b.is_text()) {
            // The left operand's trailing blanks move to the end of the result.
            std::string_view l = a.text();
            std::size_t keep = l.size();
            while (keep > 0 && l[keep - 1] == ' ') --keep;
            if (a.text().size() + b.text().size() > kMaxText) throw Error(ErrorClass::Misc, msg::string_overflow);
            std::string out(l.substr(0, keep));
            out += b.text();
            // "AB  " - "C" keeps 2 characters and gives "ABC  ". The length is always the sum of
            // both operands, which is why the limit check above needs no allowance for blanks.
            out.append(l.size() - keep, ' ');
            return Value::chr(std::move(out));
        }
        if (ta == Type::D && tb == Type::N) return date_plus(op, a, b, a.julian(), -b.number_value());
        if (ta == Type::D && tb == Type::D) {
            // A difference with an empty date is 0 days; subtracting its day number 0 would give a
            // huge count.
            if (a.julian() == 0 || b.julian() == 0) return Value::number(0, 10, 0);
            return Value::number(static_cast<double>(a.julian() - b.julian()), 10, 0);
        }
        throw mismatch(op, a, b);
    case Op::Mul:
        if (ta == Type::N && tb == Type::N)
            return computed(a.number_value() * b.number_value(), a.decimals() + b.decimals());
        // Multiplying adds the operands' decimals, so 1.25 * 0.5 shows 3, while sums take the
        // larger count. Both are capped by computed.
        throw mismatch(op, a, b);
    case Op::Div:
        if (ta == Type::N && tb == Type::N) {
            if (b.number_value() == 0) throw expression_error(msg::zero_divide, op_template(op), {a, b});
            // A quotient has no natural number of decimals, so the setting decides.
            return computed(a.number_value() / b.number_value(), settings.decimals);
        }
        throw mismatch(op, a, b);
    case Op::Mod:
        if (ta == Type::N && tb == Type::N) {
            double y = b.number_value();
            if (y == 0) throw expression_error(msg::zero_divide, op_template(op), {a, b});
            double r = std::fmod(a.number_value(), y);
            return computed(r, std::max(a.decimals(), b.decimals()));
        }
        throw mismatch(op, a, b);
    case Op::Pow:
        if (ta == Type::N && tb == Type::N) {
            double r = std::pow(a.number_value(), b.number_value());
            // NaN arises, for instance, from a negative base with a fractional exponent, such as
            // (-8) ** 0.5.
            if (std::isnan(r)) throw expression_error(msg::argument_error, op_template(op), {a, b});
            return computed(r, settings.decimals);
        }
        throw mismatch(op, a, b);
    case Op::Eq:
    case Op::ExactEq: return Value::logical(equal_values(op, a, b, settings.exact));
    // Passing op through makes a mismatch report show the != template rather than the = one.
    case Op::Ne: return Value::logical(!equal_values(op, a, b, settings.exact));
    case Op::Lt: return Value::logical(compare_values(op, a, b, settings.exact) < 0);
    case Op::Gt: return Value::logical(compare_values(op, a, b, settings.exact) > 0);
    case Op::Le: return Value::logical(compare_values(op, a, b, settings.exact) <= 0);
    case Op::Ge: return Value::logical(compare_values(op, a, b, settings.exact) >= 0);
    case Op::In:
        // An empty a is contained in nothing; find alone would report it at position 0.
        if (a.is_text() && b.is_text())
            return Value::logical(!a.text().empty() && b.text().find(a.text()) != std::string::npos);
        throw mismatch(op, a, b);
    case Op::And:
    case Op::Or:
        // Both operands arrive already evaluated, so each must be logical even when the first one
        // settles the result.
        if (ta == Type::L && tb == Type::L)
            return Value::logical(op == Op::And ? a.logical_value() && b.logical_value()
                                                : a.logical_value() || b.logical_value());
        throw mismatch(op, a, b);
    }
    throw mismatch(op, a, b);
}

Value apply_not(const Value& a) {
    if (a.type() != Type::L) throw expression_error(msg::type_mismatch, ".NOT. _1", {a});
    return Value::logical(!a.logical_value());
}

// Unary plus still insists on a number but returns it unchanged. Minus keeps the operand's display
// length and decimals instead of deriving them afresh as computed does.
Value apply_negate(const Value& a, bool minus) {
    if (a.type() != Type::N) throw expression_error(msg::type_mismatch, minus ? "-_1" : "+_1", {a});
    if (!minus) return a;
    return Value::number(-a.number_value(), a.length(), a.decimals());
}

}  // namespace xb
