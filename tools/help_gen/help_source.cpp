/*
 * Turns the help text source into checked entries and builds the memo text and search key for
 * them. The parser walks the input once, line by line, filling one entry at a time; the next
 * header or the end of input closes it. Entries are validated only after the whole input is read,
 * so syntax messages come before those about content. Faults are collected, not thrown, and a
 * faulty entry stays in the result, so callers must look at the error list before using the
 * entries.
 */
#include "help_source.h"

#include <cctype>
#include <set>

#include "runtime/value/cp437.h"
#include "utilities/help.h"

namespace karteo::helpgen {

namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
// Narrower windows cannot hold the title "► HILFE ◄" and a useful line.
constexpr int kMinTextWidth = 20;

std::string at_line(int n, const std::string& what) { return "line " + std::to_string(n) + ": " + what; }

// Number of characters, or -1 when one of them has no CP437 form or is a
// control character (a tab would be expanded by the viewer).
int cp437_length(std::string_view utf8) {
    // Counts decoded characters, not bytes: "für" is four bytes in UTF-8 but gives 3, the figure
    // to hold against the window width. An empty line gives 0.
    int n = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        // The glyphs of bytes 1-31 are refused too: the memo file and the
        // viewer treat some of those bytes as line ends or end of text.
        const int b = xb::cp437_from_unicode(xb::utf8_decode(utf8, i));
        if (b < 32 || b == 127) return -1;
        ++n;
    }
    return n;
}

// `"text"` at s[i], blanks before it skipped; false when there is none.
bool quoted(std::string_view s, std::size_t& i, std::string& out) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i >= s.size() || s[i] != '"') return false;
    std::size_t end = s.find('"', i + 1);
    // There is no escape for a quote, so the text ends at the next one. Blanks inside the quotes
    // are kept.
    if (end == std::string_view::npos) return false;
    out = std::string(s.substr(i + 1, end - i - 1));
    i = end + 1;
    return true;
}

bool number(std::string_view s, std::size_t& i, int& out) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t start = i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    // One or two digits only: "7" and "24" pass, "100" and "-1" do not. The limit also keeps
    // std::stoi from overflowing.
    if (i == start || i - start > 2) return false;
    out = std::stoi(std::string(s.substr(start, i - start)));
    return true;
}

bool parse_header(std::string_view line, HelpEntry& e) {
    std::size_t i = 1;  // after "@"
    // All calls share the cursor i, so their order is the field order of the header. A failure
    // leaves the fields read so far in the entry.
    if (!quoted(line, i, e.proc) || !quoted(line, i, e.var) || !quoted(line, i, e.code)) return false;
    if (!number(line, i, e.top) || !number(line, i, e.left) || !number(line, i, e.bottom) ||
        !number(line, i, e.right))
        return false;
    while (i < line.size() && line[i] == ' ') ++i;
    return i == line.size();
}

void check(const HelpEntry& e, std::vector<std::string>& errors) {
    auto fail = [&](const std::string& what) { errors.push_back(at_line(e.line_no, what)); };
    if (e.proc.empty() || e.proc.size() > 10) fail("the procedure name must have 1 to 10 characters");
    if (e.var.size() > 15) fail("the variable name must have at most 15 characters");
    if (e.code.empty() || e.code.size() > 10) fail("the help code must have 1 to 10 characters");
    for (const std::string* s : {&e.proc, &e.var, &e.code})
        for (unsigned char c : *s)
            if (c < 32 || c > 126) fail("names and codes are plain ASCII");
    if (e.top < 0 || e.left < 0 || e.bottom >= kScreenRows || e.right >= kScreenCols)
        fail("the window must lie inside the 80 x 25 screen (rows 0-24, columns 0-79)");
    // With top 5 and bottom 10 the room is 10 - 5 - 2 = 3 rows. This test also refuses a bottom
    // above the top.
    if (text_rows(e) < 1) fail("the window has no text row (bottom must be at least top + 3)");
    if (text_width(e) < kMinTextWidth)
        fail("the window is too narrow (right - left - 4 must be at least " + std::to_string(kMinTextWidth) + ")");
    if (e.lines.empty()) fail("the entry has no text");
    if (static_cast<int>(e.lines.size()) > text_rows(e))
        fail(std::to_string(e.lines.size()) + " lines do not fit the window's " + std::to_string(text_rows(e)) +
             " rows");
    for (std::size_t k = 0; k < e.lines.size(); ++k) {
        int len = cp437_length(e.lines[k]);
        const int n = e.text_line + static_cast<int>(k);
        if (len < 0)
            errors.push_back(at_line(n, "a character that CP437 cannot show, or a control character"));
        else if (len > text_width(e))
            errors.push_back(at_line(n, "the line has " + std::to_string(len) + " characters, the window room " +
                                            std::to_string(text_width(e))));
    }
}

// Trims blank lines at both ends and keeps those in between. If all are blank, the first loop
// empties the list and check() reports the missing text.
void finish(HelpEntry& e, std::vector<HelpEntry>& out) {
    while (!e.lines.empty() && e.lines.back().find_first_not_of(' ') == std::string::npos) e.lines.pop_back();
    std::size_t lead = 0;
    while (lead < e.lines.size() && e.lines[lead].find_first_not_of(' ') == std::string::npos) ++lead;
    e.lines.erase(e.lines.begin(), e.lines.begin() + static_cast<long>(lead));
    e.text_line = e.line_no + 1 + static_cast<int>(lead);
    out.push_back(std::move(e));
}

}  // namespace

HelpSource parse_help_source(std::string_view utf8) {
    HelpSource src;
    HelpEntry current;
    bool open = false;
    int n = 0;
    std::size_t pos = 0;
    // The "<=" gives a last line without a newline its turn, and ends input that has one with an
    // extra empty line, which is harmless.
    while (pos <= utf8.size()) {
        std::size_t end = utf8.find('\n', pos);
        if (end == std::string_view::npos) end = utf8.size();
        std::string line(utf8.substr(pos, end - pos));
        pos = end + 1;
        ++n;
        // The CR must go first, or it would shield the blanks before it from the next loop.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        while (!line.empty() && line.back() == ' ') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == '@') {
            if (open) finish(current, src.entries);
            // finish() has moved the old entry away, so a fresh one is needed before any field is
            // set.
            current = HelpEntry{};
            current.line_no = n;
            open = true;
            // A bad header still opens an entry, so the text below it is not reported as standing
            // before the first entry.
            if (!parse_header(line, current))
                src.errors.push_back(at_line(n, "expected @ \"PROC\" \"VAR\" \"CODE\" top left bottom right"));
            continue;
        }
        if (!open) {
            if (!line.empty()) src.errors.push_back(at_line(n, "text before the first entry"));
            continue;
        }
        current.lines.push_back(line);
    }
    if (open) finish(current, src.entries);

    std::set<std::string> keys;
    for (const HelpEntry& e : src.entries) {
        check(e, src.errors);
        // Built keys are compared, not the names as written. The first holder of a key passes;
        // each later one is reported.
        if (!keys.insert(entry_key(e)).second)
            src.errors.push_back(at_line(e.line_no, "the search key of this entry is already used"));
    }
    return src;
}

std::string memo_text(const HelpEntry& e) {
    std::string text;
    for (std::size_t k = 0; k < e.lines.size(); ++k) {
        // The separator goes before every line but the first, so the text has no CR LF at its end.
        if (k) text += "\r\n";
        text += xb::cp437_from_utf8(e.lines[k]);
    }
    return text;
}

std::string entry_key(const HelpEntry& e) { return help_key(e.proc, e.var, e.code); }

}  // namespace karteo::helpgen
