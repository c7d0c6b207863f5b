// Environment: what a compiled expression needs from its surroundings.
//
// The expression language knows nothing of tables or consoles. When it meets
// an identifier it asks the environment: a field of a work area (resolved
// once, at compile time, to a FieldRef with its record offset), or a memory
// variable. At evaluation it reads the bytes of the area's current record
// straight from the environment, so a scan touches only the fields it uses.
// The runtime object (runtime/runtime.h) is the real environment; tests may
// provide their own.
//
// A FieldRef is valid while its area keeps the table it was resolved in; the
// table engine drops filters, relations and index keys of an area when the
// area's table is closed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/value/code_page.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

class FunctionTable;

// Local date and time of day as DATE(), TIME() and SECONDS() report them.
struct LocalTime {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    int hundredths = 0;
};

struct FieldRef {
    int area = 0;       // work area number, 1..255
    int index = 0;      // 0-based field position in the table
    char type = 'C';    // C N D L M
    int offset = 0;     // byte offset in the record (the deletion flag is byte 0)
    int length = 0;
    int decimals = 0;
    // The table's code page when it is not CP437: text read from the record
    // bytes is converted through it (nullptr: the bytes are CP437).
    const CodePageTables* code_page = nullptr;
};

class Environment {
public:
    virtual ~Environment() = default;

    virtual Settings& settings() = 0;
    virtual FunctionTable& functions() = 0;

    // Field lookup at compile time. An empty alias means the current area;
    // an alias of "M" never names a field. nullopt: no such field there.
    virtual std::optional<FieldRef> find_field(std::string_view alias, std::string_view name) = 0;
    // True when the alias names an open work area (for error reporting).
    virtual bool alias_exists(std::string_view alias) = 0;
    // Bytes of the area's current record (all blanks at EOF); valid until
    // the area moves or the record changes.
    virtual const char* record_bytes(int area) = 0;
    // Text of a memo field of the area's current record.
    virtual std::string memo_text(const FieldRef& field) = 0;

    // Memory variables: nullptr when no variable of that name exists.
    virtual Value* find_memvar(std::string_view name) = 0;
    virtual void set_memvar(std::string_view name, Value v) = 0;

    // The wall clock for DATE(), TIME() and SECONDS(). The default reads the
    // system's local time; the runtime may answer from its own clock so
    // that tests run on virtual time.
    virtual LocalTime local_time();

    // True in the evaluation context of a worker thread of a parallel index
    // build: a progress call (FunctionTable::add_progress) then gives its
    // neutral value without being called, and the builder calls it on the
    // calling thread instead.
    virtual bool defers_progress() const { return false; }
};

// Local calendar time of a moment given in seconds since 1970.
LocalTime local_time_at(double seconds_since_epoch);

}  // namespace xb
