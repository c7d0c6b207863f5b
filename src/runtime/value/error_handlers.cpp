#include "runtime/value/error_handlers.h"

namespace xb {

namespace {

std::size_t slot_of(ErrorClass cls) {
    switch (cls) {
    case ErrorClass::Expression: return 0;
    case ErrorClass::Undefined: return 1;
    case ErrorClass::Misc: return 2;
    case ErrorClass::Database: return 3;
    case ErrorClass::Printer: return 4;
    }
    return 2;
}

// Clears the re-entry flag on every way out of a handler.
struct ActiveFlag {
    bool& flag;
    explicit ActiveFlag(bool& f) : flag(f) { flag = true; }
    ~ActiveFlag() { flag = false; }
};

}  // namespace

void ErrorHandlers::set(ErrorClass cls, ErrorHandler handler) {
    handlers_[slot_of(cls)] = std::move(handler);
}

bool ErrorHandlers::has(ErrorClass cls) const { return static_cast<bool>(handlers_[slot_of(cls)]); }

bool ErrorHandlers::dispatch(const Error& error) {
    std::size_t slot = slot_of(error.cls);
    if (!handlers_[slot] || active_[slot]) throw error;
    bool retry;
    {
        ActiveFlag guard(active_[slot]);
        // Copy: the handler may replace itself while it runs.
        ErrorHandler handler = handlers_[slot];
        retry = handler(error);
    }
    if (retry && error.cls == ErrorClass::Printer) return true;
    throw error;
}

}  // namespace xb
