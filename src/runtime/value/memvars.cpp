/*
 * Stores variables in a hash map, with every name passed through key() before it is looked up,
 * written or erased.
 */
#include "runtime/value/memvars.h"

#include <algorithm>

#include "runtime/value/cp437.h"

namespace xb {

std::string Memvars::key(std::string_view name) { return identifier_key(name); }

Value* Memvars::create(std::string_view name, Value v) {
    // operator[] adds a missing entry; an existing one is overwritten in place, so earlier
    // pointers to it stay valid.
    Value& slot = vars_[key(name)];
    slot = std::move(v);
    return &slot;
}

Value* Memvars::find(std::string_view name) {
    auto it = vars_.find(key(name));
    return it == vars_.end() ? nullptr : &it->second;
}

const Value* Memvars::find(std::string_view name) const {
    auto it = vars_.find(key(name));
    return it == vars_.end() ? nullptr : &it->second;
}

void Memvars::assign(std::string_view name, Value v) { vars_[key(name)] = std::move(v); }

bool Memvars::release(std::string_view name) { return vars_.erase(key(name)) > 0; }

std::vector<std::string> Memvars::names() const {
    std::vector<std::string> out;
    out.reserve(vars_.size());
    for (const auto& [k, v] : vars_) out.push_back(k);
    // The map has no order of its own; this sorts by byte value.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace xb
