// Run-time errors, BREAK and QUIT as they travel through the runtime.
//
// Every failure inside the runtime is thrown as xb::Error carrying its class,
// the runtime's message ("type mismatch"), the context it happened in
// ("in filter, LOCATE"), the operation template ("_1 + _2") with its operands,
// and the procedure name and line from the procedure stack. Whoever catches
// it (the runtime's error dispatch, see runtime.h) hands it to the program's
// handler for its class. Break unwinds to the innermost recovery point; Quit
// ends the program with a status.
#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/value.h"

namespace xb {

enum class ErrorClass {
    Expression,  // type mismatch, zero divide, expression error, argument error
    Undefined,   // undefined identifier
    Misc,        // everything else
    Database,    // open error, permission denied, corruption, write error, ...
    Printer,     // printer not ready, write failed
};

class Error : public std::exception {
public:
    Error(ErrorClass cls, std::string message) : cls(cls), message(std::move(message)) {}

    ErrorClass cls;
    std::string message;    // the runtime's words, lower case: "zero divide"
    std::string context;    // "in filter, LOCATE"; empty when none
    std::string operation;  // "_1 / _2"; empty when none
    std::vector<Value> operands;
    std::string alias;      // undefined identifier: the alias given ("KUNDEN")
    std::string name;       // undefined identifier: the name
    std::string proc;       // procedure name at the time of the error
    int line = 0;
    int os_code = 0;        // errno of a failed file operation, 0 otherwise

    // message + " (" + context + ")" when there is a context.
    std::string full_message() const {
        return context.empty() ? message : message + " (" + context + ")";
    }
    const char* what() const noexcept override { return message.c_str(); }

    Error& in(std::string ctx) {
        if (context.empty()) context = std::move(ctx);
        return *this;
    }
    // Adds an outer context after the inner ones: an error in a macro of a
    // filter reads "(in macro, filter)".
    // The context keeps the leading "in " of error.context; ctx may be
    // given with or without it.
    Error& within(std::string_view ctx) {
        if (ctx.substr(0, 3) == "in ") ctx.remove_prefix(3);
        if (ctx.empty()) return *this;
        context += context.empty() ? "in " : ", ";
        context += ctx;
        return *this;
    }
    // The handler's fourth argument for an undefined identifier: the name
    // with "ALIAS->" in front when an alias was given.
    std::string qualified_name() const { return alias.empty() ? name : alias + "->" + name; }
};

// The runtime's error messages (lower case, as the error log shows them).
namespace msg {
inline constexpr const char* type_mismatch = "type mismatch";
inline constexpr const char* zero_divide = "zero divide";
inline constexpr const char* expression_error = "expression error";
inline constexpr const char* argument_error = "argument error";
inline constexpr const char* undefined_identifier = "undefined identifier";
inline constexpr const char* string_overflow = "string overflow";
inline constexpr const char* open_error = "open error";
inline constexpr const char* permission_denied = "permission denied";
inline constexpr const char* data_width_error = "data width error";
inline constexpr const char* memo_file_missing = "memo file missing";
inline constexpr const char* corruption_detected = "corruption detected";
inline constexpr const char* index_file_corrupted = "index file corrupted";
inline constexpr const char* write_error = "write error";
inline constexpr const char* disk_full = "disk full";
inline constexpr const char* exclusive_required = "exclusive required";
inline constexpr const char* lock_required = "lock required";
inline constexpr const char* subscript_range = "subscript range";
}  // namespace msg

// An expression-class error with its operation template and operands.
inline Error expression_error(std::string message, std::string operation = {},
                              std::vector<Value> operands = {}) {
    Error e(ErrorClass::Expression, std::move(message));
    e.operation = std::move(operation);
    e.operands = std::move(operands);
    return e;
}

// "undefined identifier" for NAME or ALIAS->NAME; the operation is "_1".
inline Error undefined_identifier(std::string alias, std::string name) {
    Error e(ErrorClass::Undefined, msg::undefined_identifier);
    e.alias = std::move(alias);
    e.name = std::move(name);
    e.operation = "_1";
    e.operands.push_back(Value::chr(e.qualified_name()));
    return e;
}

// Open errors have no handler of their own: they travel as database errors
// with the message "open error", so the database handler reports them. The
// file that could not be opened is the one operand.
inline Error open_error(std::string file, int os_code = 0) {
    Error e(ErrorClass::Database, msg::open_error);
    e.operands.push_back(Value::chr(std::move(file)));
    e.os_code = os_code;
    return e;
}

// BEGIN SEQUENCE ... BREAK: thrown to the innermost recovery point.
struct Break {
    Value value;
};

// QUIT: karteo::run turns it into the exit status.
struct Quit {
    int status = 0;
};

}  // namespace xb
