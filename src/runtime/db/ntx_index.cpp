#include "runtime/db/ntx_index.h"

#include <algorithm>
#include <array>

#include "runtime/db/ntx_build.h"
#include "runtime/db/ntx_format.h"
#include "runtime/db/ntx_keys.h"
#include "runtime/db/ntx_tree.h"
#include "runtime/os/file.h"

namespace xb {

namespace {

using ntx::Cursor;
using ntx::FilePageStore;
using ntx::Header;
using ntx::KeySpec;
using ntx::Tree;

const std::uint8_t* as_bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

// The code page character keys of an area's table are stored in.
const CodePageTables* key_code_page(const WorkArea& a) {
    const CodePageTables& t = code_page_tables(a.code_page());
    return t.identity() ? nullptr : &t;
}

// Builds a complete index file at `host` through a temporary file beside it:
// keys of records 1..LASTREC of the area, evaluated with `key`. With
// packed_temp the records marked deleted are left out, the others numbered
// as PACK will number them, and the finished temporary is not renamed: its
// path goes to *packed_temp for the caller's commit.
std::uint64_t build_file(Workspace& ws, int area, const Expression& key, const KeySpec& spec,
                         const Header& header, const std::string& host, const NtxOptions& options,
                         std::string* packed_temp = nullptr) {
    const std::size_t threads = options.threads ? options.threads : sort_threads();
    ntx::KeySorter sorter(spec.size, options.sort_memory, host, threads);
    ntx::collect_keys(ws, area, key, spec, sorter, packed_temp != nullptr, options.threads);
    const std::string tmp = host_temp_beside(host);
    std::uint64_t written = 0;
    try {
        FilePageStore store(File::create(tmp));
        written = ntx::write_sorted(store, header, sorter);
        store.sync();
        store.file().close();
        if (packed_temp) {
            *packed_temp = tmp;
            return written;
        }
        host_rename(tmp, host);
        host_sync_dir(host);
    } catch (...) {
        host_remove(tmp);
        throw;
    }
    return written;
}

class NtxOrder final : public IndexOrder {
public:
    NtxOrder(Workspace& ws, int area, std::string host, const NtxOptions& options)
        : ws_(ws), area_(area), table_(&ws.area(area)), path_(std::move(host)), options_(options) {
        open_file();
        const Header& h = tree_->header();
        key_text_ = h.expression;
        expr_ = compile_key_expression(ws_, area_, key_text_, deps_);
        // The type of the stored key is that of its value; the size and
        // decimals are the file's.
        Value v = expr_.eval(ws_.env());
        char type = v.type() == Type::N ? 'N' : v.type() == Type::D ? 'D' : v.is_text() ? 'C' : 0;
        if (type == 0) throw ntx::corrupted("key type");
        spec_ = ntx::key_spec_of(h, type);
        spec_.code_page = key_code_page(*table_);
        key_.assign(std::size_t(spec_.size), ' ');
        old_key_.assign(std::size_t(spec_.size), ' ');
    }

    const std::string& key_text() const override { return key_text_; }
    const std::string& file_path() const override { return path_; }

    std::uint32_t first() override {
        sync_cursor();
        return land(cursor_->first());
    }
    std::uint32_t last() override {
        sync_cursor();
        return land(cursor_->last());
    }

    std::uint32_t prev(std::uint32_t recno) override {
        sync_cursor();
        if (recno == 0 || recno > table_->lastrec()) return last();
        if (!place(recno)) {
            // Standing on the successor of where the record would be.
            if (!cursor_->valid()) return last();
        }
        return land(cursor_->prev());
    }

    SeekResult seek(const Value& key, bool exact) override {
        sync_cursor();
        SeekResult res;
        const int ks = spec_.size;
        if (spec_.type == 'C') {
            if (!key.is_text()) throw Error(ErrorClass::Expression, "type mismatch").in("in SEEK");
            std::string t = key.text();
            if (exact)
                while (!t.empty() && t.back() == ' ') t.pop_back();
            bool possible = true;
            if (int(t.size()) > ks) {
                // Longer than the key: only blanks may follow the key's length.
                possible = t.find_first_not_of(' ', std::size_t(ks)) == std::string::npos;
                t.resize(std::size_t(ks));
            }
            if (exact) t.resize(std::size_t(ks), ' ');
            if (spec_.code_page) convert_bytes(spec_.code_page->from437, t.data(), t.size());
            bool ok = cursor_->seek(as_bytes(t), int(t.size()));
            res.recno = land(ok);
            res.found = ok && possible && std::memcmp(cursor_->key(), t.data(), t.size()) == 0;
            return res;
        }
        ntx::encode_key(spec_, key, reinterpret_cast<std::uint8_t*>(key_.data()));
        bool ok = cursor_->seek(as_bytes(key_), ks);
        res.recno = land(ok);
        res.found = ok && std::memcmp(cursor_->key(), key_.data(), std::size_t(ks)) == 0;
        return res;
    }

    void before_change(std::uint32_t recno) override {
        sync_cursor();
        if (!writable_) return;
        compute_key(old_key_);
        old_recno_ = recno;
    }

    void after_change(std::uint32_t recno) override {
        sync_cursor();
        if (!writable_) return;
        compute_key(key_);
        if (old_recno_ == recno) {
            old_recno_ = 0;
            if (key_ != old_key_) tree_->move(as_bytes(old_key_), as_bytes(key_), recno);
            return;
        }
        tree_->insert(as_bytes(key_), recno);
    }

    void appended(std::uint32_t recno) override {
        sync_cursor();
        if (!writable_) return;
        compute_key(key_);
        tree_->insert(as_bytes(key_), recno);
    }

    void rebuild() override {
        sync_cursor();
        if (!writable_) return;
        Header h = Header::for_key(spec_.size, spec_.decimals, key_text_, tree_->header().unique);
        h.version = tree_->header().version;
        close_file();
        try {
            build_file(ws_, area_, key_expression(), spec_, h, path_, options_);
        } catch (...) {
            open_file();  // the old file is untouched
            throw;
        }
        open_file();
    }

    std::string build_replacement(bool keep_records) override {
        sync_cursor();
        if (!writable_) return "";
        Header h = Header::for_key(spec_.size, spec_.decimals, key_text_, tree_->header().unique);
        if (keep_records) {
            h.version = tree_->header().version;
            std::string tmp;
            build_file(ws_, area_, key_expression(), spec_, h, path_, options_, &tmp);
            return tmp;
        }
        h.version = std::uint16_t(tree_->header().version + 1);
        return write_empty_beside(h);
    }

    void adopt() override {
        sync_cursor();
        close_file();
        open_file();
    }

    void clear() override {
        sync_cursor();
        if (!writable_) return;
        Header h = Header::for_key(spec_.size, spec_.decimals, key_text_, tree_->header().unique);
        h.version = std::uint16_t(tree_->header().version + 1);
        close_file();
        std::string tmp;
        try {
            tmp = write_empty_beside(h);
            host_rename(tmp, path_);
            host_sync_dir(path_);
        } catch (...) {
            if (!tmp.empty()) host_remove(tmp);
            open_file();
            throw;
        }
        open_file();
    }

    void close() override {
        sync_cursor();
        if (store_ && writable_) store_->sync();
        close_file();
    }

private:
    // An empty index of header h, flushed, beside the index file; returns
    // its path (nothing is left behind when writing it fails).
    std::string write_empty_beside(const Header& h) const {
        const std::string tmp = host_temp_beside(path_);
        try {
            FilePageStore store(File::create(tmp));
            ntx::format_empty(store, h);
            store.sync();
            store.file().close();
        } catch (...) {
            host_remove(tmp);
            throw;
        }
        return tmp;
    }

    void open_file() {
        WorkArea& a = ws_.area(area_);
        const bool read_only = a.shared();
        File f = File::open(path_, read_only ? OpenMode::Read : OpenMode::ReadWrite);
        store_ = std::make_unique<FilePageStore>(std::move(f));
        // Not shared: the area holds the table exclusively, so no other
        // process changes the file while it is open.
        tree_ = std::make_unique<Tree>(*store_, options_.cache_pages, !read_only);
        cursor_ = std::make_unique<Cursor>(*tree_);
        writable_ = !read_only && !tree_->header().read_only();
        stamp_ = ~0ull;
    }

    void close_file() {
        cursor_.reset();
        tree_.reset();
        store_.reset();
    }

    // The compiled key, compiled again when an area it names got another
    // table since (its field offsets there may have moved).
    const Expression& key_expression() {
        if (!deps_.empty() && ws_.stale(deps_)) expr_ = compile_key_expression(ws_, area_, key_text_, deps_);
        return expr_;
    }

    // Key of the record the area stands on.
    void compute_key(std::string& out) {
        Value v = key_expression().eval(ws_.env());
        ntx::encode_key(spec_, v, reinterpret_cast<std::uint8_t*>(out.data()));
    }

    // Puts the cursor on the item of `recno` (the area stands on it). When
    // the cursor already stands there and the tree did not change, the key
    // need not be computed again. False when the record has no item at its
    // key; the cursor then stands on the next item (or off the end).
    bool place(std::uint32_t recno) {
        if (cursor_->valid() && cursor_->recno() == recno && stamp_ == tree_->changes()) return true;
        compute_key(key_);
        bool ok = cursor_->seek(as_bytes(key_), spec_.size, recno);
        stamp_ = tree_->changes();
        return ok && cursor_->recno() == recno &&
               std::memcmp(cursor_->key(), key_.data(), std::size_t(spec_.size)) == 0;
    }

    // The walk step when nothing read ahead applies: moves the cursor, then
    // reads ahead the record numbers after it, across the leaves at hand.
    std::uint32_t next_step(std::uint32_t recno) override {
        sync_cursor();
        const std::uint32_t last = table_->lastrec();
        if (recno == 0 || recno > last) return 0;
        std::uint32_t r;
        if (!place(recno)) r = land(cursor_->valid(), last);
        else r = land(cursor_->next(), last);
        if (r) {
            ahead_n_ = cursor_->batch_ahead(ahead_, kAhead, spans_, span_n_, in_leaf_);
            ahead_at_ = r;
            ahead_limit_ = last;
        }
        return r;
    }

    // Puts the cursor on the item the walk stands on.
    void sync_cursor() {
        const int taken = ahead_i_;
        ahead_i_ = ahead_n_ = 0;
        if (taken == 0) return;
        if (taken <= in_leaf_) {
            cursor_->advance_in_leaf(taken);
            return;
        }
        // Onto the last item taken, from where it stands.
        const int k = taken - 1;
        int s = span_n_ - 1;
        while (s > 0 && spans_[s].first > k) --s;
        cursor_->go_to({spans_[s].off, spans_[s].pos + (k - spans_[s].first)});
    }

    // The record number the cursor stands on, checked against the table.
    std::uint32_t land(bool ok) { return land(ok, table_->lastrec()); }
    std::uint32_t land(bool ok, std::uint32_t last) {
        stamp_ = tree_->changes();
        if (!ok || !cursor_->valid()) return 0;
        std::uint32_t r = cursor_->recno();
        if (r == 0 || r > last) throw ntx::corrupted("record number");
        return r;
    }

    Workspace& ws_;
    int area_;
    WorkArea* table_;  // areas live as long as the workspace
    std::string path_;
    NtxOptions options_;
    std::string key_text_;
    Expression expr_;
    Workspace::AreaDeps deps_;  // the other areas the key names
    KeySpec spec_;
    std::unique_ptr<FilePageStore> store_;
    std::unique_ptr<Tree> tree_;
    std::unique_ptr<Cursor> cursor_;
    bool writable_ = false;
    std::uint64_t stamp_ = ~0ull;

    std::string key_;
    std::string old_key_;
    std::uint32_t old_recno_ = 0;
    // Where the items read ahead stand; the first in_leaf_ of them in the
    // cursor's leaf.
    ntx::Cursor::Span spans_[kAhead];
    int span_n_ = 0, in_leaf_ = 0;
};

WorkArea& table_area(Workspace& ws, int area) {
    WorkArea& a = ws.area(area);
    if (!a.used()) throw Error(ErrorClass::Database, "workarea not in use");
    return a;
}

}  // namespace

std::unique_ptr<IndexOrder> open_ntx(Workspace& ws, int area, std::string_view dos_path,
                                     const NtxOptions& options) {
    table_area(ws, area);
    std::string host = ws.table_path(dos_path, ".NTX");
    // What a writer killed while building this index left beside it.
    host_remove_stale_temps(host_match_case(host));
    return std::make_unique<NtxOrder>(ws, area, host, options);
}

std::uint64_t index_on(Workspace& ws, int area, std::string_view key, std::string_view dos_path,
                       const NtxOptions& options) {
    WorkArea& a = table_area(ws, area);
    if (a.shared()) throw Error(ErrorClass::Database, "exclusive required").in("INDEX");
    if (key.size() >= std::size_t(ntx::kExpressionSize))
        throw Error(ErrorClass::Expression, "expression error").in("in index key, INDEX");
    const std::string host = ws.table_path(dos_path, ".NTX");
    Workspace::AreaDeps deps;
    Expression expr = compile_key_expression(ws, area, key, deps);
    const std::uint32_t saved = a.recno();
    std::uint64_t written = 0;
    try {
        // The first record (or the blank record of an empty table) fixes the
        // key's type and size.
        if (a.lastrec() > 0)
            a.load_for_index(1, !expr.parallel_safe(area));
        else
            a.go_to(1);
        KeySpec spec = ntx::key_spec_for(expr.eval(ws.env()));
        spec.code_page = key_code_page(a);
        Header h = Header::for_key(spec.size, spec.decimals, std::string(key), options.unique);
        written = build_file(ws, area, expr, spec, h, host, options);
    } catch (...) {
        a.go_to(saved);
        throw;
    }
    a.close_orders();
    a.add_order(std::make_unique<NtxOrder>(ws, area, host, options));
    a.go_top();
    return written;
}

void set_index(Workspace& ws, int area, const std::vector<std::string>& dos_paths, const NtxOptions& options) {
    WorkArea& a = table_area(ws, area);
    a.close_orders();
    if (dos_paths.empty()) return;
    std::vector<std::string> opened;
    for (const std::string& p : dos_paths) {
        // The same file twice would be two writers of one tree.
        std::string host = ws.table_path(p, ".NTX");
        if (std::find(opened.begin(), opened.end(), host) != opened.end()) continue;
        opened.push_back(host);
        a.add_order(open_ntx(ws, area, p, options));
    }
    a.go_top();
}

void reindex(Workspace& ws, int area) {
    WorkArea& a = table_area(ws, area);
    if (a.shared()) throw Error(ErrorClass::Database, "exclusive required").in("REINDEX");
    for (int i = 1; i <= a.order_count(); ++i) a.order(i)->rebuild();
    a.go_top();
}

}  // namespace xb

namespace xb {

std::uint64_t WorkArea::index_on(std::string_view key, std::string_view dos_path) {
    return xb::index_on(ws_, number_, key, dos_path);
}

void WorkArea::set_index(std::string_view dos_paths) {
    // "A, B" names several files; the first controls.
    std::vector<std::string> names;
    std::string cur;
    for (char c : dos_paths) {
        if (c == ',') {
            names.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    names.push_back(cur);
    std::vector<std::string> kept;
    for (std::string& n : names) {
        std::size_t a = n.find_first_not_of(" \t"), b = n.find_last_not_of(" \t");
        if (a != std::string::npos) kept.push_back(n.substr(a, b - a + 1));
    }
    xb::set_index(ws_, number_, kept);
}

void WorkArea::reindex() { xb::reindex(ws_, number_); }

}  // namespace xb
