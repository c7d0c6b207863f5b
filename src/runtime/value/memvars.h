// Memvars: the memory variables of a runtime.
//
// A small table of named values, the store behind `M->name` and every
// identifier of an expression that is not a field. Names are
// case-insensitive and significant to their first 10 characters, as in the
// language ("_FILTERBEDX" and "_FILTERBED" are one variable). A pointer
// returned by find() or create() stays valid until that variable is
// released or the store is cleared; nothing else moves it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

class Memvars {
public:
    // The variable's canonical key: upper case, at most 10 characters.
    static std::string key(std::string_view name);

    // Creates the variable with value v, or assigns v when it exists.
    Value* create(std::string_view name, Value v = Value::logical(false));
    // nullptr when there is no such variable.
    Value* find(std::string_view name);
    const Value* find(std::string_view name) const;
    // Assigns an existing variable or creates it (assignment to an unknown
    // name creates a variable, as `name := value` does).
    void assign(std::string_view name, Value v);
    // Removes the variable; false when it did not exist.
    bool release(std::string_view name);
    void clear() { vars_.clear(); }

    std::size_t size() const { return vars_.size(); }
    // Canonical names, sorted.
    std::vector<std::string> names() const;

private:
    std::unordered_map<std::string, Value> vars_;
};

}  // namespace xb
