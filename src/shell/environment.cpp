/*
 * Builds the option structs for the runtime and the terminal from environment variables. Unset
 * variables and unknown code page names fall back to defaults instead of raising an error.
 */
#include "shell/environment.h"

#include <cstdlib>
#include <string>

namespace karteo {

namespace {
// getenv gives null for an unset name, from which no std::string may be built; unset and empty
// therefore look alike to callers.
std::string variable(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}
}  // namespace

xb::RuntimeOptions runtime_options_from_environment() {
    xb::RuntimeOptions o;
    o.drives = variable("KARTEO_DRIVES");
    o.lpt1 = variable("KARTEO_LPT1");
    read_code_pages(o, std::getenv("KARTEO_CODEPAGE"), std::getenv("KARTEO_TEXT_CODEPAGE"));
    return o;
}

// Null means unset. An empty string is still looked up as a name.
void read_code_pages(xb::RuntimeOptions& options, const char* table, const char* text) {
    options.table_code_page = table ? xb::code_page_from_name(table).value_or(xb::CodePage::cp437)
                                    : xb::CodePage::cp437;
    options.text_code_page = text ? xb::text_code_page_from_name(text).value_or(xb::TextCodePage{})
                                  : xb::TextCodePage{};
}

xb::TerminalOptions terminal_options_from_environment() {
    xb::TerminalOptions o;
    o.term = variable("TERM");
    // The arguments come rows first but are shown columns first: 20 rows and 60 columns read "60 x
    // 20".
    o.small_notice = [](int rows, int cols) {
        return "Das Terminal ist zu klein (" + std::to_string(cols) + " x " + std::to_string(rows) +
               "): Karteo braucht mindestens 80 x 25 Zeichen.";
    };
    return o;
}

}  // namespace karteo
