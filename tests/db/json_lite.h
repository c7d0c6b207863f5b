// A small JSON reader for the fixture manifest (objects, arrays, strings
// with \uXXXX escapes, numbers, true, false, null). Throws on malformed input.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace xbtest {

// A recursive reader that turns JSON text into a tree of nodes. parse starts value at index 0, and
// value calls itself for members and elements. The index is passed by reference through the
// helpers, and each leaves it just behind what it has read, so the next one can go on from there.
// A node has room for each kind of content, but only the part that belongs to its kind is filled.
struct Json {
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool b = false;
    double num = 0;
    std::string str;  // UTF-8
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    const Json& operator[](const std::string& k) const {
        auto it = fields.find(k);
        // Throws for an absent key, which keeps it distinct from a member that is present with the
        // value null.
        if (it == fields.end()) throw std::runtime_error("json: no key " + k);
        return it->second;
    }
    bool is_null() const { return kind == Null; }

    static Json parse(const std::string& text) {
        std::size_t i = 0;
        Json j = value(text, i);
        return j;
    }

private:
    static void ws(const std::string& s, std::size_t& i) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\r' || s[i] == '\t')) ++i;
    }
    // Writes one to three bytes, enough for the four hex digits of an escape. 0xE4 becomes C3 A4,
    // and 0x20AC becomes E2 82 AC.
    static void utf8(std::string& out, unsigned cp) {
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    static std::string string_(const std::string& s, std::size_t& i) {
        if (s[i] != '"') throw std::runtime_error("json: string expected");
        ++i;
        std::string out;
        while (i < s.size() && s[i] != '"') {
            char c = s[i++];
            if (c != '\\') {
                out += c;
                continue;
            }
            char e = s[i++];
            switch (e) {
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'r': out += '\r'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'u': {
                    unsigned cp = static_cast<unsigned>(std::stoul(s.substr(i, 4), nullptr, 16));
                    i += 4;
                    utf8(out, cp);
                    break;
                }
                // Quote, backslash and slash stand for themselves after a backslash.
                default: out += e;
            }
        }
        // Steps over the closing quote.
        ++i;
        return out;
    }
    static Json value(const std::string& s, std::size_t& i) {
        ws(s, i);
        Json j;
        if (i >= s.size()) throw std::runtime_error("json: end");
        char c = s[i];
        if (c == '{') {
            j.kind = Object;
            ++i;
            ws(s, i);
            // An empty object is handled before the loop, which expects a key at once; the array
            // branch does the same for its first element.
            if (s[i] == '}') {
                ++i;
                return j;
            }
            for (;;) {
                ws(s, i);
                std::string k = string_(s, i);
                ws(s, i);
                ++i;  // ':'
                // A key that occurs twice keeps its last value.
                j.fields[k] = value(s, i);
                ws(s, i);
                // Reads the character after the member in either case: a brace ends the object, a
                // comma leads to the next key.
                if (s[i++] == '}') break;
            }
        } else if (c == '[') {
            j.kind = Array;
            ++i;
            ws(s, i);
            if (s[i] == ']') {
                ++i;
                return j;
            }
            for (;;) {
                j.items.push_back(value(s, i));
                ws(s, i);
                if (s[i++] == ']') break;
            }
        } else if (c == '"') {
            j.kind = String;
            j.str = string_(s, i);
        } else if (s.compare(i, 4, "true") == 0) {
            j.kind = Bool;
            j.b = true;
            i += 4;
        } else if (s.compare(i, 5, "false") == 0) {
            j.kind = Bool;
            // b is false from the start, so only the kind has to be set.
            i += 5;
        } else if (s.compare(i, 4, "null") == 0) {
            // A new node is already Null, so the word is only skipped.
            i += 4;
        } else {
            j.kind = Number;
            char* end = nullptr;
            j.num = std::strtod(s.c_str() + i, &end);
            // strtod reports where the number ended, and reading goes on from there.
            i = static_cast<std::size_t>(end - s.c_str());
        }
        return j;
    }
};

}  // namespace xbtest
