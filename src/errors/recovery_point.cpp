#include "errors/recovery_point.h"

#include "errors/handlers.h"
#include "runtime/value/error.h"

namespace karteo {

bool recovery_point(App& app, const std::function<void()>& body) {
    try {
        try {
            body();
            return true;
        } catch (const xb::Error& e) {
            handle_error(app, e);
        }
    } catch (const xb::Break&) {
    } catch (const xb::Error&) {
        // The handler itself failed (its screen or log could not be
        // written): the error was not shown, but the recovery still holds.
    }
    return false;
}

}  // namespace karteo
