// The record and work-area functions of the expression language.
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"

namespace xb {
namespace {

// Only builds the error, with the function's name in its operation field; the caller throws it.
Error arg_error(const char* fn) {
    Error e(ErrorClass::Expression, "argument error");
    e.operation = fn;
    return e;
}

// The area an optional first argument names (number or alias); the current
// one without it. 0 when the alias names no open area.
int area_arg(Workspace& ws, std::span<const Value> args, const char* fn) {
    // An explicit nil counts as an omitted argument.
    if (args.empty() || args[0].is_nil()) return ws.current_number();
    if (args[0].type() == Type::N) {
        double n = args[0].number_value();
        // The range is checked before the conversion to int, so the result can index an area; 0
        // stands for the current area, and a fraction is cut, 3.7 giving area 3.
        if (n < 0 || n > Workspace::kAreas) throw arg_error(fn);
        return n == 0 ? ws.current_number() : static_cast<int>(n);
    }
    if (args[0].is_text()) return ws.area_of(args[0].text());
    throw arg_error(fn);
}

Value num(double v) { return Value::number(v); }

}  // namespace

// Each function captures the workspace by reference, so ws must outlive the function table. The
// current area is looked up at every call, so a later change of area is seen without registering
// again.
void register_table_functions(FunctionTable& t, Workspace& ws) {
    t.add("RECNO", [&ws](Environment&, std::span<const Value>) {
        WorkArea& a = ws.current();
        // An area without a table gives record number 0, and recno() is not called on it.
        return num(a.used() ? a.recno() : 0);
    });
    auto lastrec = [&ws](Environment&, std::span<const Value>) { return num(ws.current().lastrec()); };
    t.add("LASTREC", lastrec);
    t.add("RECCOUNT", lastrec);
    t.add("EOF", [&ws](Environment&, std::span<const Value>) { return Value::logical(ws.current().eof()); });
    t.add("BOF", [&ws](Environment&, std::span<const Value>) { return Value::logical(ws.current().bof()); });
    t.add("DELETED", [&ws](Environment&, std::span<const Value>) { return Value::logical(ws.current().deleted()); });
    t.add("FOUND", [&ws](Environment&, std::span<const Value>) {
        WorkArea& a = ws.current();
        return Value::logical(a.used() && a.found());
    });
    t.add("DBF", [&ws](Environment&, std::span<const Value>) { return Value::chr(ws.current().dbf()); });
    // Area 0, an alias that names no open area, gives an empty string here rather than an error.
    t.add("ALIAS", [&ws](Environment&, std::span<const Value> args) {
        int n = area_arg(ws, args, "ALIAS");
        return Value::chr(n ? ws.area(n).alias() : "");
    });
    // Unlike the functions that go through area_arg, this one takes no number: only an alias, or
    // nothing or nil for the current area.
    t.add("SELECT", [&ws](Environment&, std::span<const Value> args) {
        if (args.empty() || args[0].is_nil()) return num(ws.current_number());
        if (!args[0].is_text()) throw arg_error("SELECT");
        return num(ws.area_of(args[0].text()));
    });
    t.add("USED", [&ws](Environment&, std::span<const Value> args) {
        int n = area_arg(ws, args, "USED");
        // The test of n comes first, so that area 0 is never looked up and an unknown alias reads
        // as false.
        return Value::logical(n && ws.area(n).used());
    });
    t.add("FCOUNT", [&ws](Environment&, std::span<const Value>) { return num(ws.current().field_count()); });
    t.add("FIELDNAME", [&ws](Environment&, std::span<const Value> args) {
        if (args.empty() || args[0].type() != Type::N) throw arg_error("FIELDNAME");
        return Value::chr(ws.current().field_name(static_cast<int>(args[0].number_value())));
    });
    t.add("FIELD", [&ws](Environment&, std::span<const Value> args) {
        if (args.empty() || args[0].type() != Type::N) throw arg_error("FIELD");
        return Value::chr(ws.current().field_name(static_cast<int>(args[0].number_value())));
    });
    t.add("DBFILTER", [&ws](Environment&, std::span<const Value>) { return Value::chr(ws.current().filter_text()); });
    t.add("DBRELATION", [&ws](Environment&, std::span<const Value> args) {
        // No argument means the first relation. A value that is not a number, nil included,
        // becomes -1 and so raises the same error as a negative number.
        int n = args.empty() ? 1 : args[0].type() == Type::N ? static_cast<int>(args[0].number_value()) : -1;
        if (n < 0) throw arg_error("DBRELATION");
        return Value::chr(ws.current().relation_text(n));
    });
    t.add("DBRSELECT", [&ws](Environment&, std::span<const Value> args) {
        int n = args.empty() ? 1 : args[0].type() == Type::N ? static_cast<int>(args[0].number_value()) : -1;
        if (n < 0) throw arg_error("DBRSELECT");
        return num(ws.current().relation_target(n));
    });
    t.add("INDEXORD", [&ws](Environment&, std::span<const Value>) { return num(ws.current().index_ord()); });
    t.add("INDEXKEY", [&ws](Environment&, std::span<const Value> args) {
        WorkArea& a = ws.current();
        int n = args.empty() ? a.index_ord() : args[0].type() == Type::N ? static_cast<int>(args[0].number_value()) : -1;
        if (n < 0) throw arg_error("INDEXKEY");
        // Both a missing argument and 0 mean the controlling order: with order 2 in control,
        // INDEXKEY() and INDEXKEY(0) give the key of order 2. A number without an order gives a
        // null pointer, answered with an empty string.
        if (n == 0) n = a.index_ord();
        IndexOrder* o = a.order(n);
        return Value::chr(o ? o->key_text() : "");
    });
    // The flag belongs to the workspace, not to the current area, so selecting another area does
    // not change the answer.
    t.add("NETERR", [&ws](Environment&, std::span<const Value>) { return Value::logical(ws.neterr()); });
}

}  // namespace xb
