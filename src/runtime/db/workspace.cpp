/*
 * Runs a fixed set of numbered work areas, where an open table has its record pointer, filter,
 * relations and index orders. Moves go through raw_move(), which sets a record number without
 * reading bytes; commands such as go_top() and skip() then walk on while passes() refuses the
 * record and finish with sync_children(), which positions related areas. Names without an alias
 * resolve in the workspace's current area, so expressions are compiled and evaluated with the
 * owning area selected for that time. Compiled filters and relation keys note the generation of
 * other areas they read, and are compiled again once another table is bound there.
 */
#include "runtime/db/workspace.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/db/dbf_table.h"
#include "runtime/db/field_codec.h"
#include "runtime/db/scan.h"
#include "runtime/expr/functions.h"
#include "runtime/os/filesystem.h"
#include "runtime/value/calendar.h"
#include "runtime/value/cp437.h"

namespace xb {
namespace {

// Strips blanks and tabs at both ends. A text of nothing but blanks gives "": the first loop moves
// a up to b, and the second then stops at once.
std::string trim(std::string_view s) {
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return std::string(s.substr(a, b - a));
}

Error misc_error(std::string message, std::string context = "") {
    Error e(ErrorClass::Misc, std::move(message));
    e.context = std::move(context);
    return e;
}

}  // namespace

// ---- Workspace --------------------------------------------------------------------

Workspace::Workspace(FileSystem& fs) : fs_(fs) {
    // Area numbers start at 1 and the array at 0, so areas_[0] holds area 1. The same shift by one
    // recurs wherever a number indexes areas_, span_ or generation_.
    for (int i = 0; i < kAreas; ++i) areas_[static_cast<std::size_t>(i)] = std::make_unique<WorkArea>(*this, i + 1);
}

Workspace::~Workspace() {
    // Closed here while the whole array still exists, because WorkArea::close() visits the areas 1
    // to kAreas to drop relations into the closed one. When the areas are destroyed afterwards,
    // their own close() finds no table and returns at once.
    for (auto& a : areas_) {
        try {
            a->close();
        } catch (...) {
            // Closing at teardown cannot report; the files stay as last flushed.
        }
    }
}

Environment& Workspace::env() const {
    if (!env_) throw misc_error("no environment attached");
    return *env_;
}

WorkArea& Workspace::area(int n) {
    // 0 is refused here, although area_of() returns 0 for "not found": callers must test that
    // result before they come here.
    if (n < 1 || n > kAreas) throw misc_error("argument error", "area " + std::to_string(n));
    return *areas_[static_cast<std::size_t>(n - 1)];
}

void Workspace::select(int n) {
    // Area 0 asks for the lowest unused area. The scratch range kFirstScratch to kLastScratch is
    // passed over, so automatic choice does not land there; those areas are still reached by
    // number. If nothing is free, current_ keeps its value and the call throws.
    if (n == 0) {
        for (int i = 1; i < kFirstScratch; ++i)
            if (!areas_[static_cast<std::size_t>(i - 1)]->used()) {
                current_ = i;
                return;
            }
        for (int i = kLastScratch + 1; i <= kAreas; ++i)
            if (!areas_[static_cast<std::size_t>(i - 1)]->used()) {
                current_ = i;
                return;
            }
        throw misc_error("no free work area");
    }
    if (n < 1 || n > kAreas) throw misc_error("argument error", "SELECT " + std::to_string(n));
    current_ = n;
}

void Workspace::select(std::string_view alias) {
    // The alias lookup comes first, so an open table whose alias is made of digits wins over the
    // area of that number. The text "0" reaches select(0) and so picks a free area.
    int n = area_of(alias);
    if (!n) {
        std::string a = cp437_upper_text(trim(alias));
        // SELECT 5 written as a text ("5") selects by number.
        if (!a.empty() && std::all_of(a.begin(), a.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            select(std::stoi(a));
            return;
        }
        Error e = misc_error("alias not found", a);
        e.alias = a;
        throw e;
    }
    current_ = n;
}

int Workspace::area_of(std::string_view alias) const {
    // Stored aliases are in upper case, so the name is folded the same way before comparing. An
    // empty name, an unknown one and the alias of a closed area give 0.
    std::string a = cp437_upper_text(trim(alias));
    if (a.empty()) return 0;
    for (const auto& w : areas_)
        if (w->used() && w->alias() == a) return w->number();
    return 0;
}

void Workspace::close_all() {
    // A failure in one area must not keep the later ones open, so the first Error is held back and
    // thrown once the loop has ended and area 1 is current again.
    std::optional<Error> first;
    for (auto& a : areas_) {
        try {
            a->close();
        } catch (const Error& e) {
            if (!first) first = e;
        }
    }
    current_ = 1;
    if (first) throw *first;
}

std::string Workspace::table_path(std::string_view dos_path, std::string_view ext) const {
    std::string p = trim(dos_path);
    // The extension is added when the last path component has no dot; dots in directories do not
    // count. With the extension ".DBF", "DATA.1\CUST" becomes "DATA.1\CUST.DBF", while "CUST.OLD"
    // stays as it is.
    auto cut = p.find_last_of("\\/:");
    std::string base = cut == std::string::npos ? p : p.substr(cut + 1);
    if (base.find('.') == std::string::npos) p += std::string(ext);
    // Without an environment there are no settings to ask, so the path is resolved against an
    // empty default directory instead of failing in env().
    std::string_view def = env_ ? std::string_view(env_->settings().default_dir) : std::string_view();
    return fs_.resolve(p, def);
}

std::optional<FieldRef> Workspace::find_field(std::string_view alias, std::string_view name) {
    int n = current_;
    if (!alias.empty()) {
        std::string a = cp437_upper_text(trim(alias));
        // M is not looked up as a table's alias: such a name yields no field even if an area bears
        // that alias, while alias_exists() answers true for it.
        if (a == "M") return std::nullopt;
        n = area_of(a);
        if (!n) return std::nullopt;
    }
    WorkArea& w = area(n);
    if (!w.used()) return std::nullopt;
    int i = w.field_index(name);
    if (i < 0) return std::nullopt;
    const FieldInfo& f = w.field(i);
    auto& span = span_[static_cast<std::size_t>(n - 1)];
    // A FieldRef carries plain byte offsets, so the area remembers the furthest byte a resolved
    // field has needed. A field at offset 40 with length 10 raises the span to at least 50.
    // table_bound() compares this with the record length of the next table.
    span = std::max(span, static_cast<std::size_t>(f.offset + f.length));
    // The collector is set while compile_tracked() runs; at other times it is null and nothing is
    // noted.
    if (resolved_areas_) resolved_areas_->push_back(n);
    // A null pointer tells the reader of the field that its bytes need no code page conversion.
    const CodePageTables* cp = w.table_->converts() ? &w.table_->code_page_tables() : nullptr;
    return FieldRef{n, i, f.type, f.offset, f.length, f.decimals, cp};
}

const char* Workspace::padded_record(std::size_t i, const char* rec) {
    // Copies a record shorter than the area's span and fills it up with blanks, so that an offset
    // taken from an earlier, wider table stays inside the buffer. With a span of 50 and a record
    // of 30 bytes, bytes 30 to 49 read as blanks. i counts from 0, and the pointer holds until the
    // next call for the same area.
    std::string& p = padded_[i];
    p.assign(rec, areas_[i]->record_length());
    p.resize(span_[i], ' ');
    return p.data();
}

// Must run after the area's new table is in place, since record_length() reads it. The raised
// generation no longer equals the one stored by compile_tracked() in other areas' deps, which is
// how they learn that their field offsets may be out of date.
void Workspace::table_bound(int area) {
    const auto i = static_cast<std::size_t>(area - 1);
    ++generation_[i];
    short_[i] = areas_[i]->record_length() < span_[i];
}

Expression Workspace::compile_tracked(int n, std::string_view text, AreaDeps& deps) {
    // Compiles in area n and lists the other areas whose fields the text reads, with their present
    // generation. The previous collector is put back on success and on failure. deps is replaced
    // after the compile has succeeded, so a text that throws leaves the old list as it was.
    std::vector<int> seen;
    std::vector<int>* saved = resolved_areas_;
    resolved_areas_ = &seen;
    Expression e;
    try {
        e = compile_in(n, text);
    } catch (...) {
        resolved_areas_ = saved;
        throw;
    }
    resolved_areas_ = saved;
    std::sort(seen.begin(), seen.end());
    seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
    deps.clear();
    // Area n itself is left out: close() drops the area's filter and relations with its table, so
    // they do not outlive it. For n = 2, resolved areas 3, 2, 3 shrink to 2, 3 and leave one
    // entry, for area 3.
    for (int a : seen)
        if (a != n) deps.emplace_back(a, generation(a));
    return e;
}

bool Workspace::alias_exists(std::string_view alias) {
    std::string a = cp437_upper_text(trim(alias));
    return a == "M" || area_of(a) != 0;
}


const char* Workspace::closed_area_blanks() {
    static const std::string blanks(65536, ' ');
    return blanks.data();
}

std::string Workspace::memo_text(const FieldRef& f) { return area(f.area).memo(f.index); }

Expression Workspace::compile_in(int n, std::string_view text) {
    // find_field() looks up names without an alias in current_, so the target area is made current
    // for the compile. Both ways out restore it; otherwise a syntax error would leave the user in
    // another area.
    int saved = current_;
    current_ = n;
    try {
        Expression e = Expression::compile(env(), text);
        current_ = saved;
        return e;
    } catch (...) {
        current_ = saved;
        throw;
    }
}

void Workspace::create_table(std::string_view dos_path, const std::vector<FieldInfo>& fields,
                             std::optional<std::uint8_t> code_page_mark) {
    // The comparison uses resolved host paths, so the same file is recognised however its DOS path
    // was spelled. A table open in this workspace is not written over.
    std::string host = table_path(dos_path);
    for (const auto& a : areas_)
        if (a->used() && a->host_path() == host) throw db_error("file in use", host);
    TableWriter w(host, fields, code_page_mark.value_or(xb::code_page_mark(settings().table_code_page)));
    w.commit();
}

void Workspace::create_structure_table(std::string_view dos_path) {
    create_table(dos_path, {{"FIELD_NAME", 'C', 10, 0, 0},
                            {"FIELD_TYPE", 'C', 1, 0, 0},
                            {"FIELD_LEN", 'N', 3, 0, 0},
                            {"FIELD_DEC", 'N', 3, 0, 0}});
}

void Workspace::create_from(std::string_view dos_path, std::string_view structure_path,
                            std::optional<std::uint8_t> code_page_mark) {
    // Reads the structure table through its own file handle under a shared lock, without taking a
    // work area, so the areas' positions and the selection do not change.
    std::string host = table_path(structure_path);
    // A replacement of this table that was cut short is finished first, so that the structure is
    // read from a completed file. use() does the same before it opens a table.
    complete_pending_commit(host);
    File f = File::open(host, OpenMode::Read);
    if (!f.lock(LockKind::Shared)) throw db_error("open error", host);
    auto t = DbfTable::open(std::move(f), false, settings().table_code_page);
    auto col = [&](const char* name) {
        for (std::size_t i = 0; i < t->fields().size(); ++i)
            if (t->fields()[i].name == name) return static_cast<int>(i);
        throw db_error("open error", host);
    };
    int cn = col("FIELD_NAME"), ct = col("FIELD_TYPE"), cl = col("FIELD_LEN"), cd = col("FIELD_DEC");
    std::vector<FieldInfo> fields;
    for (std::uint32_t r = 1; r <= t->count(); ++r) {
        const char* rec = t->read(r);
        // Rows marked deleted describe no field.
        if (rec[0] == '*') continue;
        FieldInfo fi;
        fi.name = trim(t->decode(rec, cn).text());
        std::string type = trim(t->decode(rec, ct).text());
        fi.type = type.empty() ? 'C' : type[0];
        fi.length = static_cast<int>(t->decode(rec, cl).number_value());
        fi.decimals = static_cast<int>(t->decode(rec, cd).number_value());
        // A character field over 255 keeps its high byte in the decimals.
        if ((fi.type == 'C' || fi.type == 'c') && fi.decimals > 0) {
            // With length 44 and decimals 1 the field is 44 + 256 * 1 = 300 characters wide. The
            // decimals are cleared afterwards, since a character field has none.
            fi.length += 256 * fi.decimals;
            fi.decimals = 0;
        }
        fields.push_back(fi);
    }
    create_table(dos_path, fields, code_page_mark);
}

// ---- WorkArea: opening ------------------------------------------------------------

WorkArea::WorkArea(Workspace& ws, int number) : ws_(ws), number_(number) {}

WorkArea::~WorkArea() {
    try {
        close();
    } catch (...) {
        // See Workspace::~Workspace.
    }
}

std::string WorkArea::dbf() const { return used() ? alias_ : std::string(); }

bool WorkArea::use(std::string_view dos_path, UseMode mode, std::string_view alias) {
    // The old table goes first, so a use() that fails later, by exception or by a refused lock,
    // leaves the area empty. A refused lock is reported by false and the neterr flag; other
    // failures throw.
    close();
    ws_.set_neterr(false);
    std::string host = ws_.table_path(dos_path);
    // An explicit mode wins; UseMode::Default follows the exclusive setting. Shared tables are
    // opened for reading, which is why require_writable() refuses changes to them.
    bool shared = mode == UseMode::Shared || (mode == UseMode::Default && !ws_.settings().exclusive);
    complete_pending_commit(host);
    File f = File::open(host, shared ? OpenMode::Read : OpenMode::ReadWrite);
    if (!f.lock(shared ? LockKind::Shared : LockKind::Exclusive)) {
        ws_.set_neterr(true);
        return false;
    }
    std::string a = cp437_upper_text(trim(alias));
    // Without an alias the file name serves, less its last extension: "/data/cust.dbf" gives
    // "CUST". The test dot > 0 keeps a name that begins with its sole dot from shrinking to
    // nothing. The host name is UTF-8 and aliases are CP437, hence the conversion.
    if (a.empty()) {
        auto slash = host.find_last_of('/');
        std::string base = host.substr(slash == std::string::npos ? 0 : slash + 1);
        auto dot = base.find_last_of('.');
        if (dot != std::string::npos && dot > 0) base.resize(dot);
        a = cp437_upper_text(cp437_from_utf8(base));
    }
    // Checked before table_ is set, so a clash leaves the area closed and two areas do not come to
    // share an alias.
    if (int other = ws_.area_of(a); other && other != number_) throw misc_error("alias already in use", a);
    table_ = DbfTable::open(std::move(f), !shared, ws_.settings().table_code_page);
    ws_.table_bound(number_);
    alias_ = a;
    host_path_ = host;
    shared_ = shared;
    phantom_.assign(table_->record_length(), ' ');
    go_top();
    return true;
}

void WorkArea::close() {
    if (!table_) return;
    // Orders are closed while the table is still open, then the table is flushed. An Error from
    // either step is held until the area has been emptied and is thrown at the end, the first one
    // winning, so even a failed close leaves the area unused.
    std::optional<Error> failure = drop_orders();
    try {
        table_->flush();
    } catch (const Error& e) {
        if (!failure) failure = e;
    }
    table_.reset();
    // Parents in other areas drop their relations into this one.
    for (int i = 1; i <= Workspace::kAreas; ++i) {
        // A relation left behind would start to move whatever table is opened in this area next.
        WorkArea& w = ws_.area(i);
        auto& rel = w.relations_;
        rel.erase(std::remove_if(rel.begin(), rel.end(), [&](const Relation& r) { return r.child == number_; }),
                  rel.end());
    }
    relations_.clear();
    filter_ = Expression();
    filter_text_.clear();
    locate_active_ = false;
    alias_.clear();
    host_path_.clear();
    recno_ = 0;
    rec_ = nullptr;
    eof_ = bof_ = true;
    found_ = false;
    phantom_.clear();
    if (failure) throw *failure;
}

void WorkArea::flush() {
    if (table_) table_->flush();
}

// ---- structure --------------------------------------------------------------------

int WorkArea::field_count() const { return table_ ? static_cast<int>(table_->fields().size()) : 0; }

const FieldInfo& WorkArea::field(int index) const {
    require_table();
    if (index < 0 || index >= field_count()) throw misc_error("argument error", "field " + std::to_string(index));
    return table_->fields()[static_cast<std::size_t>(index)];
}

// n counts from 1 here and a bad number gives "", whereas field() counts from 0 and throws.
std::string WorkArea::field_name(int n) const {
    if (!table_ || n < 1 || n > field_count()) return "";
    return table_->fields()[static_cast<std::size_t>(n - 1)].name;
}

int WorkArea::field_index(std::string_view name) const {
    if (!table_) return -1;
    std::string n = cp437_upper_text(trim(name));
    // Names are compared on their first 10 characters, the width of a field name: "CUSTOMER_NAME"
    // finds the field CUSTOMER_N.
    if (n.size() > 10) n.resize(10);
    const auto& fs = table_->fields();
    for (std::size_t i = 0; i < fs.size(); ++i)
        if (fs[i].name == n) return static_cast<int>(i);
    return -1;
}

std::vector<FieldInfo> WorkArea::structure() const {
    return table_ ? table_->fields() : std::vector<FieldInfo>{};
}

// ---- record pointer ---------------------------------------------------------------

std::uint32_t WorkArea::lastrec() const { return table_ ? table_->count() : 0; }

bool WorkArea::deleted() const { return table_ && !eof_ && record()[0] == '*'; }

CodePage WorkArea::code_page() const { return table_ ? table_->code_page_tables().cp : CodePage::cp437; }
bool WorkArea::code_page_known() const { return table_ && table_->code_page_known(); }
std::uint8_t WorkArea::code_page_mark() const { return table_ ? table_->code_page() : 0; }


std::size_t WorkArea::record_length() const { return table_ ? table_->record_length() : 0; }

void WorkArea::require_table() const {
    if (!table_) throw db_error("workarea not in use");
}

void WorkArea::require_writable() const {
    require_table();
    if (shared_) throw db_error("lock required", alias_);
}

void WorkArea::require_exclusive() const {
    require_table();
    if (shared_) throw db_error("exclusive required", alias_);
}

using detail::Selected;

void WorkArea::raw_move(std::uint32_t r) {
    // A number out of range, 0 included, means end of file, with recno_ one past the last record:
    // 11 in a table of 10. The filter, the deleted setting and relations are left to the caller.
    if (!table_ || r < 1 || r > table_->count()) {
        recno_ = table_ ? table_->count() + 1 : 0;
        eof_ = true;
        if (table_) table_->unpin();
        return;
    }
    recno_ = r;
    eof_ = false;
    // The bytes of the old record must not serve for the new one. Clearing the pointer also puts
    // off the read, so moving over records that nobody looks at costs no file access.
    rec_ = nullptr;
    table_->unpin();
}

const char* WorkArea::load_record() const {
    rec_ = table_->read(recno_);
    // rec_ points at bytes the table holds, so they are pinned for as long as the area stands on
    // the record; moving away unpins them.
    table_->pin_last();
    return rec_;
}

bool WorkArea::passes() {
    if (eof_) return false;
    // The deletion mark is tested before the filter, so a hidden record is refused without
    // evaluating the condition, and errors the condition might raise on it do not occur.
    if (ws_.settings().deleted && record()[0] == '*') return false;
    if (filter_.empty()) return true;
    // The filter runs with its own area selected, whichever area the user is in, so that anything
    // depending on the current area refers to this table.
    Selected s(ws_, number_);
    try {
        // Another area the filter names holds another table now: resolve
        // its fields again (or fail here with a clear error).
        if (!filter_deps_.empty() && ws_.stale(filter_deps_))
            filter_ = ws_.compile_tracked(number_, filter_text_, filter_deps_);
        return filter_.eval_logical(ws_.env());
    } catch (Error& e) {
        e.in("in filter");
        throw;
    }
}

std::uint32_t WorkArea::natural_next(std::uint32_t r) {
    // Next record in the controlling order, or in file order without one. 0 means there is none,
    // and raw_move(0) turns that into end of file.
    if (IndexOrder* o = controlling()) return o->next(r);
    return r < table_->count() ? r + 1 : 0;
}

std::uint32_t WorkArea::natural_prev(std::uint32_t r) {
    if (IndexOrder* o = controlling()) return o->prev(r);
    return r > 1 ? r - 1 : 0;
}

void WorkArea::go_top() {
    require_table();
    bof_ = false;
    found_ = false;
    std::uint32_t r = controlling() ? controlling()->first() : (table_->count() ? 1 : 0);
    raw_move(r);
    while (!eof_ && !passes()) raw_move(natural_next(recno_));
    // No visible record at all, or an empty table: eof and bof are then both true.
    if (eof_) bof_ = true;
    sync_children();
}

void WorkArea::go_bottom() {
    require_table();
    bof_ = false;
    found_ = false;
    std::uint32_t r = controlling() ? controlling()->last() : table_->count();
    raw_move(r);
    while (!eof_ && !passes()) {
        std::uint32_t p = natural_prev(recno_);
        if (!p) {
            // No record is left before this one and none has passed, so the pointer goes to end of
            // file instead of resting on a hidden record.
            raw_move(0);
            break;
        }
        raw_move(p);
    }
    if (eof_) bof_ = true;
    sync_children();
}

void WorkArea::go_to(std::uint32_t r) {
    require_table();
    bof_ = false;
    found_ = false;
    // Goes to the record by number even if the filter or the deleted setting hides it. bof is set
    // for an empty table alone.
    raw_move(r);
    if (table_->count() == 0) bof_ = true;
    sync_children();
}

void WorkArea::skip(long n) {
    // One step forward is by far the most frequent move in a walk, so it gets its own paths:
    // scan_step() in file order, the order's read-ahead in key order. At end of file, and for
    // other distances, the general code runs.
    if (n == 1 && !eof_ && table_) {
        if (!controlling_) return scan_step();
        if (filter_.empty() && relations_.empty() && ws_.showing_deleted()) {
            // The walk step in key order when nothing can hide a record: the
            // number the order read ahead, without a call into it.
            if (const std::uint32_t r = controlling_order_->take_ahead(recno_, table_->count())) {
                // When take_ahead() has nothing ready it gives 0 and skip_ordered() asks the order
                // itself. No children are synced here, as this path requires that there be no
                // relations.
                found_ = false;
                bof_ = false;
                recno_ = r;
                rec_ = nullptr;
                table_->unpin();
                return;
            }
        }
    }
    skip_ordered(n);
}

void WorkArea::scan_step() {
    // The next record in file order that passes.
    found_ = false;
    bof_ = false;
    // With no filter and deleted records shown, the very next number is taken without calling
    // passes().
    const bool plain = filter_.empty() && !ws_.settings().deleted;
    const std::uint32_t count = table_->count();
    std::uint32_t r = recno_;
    rec_ = nullptr;
    table_->unpin();
    while (++r <= count) {
        recno_ = r;
        // passes() may have loaded the record it has just refused, so the pointer is cleared again
        // for the next number.
        rec_ = nullptr;
        if (plain || passes()) break;
    }
    // The loop ran off the end; recno_ may still name the last record it tried, so raw_move(0)
    // sets it to one past the end and eof with it.
    if (r > count) raw_move(0);
    sync_children();
}

void WorkArea::skip_ordered(long n) {
    if (n == 1 && !eof_ && table_) {
        // The walk step in key order: the next record in the order, taken
        // as it is when nothing can hide it.
        found_ = false;
        bof_ = false;
        // controlling_ must not be 0 here. skip() sees to that by sending the single step without
        // an order to scan_step().
        IndexOrder* o = orders_[static_cast<std::size_t>(controlling_ - 1)].get();
        const std::uint32_t r = o->next(recno_);
        // A number beyond the table's count does not take this shortcut; raw_move() below turns it
        // into end of file.
        if (r && r <= table_->count() && filter_.empty() && !ws_.settings().deleted && relations_.empty()) {
            recno_ = r;
            rec_ = nullptr;
            table_->unpin();
            return;
        }
        raw_move(r);
        while (!eof_ && !passes()) raw_move(o->next(recno_));
        sync_children();
        return;
    }
    skip_any(n);
}

void WorkArea::skip_any(long n) {
    require_table();
    found_ = false;
    if (n == 0) {
        // A skip of 0 stays on the record but drops the cached bytes, so they are fetched again on
        // next use, and positions the children anew.
        raw_move(eof_ ? 0 : recno_);
        sync_children();
        return;
    }
    if (n > 0) {
        bof_ = false;
        // One unit of n is one visible record, not one record number. With two visible records
        // left, SKIP 3 stops at end of file and the remaining count is dropped.
        for (long i = 0; i < n && !eof_; ++i) {
            raw_move(natural_next(recno_));
            while (!eof_ && !passes()) raw_move(natural_next(recno_));
        }
        sync_children();
        return;
    }
    bof_ = false;
    for (long i = 0; i < -n; ++i) {
        std::uint32_t from = recno_;
        bool was_eof = eof_;
        std::uint32_t r;
        // From end of file the first step back is to the last record of the order or table, so
        // SKIP -1 there gives the last visible one.
        if (was_eof) r = controlling() ? controlling()->last() : table_->count();
        else r = natural_prev(recno_);
        bool moved = false;
        while (r) {
            raw_move(r);
            if (passes()) {
                moved = true;
                break;
            }
            r = natural_prev(recno_);
        }
        // With records 1, 2, 3 of which 1 is hidden, SKIP -5 from 3 reaches 2, finds that 1 does
        // not pass, goes back to 2 and sets bof. Moving before the first record thus shows in bof
        // and not in the position.
        if (!moved) {
            bof_ = true;
            // Stay on the first visible record (or the phantom when none).
            if (was_eof) {
                raw_move(0);
            } else {
                raw_move(from);
            }
            break;
        }
    }
    sync_children();
}

void WorkArea::load_for_index(std::uint32_t r, bool follow_relations) {
    // Neither the filter nor the deleted setting is consulted, so an index being built also
    // receives the records they hide. Relations are followed on request, for keys that read other
    // areas.
    raw_move(r);
    if (follow_relations) sync_children();
}

std::size_t WorkArea::read_for_index(std::uint32_t first, std::uint32_t n, char* out) const {
    return table_ ? table_->read_span(first, n, out) : 0;
}

bool WorkArea::seek(const Value& key, bool soft) {
    require_table();
    IndexOrder* o = controlling();
    if (!o) throw db_error("not indexed", alias_);
    // SEEK matches texts as prefixes whatever SET EXACT says.
    const bool exact = false;
    IndexOrder::SeekResult res = o->seek(key, exact);
    bof_ = false;
    raw_move(res.recno);
    bool found = res.found && !eof_;
    // The record found may be hidden. Two records with key "A1" followed by one with "B": if the
    // first is hidden, the walk stops on the second and the seek still succeeds; if both are, it
    // stops on "B", which no longer matches.
    if (!eof_ && !passes()) {
        while (!eof_ && !passes()) raw_move(natural_next(recno_));
        // A later record with the same key may still be visible.
        found = found && !eof_ && key_matches(key, exact);
    }
    // After a miss a plain seek goes to end of file, while a soft one stays on the record where
    // the search ended.
    if (!found && !soft) raw_move(0);
    found_ = found;
    sync_children();
    return found_;
}

bool WorkArea::key_matches(const Value& key, bool exact) {
    IndexOrder* o = controlling();
    if (!o) return false;
    // The order's key is compiled once and kept until an order with a different key text controls,
    // since the walk in seek() may lead here repeatedly.
    if (seek_key_text_ != o->key_text() || seek_key_.empty()) {
        seek_key_ = ws_.compile_in(number_, o->key_text());
        seek_key_text_ = o->key_text();
    }
    Selected s(ws_, number_);
    Value v = seek_key_.eval(ws_.env());
    if (v.is_text() && key.is_text()) {
        const std::string& a = v.text();
        const std::string& b = key.text();
        if (exact) {
            std::string ta = a, tb = b;
            while (!ta.empty() && ta.back() == ' ') ta.pop_back();
            while (!tb.empty() && tb.back() == ' ') tb.pop_back();
            return ta == tb;
        }
        // The sought text needs to match just the beginning of the key: "SMITH" matches
        // "SMITHERS", but not the other way round. An empty text matches any key.
        return a.compare(0, b.size(), b) == 0;
    }
    if (v.type() != key.type()) return false;
    if (v.type() == Type::N || v.type() == Type::D || v.type() == Type::L)
        return v.number_value() == key.number_value();
    return false;
}

// ---- relations ----------------------------------------------------------------------

void WorkArea::set_relation(std::string_view key, std::string_view child_alias, bool additive) {
    require_table();
    // Without additive the old relations are dropped before the child is looked up, so they are
    // gone even if the alias turns out to be unknown.
    if (!additive) relations_.clear();
    int child = ws_.area_of(child_alias);
    if (!child) {
        std::string a = cp437_upper_text(trim(child_alias));
        Error e = misc_error("alias not found", a);
        e.alias = a;
        throw e;
    }
    // Refuses a relation of an area to itself. Longer circles through other areas are accepted
    // here and are cut off by the depth limit in sync_relations().
    if (child == number_) throw misc_error("cyclic relation", alias_);
    Relation r;
    r.key_text = trim(key);
    // The key is compiled before the relation joins the list, so a key with an error adds nothing.
    r.key = ws_.compile_tracked(number_, r.key_text, r.deps);
    r.child = child;
    relations_.push_back(std::move(r));
    // The child is positioned right away, without waiting for the parent's next move.
    sync_children();
}

void WorkArea::clear_relations() { relations_.clear(); }

std::string WorkArea::relation_text(int n) const {
    if (n < 1 || n > static_cast<int>(relations_.size())) return "";
    return relations_[static_cast<std::size_t>(n - 1)].key_text;
}

int WorkArea::relation_target(int n) const {
    if (n < 1 || n > static_cast<int>(relations_.size())) return 0;
    return relations_[static_cast<std::size_t>(n - 1)].child;
}

void WorkArea::sync_relations() {
    // Moving a child syncs that child's own relations in turn, so a circle of areas would recurse
    // without end. The 17th nested entry returns without moving anything.
    if (++sync_depth_ > 16) {
        --sync_depth_;
        return;
    }
    // Lowers the depth on every way out, exceptions included; a count left raised would in time
    // switch relations off.
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{sync_depth_};
    for (auto& rel : relations_) {
        WorkArea& child = ws_.area(rel.child);
        if (!child.used()) continue;
        Value key;
        {
            // The parent is selected just for computing the key. The block ends before the child
            // moves, so the user's selection is back by then.
            Selected s(ws_, number_);
            try {
                if (!rel.deps.empty() && ws_.stale(rel.deps))
                    rel.key = ws_.compile_tracked(number_, rel.key_text, rel.deps);
                key = rel.key.eval(ws_.env());
            } catch (Error& e) {
                e.in("in relation");
                throw;
            }
        }
        if (child.controlling()) {
            // A child with a controlling order is searched by key; a key that is not there leaves
            // it at end of file, where its fields read as blank.
            child.seek(key, false);
        } else {
            if (key.type() != Type::N) throw Error(ErrorClass::Expression, "type mismatch").in("in relation");
            double v = key.number_value();
            // Without an order the key is a record number, cut to a whole one: 12.7 goes to record
            // 12. The range is tested before the cast, which is undefined for a double outside the
            // target type; such values become 0 and so end of file.
            child.go_to(v >= 1 && v <= 4294967295.0 ? static_cast<std::uint32_t>(v) : 0);
            child.found_ = !child.eof_;
        }
    }
}

// ---- orders ---------------------------------------------------------------------------

void WorkArea::add_order(std::unique_ptr<IndexOrder> order) {
    require_table();
    orders_.push_back(std::move(order));
    // The first order opened takes control. Later ones are kept up to date but do not change the
    // walk until set_order() picks them.
    if (!controlling_) set_order(1);
}

std::optional<Error> WorkArea::drop_orders() {
    // Returns the first failure instead of throwing it, so that close() can finish emptying the
    // area. The remaining orders are closed even after one has failed.
    std::optional<Error> failure;
    for (auto& o : orders_) {
        try {
            o->close();
        } catch (const Error& e) {
            if (!failure) failure = e;
        }
    }
    orders_.clear();
    controlling_ = 0;
    // This pointer refers into orders_, so it must be cleared together with the list.
    controlling_order_ = nullptr;
    return failure;
}

void WorkArea::close_orders() {
    if (std::optional<Error> failure = drop_orders()) throw *failure;
}

IndexOrder* WorkArea::order(int n) const {
    if (n < 1 || n > order_count()) return nullptr;
    return orders_[static_cast<std::size_t>(n - 1)].get();
}

void WorkArea::set_order(int n) {
    if (n < 0 || n > order_count()) throw misc_error("argument error", "SET ORDER");
    // 0 goes back to file order while the orders stay open. Number and pointer must change
    // together: skip() tests the one and then calls through the other.
    controlling_ = n;
    controlling_order_ = n ? orders_[static_cast<std::size_t>(n - 1)].get() : nullptr;
}

// ---- record data --------------------------------------------------------------------

Value WorkArea::get(int index) const {
    if (!table_ || index < 0 || index >= static_cast<int>(table_->fields().size())) (void)field(index);  // throws
    return table_->decode(record(), index);
}

void WorkArea::get(int index, Value& out) const {
    if (!table_ || index < 0 || index >= static_cast<int>(table_->fields().size())) (void)field(index);  // throws
    table_->decode_into(record(), index, out);
}

Value WorkArea::get(std::string_view name) const {
    int i = field_index(name);
    if (i < 0) {
        // The error carries the name in upper case and the area's alias as separate members, so a
        // handler can use them without parsing the message.
        Error e(ErrorClass::Undefined, "undefined identifier");
        e.name = cp437_upper_text(name);
        e.alias = alias_;
        throw e;
    }
    return get(i);
}

std::string WorkArea::memo(int index) const {
    require_table();
    const FieldInfo& f = field(index);
    // A field of another type is decoded and its text returned. Memo text is kept in the table's
    // code page and is converted to CP437 in place when the two differ.
    if (f.type != 'M') return table_->decode(record(), index).text();
    if (eof_) return "";
    std::string text = table_->memo_text(record(), index);
    if (table_->converts()) convert_bytes(table_->code_page_tables().to437, text.data(), text.size());
    return text;
}

bool WorkArea::memo_readable(int index) const {
    require_table();
    // Fields without a memo block, and the end of file, count as readable, as memo() does not
    // touch the memo file for them.
    if (field(index).type != 'M' || eof_) return true;
    return table_->memo_readable(record(), index);
}

void WorkArea::put(int index, const Value& v) {
    // The common case in one test: an exclusive table on the record changed
    // last (the one just appended, or the field before in a REPLACE), no
    // index watching it, a field that is not a memo, a value of the
    // field's type. The value is encoded in place; a number too wide is
    // refused before any byte is written, so a refused value leaves the
    // record untouched. Everything else, errors included, takes
    // put_general().
    DbfTable* t = table_.get();
    if (t && !shared_ && !eof_ && orders_.empty()) {
        const DbfTable::Slot* s = t->slot(index);
        // Null unless this is the record changed last, and put_general() then does the work.
        char* rec = t->hot_record(recno_);
        if (s && rec) {
            char* out = rec + s->offset;
            // A break below means that the value does not fit the field's type. It leaves the
            // switch and reaches put_general(), which reports the mismatch.
            switch (s->type) {
                case 'C':
                    if (!v.is_text()) break;
                    field_codec::encode_text(v.text(), s->length, out);
                    // Just the bytes that came from the value are converted; the blanks filling
                    // the rest of the field are left alone. A text of 5 bytes in a field of 10
                    // converts 5.
                    if (t->converts()) [[unlikely]]
                        convert_bytes(t->code_page_tables().from437, out, std::min<std::size_t>(v.text().size(), s->length));
                    return;
                case 'N':
                    if (v.type() != Type::N) break;
                    field_codec::put_number(v, s->length, s->decimals, t->fields()[static_cast<std::size_t>(index)], out);
                    return;
                case 'D':
                    if (v.type() != Type::D) break;
                    field_codec::put_date(v.julian(), out);
                    return;
                case 'L':
                    if (v.type() != Type::L) break;
                    *out = v.logical_value() ? 'T' : 'F';
                    return;
                default: break;
            }
        }
    }
    put_general(index, v);
}

void WorkArea::put_general(int index, const Value& v) {
    // One test covers the good case. When it fails, the two calls inside sort out which error to
    // throw, a table that is closed or shared before a bad index.
    if (!table_ || shared_ || index < 0 || index >= static_cast<int>(table_->fields().size())) {
        require_writable();
        (void)field(index);  // throws for a bad index
    }
    const FieldInfo& f = table_->fields()[static_cast<std::size_t>(index)];
    // Writing at end of file does nothing and is no error.
    if (eof_) return;
    char bytes[256];
    if (f.type == 'M') {
        if (!v.is_text()) throw field_codec::type_mismatch(f, v);
        if (!table_->memo()) throw db_error("memo file missing", alias_);
        // An empty text takes no memo block: its reference in the record is ten blanks.
        if (v.text().empty()) {
            std::memset(bytes, ' ', 10);
        } else {
            char buf[16];
            const std::uint32_t block =
                table_->converts() ? table_->memo()->append(converted(table_->code_page_tables().from437, v.text()))
                                   : table_->memo()->append(v.text());
            // The record stores the memo's block number as ten characters, right-aligned: block 42
            // becomes eight blanks and "42". The buffer is larger so as to hold the closing zero
            // as well, which is not copied. The text itself has been appended before the record
            // changes.
            std::snprintf(buf, sizeof buf, "%10u", block);
            std::memcpy(bytes, buf, 10);
        }
    } else {
        // Encoded aside first: a refused value leaves the record untouched.
        encode_field_into(f, v, bytes);
        if (f.type == 'C' && table_->converts())
            convert_bytes(table_->code_page_tables().from437, bytes, static_cast<std::size_t>(f.length));
    }
    // The orders are told before the bytes change, while the old key can still be computed, and
    // again afterwards for the new one. Encoding came first so that a refused value cannot throw
    // between the two calls.
    for (auto& o : orders_) o->before_change(recno_);
    char* rec = table_->modify(recno_);
    std::memcpy(rec + f.offset, bytes, static_cast<std::size_t>(f.length));
    for (auto& o : orders_) o->after_change(recno_);
}

void WorkArea::put(std::string_view name, const Value& v) {
    int i = field_index(name);
    if (i < 0) {
        Error e(ErrorClass::Undefined, "undefined identifier");
        e.name = cp437_upper_text(name);
        e.alias = alias_;
        throw e;
    }
    put(i, v);
}

// ---- record commands ------------------------------------------------------------------

bool WorkArea::append_blank() {
    if (!table_ || shared_) require_writable();
    ws_.set_neterr(false);
    const std::uint32_t r = table_->append(nullptr);
    // The new record is in range: stand on it directly.
    recno_ = r;
    eof_ = false;
    rec_ = nullptr;
    table_->unpin();
    bof_ = false;
    found_ = false;
    // The orders are told once the area stands on the new record. The filter is not consulted, so
    // the new record is current even if it would be hidden.
    for (auto& o : orders_) o->appended(r);
    sync_children();
    return true;
}

void WorkArea::delete_record() {
    require_writable();
    if (eof_) return;
    // Deleting sets the mark in the record's first byte, and recall_record() sets it back to a
    // blank. The data stays until pack() leaves the marked records out.
    table_->modify(recno_)[0] = '*';
}

void WorkArea::recall_record() {
    require_writable();
    if (eof_) return;
    table_->modify(recno_)[0] = ' ';
}

void WorkArea::rewrite(bool keep_records) {
    // Does both pack and zap: with keep_records the unmarked records are copied to a new table,
    // without it the new table stays empty. New table and prebuilt indexes are written beside the
    // old files and put in place by one commit, after which the area is bound to the new file.
    // Record numbers change, so the pointer ends at the top.
    require_exclusive();
    table_->flush();
    std::vector<FieldInfo> fields = table_->fields();
    TableWriter w(host_path_, fields, table_->code_page());
    std::vector<int> memo_fields;
    for (std::size_t i = 0; i < fields.size(); ++i)
        if (fields[i].type == 'M') memo_fields.push_back(static_cast<int>(i));
    std::string out(w.record_length(), ' ');
    std::size_t rl = std::min<std::size_t>(w.record_length(), table_->record_length());
    if (keep_records && memo_fields.empty() && w.record_length() == table_->record_length()) {
        // No memo texts to move: copy the live records span by span.
        const std::uint32_t span = static_cast<std::uint32_t>(std::max<std::size_t>(1, (1u << 20) / rl));
        // A span is about 1 MiB of whole records: at 100 bytes per record, 1048576 / 100 gives
        // 10485. A record longer than that still gets a span of one.
        std::vector<char> chunk(static_cast<std::size_t>(span) * rl);
        for (std::uint32_t first = 1; first <= table_->count(); first += span) {
            std::size_t got = table_->read_span(first, span, chunk.data());
            for (std::size_t i = 0; i < got; ++i) {
                const char* rec = &chunk[i * rl];
                if (rec[0] != '*') w.add(rec);
            }
        }
    } else if (keep_records) {
        // With memo fields the records go one by one, since a memo's text is written anew and its
        // reference in the record replaced. Texts of deleted records, and older versions no longer
        // referred to, are thereby left behind.
        for (std::uint32_t r = 1; r <= table_->count(); ++r) {
            const char* rec = table_->read(r);
            if (rec[0] == '*') continue;
            std::memcpy(out.data(), rec, rl);
            for (int m : memo_fields) {
                const FieldInfo& f = w.fields()[static_cast<std::size_t>(m)];
                std::string text = table_->memo_text(rec, m);
                std::string ref = w.put_memo(text);
                std::memcpy(out.data() + f.offset, ref.data(), 10);
                rec = table_->read(r);  // memo reads never evict, but stay safe
            }
            w.add(out.data());
        }
    }
    // The indexes of the records kept are built now, from the old table, so
    // that one commit replaces the table, its memo file and its indexes: a
    // crash never leaves an index of the old record numbers.
    std::vector<std::string> packed(orders_.size());
    // Pairs of temporary index file and the path it is to take over. An order that returns an
    // empty name has no entry and is brought up to date after the commit.
    std::vector<std::pair<std::string, std::string>> also;
    auto drop_packed = [&] {
        for (const auto& t : packed)
            if (!t.empty()) host_remove(t);
    };
    try {
        for (std::size_t i = 0; i < orders_.size(); ++i) {
            packed[i] = orders_[i]->build_replacement(keep_records);
            if (!packed[i].empty()) also.emplace_back(packed[i], orders_[i]->file_path());
        }
    } catch (...) {
        drop_packed();
        throw;
    }
    File f;
    try {
        f = w.commit(true, true, also);
    } catch (...) {
        // Half replaced (the files on disk are completed on the next open),
        // or replaced and only the last directory flush failed: the
        // handles here point at replaced files and must not be used.
        if (host_exists(commit_file_path(host_path_)) || !table_->file().is_at(host_path_)) {
            try {
                close();
            } catch (...) {
                // The first failure is the one to report.
            }
        } else {
            drop_packed();  // nothing replaced: the temporaries are ours
        }
        throw;
    }
    table_.reset();  // releases the old file (and its lock) after the commit
    rec_ = nullptr;
    table_ = DbfTable::open(std::move(f), true, ws_.settings().table_code_page);
    // The file is a new one, so the generation goes up and expressions in other areas that read
    // this table are compiled again.
    ws_.table_bound(number_);
    phantom_.assign(table_->record_length(), ' ');
    // Runs with the new table in place, since rebuild() has to index the new record numbers. A
    // prebuilt index is adopted; without one, pack rebuilds the order and zap empties it.
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        if (!packed[i].empty()) orders_[i]->adopt();
        else if (keep_records) orders_[i]->rebuild();
        else orders_[i]->clear();
    }
    // Comes after the orders are ready, because the first record is taken from the controlling
    // one.
    go_top();
}

void WorkArea::pack() { rewrite(true); }

void WorkArea::zap() { rewrite(false); }

// ---- filter ---------------------------------------------------------------------------

void WorkArea::set_filter(std::string_view condition) {
    require_table();
    std::string text = trim(condition);
    // An empty condition removes the filter. filter_deps_ may keep old entries, which does no harm
    // as passes() returns before reading them when there is no filter.
    if (text.empty()) {
        filter_ = Expression();
        filter_text_.clear();
        return;
    }
    // Compiled into a local first, so a condition with an error leaves the former filter in force.
    // Setting a filter does not move the pointer: the current record may fail the new condition
    // until the next move.
    Expression e;
    try {
        e = ws_.compile_tracked(number_, text, filter_deps_);
    } catch (Error& err) {
        err.in("in filter");
        throw;
    }
    filter_ = std::move(e);
    filter_text_ = text;
}

}  // namespace xb
