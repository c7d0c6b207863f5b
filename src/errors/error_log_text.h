// Texts of the error handlers: the general error message, the detail line
// and the lines of an error log file.
//
// Pure functions; the handlers (errors/handlers.h) show and write them.
// Log lines end with CR LF; the file has no end-of-file mark.
#pragma once

#include <cstddef>
#include <string>

#include "ui/layout.h"

namespace karteo {

// The four lines of the general error text (CP437), naming the program.
std::string general_error_line(int n, const std::string& versi2);

// "'" + MESSAGE + "' in '" + procedure + "' Zeile " + line. A file the
// message names in parentheses (a DOS path) is shortened from the left
// ("...\DATEN\KUNDEN.DBT") so that the line fits width characters (the
// message box cuts longer lines).
std::string error_detail_line(const std::string& message, const std::string& proc, int line,
                              std::size_t width = kMessageLineMax);

// "F" + seconds since midnight as five digits + ".ERR".
std::string error_log_name(double seconds_since_midnight);

// Lines 1-5 of a log file, each ending in CR LF.
std::string error_log_text(const std::string& date_text, const std::string& time_text,
                           const std::string& handler, const std::string& message,
                           const std::string& proc, int line, const std::string& fourth);
// Line 6, appended for an undefined identifier.
std::string error_log_identifier_line(const std::string& name);

}  // namespace karteo
