/*
 * Converts between raw 1024-byte index pages and in-memory values, and turns expression values
 * into key bytes. Reading goes in steps: decode_header accepts a header only when its numbers
 * agree with each other and with the file size, check_page uses the layout taken from it to verify
 * a tree page, and only then may decode_node follow the page's offsets, as it tests nothing
 * itself. Writing goes through encode_header and encode_node, which clear the whole page first.
 * Keys start from a KeySpec, made from a first value or from a stored header, and encode_key then
 * gives every value the same width.
 */
#include "runtime/db/ntx_format.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace xb::ntx {

Error corrupted(std::string_view detail) {
    Error e(ErrorClass::Database, "index file corrupted");
    // The detail helps the error log; the message itself stays the runtime's.
    if (!detail.empty()) e.operation = std::string(detail);
    return e;
}

// Each item costs its key, 8 bytes of child and record number, and a 2-byte table entry, out of
// the 1022 bytes after the count; one slot is kept back for the child that follows the last key.
// Key size 10 gives 1022 / 20 - 1 = 50, key size 250 gives 3 - 1 = 2.
int max_items_for(int key_size) { return 1022 / (key_size + 10) - 1; }

// The root stays 0 here, which decode_header rejects, so the caller must set it before the header
// is usable.
Header Header::for_key(int key_size, int decimals, std::string expression, bool unique) {
    Header h;
    h.key_size = std::uint16_t(key_size);
    h.item_size = std::uint16_t(key_size + 8);
    h.key_decimals = std::uint16_t(decimals);
    h.max_items = std::uint16_t(max_items_for(key_size));
    h.half_page = std::uint16_t(h.max_items / 2);
    h.expression = std::move(expression);
    h.unique = unique;
    return h;
}

void encode_header(const Header& h, std::uint8_t* page) {
    std::memset(page, 0, kPageSize);
    put16(page + 0, h.signature);
    put16(page + 2, h.version);
    put32(page + 4, h.root);
    put32(page + 8, h.free_list);
    put16(page + 12, h.item_size);
    put16(page + 14, h.key_size);
    put16(page + 16, h.key_decimals);
    put16(page + 18, h.max_items);
    put16(page + 20, h.half_page);
    // At most 255 bytes are copied, so a zero byte from the memset always ends the text before the
    // unique flag at 278.
    std::size_t n = std::min<std::size_t>(h.expression.size(), kExpressionSize - 1);
    std::memcpy(page + 22, h.expression.data(), n);
    page[278] = h.unique ? 1 : 0;
}

Header decode_header(const std::uint8_t* page, std::uint64_t file_size) {
    Header h;
    h.signature = get16(page + 0);
    if (h.signature != 6 && h.signature != 3 && h.signature != 7 && h.signature != 0x0E)
        throw corrupted("signature");
    h.version = get16(page + 2);
    h.root = get32(page + 4);
    h.free_list = get32(page + 8);
    h.item_size = get16(page + 12);
    h.key_size = get16(page + 14);
    h.key_decimals = get16(page + 16);
    h.max_items = get16(page + 18);
    h.half_page = get16(page + 20);
    const char* expr = reinterpret_cast<const char*>(page + 22);
    // strnlen keeps the read inside the 256-byte field even when no zero byte ends it.
    h.expression.assign(expr, strnlen(expr, kExpressionSize));
    h.unique = page[278] != 0;

    // The key size is checked first because the item size and page capacity tests below build on
    // it.
    if (h.key_size < 1 || h.key_size > kMaxKeySize) throw corrupted("key size");
    if (h.item_size != h.key_size + 8) throw corrupted("item size");
    // The page must hold the offset table and max + 1 items.
    if (h.max_items < 2 || 2 + 2 * (h.max_items + 1) + (h.max_items + 1) * h.item_size > int(kPageSize))
        throw corrupted("items per page");
    if (h.half_page < 1 || h.half_page > h.max_items) throw corrupted("half page");
    if (!valid_page_offset(h.root, file_size)) throw corrupted("root offset");
    // Zero means an empty free list; otherwise only the offset of its first page is checked here.
    if (h.free_list != 0 && !valid_page_offset(h.free_list, file_size)) throw corrupted("free list");
    if (h.expression.empty()) throw corrupted("key expression");
    return h;
}

namespace {

// Whether item a comes strictly before item b in (key, record number) order.
// Keys are compared eight bytes at a time; only a word that differs is
// turned into big-endian order.
inline bool item_before(const std::uint8_t* a, const std::uint8_t* b, int ks) {
    const std::uint8_t* ka = a + 8;
    const std::uint8_t* kb = b + 8;
    if (ks >= 8) {
        int i = 0;
        for (; i + 8 <= ks; i += 8) {
            std::uint64_t x, y;
            std::memcpy(&x, ka + i, 8);
            std::memcpy(&y, kb + i, 8);
            if (x != y) return load_be64(ka + i) < load_be64(kb + i);
        }
        // With ks = 10 the loop compares bytes 0 to 7 and this compares bytes 2 to 9, of which 2
        // to 7 are already known equal.
        if (i < ks) {
            const std::uint64_t x = load_be64(ka + ks - 8), y = load_be64(kb + ks - 8);
            if (x != y) return x < y;
        }
    } else {
        // A short key: the eight bytes ending with it, the bytes before it
        // (the record number's) masked off.
        const std::uint64_t mask = (std::uint64_t(1) << (8 * ks)) - 1;
        // Starting before the key stays inside the item, since 8 bytes of child and record number
        // precede it: with ks = 3 the load covers item bytes 3 to 10 and the mask keeps the last
        // three.
        const std::uint64_t x = load_be64(ka + ks - 8) & mask, y = load_be64(kb + ks - 8) & mask;
        if (x != y) return x < y;
    }
    // Two items with the same key and record number give false both ways, so check_page rejects
    // such a duplicate.
    return get32(a + 4) < get32(b + 4);
}

}  // namespace

void check_page(const std::uint8_t* page, const Layout& l, std::uint64_t file_size) {
    const int n = get16(page);
    // This bound also keeps table index n, the child-only slot, inside the offset table.
    if (n > l.max_items) throw corrupted("item count");
    const int hi = int(kPageSize) - l.item_size;
    // Without this test the unsigned span below would wrap to a huge value and let every offset
    // pass.
    if (hi < l.table_end()) throw corrupted("items per page");
    const unsigned lo = unsigned(l.table_end());
    const unsigned span = unsigned(hi) - lo;  // offsets lo .. hi
    // One pass over the n + 1 offsets (the last item carries only a child):
    // each in range, child pointers all zero (a leaf) or all inside the
    // file, keys strictly ascending. Leaves and interior pages have a loop
    // each, so the per-item work has no test of the page kind.
    const std::uint8_t* table = page + 2;
    unsigned off = get16(table);
    // An offset below lo wraps to a large unsigned number, so one comparison catches both ends.
    // For key size 10, lo is 104, hi is 1006 and span 902; offset 50 wraps and fails.
    if (off - lo > span) throw corrupted("item offset");
    const std::uint8_t* prev = page + off;
    const int ks = l.key_size;
    // The first child decides the page kind, and every other child must then agree with it. On a
    // page with no items, slot 0 is itself the child-only slot.
    if (get32(prev) == 0) {
        std::uint32_t children = 0;  // of a leaf: all must be zero
        for (int i = 1; i < n; ++i) {
            off = get16(table + 2 * i);
            if (off - lo > span) throw corrupted("item offset");
            const std::uint8_t* item = page + off;
            children |= get32(item);
            if (!item_before(prev, item, ks)) throw corrupted("key order");
            prev = item;
        }
        // Slot n has no key, so only its offset and child are checked; when n is 0 this slot was
        // already checked above.
        if (n > 0) {
            off = get16(table + 2 * n);
            if (off - lo > span) throw corrupted("item offset");
            children |= get32(page + off);
        }
        if (children) throw corrupted("child offset");
        return;
    }
    if (!valid_page_offset(get32(prev), file_size)) throw corrupted("child offset");
    for (int i = 1; i <= n; ++i) {
        off = get16(table + 2 * i);
        if (off - lo > span) throw corrupted("item offset");
        const std::uint8_t* item = page + off;
        if (!valid_page_offset(get32(item), file_size)) throw corrupted("child offset");
        // The last slot is excluded because its key bytes mean nothing.
        if (i < n && !item_before(prev, item, ks)) throw corrupted("key order");
        prev = item;
    }
}

// Children are left alone: the caller must also add one to keep child at count + 1 entries. An i
// equal to count() appends. The key must not point into this node's own keys, as the vector may
// move them while inserting.
void Node::insert_item(int i, const std::uint8_t* key, std::uint32_t rec, int key_size) {
    recno.insert(recno.begin() + i, rec);
    keys.insert(keys.begin() + std::ptrdiff_t(i) * key_size, key, key + key_size);
}

// As with insertion, the matching child entry is the caller's to remove.
void Node::erase_item(int i, int key_size) {
    recno.erase(recno.begin() + i);
    auto at = keys.begin() + std::ptrdiff_t(i) * key_size;
    keys.erase(at, at + key_size);
}

// The page must have passed check_page with the same layout, since count and offsets are used here
// as they stand.
Node decode_node(const std::uint8_t* page, const Layout& l) {
    PageView v(page, l);
    Node node;
    int n = v.count();
    node.child.resize(std::size_t(n) + 1);
    node.recno.resize(std::size_t(n));
    node.keys.resize(std::size_t(n) * l.key_size);
    for (int i = 0; i < n; ++i) {
        node.child[std::size_t(i)] = v.child(i);
        node.recno[std::size_t(i)] = v.recno(i);
        std::memcpy(node.keys.data() + std::size_t(i) * l.key_size, v.key(i), std::size_t(l.key_size));
    }
    node.child[std::size_t(n)] = v.child(n);
    return node;
}

void encode_node(const Node& node, const Layout& l, std::uint8_t* page) {
    const int n = node.count();
    // Refused before the page is touched. A leaf needs its count + 1 zero children too, so a node
    // with an empty child vector does not pass.
    if (n > l.max_items || node.child.size() != std::size_t(n) + 1) throw corrupted("page overflow");
    std::memset(page, 0, kPageSize);
    put16(page, std::uint16_t(n));
    // Unused slots get their offsets as well. For key size 10 they run 104, 122 and so on up to
    // 1004, whose item ends at 1022.
    for (int i = 0; i <= l.max_items; ++i)
        put16(page + 2 + 2 * i, std::uint16_t(l.table_end() + i * l.item_size));
    for (int i = 0; i < n; ++i) {
        std::uint8_t* item = page + l.table_end() + i * l.item_size;
        put32(item, node.child[std::size_t(i)]);
        put32(item + 4, node.recno[std::size_t(i)]);
        std::memcpy(item + 8, node.key(i, l.key_size), std::size_t(l.key_size));
    }
    put32(page + l.table_end() + n * l.item_size, node.child[std::size_t(n)]);
}

// ---- keys ------------------------------------------------------------------

namespace {

Error key_error(const char* message) {
    Error e(ErrorClass::Expression, message);
    e.in("in index key, INDEX");
    return e;
}

}  // namespace

// The first value fixes the width for the whole file, so encode_key later cuts longer texts to it.
// An empty text gives size 0 and fails the range test at the end. The code page stays unset for
// the caller to fill in.
KeySpec key_spec_for(const Value& v) {
    KeySpec s;
    switch (v.type()) {
        case Type::C:
            s.type = 'C';
            s.size = int(v.text().size());
            break;
        case Type::N:
            s.type = 'N';
            s.decimals = v.decimals() > 0 ? v.decimals() : 0;
            // Without a length of its own, a number gets ten places before the point: 2 decimals
            // make 10 + 1 + 2 = 13.
            s.size = v.length() > 0 ? v.length() : (s.decimals > 0 ? 11 + s.decimals : 10);
            break;
        case Type::D:
            s.type = 'D';
            s.size = 8;
            break;
        default:
            throw key_error("type mismatch");
    }
    if (s.size < 1 || s.size > kMaxKeySize) throw key_error("expression error");
    return s;
}

// The header does not record the value type, so the caller supplies it.
KeySpec key_spec_of(const Header& h, char value_type) {
    KeySpec s;
    s.type = value_type;
    s.size = h.key_size;
    s.decimals = value_type == 'N' ? h.key_decimals : 0;
    return s;
}

namespace {

// The text form written straight into out (size bytes). Most numbers take
// the integer path; the rest go through format_number, whose result it
// equals.
void numeric_key_into(double v, int size, int decimals, char* out) {
    if (std::isfinite(v) && decimals >= 0 && decimals <= 9) {
        double k = round_half_away_units(v, decimals);
        // Below 1e15 a double holds whole numbers exactly, so the digits taken from the integer
        // are exact.
        if (std::fabs(k) < 1e15) {
            // The sign comes from the rounded number, so a small negative that rounds to zero gets
            // the key of zero.
            const bool negative = k < 0;
            std::uint64_t n = std::uint64_t(std::fabs(k));
            char digits[40];
            int len = 0;
            // Digits are collected last one first. With 2 decimals, k = 5 yields 5, 0, the point
            // and 0, which reads 0.05 once reversed.
            for (int i = 0; i < decimals; ++i, n /= 10) digits[len++] = char('0' + n % 10);
            if (decimals > 0) digits[len++] = '.';
            do {
                digits[len++] = char('0' + n % 10);
                n /= 10;
            } while (n != 0);
            // The sign takes a place in the width although it is never stored; a number too wide
            // with it goes to the general path below.
            if (len + (negative ? 1 : 0) <= size) {
                std::memset(out, '0', std::size_t(size));
                for (int i = 0; i < len; ++i) out[size - 1 - i] = digits[i];
                // Digits 0 to 9 become 0x2C down to 0x23, all below '0', so negatives sort before
                // positives and larger magnitudes come first. The padding zeros must change too:
                // -12.5 with size 8 and 2 decimals is laid out as 00012.50 and stored as ,,,+*.',
                if (negative)
                    for (int i = 0; i < size; ++i)
                        if (out[i] >= '0' && out[i] <= '9') out[i] = char(0x2C - (out[i] - '0'));
                return;
            }
        }
    }
    std::string s = format_number(v, size, decimals);
    bool negative = false;
    for (char& c : s) {
        if (c == ' ') {
            c = '0';
        } else if (c == '-') {
            c = '0';
            negative = true;
        }
    }
    // A second pass is needed because the minus sign may follow padding, whose zeros must be
    // complemented as well.
    if (negative) {
        for (char& c : s)
            if (c >= '0' && c <= '9') c = char(0x2C - (c - '0'));
    }
    std::memset(out, '0', std::size_t(size));
    std::memcpy(out, s.data(), std::min(s.size(), std::size_t(size)));
}

}  // namespace

std::string numeric_key(double v, int size, int decimals) {
    std::string s(std::size_t(size), '0');
    numeric_key_into(v, size, decimals, s.data());
    return s;
}

void encode_key(const KeySpec& spec, const Value& v, std::uint8_t* out) {
    const std::size_t size = std::size_t(spec.size);
    switch (spec.type) {
        case 'C': {
            if (!v.is_text()) throw key_error("type mismatch");
            const std::string& t = v.text();
            std::size_t n = std::min(size, t.size());
            std::memcpy(out, t.data(), n);
            // Conversion comes after cutting, in place and over the n text bytes only; the blanks
            // are added afterwards and stay plain 0x20.
            if (spec.code_page) convert_bytes(spec.code_page->from437, reinterpret_cast<char*>(out), n);
            std::memset(out + n, ' ', size - n);
            return;
        }
        case 'N': {
            if (v.type() != Type::N) throw key_error("type mismatch");
            numeric_key_into(v.number_value(), spec.size, spec.decimals, reinterpret_cast<char*>(out));
            return;
        }
        case 'D': {
            if (v.type() != Type::D) throw key_error("type mismatch");
            std::string s = date_to_dtos(v.julian());
            // The size may come from an existing header and differ from 8, so the date text is
            // blank-padded or cut like a character key.
            std::memset(out, ' ', size);
            std::memcpy(out, s.data(), std::min(size, s.size()));
            return;
        }
        default:
            throw key_error("type mismatch");
    }
}

std::string encode_key(const KeySpec& spec, const Value& v) {
    std::string out(std::size_t(spec.size), ' ');
    encode_key(spec, v, reinterpret_cast<std::uint8_t*>(out.data()));
    return out;
}

}  // namespace xb::ntx
