// The commands that run over a scope: COUNT, SUM, LOCATE, REPLACE, COPY TO,
// APPEND FROM, SORT TO and their kin.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <numeric>

#include "runtime/db/dbf_table.h"
#include "runtime/db/field_codec.h"
#include "runtime/db/scan.h"
#include "runtime/db/workspace.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && s[a] == ' ') ++a;
    while (b > a && s[b - 1] == ' ') --b;
    return std::string(s.substr(a, b - a));
}

// Field subset of a table: indexes into its structure, in the order given.
std::vector<int> pick_fields(const WorkArea& a, const std::vector<std::string>& names) {
    std::vector<int> out;
    if (names.empty()) {
        out.resize(static_cast<std::size_t>(a.field_count()));
        std::iota(out.begin(), out.end(), 0);
        return out;
    }
    for (const auto& n : names) {
        int i = a.field_index(n);
        if (i < 0) {
            Error e(ErrorClass::Undefined, "undefined identifier");
            e.name = cp437_upper_text(trim(n));
            e.alias = a.alias();
            throw e;
        }
        out.push_back(i);
    }
    return out;
}

}  // namespace

long WorkArea::count(const Scope& scope) {
    return scan(scope, [] {});
}

std::vector<Value> WorkArea::sum(const std::vector<std::string>& exprs, const Scope& scope, long* counted) {
    require_table();
    std::vector<Expression> compiled;
    for (const auto& t : exprs) compiled.push_back(detail::compile_cond(ws_, number_, t, "in SUM"));
    std::vector<double> totals(exprs.size(), 0);
    std::vector<int> decimals(exprs.size(), 0);
    Environment& env = ws_.env();
    // A plain numeric field is read straight from the record bytes, as its
    // eval() would read it, without building a Value per record.
    std::vector<const FieldRef*> fields;
    for (const auto& c : compiled) fields.push_back(c.numeric_field());
    auto add_field = [&](std::size_t i, const char* rec) {
        const FieldRef& f = *fields[i];
        totals[i] += number_from_field(rec ? rec + f.offset : nullptr, f.length, f.decimals);
        decimals[i] = std::max(decimals[i], f.decimals);
    };
    // Fields of this table alone are added page by page from the cached
    // records, in the same order, so the totals are the same doubles.
    long n = 0;
    const bool own = std::all_of(fields.begin(), fields.end(), [&](const FieldRef* f) { return f && f->area == number_; });
    if (!own || !scan_bytes(scope, n, [&](const char* rec) {
            for (std::size_t i = 0; i < fields.size(); ++i) add_field(i, rec);
        }))
        n = scan(scope, [&] {
            for (std::size_t i = 0; i < compiled.size(); ++i) {
                if (fields[i]) {
                    add_field(i, env.record_bytes(fields[i]->area));
                    continue;
                }
                Value v = compiled[i].eval(env);
                if (v.type() != Type::N) throw Error(ErrorClass::Expression, "type mismatch").in("in SUM");
                totals[i] += v.number_value();
                decimals[i] = std::max(decimals[i], v.decimals());
            }
        });
    if (counted) *counted = n;
    std::vector<Value> out;
    for (std::size_t i = 0; i < totals.size(); ++i)
        out.push_back(Value::number(round_half_away(totals[i], decimals[i]), -1, decimals[i]));
    return out;
}

std::vector<Value> WorkArea::average(const std::vector<std::string>& exprs, const Scope& scope) {
    long n = 0;
    std::vector<Value> sums = sum(exprs, scope, &n);
    std::vector<Value> out;
    int dec = ws_.settings().decimals;
    for (const auto& s : sums) out.push_back(Value::number(n ? s.number_value() / static_cast<double>(n) : 0.0, -1, dec));
    return out;
}

void WorkArea::compile_locate(const std::string& for_text, const std::string& while_text) {
    std::vector<int> seen;
    std::vector<int>* saved = ws_.resolved_areas_;
    ws_.resolved_areas_ = &seen;
    Expression f, w;
    try {
        f = detail::compile_cond(ws_, number_, for_text, "in LOCATE");
        w = detail::compile_cond(ws_, number_, while_text, "in LOCATE");
    } catch (...) {
        ws_.resolved_areas_ = saved;
        throw;
    }
    ws_.resolved_areas_ = saved;
    locate_for_ = std::move(f);
    locate_while_ = std::move(w);
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    locate_deps_.clear();
    for (int a : seen)
        if (a != number_) locate_deps_.emplace_back(a, ws_.generation(a));
}

bool WorkArea::locate(const Scope& scope) {
    require_table();
    compile_locate(scope.for_condition, scope.while_condition);
    locate_active_ = true;
    detail::Selected sel(ws_, number_);
    Environment& env = ws_.env();
    if (scope.kind == Scope::Kind::Record) {
        go_to(static_cast<std::uint32_t>(std::max<long>(scope.count, 0)));
        found_ = !eof_ && (locate_for_.empty() || locate_for_.eval_logical(env));
        return found_;
    }
    if (scope.kind == Scope::Kind::All) go_top();
    long visited = 0;
    while (!eof_) {
        if (scope.kind == Scope::Kind::Next && visited >= scope.count) break;
        if (!locate_while_.empty() && !locate_while_.eval_logical(env)) break;
        ++visited;
        if (locate_for_.empty() || locate_for_.eval_logical(env)) {
            found_ = true;
            return true;
        }
        skip(1);
    }
    found_ = false;
    return false;
}

bool WorkArea::continue_locate() {
    require_table();
    if (!locate_active_) {
        found_ = false;
        return false;
    }
    // Another area the conditions name holds another table since LOCATE:
    // resolve their fields again (or fail with a clear error).
    for (const auto& d : locate_deps_)
        if (ws_.generation(d.first) != d.second) {
            compile_locate(locate_for_.text(), locate_while_.text());
            break;
        }
    detail::Selected sel(ws_, number_);
    Environment& env = ws_.env();
    if (!eof_) skip(1);
    while (!eof_) {
        if (!locate_while_.empty() && !locate_while_.eval_logical(env)) break;
        if (locate_for_.empty() || locate_for_.eval_logical(env)) {
            found_ = true;
            return true;
        }
        skip(1);
    }
    found_ = false;
    return false;
}

long WorkArea::replace(const std::vector<std::pair<std::string, std::string>>& assignments, const Scope& scope) {
    require_writable();
    struct Target {
        WorkArea* area;
        int field;
        Expression value;
    };
    std::vector<Target> targets;
    for (const auto& [name, expr] : assignments) {
        std::string n = trim(name);
        WorkArea* area = this;
        auto arrow = n.find("->");
        if (arrow != std::string::npos) {
            std::string alias = trim(n.substr(0, arrow));
            int a = ws_.area_of(alias);
            if (!a) {
                Error e(ErrorClass::Misc, "alias not found");
                e.alias = cp437_upper_text(alias);
                throw e;
            }
            area = &ws_.area(a);
            n = trim(n.substr(arrow + 2));
        }
        int f = area->field_index(n);
        if (f < 0) {
            Error e(ErrorClass::Undefined, "undefined identifier");
            e.name = cp437_upper_text(n);
            e.alias = area->alias();
            throw e;
        }
        area->require_writable();
        targets.push_back({area, f, detail::compile_cond(ws_, number_, expr, "in REPLACE")});
    }
    Environment& env = ws_.env();
    return scan(scope, [&] {
        for (auto& t : targets) {
            Value v = t.value.eval(env);
            t.area->put(t.field, v);
        }
    });
}

long WorkArea::delete_records(const Scope& scope) {
    require_writable();
    return scan(scope, [&] { delete_record(); });
}

long WorkArea::recall_records(const Scope& scope) {
    require_writable();
    return scan(scope, [&] { recall_record(); });
}

// ---- copies -------------------------------------------------------------------------

namespace {

void refuse_open_target(Workspace& ws, const std::string& host) {
    for (int i = 1; i <= Workspace::kAreas; ++i) {
        WorkArea& a = ws.area(i);
        if (a.used() && a.host_path() == host) throw db_error("file in use", host);
    }
}

std::vector<FieldInfo> subset(const std::vector<FieldInfo>& all, const std::vector<int>& pick) {
    std::vector<FieldInfo> out;
    for (int i : pick) out.push_back(all[static_cast<std::size_t>(i)]);
    return out;
}

}  // namespace

long WorkArea::copy_to(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields) {
    require_table();
    std::string host = ws_.table_path(dos_path);
    refuse_open_target(ws_, host);
    std::vector<int> pick = pick_fields(*this, fields);
    std::vector<FieldInfo> all = table_->fields();
    TableWriter w(host, subset(all, pick), table_->code_page());
    std::string out(w.record_length(), ' ');
    bool whole = pick.size() == all.size() && w.record_length() == table_->record_length();
    for (std::size_t k = 0; whole && k < pick.size(); ++k)
        whole = pick[k] == static_cast<int>(k) && all[k].type != 'M';
    long n = scan(scope, [&] {
        const char* rec = record();
        if (whole) {  // same layout, no memo texts: the record as it stands
            w.add(rec);
            return;
        }
        out[0] = rec[0];
        for (std::size_t k = 0; k < pick.size(); ++k) {
            const FieldInfo& src = all[static_cast<std::size_t>(pick[k])];
            const FieldInfo& dst = w.fields()[k];
            if (src.type == 'M') {
                std::string ref = w.put_memo(table_->memo_text(rec, pick[k]));
                std::memcpy(out.data() + dst.offset, ref.data(), 10);
                rec = record();
            } else {
                std::memcpy(out.data() + dst.offset, rec + src.offset, static_cast<std::size_t>(src.length));
            }
        }
        w.add(out.data());
    });
    w.commit();
    return n;
}

long WorkArea::copy_to_sdf(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields) {
    require_table();
    std::string host = ws_.table_path(dos_path, ".TXT");
    std::vector<int> pick = pick_fields(*this, fields);
    std::string tmp = host_temp_beside(host);
    File f = File::create(tmp);
    std::string buf, line;
    std::uint64_t at = 0;
    // The text file's code page: lines go out as CP437 text converted to it.
    const TextCodePage text_cp = ws_.settings().text_code_page;
    const bool raw = !table_->converts() && text_cp == TextCodePage{};
    try {
        long n = scan(scope, [&] {
            const char* rec = record();
            line.clear();
            for (int i : pick) {
                const FieldInfo& fi = table_->fields()[static_cast<std::size_t>(i)];
                if (fi.type == 'M') continue;  // memo texts have no fixed width
                line.append(rec + fi.offset, static_cast<std::size_t>(fi.length));
            }
            if (raw) {
                buf += line;
            } else {
                convert_bytes(table_->code_page_tables().to437, line.data(), line.size());
                buf += text_to_file(line, text_cp);
            }
            buf += "\r\n";
            if (buf.size() > (1u << 18)) {
                f.write_at(at, buf.data(), buf.size());
                at += buf.size();
                buf.clear();
            }
        });
        buf += '\x1A';
        f.write_at(at, buf.data(), buf.size());
        f.sync();
        f.close();
        host_rename(tmp, host);
        host_sync_dir(host);
        return n;
    } catch (...) {
        f.close();
        host_remove(tmp);
        throw;
    }
}

void WorkArea::copy_structure(std::string_view dos_path, const std::vector<std::string>& fields) {
    require_table();
    std::string host = ws_.table_path(dos_path);
    refuse_open_target(ws_, host);
    std::vector<int> pick = pick_fields(*this, fields);
    TableWriter w(host, subset(table_->fields(), pick), table_->code_page());
    w.commit();
}

void WorkArea::copy_structure_extended(std::string_view dos_path) {
    require_table();
    std::string host = ws_.table_path(dos_path);
    refuse_open_target(ws_, host);
    TableWriter w(host,
                  {{"FIELD_NAME", 'C', 10, 0, 0},
                   {"FIELD_TYPE", 'C', 1, 0, 0},
                   {"FIELD_LEN", 'N', 3, 0, 0},
                   {"FIELD_DEC", 'N', 3, 0, 0}},
                  table_->code_page());
    for (const auto& f : table_->fields()) {
        std::string rec(w.record_length(), ' ');
        std::string name = f.name;
        name.resize(10, ' ');
        std::memcpy(&rec[1], name.data(), 10);
        rec[11] = f.type;
        std::string len = format_number(f.length, 3, 0), dec = format_number(f.decimals, 3, 0);
        std::memcpy(&rec[12], len.data(), 3);
        std::memcpy(&rec[15], dec.data(), 3);
        w.add(rec.data());
    }
    w.commit();
}

// ---- APPEND FROM --------------------------------------------------------------------

namespace {

// A value converted to a field's type the way APPEND FROM does it.
Value convert_for(const FieldInfo& f, const Value& v, Settings& settings) {
    (void)settings;
    char want = f.type == 'M' ? 'C' : f.type;
    Type t = v.type();
    if ((want == 'C' && v.is_text()) || (want == 'N' && t == Type::N) || (want == 'D' && t == Type::D) ||
        (want == 'L' && t == Type::L))
        return v;
    switch (want) {
        case 'C':
            if (t == Type::N) return Value::chr(trim(format_number(v.number_value(), v.length(), v.decimals())));
            if (t == Type::D) return Value::chr(date_to_dtos(v.julian()));
            if (t == Type::L) return Value::chr(v.logical_value() ? "T" : "F");
            return Value::chr("");
        case 'N':
            if (v.is_text()) {
                std::string s = trim(v.text());
                return Value::number(s.empty() ? 0.0 : std::strtod(s.c_str(), nullptr), f.length, f.decimals);
            }
            return Value::number(0, f.length, f.decimals);
        case 'D':
            if (v.is_text()) return Value::date(date_from_dtos(trim(v.text())));
            return Value::date(0);
        case 'L':
            if (v.is_text() && !v.text().empty()) {
                char c = v.text()[0];
                return Value::logical(c == 'T' || c == 't' || c == 'Y' || c == 'y');
            }
            return Value::logical(false);
    }
    return v;
}

}  // namespace

long WorkArea::append_from(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields) {
    require_writable();
    std::string host = ws_.table_path(dos_path);
    if (host == host_path_) throw db_error("file in use", host);
    int scratch = 0;
    for (int i = Workspace::kFirstScratch; i <= Workspace::kLastScratch; ++i)
        if (!ws_.area(i).used()) {
            scratch = i;
            break;
        }
    if (!scratch) throw Error(ErrorClass::Misc, "no free work area");
    WorkArea& src = ws_.area(scratch);
    // A table this program holds open in another area is already under our
    // own lock, and flock would refuse a second lock on a new descriptor:
    // flush that area and read the file through an unlocked read-only
    // descriptor instead. Any other table is opened shared, so that a table
    // another process holds exclusively is refused like any other lock.
    WorkArea* holder = nullptr;
    for (int i = 1; i <= Workspace::kAreas && !holder; ++i)
        if (i != number_ && ws_.area(i).used() && ws_.area(i).host_path() == host) holder = &ws_.area(i);
    if (holder) {
        holder->flush();
        src.close();
        src.table_ = DbfTable::open(File::open(host, OpenMode::Read), false, ws_.settings().table_code_page);
        src.host_path_ = host;
        src.shared_ = true;
        src.phantom_.assign(src.table_->record_length(), ' ');
        ws_.table_bound(scratch);
        src.go_top();
    } else {
        detail::Selected sel(ws_, scratch);
        bool opened = false;
        try {
            opened = src.use(std::string(dos_path), UseMode::Shared);
        } catch (const Error& e) {
            // A table of the same name from another directory is open:
            // the source goes by a scratch alias instead.
            if (e.message != "alias already in use") throw;
            opened = src.use(std::string(dos_path), UseMode::Shared, "_APPEND" + std::to_string(scratch));
        }
        if (!opened) throw db_error("open error", host);
    }
    struct Closer {
        WorkArea& a;
        ~Closer() {
            try {
                a.close();
            } catch (...) {
                // Read-only source: nothing to lose.
            }
        }
    } closer{src};
    struct Map {
        int from, to;
    };
    std::vector<Map> map;
    std::vector<int> targets = pick_fields(*this, fields);
    for (int t : targets) {
        int s = src.field_index(table_->fields()[static_cast<std::size_t>(t)].name);
        if (s >= 0) map.push_back({s, t});
    }
    Settings& settings = ws_.settings();
    // From a table of another code page the texts go by character: what
    // this table's code page has stays itself, anything else becomes its
    // nearest equivalent here or '?' (not the byte the one-to-one reading
    // of the source gives it).
    const bool recode = src.code_page() != code_page();
    std::array<unsigned char, 256> across{};
    if (recode) {
        const auto by_char = recode_table(src.code_page(), code_page());
        const CodePageTables& from = code_page_tables(src.code_page());
        const CodePageTables& to = code_page_tables(code_page());
        for (int b = 0; b < 256; ++b) across[static_cast<std::size_t>(b)] = to.to437[by_char[from.from437[b]]];
    }
    return src.scan(scope, [&] {
        std::vector<Value> values;
        values.reserve(map.size());
        for (const auto& m : map) {
            values.push_back(src.get(m.from));
            if (recode && values.back().is_text())
                convert_bytes(across, values.back().text().data(), values.back().text().size());
        }
        bool was_deleted = src.deleted();
        append_blank();
        for (std::size_t k = 0; k < map.size(); ++k) {
            const FieldInfo& f = table_->fields()[static_cast<std::size_t>(map[k].to)];
            put(map[k].to, convert_for(f, values[k], settings));
        }
        if (was_deleted) delete_record();
    });
}

long WorkArea::append_from_sdf(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields) {
    require_writable();
    std::string host = ws_.table_path(dos_path, ".TXT");
    File f = File::open(host, OpenMode::Read);
    std::vector<int> pick = pick_fields(*this, fields);
    Expression for_cond = detail::compile_cond(ws_, number_, scope.for_condition, "in FOR condition");
    Expression while_cond = detail::compile_cond(ws_, number_, scope.while_condition, "in WHILE condition");
    detail::Selected sel(ws_, number_);
    Environment& env = ws_.env();
    long limit = scope.kind == Scope::Kind::Next ? scope.count : -1;
    long added = 0, lines = 0;
    std::string buf(1 << 16, '\0');
    std::string line;
    std::uint64_t pos = 0;
    bool end = false;
    const TextCodePage text_cp = ws_.settings().text_code_page;
    // Columns count characters of the line as program text. A text code
    // page of one byte a character keeps the line's bytes as they are: a
    // character column goes straight from the text's code page to the
    // table's through one map; the direct writes of the other types read
    // only bytes below 0x80, the same in every code page, and a column
    // left to put() is converted to program text first.
    const CodePageTables& text_tables = code_page_tables(text_cp.cp);
    const bool by_byte = !text_cp.utf8;
    const bool text_recodes = by_byte && !text_tables.identity();
    const bool to_table = text_recodes || table_->converts();
    std::array<unsigned char, 256> column_map{};
    for (int b = 0; b < 256; ++b) {
        const unsigned char c = text_recodes ? text_tables.to437[static_cast<std::size_t>(b)] : static_cast<unsigned char>(b);
        column_map[static_cast<std::size_t>(b)] = table_->code_page_tables().from437[c];
    }
    std::string decoded, column;
    auto take_line = [&](std::string_view file_line) {
        if (limit >= 0 && lines >= limit) {
            end = true;
            return;
        }
        if (!by_byte) decoded = text_from_file(file_line, text_cp);
        const std::string_view l = by_byte ? file_line : std::string_view(decoded);
        ++lines;
        append_blank();
        // The record just appended, written in place as put() would write
        // it (an exclusive table without orders); null sends every column
        // through put().
        char* rec = !shared_ && orders_.empty() ? table_->hot_record(recno_) : nullptr;
        std::size_t at = 0;
        for (int i : pick) {
            const FieldInfo& fi = table_->fields()[static_cast<std::size_t>(i)];
            if (fi.type == 'M') continue;
            // Views into the line: no copy of a column unless a value needs it.
            const std::string_view part =
                at < l.size() ? l.substr(at, static_cast<std::size_t>(fi.length)) : std::string_view();
            at += static_cast<std::size_t>(fi.length);
            if (rec && fi.type == 'C') {
                // A blank column gives the blanks the field has already.
                char* out = rec + fi.offset;
                field_codec::encode_text(part, static_cast<std::size_t>(fi.length), out);
                if (to_table) convert_bytes(column_map, out, part.size());
                continue;
            }
            std::size_t a = 0, b = part.size();
            while (a < b && part[a] == ' ') ++a;
            while (b > a && part[b - 1] == ' ') --b;
            std::string_view t = part.substr(a, b - a);
            if (t.empty()) continue;  // an empty column leaves the field empty
            if (rec) {
                char* out = rec + fi.offset;
                bool done = true;
                switch (fi.type) {
                    case 'N': done = field_codec::sdf_number(part, t, fi.length, fi.decimals, out); break;
                    case 'D': field_codec::sdf_date(t, out); break;
                    case 'L': field_codec::sdf_logical(t, out); break;
                    default: done = false; break;
                }
                if (done) continue;
            }
            // The general path: the column's value, stored by put().
            std::string_view text = part;
            if (text_recodes) {
                column.assign(part);
                convert_bytes(text_tables.to437, column.data(), column.size());
                text = column;
                t = text.substr(a, b - a);
            }
            Value v;
            switch (fi.type) {
                case 'C': v = Value::chr(std::string(text)); break;
                case 'N': {
                    // strtod wants a terminated string; a column is short.
                    char num[64];
                    double d;
                    if (t.size() < sizeof num) {
                        std::memcpy(num, t.data(), t.size());
                        num[t.size()] = '\0';
                        d = std::strtod(num, nullptr);
                    } else {
                        d = std::strtod(std::string(t).c_str(), nullptr);
                    }
                    v = Value::number(d, fi.length, fi.decimals);
                    break;
                }
                case 'D': v = Value::date(date_from_dtos(t)); break;
                case 'L': v = Value::logical(logical_from_field(t[0])); break;
            }
            put(i, v);
            if (rec) rec = table_->hot_record(recno_);
        }
        if (!while_cond.empty() && !while_cond.eval_logical(env)) {
            drop_last_appended();
            end = true;
            return;
        }
        if (!for_cond.empty() && !for_cond.eval_logical(env)) {
            drop_last_appended();
            return;
        }
        ++added;
    };
    while (!end) {
        std::size_t n = f.read_at(pos, buf.data(), buf.size());
        if (n == 0) break;
        pos += n;
        // Whole runs up to the next line end or end mark at a time.
        std::size_t i = 0;
        while (i < n && !end) {
            const char* from = buf.data() + i;
            const char* nl = static_cast<const char*>(std::memchr(from, '\n', n - i));
            const std::size_t run = nl ? static_cast<std::size_t>(nl - from) : n - i;
            const char* mark = static_cast<const char*>(std::memchr(from, 0x1A, run));
            if (mark) {
                line.append(from, static_cast<std::size_t>(mark - from));
                end = true;
                break;
            }
            i += run;
            if (!nl) {
                line.append(from, run);
                break;
            }
            ++i;
            // A line within the buffer is taken where it stands; one begun
            // in the run before was collected in line.
            std::string_view whole(from, run);
            if (!line.empty()) {
                line.append(from, run);
                whole = line;
            }
            if (!whole.empty() && whole.back() == '\r') whole.remove_suffix(1);
            take_line(whole);
            line.clear();
        }
    }
    if (!end && !line.empty()) {
        if (line.back() == '\r') line.pop_back();
        take_line(line);
    } else if (end && !line.empty() && (limit < 0 || lines < limit)) {
        // Text before the end mark on the last line is a record too.
        if (line.back() == '\r') line.pop_back();
        end = false;
        take_line(line);
    }
    return added;
}

void WorkArea::drop_last_appended() {
    for (auto& o : orders_) o->before_change(recno_);
    table_->drop_last();
    // The order saw the record appended; rebuilding its view of the last
    // record is its job: tell it the record changed back to nothing.
    for (auto& o : orders_) o->rebuild();
    raw_move(0);
}

}  // namespace xb
