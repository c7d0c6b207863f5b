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

// A Function* from find() stays valid as long as the table lives: entries
// are never removed, and replacing one keeps its address. Compiled
// expressions hold such pointers, so a table must outlive them.
class FunctionTable {
public:
    // Adds or replaces a function.
    void add(std::string_view name, Function fn);
    // Adds a function that always returns the given type ('C' 'N' 'D' 'L';
    // 0 = not known before the call), which lets compiled expressions pick
    // typed operations. standard marks the library's own functions, whose
    // behaviour the compiler may inline.
    void add_typed(std::string_view name, Function fn, char result_type, bool standard = false);
    // Adds a progress call: a function called once per record for its side
    // effect alone (BALKEN draws a progress bar), whose value neutral gives
    // from the arguments without side effects ("" or 0). A parallel index
    // build takes the neutral value on its threads and calls fn once per key
    // on the calling thread.
    void add_progress(std::string_view name, Function fn, Function neutral);
    // Marks a standard function whose value depends on more than its
    // arguments and the settings (the clock, other expressions).
    void mark_impure(std::string_view name);
    // nullptr when no function of that name is registered.
    const Function* find(std::string_view name) const;
    char result_type(std::string_view name) const;
    bool is_standard(std::string_view name) const;
    // A standard function whose value follows from its arguments and the
    // settings alone, with no side effects: safe to call on any thread
    // while the settings stay unchanged.
    bool is_pure(std::string_view name) const;
    // The neutral-value function of a progress call; nullptr for others.
    const Function* progress_neutral(std::string_view name) const;

    // The name as the table keys it: upper case, first 10 characters.
    static std::string canonical(std::string_view name);

private:
    struct Entry {
        Function fn;
        char result_type = 0;
        bool standard = false;
        bool impure = false;
        Function neutral;  // set for progress calls only
    };
    const Entry* entry(std::string_view name) const;
    std::unordered_map<std::string, Entry> table_;
};

// SOUNDEX: first letter and three digits of the standard phonetic code
// ("Meier" and "Mayr" both give "M600"); umlauts count as their base
// vowels, ß as S; a text without letters gives "0000".
std::string soundex(std::string_view text);

// Registers SUBSTR, STR, DTOC, ... (everything that needs only values and
// settings, plus DATE, TIME and SECONDS, which read the clock). None of
// them touches files, the shell or the process environment.
void register_standard_functions(FunctionTable& table);

}  // namespace xb
