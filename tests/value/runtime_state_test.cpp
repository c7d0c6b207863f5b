// Memory variables and the error-handler registry.
#include <gtest/gtest.h>

#include "runtime/value/error_handlers.h"
#include "runtime/value/memvars.h"

namespace xb {
namespace {

// Exercises two pieces of runtime state through their public calls: the store of named variables
// and the registry that sends an error to the handler for its class. Names count only in upper
// case and up to ten characters, so different spellings can reach one variable. A dispatch either
// returns true, which asks for a retry, or leaves by an exception: the Break thrown by a handler,
// or the Error itself. Each test builds its own store or registry, so the tests share no state.
TEST(Memvars, NamesAreCaseInsensitiveAndTenCharactersLong) {
    Memvars m;
    m.create("_filterbed", Value::chr("a"));
    ASSERT_NE(m.find("_FILTERBED"), nullptr);
    // Cut to ten characters and folded, this name is _FILTERBED too; the nine-character name below
    // finds nothing, because a shorter prefix is no match.
    EXPECT_EQ(m.find("_FilterBedingung")->text(), "a");
    EXPECT_EQ(m.find("_FILTERBE"), nullptr);
    m.assign("_FILTERBEDXYZ", Value::chr("b"));
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(m.find("_filterbed")->text(), "b");
    EXPECT_EQ(m.names(), std::vector<std::string>{"_FILTERBED"});
}

TEST(Memvars, PointersSurviveOtherVariablesAndDieWithRelease) {
    Memvars m;
    Value* a = m.create("A", Value::number(1));
    // A thousand further variables would move the elements of a container that reallocates, and
    // the pointer held in a would then dangle.
    for (int i = 0; i < 1000; ++i) m.create("V" + std::to_string(i), Value::number(i));
    EXPECT_EQ(a, m.find("A"));
    EXPECT_EQ(a->number_value(), 1);
    EXPECT_TRUE(m.release("a"));
    EXPECT_FALSE(m.release("a"));
    EXPECT_EQ(m.find("A"), nullptr);
    m.assign("NEU", Value::logical(true));  // assignment creates
    EXPECT_TRUE(m.find("neu")->logical_value());
}

Error error_of(ErrorClass c) { return Error(c, "x"); }

TEST(ErrorHandlers, WithoutHandlerTheErrorIsThrown) {
    ErrorHandlers h;
    EXPECT_THROW(h.dispatch(error_of(ErrorClass::Expression)), Error);
    h.set(ErrorClass::Database, [](const Error&) -> bool { throw Break{}; });
    try {
        h.dispatch(error_of(ErrorClass::Undefined));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.cls, ErrorClass::Undefined);
    }
}

TEST(ErrorHandlers, HandlerByClassBreaksOrRetries) {
    ErrorHandlers h;
    std::vector<std::string> seen;
    for (ErrorClass c : {ErrorClass::Expression, ErrorClass::Undefined, ErrorClass::Misc, ErrorClass::Database}) {
        // The class is captured by value, so each handler reports the class it was registered for,
        // while seen is shared by reference.
        h.set(c, [&seen, c](const Error& e) -> bool {
            seen.push_back(e.message + std::to_string(static_cast<int>(c)));
            throw Break{};
        });
    }
    int printer_calls = 0;
    // Calls one and two return true (1 < 3, 2 < 3) and ask for a retry; the third returns false,
    // and dispatch then throws the Error.
    h.set(ErrorClass::Printer, [&](const Error&) { return ++printer_calls < 3; });

    EXPECT_THROW(h.dispatch(Error(ErrorClass::Misc, "m")), Break);
    EXPECT_THROW(h.dispatch(open_error("KUNDEN.DBF")), Break);  // open errors reach the database handler
    EXPECT_EQ(seen, (std::vector<std::string>{"m2", "open error3"}));

    EXPECT_TRUE(h.dispatch(error_of(ErrorClass::Printer)));
    EXPECT_TRUE(h.dispatch(error_of(ErrorClass::Printer)));
    EXPECT_THROW(h.dispatch(error_of(ErrorClass::Printer)), Error);  // "Abbruch" that does not break
    EXPECT_EQ(printer_calls, 3);
}

TEST(ErrorHandlers, HandlerThatReturnsDoesNotTurnFailureIntoSuccess) {
    ErrorHandlers h;
    h.set(ErrorClass::Expression, [](const Error&) { return true; });
    EXPECT_THROW(h.dispatch(error_of(ErrorClass::Expression)), Error);
    h.clear(ErrorClass::Expression);
    EXPECT_FALSE(h.has(ErrorClass::Expression));
}

TEST(ErrorHandlers, ErrorInsideItsOwnHandlerIsNotDispatchedAgain) {
    ErrorHandlers h;
    int calls = 0;
    h.set(ErrorClass::Misc, [&](const Error& e) -> bool {
        ++calls;
        // The inner dispatch throws the Error out of this handler, so the count stays at one per
        // outer dispatch and the return below is not reached.
        h.dispatch(e);  // a faulty handler raising the same class
        return false;
    });
    EXPECT_THROW(h.dispatch(error_of(ErrorClass::Misc)), Error);
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(h.dispatch(error_of(ErrorClass::Misc)), Error);  // the flag was reset
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace xb
