/*
 * Registers lambdas that capture the runtime by reference, so they act on its state as it is at
 * the moment of the call. Each one checks its argument count through need(), then the argument
 * types where it takes any, and only then reads or changes the runtime. A wrong count and a wrong
 * type raise the same error. field_picture() is the lookup behind GET_PIC and can be called from
 * C++ as well.
 */
#include "runtime/forms/form_functions.h"

#include <span>

#include "runtime/forms/picture.h"
#include "runtime/forms/read.h"

namespace xb {

namespace {

using Args = std::span<const Value>;

[[noreturn]] void bad_argument() { throw Error(ErrorClass::Expression, "argument error"); }

// Both bounds are inclusive: need(a, 0, 1) accepts no argument or one.
void need(Args a, std::size_t lo, std::size_t hi) {
    if (a.size() < lo || a.size() > hi) bad_argument();
}

}  // namespace

// Splits at the first "->": "CUST->NAME" gives alias "CUST" and name "NAME", while a plain name
// leaves the alias empty. An unknown field gives "" and no error.
std::string field_picture(Runtime& rt, std::string_view field) {
    std::string_view alias, name = field;
    auto arrow = field.find("->");
    if (arrow != std::string_view::npos) {
        alias = field.substr(0, arrow);
        name = field.substr(arrow + 2);
    }
    auto ref = rt.find_field(alias, name);
    if (!ref) return "";
    Value v;
    // Only a numeric field is evaluated, by compiling the full text with its alias; for the other
    // types get_pic() receives an empty Value.
    if (ref->type == 'N') v = Expression::compile(rt, field).eval(rt);
    return get_pic(ref->type, ref->length, ref->decimals, v);
}

void register_form_functions(Runtime& rt) {
    FunctionTable& t = rt.functions();
    t.add_typed("TRANSFORM", [&rt](Environment&, Args a) {
        need(a, 2, 2);
        if (!a[1].is_text()) bad_argument();
        return Value::chr(transform(a[0], a[1].text(), rt.settings()));
    }, 'C');
    t.add_typed("READVAR", [&rt](Environment&, Args a) {
        need(a, 0, 0);
        return Value::chr(readvar(rt));
    }, 'C');
    t.add_typed("UPDATED", [&rt](Environment&, Args a) {
        need(a, 0, 0);
        return Value::logical(updated(rt));
    }, 'L');
    t.add_typed("READINSERT", [&rt](Environment&, Args a) {
        need(a, 0, 1);
        // Read before the assignment below, so the answer is the setting as it was before the
        // call.
        bool was = rt.settings().insert;
        if (a.size() == 1) {
            if (a[0].type() != Type::L) bad_argument();
            rt.settings().insert = a[0].logical_value();
        }
        return Value::logical(was);
    }, 'L');
    t.add_typed("GET_PIC", [&rt](Environment&, Args a) {
        need(a, 1, 1);
        if (!a[0].is_text()) bad_argument();
        return Value::chr(field_picture(rt, a[0].text()));
    }, 'C');
    t.add_typed("PROW", [&rt](Environment&, Args a) {
        need(a, 0, 0);
        return Value::number(rt.printer().prow(), 10, 0);
    }, 'N');
    t.add_typed("PCOL", [&rt](Environment&, Args a) {
        need(a, 0, 0);
        return Value::number(rt.printer().pcol(), 10, 0);
    }, 'N');
    // SETPRC(row, col): sets the counters, writes nothing.
    t.add("SETPRC", [&rt](Environment&, Args a) {
        need(a, 2, 2);
        if (a[0].type() != Type::N || a[1].type() != Type::N) bad_argument();
        // The casts drop fractions: a row of 5.9 becomes 5.
        rt.printer().setprc(static_cast<int>(a[0].number_value()), static_cast<int>(a[1].number_value()));
        return Value();
    });
    t.add_typed("ISPRINTER", [&rt](Environment&, Args a) {
        need(a, 0, 0);
        return Value::logical(rt.printer().is_printer());
    }, 'L');
}

}  // namespace xb
