// Array<T, N>: the program's fixed-length arrays, indexed 1..N as the
// program indexes them.
//
// An index outside 1..N raises the run-time error "subscript range" instead
// of touching foreign memory.
#pragma once

#include <array>
#include <cstddef>

#include "runtime/value/error.h"

namespace karteo {

template <class T, std::size_t N>
class Array {
public:
    T& operator[](int i) { return slots_[check(i)]; }
    const T& operator[](int i) const { return slots_[check(i)]; }
    static constexpr int size() { return static_cast<int>(N); }
    void fill(const T& v) { slots_.fill(v); }  // AFILL
    auto begin() { return slots_.begin(); }
    auto end() { return slots_.end(); }
    auto begin() const { return slots_.begin(); }
    auto end() const { return slots_.end(); }

private:
    static std::size_t check(int i) {
        if (i < 1 || i > static_cast<int>(N)) throw xb::Error(xb::ErrorClass::Misc, "subscript range");
        return static_cast<std::size_t>(i - 1);
    }
    std::array<T, N> slots_{};
};

}  // namespace karteo
