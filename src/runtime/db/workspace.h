// Workspace and WorkArea: the table engine as the runtime and program see it.
//
// A Workspace holds 255 work areas (1..255) and the number of the current
// one; areas 251 to 253 are kept for the scratch work of compound commands
// (APPEND FROM opens its source there) and SELECT 0 never hands them out.
// Each WorkArea has at most one open table (.DBF with its .DBT), its alias,
// filter, relations, record pointer, EOF/BOF/FOUND and its open index orders
// (index_order.h).
//
// Record pointer rules: past the last record an area stands on the phantom
// record LASTREC()+1 with EOF() true and every field blank; SKIP -1 on the
// first record sets BOF() and stays there; an empty table has EOF() and BOF()
// true. Moves honour the filter and SET DELETED; when an order controls the
// area they follow its key order. Every move of an area repositions the
// children of its relations.
//
// Locks: EXCLUSIVE use holds an exclusive flock on the .DBF while the table
// is open (memo and index files are used under it); SHARED use holds a shared
// lock and is read-only: a write raises "lock required", PACK and ZAP raise
// "exclusive required". A USE refused by another process's lock leaves the
// area closed and sets NETERR(); it is not an error.
//
// Rewrites (PACK, ZAP, COPY TO, SORT TO, structure copies) build new files
// beside the old ones, fsync them and rename them into place; several files
// are replaced through a commit file completed on the next open, so a crash
// or a full disk never loses what was on disk.
//
// Errors are xb::Error of class Database with the messages "open error"
// (missing, not a table), "permission denied", "memo file missing",
// "corruption detected" (a damaged table header or memo), "write error", "disk full",
// "exclusive required", "lock required", "data width error"; conditions
// raise the expression errors of the expression library.
//
// The workspace needs an Environment (attach()) for conditions, keys and
// relations; the Runtime object is that environment and forwards its
// find_field, alias_exists, record_bytes and memo_text to the methods of the
// same names here. Not thread-safe.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/db/index_order.h"
#include "runtime/expr/environment.h"
#include "runtime/expr/expression.h"
#include "runtime/value/code_page.h"
#include "runtime/value/error.h"
#include "runtime/value/value.h"

namespace xb {

class FileSystem;
class FunctionTable;
class DbfTable;
class Workspace;

// One column of a table structure.
struct FieldInfo {
    std::string name;  // upper case, at most 10 characters
    char type = 'C';   // C N D L M
    int length = 0;
    int decimals = 0;
    int offset = 0;    // in the record; byte 0 is the deletion flag
};

// The scope of a command: ALL, NEXT n, REST or RECORD n, with optional FOR
// and WHILE conditions (expression texts compiled in the command's area).
// ALL starts at the top, NEXT and REST at the current record. WHILE ends the
// command at the first record where it is false; FOR picks records.
struct Scope {
    enum class Kind { All, Next, Rest, Record };
    Kind kind = Kind::All;
    long count = 0;  // NEXT n: records; RECORD n: the record number
    std::string for_condition;
    std::string while_condition;

    static Scope all(std::string for_cond = "") { return {Kind::All, 0, std::move(for_cond), ""}; }
    static Scope next(long n, std::string for_cond = "") { return {Kind::Next, n, std::move(for_cond), ""}; }
    static Scope rest(std::string for_cond = "") { return {Kind::Rest, 0, std::move(for_cond), ""}; }
    static Scope record(long r) { return {Kind::Record, r, "", ""}; }
    // The current record only (REPLACE, DELETE, RECALL without a scope).
    static Scope current() { return {Kind::Next, 1, "", ""}; }
    Scope& while_(std::string cond) { while_condition = std::move(cond); return *this; }
};

// SORT TO ... ON field [/A] [/D] [/C]
struct SortKey {
    std::string field;
    bool descending = false;
    bool case_blind = false;
};

enum class UseMode { Default, Exclusive, Shared };  // Default: SET EXCLUSIVE

class WorkArea {
public:
    WorkArea(Workspace& ws, int number);
    ~WorkArea();
    WorkArea(const WorkArea&) = delete;
    WorkArea& operator=(const WorkArea&) = delete;

    int number() const { return number_; }
    bool used() const { return table_ != nullptr; }
    const std::string& alias() const { return alias_; }
    // DBF(): the table name without extension ("" when none).
    std::string dbf() const;
    const std::string& host_path() const { return host_path_; }
    bool shared() const { return shared_; }
    // The open table's code page: the one its language-driver byte names,
    // else the default (code_page_known() false); code_page_mark() is the
    // byte as stored, for tables made from this one. CP437 and 0 when closed.
    CodePage code_page() const;
    bool code_page_known() const;
    std::uint8_t code_page_mark() const;

    // ---- opening and closing -------------------------------------------
    // USE: ".DBF" is added to a bare name, the memo file opened with it.
    // Returns false and sets NETERR() when a lock is refused (another
    // process, or another area of this one, holds the table). Throws "open
    // error" (missing file, not a table), "memo file missing", "corruption
    // detected", and "alias already in use" (class Misc). An interrupted
    // multi-file commit beside the table is completed first.
    bool use(std::string_view dos_path, UseMode mode = UseMode::Default, std::string_view alias = "");
    void close();  // USE with no name; flushes everything

    // ---- structure ------------------------------------------------------
    int field_count() const;                 // FCOUNT()
    const FieldInfo& field(int index) const; // 0-based
    std::string field_name(int n) const;     // FIELDNAME(n), 1-based, "" when none
    int field_index(std::string_view name) const;  // -1 when none
    std::vector<FieldInfo> structure() const;  // AFIELDS: names, types, lengths, decimals

    // ---- record pointer -------------------------------------------------
    std::uint32_t recno() const { return recno_; }
    std::uint32_t lastrec() const;  // LASTREC(), RECCOUNT()
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool found() const { return found_; }
    bool deleted() const;  // DELETED() of the current record
    void go_top();
    void go_bottom();
    void go_to(std::uint32_t recno);  // GOTO n: ignores filter; out of range -> phantom
    void skip(long n = 1);
    // SEEK through the controlling order; sets FOUND(). Without a match the
    // area stands on the phantom record, or with soft on the next greater
    // key. Without an order: the database error "not indexed".
    bool seek(const Value& key, bool soft = false);

    // ---- record data ----------------------------------------------------
    // Bytes of the current record (blanks on the phantom record); valid
    // until the area moves or the record changes. A move only positions the
    // area: the bytes are fetched (and their page pinned) on first use, so
    // walks that need record numbers only never touch the table.
    const char* record() const {
        if (!table_) return nullptr;
        if (eof_) return phantom_.data();
        return rec_ ? rec_ : load_record();
    }
    std::size_t record_length() const;
    Value get(int index) const;
    // The same into out, reusing its text buffer: a loop that reads a text
    // field record after record allocates nothing once out is large enough.
    void get(int index, Value& out) const;
    Value get(std::string_view field_name) const;
    std::string memo(int index) const;
    // False when memo field index of the current record points where its
    // memo file cannot be read (memo() would raise "corruption detected"),
    // without reading the text: the record and its other fields stay
    // usable, only that memo is damaged. True for other fields.
    bool memo_readable(int index) const;
    // REPLACE field WITH value: C cut or padded, N formatted to its width
    // ("data width error" when it does not fit), D, L, M (written to the
    // memo file). A value of another type raises "type mismatch". On the
    // phantom record nothing is written.
    void put(int index, const Value& v);
    void put(std::string_view field_name, const Value& v);
    // The stored bytes of a field of the same shape in another table, as
    // they are: a C field cut or padded with blanks, any other type exactly
    // its length ("data width error" otherwise); memo fields refused. For
    // carrying fields between structures without a conversion (field_bytes.cpp).
    void put_field_bytes(int index, std::string_view bytes);

    // ---- record commands ------------------------------------------------
    // APPEND BLANK: false and NETERR() when refused (shared use raises
    // "lock required").
    bool append_blank();
    void delete_record();
    void recall_record();
    void pack();  // exclusive use required
    void zap();   // exclusive use required
    // Writes what changed to the files now (records, the header's record
    // count and date with an appended record, the memo header), without
    // fsync: what an interactive step stored survives a killed process.
    // Commands over many records batch their writes and leave this to the
    // caller; indexes write through on their own.
    void flush();

    // ---- filter, relations, orders ---------------------------------------
    void set_filter(std::string_view condition);  // "" clears
    const std::string& filter_text() const { return filter_text_; }  // DBFILTER()
    // SET RELATION TO key INTO alias (ADDITIVE appends, else replaces).
    void set_relation(std::string_view key, std::string_view child_alias, bool additive = false);
    void clear_relations();
    // DBRELATION(n) (1-based) and DBRSELECT(n); "" / 0 when none.
    std::string relation_text(int n) const;
    int relation_target(int n) const;

    void add_order(std::unique_ptr<IndexOrder> order);  // SET INDEX TO ... adds
    void close_orders();                               // SET INDEX TO
    int order_count() const { return static_cast<int>(orders_.size()); }
    IndexOrder* order(int n) const;  // 1-based, nullptr when none
    int index_ord() const { return controlling_; }  // INDEXORD(): 0 = none
    void set_order(int n);  // SET ORDER TO n (0 = natural order)
    IndexOrder* controlling() const { return controlling_ ? orders_[controlling_ - 1].get() : nullptr; }
    // For index implementations: stand on recno (1..LASTREC) without
    // filter or order movement, so that a key expression can be evaluated
    // on it; with follow_relations the related areas are moved too, for a
    // key that names their fields. The caller restores the position with
    // go_to().
    void load_for_index(std::uint32_t recno, bool follow_relations = false);
    // For index builds that read on several threads: records [first,
    // first + n) of 1..LASTREC straight from the table file into out, after
    // flush(). Several threads may call it at once while nothing changes
    // the table. Returns the records read.
    std::size_t read_for_index(std::uint32_t first, std::uint32_t n, char* out) const;
    // INDEX ON key TO file, SET INDEX TO file[, ...] ("" or none closes),
    // REINDEX: the NTX commands of ntx_index.h for this area (defined there).
    std::uint64_t index_on(std::string_view key, std::string_view dos_path);
    void set_index(std::string_view dos_paths);
    void reindex();

    // ---- commands over a scope ------------------------------------------
    long count(const Scope& scope);
    // SUM / AVERAGE of numeric expressions; the result has one value per
    // expression. counted receives the number of records taken.
    std::vector<Value> sum(const std::vector<std::string>& exprs, const Scope& scope, long* counted = nullptr);
    std::vector<Value> average(const std::vector<std::string>& exprs, const Scope& scope);
    bool locate(const Scope& scope);  // sets FOUND(); stays on the record or EOF
    bool continue_locate();
    // REPLACE f1 WITH e1, ... over the scope; field names may carry an alias
    // ("KUNDEN->NAME"). Returns the number of records changed.
    long replace(const std::vector<std::pair<std::string, std::string>>& assignments, const Scope& scope);
    long delete_records(const Scope& scope);
    long recall_records(const Scope& scope);
    // COPY TO: current order and filter respected, memo texts copied. An
    // empty field list copies every field. Returns the records written.
    long copy_to(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields = {});
    // COPY TO ... SDF: fixed-width text, one record per line, CR LF.
    long copy_to_sdf(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields = {});
    void copy_structure(std::string_view dos_path, const std::vector<std::string>& fields = {});
    // COPY STRUCTURE EXTENDED: a structure table of this table's fields.
    void copy_structure_extended(std::string_view dos_path);
    // APPEND FROM a table: fields matched by name, types converted; the FOR
    // and WHILE conditions are evaluated on the source records.
    long append_from(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields = {});
    // APPEND FROM ... SDF: fixed-width fields, CR LF or LF lines, short lines
    // leave fields empty, 0x1A ends the data.
    long append_from_sdf(std::string_view dos_path, const Scope& scope, const std::vector<std::string>& fields = {});
    // SORT TO: returns the records written.
    long sort_to(std::string_view dos_path, const std::vector<SortKey>& keys, const Scope& scope);

private:
    friend class Workspace;
    struct Relation {
        std::string key_text;
        Expression key;
        int child = 0;
        // Other areas whose fields the key names, with their table
        // generation at compile time (see Workspace::generation()).
        std::vector<std::pair<int, std::uint32_t>> deps;
    };
    struct ScanState;

    void require_table() const;
    void require_writable() const;
    void require_exclusive() const;
    bool passes();  // filter and SET DELETED on the current record
    void raw_move(std::uint32_t recno);  // no filter, no relations; out of range -> phantom
    const char* load_record() const;     // fetches and pins the current record's bytes
    std::uint32_t natural_next(std::uint32_t r);  // 0 = none
    std::uint32_t natural_prev(std::uint32_t r);
    void scan_step();           // SKIP 1 in file order
    void skip_ordered(long n);  // skip() beyond its common steps
    void skip_any(long n);
    // Closes and drops every order; the first failure, if any.
    std::optional<Error> drop_orders();
    void sync_children() {
        if (!relations_.empty()) sync_relations();
    }
    void sync_relations();
    bool key_matches(const Value& key, bool exact);
    void rewrite(bool keep_records);  // PACK and ZAP
    // Compiles LOCATE's conditions, noting the other areas they name.
    void compile_locate(const std::string& for_text, const std::string& while_text);
    void drop_last_appended();        // APPEND FROM SDF with a failed FOR
    void put_general(int index, const Value& v);  // put() beyond its common case
    template <class Fn> long scan(const Scope& scope, Fn&& fn);
    // scan() straight on the cached record bytes, page by page, for work
    // that needs nothing but those bytes: fn(rec) for each record taken.
    // False, with nothing run, where what a record shows or whether it is
    // taken needs more than its bytes; scan() does the work then.
    template <class Fn> bool scan_bytes(const Scope& scope, long& done, Fn&& fn);

    Workspace& ws_;
    int number_;
    std::unique_ptr<DbfTable> table_;
    std::string alias_;
    std::string host_path_;
    bool shared_ = false;
    std::uint32_t recno_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    bool found_ = false;
    std::string filter_text_;
    Expression filter_;
    std::vector<std::pair<int, std::uint32_t>> filter_deps_;  // as Relation::deps
    std::vector<Relation> relations_;
    std::vector<std::unique_ptr<IndexOrder>> orders_;
    int controlling_ = 0;
    IndexOrder* controlling_order_ = nullptr;  // orders_[controlling_ - 1], kept for the walk step
    Expression locate_for_, locate_while_;
    std::vector<std::pair<int, std::uint32_t>> locate_deps_;  // as Relation::deps, of both
    bool locate_active_ = false;
    std::string phantom_;  // the blank record shown at EOF
    // The current record's bytes in its pinned page; nullptr until first use.
    mutable const char* rec_ = nullptr;
    Expression seek_key_;
    std::string seek_key_text_;
    int sync_depth_ = 0;
};

class Workspace {
public:
    static constexpr int kAreas = 255;
    static constexpr int kFirstScratch = 251;
    static constexpr int kLastScratch = 253;

    explicit Workspace(FileSystem& fs);
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // The environment conditions, keys and relations run in.
    void attach(Environment& env) {
        env_ = &env;
        settings_ = &env.settings();
    }
    // The environment goes away: nothing may evaluate in it any more.
    void detach() {
        env_ = nullptr;
        settings_ = nullptr;
    }
    Environment& env() const;
    Settings& settings() const { return settings_ ? *settings_ : env().settings(); }
    // SET DELETED is off in an attached environment (none: false).
    bool showing_deleted() const { return settings_ && !settings_->deleted; }
    FileSystem& fs() const { return fs_; }

    // ---- areas ------------------------------------------------------------
    WorkArea& current() { return *areas_[current_ - 1]; }
    int current_number() const { return current_; }  // SELECT()
    WorkArea& area(int n);                            // 1..255
    // SELECT n (0 = the lowest free area below the scratch areas).
    void select(int n);
    // SELECT alias: throws "alias not found" (class Misc) when none.
    void select(std::string_view alias);
    // Area number of an alias; 0 when none (SELECT("X")).
    int area_of(std::string_view alias) const;
    void close_all();  // CLOSE DATABASES; SELECT 1 afterwards
    bool neterr() const { return neterr_; }
    void set_neterr(bool b) { neterr_ = b; }

    // USE in the current area.
    bool use(std::string_view dos_path, UseMode mode = UseMode::Default, std::string_view alias = "") {
        return current().use(dos_path, mode, alias);
    }

    // ---- tables without a work area -----------------------------------------
    // Creates an empty table (and memo file when it has M fields); replaces an
    // existing one atomically. Field rules as in the file format. A table
    // made from another passes that table's language-driver byte
    // (WorkArea::code_page_mark()); without one the table gets the byte of
    // the default code page (Settings::table_code_page).
    void create_table(std::string_view dos_path, const std::vector<FieldInfo>& fields,
                      std::optional<std::uint8_t> code_page_mark = std::nullopt);
    // CREATE: the empty structure table FIELD_NAME C10, FIELD_TYPE C1,
    // FIELD_LEN N3, FIELD_DEC N3.
    void create_structure_table(std::string_view dos_path);
    // CREATE ... FROM: the table described by a structure table.
    void create_from(std::string_view dos_path, std::string_view structure_path,
                     std::optional<std::uint8_t> code_page_mark = std::nullopt);
    // Host path a table name resolves to (".DBF" added to a bare name, SET
    // DEFAULT honoured).
    std::string table_path(std::string_view dos_path, std::string_view ext = ".DBF") const;

    // ---- what the runtime's Environment forwards ----------------------------
    std::optional<FieldRef> find_field(std::string_view alias, std::string_view name);
    bool alias_exists(std::string_view alias);
    // A closed area reads as blanks, so that a compiled expression naming a
    // field of an area closed since never reads outside a record.
    // An area reopened with a shorter record than a field resolved in it
    // earlier reads through a blank-padded copy: a stale FieldRef reads
    // wrong bytes at worst, never past the record.
    const char* record_bytes(int area) {
        if (area < 1 || area > kAreas) return closed_area_blanks();
        const auto i = static_cast<std::size_t>(area - 1);
        const char* r = areas_[i]->record();
        if (!r) return closed_area_blanks();
        return short_[i] ? padded_record(i, r) : r;
    }
    // Counts the tables an area has had open; a compiled expression that
    // names another area's fields is stale once that area's generation moved.
    std::uint32_t generation(int area) const {
        return area >= 1 && area <= kAreas ? generation_[static_cast<std::size_t>(area - 1)] : 0;
    }
    static const char* closed_area_blanks();
    std::string memo_text(const FieldRef& field);

    // Compiles text with area n as the current area (key expressions,
    // conditions of commands working on another area).
    Expression compile_in(int n, std::string_view text);
    // The other areas a compiled expression names, each with its generation.
    using AreaDeps = std::vector<std::pair<int, std::uint32_t>>;
    // Compiles like compile_in() and lists the other areas the text names.
    Expression compile_tracked(int n, std::string_view text, AreaDeps& deps);
    // True when one of those areas has had another table opened since: the
    // expression's field offsets there may no longer hold.
    bool stale(const AreaDeps& deps) const {
        for (const auto& d : deps)
            if (generation(d.first) != d.second) return true;
        return false;
    }

private:
    FileSystem& fs_;
    Environment* env_ = nullptr;
    Settings* settings_ = nullptr;  // the environment's, which outlives the workspace's use of it
    std::array<std::unique_ptr<WorkArea>, kAreas> areas_;
    int current_ = 1;
    bool neterr_ = false;
    friend class WorkArea;
    // Per area: the largest offset + length of any FieldRef handed out, the
    // table generation, whether the open table's record is shorter than that
    // span, and the padded copy record_bytes() then serves.
    std::array<std::size_t, kAreas> span_{};
    std::array<std::uint32_t, kAreas> generation_{};
    std::array<bool, kAreas> short_{};
    std::array<std::string, kAreas> padded_;
    // While set, find_field() notes every area it resolves a field in.
    std::vector<int>* resolved_areas_ = nullptr;
    const char* padded_record(std::size_t i, const char* rec);
    void table_bound(int area);  // called by WorkArea when its table changes
};

// Compiles an index key expression in the given area (for ntx_*), noting
// the other areas it names so that the key can be compiled again when one
// of them gets another table.
inline Expression compile_key_expression(Workspace& ws, int area, std::string_view text, Workspace::AreaDeps& deps) {
    return ws.compile_tracked(area, text, deps);
}

// RECNO LASTREC RECCOUNT EOF BOF DELETED FOUND DBF ALIAS SELECT USED FCOUNT
// FIELDNAME DBFILTER DBRELATION DBRSELECT INDEXORD INDEXKEY NETERR, each
// acting on the workspace's current area (ALIAS, USED, ... take an optional
// area number as the language allows).
void register_table_functions(FunctionTable& table, Workspace& ws);

}  // namespace xb
