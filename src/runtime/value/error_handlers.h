// ErrorHandlers: the program's run-time error handlers, one per error class.
//
// The program registers a handler for each class it handles (expression,
// undefined identifier, miscellaneous, database, printer). dispatch() hands
// an error to the handler of its class:
//   - a handler that throws (xb::Break, as the program's handlers end)
//     unwinds to the caller's recovery point;
//   - the printer handler may return true: dispatch() returns true and the
//     caller retries the output;
//   - any other return, or no handler for the class, rethrows the error to
//     the caller as a C++ exception, so a failure is never taken as success.
// Open errors are database-class errors and reach the database handler.
// While a handler runs, errors of the same class raised inside it are not
// dispatched again (they are thrown), so a faulty handler cannot recurse.
#pragma once

#include <array>
#include <functional>

#include "runtime/value/error.h"

namespace xb {

using ErrorHandler = std::function<bool(const Error&)>;

class ErrorHandlers {
public:
    // Installs (or with an empty function removes) the handler of a class.
    void set(ErrorClass cls, ErrorHandler handler);
    void clear(ErrorClass cls) { set(cls, nullptr); }
    bool has(ErrorClass cls) const;

    // See the header comment. Returns true only when the printer handler
    // asks for a retry; otherwise it does not return normally.
    bool dispatch(const Error& error);

private:
    static constexpr std::size_t kClasses = 5;
    std::array<ErrorHandler, kClasses> handlers_{};
    std::array<bool, kClasses> active_{};
};

}  // namespace xb
