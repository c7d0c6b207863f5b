// A small Environment for tests, benchmarks and the fuzz target: work areas
// that are plain record buffers laid out like table records (deletion flag
// at byte 0, then the fields), memory variables and the standard functions.
#pragma once

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "runtime/expr/environment.h"
#include "runtime/expr/functions.h"
#include "runtime/value/cp437.h"
#include "runtime/value/memvars.h"
#include "runtime/value/settings.h"

namespace xb::testing {

struct FieldDef {
    std::string name;
    char type;
    int length;
    int decimals = 0;
};

// The offsets run parallel to the fields and the record is sized from their lengths, so the field
// list must stay as it was built.
class TestArea {
public:
    TestArea(int number, std::string alias, std::vector<FieldDef> fields)
        : number(number), alias(std::move(alias)), fields(std::move(fields)) {
        // Counting starts at 1 to leave byte 0 for the deletion flag. Fields of length 5 and 3 get
        // offsets 1 and 6, and the record is 9 bytes long.
        int offset = 1;
        // The parameter of the same name has been moved from by now, so the loop has to name the
        // member.
        for (auto& f : this->fields) {
            offsets.push_back(offset);
            offset += f.length;
        }
        record.assign(static_cast<std::size_t>(offset), ' ');
    }
    // The comparison is exact. find_field() upper-cases the name before it asks, so fields must be
    // defined in upper case to be found that way.
    int index_of(std::string_view name) const {
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i].name == name) return static_cast<int>(i);
        return -1;
    }
    // Stores the field's bytes as a table would: C left-aligned, N
    // right-aligned, D as YYYYMMDD, L as one byte. Memo fields keep their
    // text aside.
    void set(std::string_view name, std::string_view bytes) {
        int i = index_of(name);
        const FieldDef& f = fields[static_cast<std::size_t>(i)];
        if (f.type == 'M') {
            memos[static_cast<std::size_t>(i)] = std::string(bytes);
            return;
        }
        // The cell starts out blank, so a shorter value leaves nothing of the old one behind; a
        // longer value loses its tail. "42" in an N field of length 5 becomes three blanks and 42.
        std::string cell(static_cast<std::size_t>(f.length), ' ');
        std::size_t n = bytes.size() < cell.size() ? bytes.size() : cell.size();
        if (f.type == 'N')
            std::memcpy(cell.data() + cell.size() - n, bytes.data(), n);
        else
            std::memcpy(cell.data(), bytes.data(), n);
        // Exactly as many bytes go in as come out, which keeps the offsets of the later fields
        // valid.
        record.replace(static_cast<std::size_t>(offsets[static_cast<std::size_t>(i)]), cell.size(), cell);
    }

    int number;
    std::string alias;
    std::vector<FieldDef> fields;
    std::vector<int> offsets;
    std::string record;
    // Keyed by field index; a memo that was never set reads as empty text.
    std::map<std::size_t, std::string> memos;
};

class TestEnvironment : public Environment {
public:
    // Date format and century are fixed here so that expected texts do not hang on the defaults of
    // Settings.
    TestEnvironment() {
        register_standard_functions(functions_);
        settings_.date_format = DateFormat::German;
        settings_.century = true;
    }

    // Areas are numbered from 1 in the order they are added, and area() relies on that. The
    // returned reference survives later additions because a deque does not move its elements when
    // it grows at the end.
    TestArea& add_area(std::string alias, std::vector<FieldDef> fields) {
        areas.emplace_back(static_cast<int>(areas.size()) + 1, std::move(alias), std::move(fields));
        return areas.back();
    }
    TestArea& area(int n) { return areas[static_cast<std::size_t>(n - 1)]; }

    Settings& settings() override { return settings_; }
    FunctionTable& functions() override { return functions_; }

    std::optional<FieldRef> find_field(std::string_view alias, std::string_view name) override {
        // A lookup under the alias M finds no field, even if an area bore that alias.
        if (alias == "M") return std::nullopt;
        TestArea* a = nullptr;
        if (alias.empty()) {
            // Covers an environment without areas, where current is already 1.
            if (current < 1 || current > static_cast<int>(areas.size())) return std::nullopt;
            a = &area(current);
        } else {
            // Only the area's own alias is folded, so the caller must pass the alias in upper
            // case. The loop does not stop at a match: of two areas with the same alias the later
            // one wins.
            for (auto& x : areas)
                if (upper(x.alias) == alias) a = &x;
        }
        if (!a) return std::nullopt;
        int i = a->index_of(upper(name));
        if (i < 0) return std::nullopt;
        const FieldDef& f = a->fields[static_cast<std::size_t>(i)];
        return FieldRef{a->number, i, f.type, a->offsets[static_cast<std::size_t>(i)], f.length, f.decimals};
    }
    bool alias_exists(std::string_view alias) override {
        for (auto& x : areas)
            if (upper(x.alias) == alias) return true;
        return false;
    }
    // Points into the area's own buffer with the flag byte first, so the offset in a FieldRef
    // applies to it directly.
    const char* record_bytes(int n) override { return area(n).record.data(); }
    std::string memo_text(const FieldRef& f) override {
        auto& m = area(f.area).memos;
        auto it = m.find(static_cast<std::size_t>(f.index));
        return it == m.end() ? std::string() : it->second;
    }
    Value* find_memvar(std::string_view name) override { return memvars.find(name); }
    void set_memvar(std::string_view name, Value v) override { memvars.assign(name, std::move(v)); }

    static std::string upper(std::string_view s) {
        std::string out(s);
        for (char& c : out) c = cp437_upper(c);
        return out;
    }

    std::deque<TestArea> areas;
    int current = 1;
    Memvars memvars;

private:
    Settings settings_;
    FunctionTable functions_;
};

}  // namespace xb::testing
