// Fuzz target: any text is compiled, evaluated and typed against a small
// table and a few memory variables. Expected outcome for every input: a
// value or an xb::Error, never a crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../expr/test_environment.h"
#include "runtime/expr/expression.h"

namespace {

xb::testing::TestEnvironment& environment() {
    static xb::testing::TestEnvironment* env = [] {
        auto* e = new xb::testing::TestEnvironment();
        auto& a = e->add_area("KUNDEN", {{"NAME", 'C', 20}, {"BETRAG", 'N', 10, 2}, {"GEBURT", 'D', 8},
                                         {"AKTIV", 'L', 1}, {"NOTIZ", 'M', 10}});
        a.set("NAME", "Meier");
        a.set("BETRAG", "123.45");
        a.set("GEBURT", "19650314");
        a.set("AKTIV", "T");
        a.set("NOTIZ", "Text");
        e->memvars.create("_TEXT", xb::Value::chr("NAME"));
        e->memvars.create("_SELBST", xb::Value::chr("&_SELBST"));
        e->memvars.create("_ZAHL", xb::Value::number(3));
        e->memvars.create("_DATUM", xb::Value::date(2461034));
        return e;
    }();
    return *env;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    auto& env = environment();
    std::string text(reinterpret_cast<const char*>(data), size);
    // The first byte switches SET EXACT so both comparison rules are covered.
    env.settings().exact = size > 0 && (data[0] & 1);
    try {
        xb::Expression e = xb::Expression::compile(env, text);
        xb::Value v = e.eval(env);
        (void)xb::display_text(v, env.settings());
        (void)e.eval_logical(env);
    } catch (const xb::Error&) {
    }
    (void)xb::type_of(env, text);
    return 0;
}
