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
#include <vector>

#include "runtime/value/value.h"

namespace xb {

enum class ErrorClass {
    Expression,  // type mismatch, zero divide, expression error, argument error
    Undefined,   // undefined identifier
    Misc,        // everything else
    Database,    // open error, corruption, write error, lock required, ...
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
};

// BEGIN SEQUENCE ... BREAK: thrown to the innermost recovery point.
struct Break {
    Value value;
};

// QUIT: karteo::run turns it into the exit status.
struct Quit {
    int status = 0;
};

}  // namespace xb
