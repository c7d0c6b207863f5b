// NTX byte layout: the header page, tree pages and key encoding.
//
// An index file is a sequence of 1024-byte pages; page 0 is the header, every
// other page is a B-tree node reached through the offset table at its start.
// This module only translates between bytes and values: decode_header and
// PageView check every number they hand out against the file and the page
// (a damaged file raises the database error "index file corrupted", never an
// out-of-range access), encode_* write the strict layout other tools read.
// Keys compare as unsigned bytes over the key size, equal keys by record
// number.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/code_page.h"
#include "runtime/value/error.h"
#include "runtime/value/value.h"

namespace xb::ntx {

inline constexpr std::uint32_t kPageSize = 1024;
inline constexpr int kMaxKeySize = 250;
inline constexpr int kExpressionSize = 256;

// Signatures: 6 is what this engine writes, 3 an older form it reads and
// updates; 7 (conditional) and 0x0E (temporary) are read-only here.
inline constexpr std::uint16_t kSignature = 6;

// The database error every damaged-file case raises.
Error corrupted(std::string_view detail = {});

// max items = floor(1022 / (key size + 10)) - 1.
int max_items_for(int key_size);

struct Header {
    std::uint16_t signature = kSignature;
    std::uint16_t version = 0;
    std::uint32_t root = 0;
    std::uint32_t free_list = 0;
    std::uint16_t item_size = 0;
    std::uint16_t key_size = 0;
    std::uint16_t key_decimals = 0;
    std::uint16_t max_items = 0;
    std::uint16_t half_page = 0;
    std::string expression;
    bool unique = false;

    bool read_only() const { return signature != 6 && signature != 3; }
    // A fresh header for a key of this size.
    static Header for_key(int key_size, int decimals, std::string expression, bool unique);
};

void encode_header(const Header& h, std::uint8_t* page);
// Throws corrupted() when the header cannot describe a usable index in a
// file of file_size bytes.
Header decode_header(const std::uint8_t* page, std::uint64_t file_size);

// True when off can be the offset of a tree page in a file of this size.
inline bool valid_page_offset(std::uint32_t off, std::uint64_t file_size) {
    return off >= kPageSize && off % kPageSize == 0 && std::uint64_t(off) + kPageSize <= file_size;
}

// Geometry shared by every page of one file.
struct Layout {
    int key_size = 0;
    int item_size = 0;
    int max_items = 0;
    int table_end() const { return 2 + 2 * (max_items + 1); }
    static Layout of(const Header& h) { return {h.key_size, h.item_size, h.max_items}; }
};

// Little-endian fields, loaded whole where the machine is little-endian.
inline std::uint16_t get16(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return std::uint16_t(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
}
inline void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Read access to a tree page whose structure was checked by check_page().
class PageView {
public:
    // The layout is checked by check_page(); items are found through the
    // page's own offset table.
    PageView(const std::uint8_t* page, const Layout&) : p_(page) {}
    int count() const { return get16(p_); }
    const std::uint8_t* item(int i) const { return p_ + get16(p_ + 2 + 2 * i); }
    std::uint32_t child(int i) const { return get32(item(i)); }
    std::uint32_t recno(int i) const { return get32(item(i) + 4); }
    const std::uint8_t* key(int i) const { return item(i) + 8; }
    bool leaf() const { return child(0) == 0; }

private:
    const std::uint8_t* p_;
};

// Structural check of a page read from a file of file_size bytes: item count,
// offset table, child pointers all zero or all valid, keys in order. Throws
// corrupted().
void check_page(const std::uint8_t* page, const Layout& layout, std::uint64_t file_size);

// A decoded page that can be changed and written back.
struct Node {
    std::vector<std::uint32_t> child;  // count + 1 entries
    std::vector<std::uint32_t> recno;  // count entries
    std::vector<std::uint8_t> keys;    // count * key size bytes

    int count() const { return int(recno.size()); }
    bool leaf() const { return child.empty() || child[0] == 0; }
    const std::uint8_t* key(int i, int key_size) const { return keys.data() + std::size_t(i) * key_size; }
    void insert_item(int i, const std::uint8_t* key, std::uint32_t rec, int key_size);
    void erase_item(int i, int key_size);
};

Node decode_node(const std::uint8_t* page, const Layout& layout);
// Writes the node with the fresh-page slot layout (offset[i] = table end +
// i * item size for every one of the max + 1 slots).
void encode_node(const Node& node, const Layout& layout, std::uint8_t* page);

// Eight bytes as one big-endian number: its order is their byte order.
inline std::uint64_t load_be64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// Unsigned byte order of two keys, compared eight bytes at a time as
// numbers, without a call (neighbouring keys often share a long prefix).
// A tail shorter than eight bytes is compared through the last eight bytes
// of the key: the bytes it shares with the word before are equal.
inline int compare_keys(const std::uint8_t* a, const std::uint8_t* b, int key_size) {
    if (key_size >= 8) {
        int i = 0;
        for (; i + 8 <= key_size; i += 8) {
            const std::uint64_t x = load_be64(a + i), y = load_be64(b + i);
            if (x != y) return x < y ? -1 : 1;
        }
        if (i == key_size) return 0;
        const std::uint64_t x = load_be64(a + key_size - 8), y = load_be64(b + key_size - 8);
        return x == y ? 0 : (x < y ? -1 : 1);
    }
    const int head = key_size;
    std::uint64_t x = 0, y = 0;
    for (int i = 0; i < head; ++i) {
        x = (x << 8) | a[i];
        y = (y << 8) | b[i];
    }
    if (x != y) return x < y ? -1 : 1;
    return key_size > 8 ? std::memcmp(a + 8, b + 8, std::size_t(key_size - 8)) : 0;
}

// (key, recno) order.
inline int compare_item(const std::uint8_t* a, std::uint32_t ra, const std::uint8_t* b,
                        std::uint32_t rb, int key_size) {
    int c = compare_keys(a, b, key_size);
    if (c != 0) return c;
    return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

// ---- keys ------------------------------------------------------------------

// What a key expression's first value fixes for the whole file.
struct KeySpec {
    char type = 'C';  // C N D
    int size = 0;
    int decimals = 0;
    // Character keys are stored in the table's code page (nullptr: CP437),
    // so the file orders and matches like one other tools build.
    const CodePageTables* code_page = nullptr;
};

// The key spec of an expression whose first value (on the first record, or
// the blank record of an empty table) is v. A logical, memo or NIL value is
// the run-time error "type mismatch", a key longer than 250 bytes
// "expression error" (both of class Expression).
KeySpec key_spec_for(const Value& v);

// The key type recorded for an existing file: its key size and decimals and
// the type of the stored expression's value.
KeySpec key_spec_of(const Header& h, char value_type);

// The key bytes (spec.size of them) of a value of the key's type; another
// type raises "type mismatch". Character values are blank-padded or cut.
void encode_key(const KeySpec& spec, const Value& v, std::uint8_t* out);
std::string encode_key(const KeySpec& spec, const Value& v);

// The numeric key text of a number: see formats.md, "Numeric keys".
std::string numeric_key(double v, int size, int decimals);

}  // namespace xb::ntx
