// FunctionTable: the functions an expression can call, by name.
//
// The expression library registers the standard functions; the table engine
// adds the record functions (RECNO, EOF, ...), the program adds its own
// (BALKEN, which stored index keys call). Names are case-insensitive and
// significant to their first 10 characters, as in the language. A function
// receives its evaluated arguments and raises xb::Error on bad ones
// ("argument error"). No registered function touches files, the shell or the
// environment unless the runtime registers it for that purpose.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "runtime/expr/environment.h"
#include "runtime/value/value.h"

namespace xb {

using Function = std::function<Value(Environment& env, std::span<const Value> args)>;

class FunctionTable {
public:
    // Adds or replaces a function.
    void add(std::string_view name, Function fn);
    // nullptr when no function of that name is registered.
    const Function* find(std::string_view name) const;

private:
    static std::string key(std::string_view name);
    std::unordered_map<std::string, Function> table_;
};

// Registers SUBSTR, STR, DTOC, ... (everything that needs only values and
// settings).
void register_standard_functions(FunctionTable& table);

}  // namespace xb
