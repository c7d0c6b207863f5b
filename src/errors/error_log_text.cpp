/*
 * Builds the German texts for the error box and the error log as plain strings, touching neither
 * screen nor disk. The handlers put the general lines first in the box and the detail line last.
 * For the log, log_fehler takes the file name from the clock and writes the body in one piece;
 * general_handler appends the identifier line afterwards when a name was undefined.
 */
#include "errors/error_log_text.h"

#include <cmath>
#include <cstdio>

#include "runtime/value/cp437.h"
#include "runtime/value/text.h"

namespace karteo {

using namespace xb::literals;



std::string general_error_line(int n, const std::string& versi2) {
    switch (n) {
        case 1: return "Bei der Ausführung von "_cp + versi2 + " ist ein noch nicht";
        case 2: return "entdeckter Fehler aufgetreten. Versuchen Sie bitte";
        case 3: return "diesen Fehler ausfindig zu machen und geben Sie mir darüber"_cp;
        case 4: return "Bescheid. Er wird dann so schnell als möglich behoben!"_cp;
        default: return "";
    }
}

// With width 50, tail 20 and head "OPEN ERROR (" (12), the path C:\DATEN\KUNDEN.DBT has room 16.
// The cut moves to index 2 (17 + 3 is too long), then to 8 (11 + 3 fits), giving "...\KUNDEN.DBT"
// and a line of 48.
std::string error_detail_line(const std::string& message, const std::string& proc, int line,
                              std::size_t width) {
    const std::string tail = "' in '" + proc + "' Zeile " + std::to_string(line);
    std::string text = xb::cp437_upper_text(message);
    // A file named in parentheses gives up its leading directories first,
    // so that the line keeps the message, the file's own name and where.
    const auto open = text.find(" (");
    if (open != std::string::npos && text.back() == ')' && 1 + text.size() + tail.size() > width) {
        std::string path = text.substr(open + 2, text.size() - open - 3);
        const std::string head = text.substr(0, open + 2);
        // The sizes are unsigned, so the test must come before the subtraction; a negative room
        // would wrap to a huge one and nothing would be cut.
        const std::size_t room = width > 1 + head.size() + 1 + tail.size() ? width - (1 + head.size() + 1 + tail.size()) : 0;
        if (path.find('\\') != std::string::npos && path.size() > room) {
            std::size_t cut = 0;
            // "..." and the components from some backslash on.
            while (path.size() - cut + 3 > room) {
                const auto next = path.find('\\', cut + 1);
                // The last component stays whole even when it alone exceeds the room, so the
                // result can still be longer than width.
                if (next == std::string::npos) break;
                cut = next;
            }
            if (cut > 0) path = "..." + path.substr(cut);
            text = head + path + ")";
        }
    }
    return "'" + text + tail;
}

// 3725.48 gives F03725.ERR. Errors within one second share a name, which is why log_fehler waits
// while the file exists.
std::string error_log_name(double seconds) {
    // STR(SECONDS(), 8, 2) zero-filled, the five characters before the point.
    long whole = static_cast<long>(std::floor(seconds < 0 ? 0 : seconds));
    char buf[16];
    std::snprintf(buf, sizeof buf, "F%05ld.ERR", whole % 100000);
    return buf;
}

std::string error_log_text(const std::string& date_text, const std::string& time_text,
                           const std::string& handler, const std::string& message,
                           const std::string& proc, int line, const std::string& fourth) {
    const std::string crlf = "\r\n";
    std::string t;
    t += "Auftreten des Fehlers am " + date_text + " um " + time_text + crlf;
    t += "Fehlerprozedur: " + handler + crlf;
    t += "Fehlermeldung:  " + xb::alltrim(message) + crlf;
    t += "In Modul:       '" + proc + "' Zeile " + std::to_string(line) + crlf;
    t += "Zusätzliche Information: in Variable "_cp + fourth + crlf;
    return t;
}

std::string error_log_identifier_line(const std::string& name) {
    return std::string(21, ' ') + "_1: " + name + "\r\n";
}

}  // namespace karteo
