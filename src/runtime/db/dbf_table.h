// DbfTable and MemoFile: one open .DBF with its .DBT, below the work area.
//
// DbfTable reads the header leniently (damaged files are read as the format
// notes allow; impossible headers raise "open error") and serves records
// through a block cache of record-aligned pages: a page holds whole records,
// so a record's bytes are one contiguous span inside a page and the pointer
// returned by read() stays valid while that page is pinned (the work area
// pins the page of its current record). Writes go into the cached page and
// reach the file on eviction or flush(); appended records are written where
// the 0x1A mark stood, followed by a new mark, and the header's count and
// date are brought up to date on flush(). Memory is bounded by the cache.
// The record changed or appended last stays at hand (the hot record), so
// that the fields of one record reach it without a page lookup; anything
// that writes out a page, reuses its buffer or takes back a record forgets
// it, so it never points at a clean or a recycled page.
//
// TableWriter builds a complete new table (and memo file) beside a target,
// sequentially, and replaces the target atomically through
// commit_replacements() below. Internal to db/ (and the benchmarks).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/db/field_codec.h"
#include "runtime/db/workspace.h"
#include "runtime/os/file.h"
#include "runtime/value/code_page.h"

namespace xb {

// The database error with a context (the file concerned).
Error db_error(std::string message, std::string context = "");

class MemoFile {
public:
    // Opens an existing memo file; "memo file missing" when it is absent.
    static std::unique_ptr<MemoFile> open(const std::string& host_path, bool writable);
    // Writes a new empty memo file (one header block, next free = 1).
    static void write_empty(File& f);

    // Text of the memo starting at block (stops at the first 0x1A or the end
    // of the file); "corruption detected" for a block outside the file and
    // for a text longer than kMaxMemoText.
    std::string read(std::uint32_t block) const;
    // True when block starts inside the file's text blocks (a memo pointer
    // that read() can follow), without reading the text.
    bool holds(std::uint32_t block) const {
        return block != 0 && static_cast<std::uint64_t>(block) * 512 < file_.size();
    }
    // Appends a copy of text (0x1A bytes become blanks); returns its block.
    std::uint32_t append(std::string_view text);
    void flush();
    void sync() { file_.sync(); }
    File& file() { return file_; }

    explicit MemoFile(File f);

private:
    // Keeps next free inside the file (plus one block): see append().
    void settle_next_free();

    File file_;
    std::uint32_t next_free_ = 1;
    bool header_dirty_ = false;
};

// The longest memo text the engine reads: the longest text a value may hold.
inline constexpr std::size_t kMaxMemoText = 1u << 20;

// Field definitions checked and laid out (offsets); throws "argument error"
// style database errors for impossible definitions.
std::vector<FieldInfo> layout_fields(const std::vector<FieldInfo>& fields);
// The header bytes (32 + 32 n + 1) for a table of these fields.
std::string make_header(const std::vector<FieldInfo>& fields, std::uint32_t count, std::uint8_t code_page,
                        bool memo, long julian_today);

class DbfTable {
public:
    // Opens host_path; the memo file is opened when the table has M fields
    // or the memo version byte. Throws "open error", "memo file missing".
    // The code page is the one byte 29 names, else fallback.
    static std::unique_ptr<DbfTable> open(File file, bool writable, CodePage fallback = CodePage::cp437);
    ~DbfTable();

    const std::vector<FieldInfo>& fields() const { return fields_; }
    // The layout of field i in a few bytes, for the field encoders; nullptr
    // when i is out of range.
    struct Slot {
        std::uint32_t offset;
        std::uint16_t length;
        std::uint8_t decimals;
        char type;
    };
    const Slot* slot(int i) const {
        return static_cast<std::size_t>(i) < slots_.size() ? slots_.data() + i : nullptr;
    }
    std::uint32_t count() const { return count_; }
    std::uint16_t record_length() const { return record_length_; }
    std::uint16_t header_length() const { return header_length_; }
    // Byte 29 as stored, and the code page the table is read and written in.
    std::uint8_t code_page() const { return code_page_; }
    const CodePageTables& code_page_tables() const { return *cp_; }
    // False when byte 29 names no code page this engine knows (0 included).
    bool code_page_known() const { return cp_known_; }
    // True when text fields need converting (the code page is not CP437).
    bool converts() const { return !cp_->identity(); }
    bool has_memo_fields() const;
    MemoFile* memo() const { return memo_.get(); }
    File& file() { return file_; }
    const std::string& host_path() const { return file_.path(); }

    // Record bytes (1 <= recno <= count); pointer valid until the next call
    // that may evict, unless its page is pinned.
    const char* read(std::uint32_t recno) {
        if (last_ && last_->loaded && recno >= last_->first && recno < last_->first + last_->span) {
            last_recno_ = recno;
            last_->used = ++stamp_;
            return last_->bytes.data() + static_cast<std::size_t>(recno - last_->first) * record_length_;
        }
        return read_slow(recno);
    }
    // read() that also tells how many records from recno on (at least 1)
    // follow it contiguously in the same cached page, for scans that test
    // records straight on the page bytes.
    const char* read_run(std::uint32_t recno, std::uint32_t& run) {
        const char* p = read(recno);
        std::uint32_t end = std::min(last_->first + last_->valid, count_ + 1);
        run = end > recno ? end - recno : 1;
        return p;
    }
    // The writable bytes of recno when it is the record modify() or
    // append() returned last (its page still dirty), else nullptr: a
    // REPLACE of one field after another finds its record here.
    char* hot_record(std::uint32_t recno) const { return recno == hot_recno_ && recno ? hot_ : nullptr; }
    // Writable bytes of a record; marks its page dirty.
    char* modify(std::uint32_t recno) {
        // The record changed last (a REPLACE of several fields, the fields
        // of a record just appended): its page is dirty already.
        if (recno == hot_recno_ && recno) return hot_;
        Page* p = last_;
        if (p && p->loaded && recno >= p->first && recno < p->first + p->span && p->dirty_to > p->dirty_from &&
            recno >= p->dirty_from && recno < p->dirty_to) {
            header_dirty_ = true;
            return make_hot(recno, p->bytes.data() + static_cast<std::size_t>(recno - p->first) * record_length_);
        }
        return modify_slow(recno);
    }
    // Appends a record (blank when bytes is null); returns its number.
    std::uint32_t append(const char* bytes = nullptr) {
        // The next record of the tail page being appended to: no page to find.
        Page* p = last_;
        const std::uint32_t recno = count_ + 1;
        if (p && p->loaded && recno != 0 && recno >= p->first && recno < p->first + p->span &&
            p->dirty_to == recno && p->dirty_from < recno) {
            char* dst = p->bytes.data() + static_cast<std::size_t>(recno - p->first) * record_length_;
            if (bytes) std::memcpy(dst, bytes, record_length_);
            else if (!p->blank_tail) std::memset(dst, ' ', record_length_);
            p->valid = recno - p->first + 1;
            p->dirty_to = recno + 1;
            p->used = ++stamp_;
            last_recno_ = recno;
            count_ = recno;
            header_dirty_ = true;
            make_hot(recno, dst);
            return recno;
        }
        return append_slow(bytes);
    }
    // Reads records [first, first + n) straight from the file into out
    // (after flush(); for whole-table passes that bypass the cache).
    std::size_t read_span(std::uint32_t first, std::uint32_t n, char* out);
    // Takes back the last appended record (before anything refers to it).
    void drop_last();
    void pin(std::uint32_t recno);  // 0 unpins
    void unpin() { pinned_page_ = UINT32_MAX; }
    // Pins the page of the record read last.
    void pin_last() {
        pinned_page_ = last_ ? last_->first : UINT32_MAX;
        pinned_span_ = last_ ? last_->span : 0;
    }
    void flush();
    std::string blank_record() const;  // record_length() blanks

    // Value of field i of a record (memo text read from the memo file), text
    // converted to CP437.
    Value decode(const char* rec, int i) const;
    // decode() into out; a text value reuses out's buffer.
    void decode_into(const char* rec, int i, Value& out) const;
    // The memo text as stored (the table's code page).
    std::string memo_text(const char* rec, int i) const;
    // False when memo_text() would refuse the pointer of memo field i (not
    // a number, past the memo file's end); an empty memo is readable.
    bool memo_readable(const char* rec, int i) const;

private:
    struct Page {
        std::uint32_t first = 0;  // first record number in the page
        std::uint32_t span = 0;   // records the page can hold
        std::uint32_t valid = 0;  // records present
        std::uint32_t dirty_from = 0, dirty_to = 0;  // record range to write, [from, to)
        std::uint64_t used = 0;   // LRU stamp
        std::vector<char> bytes;
        bool loaded = false;
        // Every byte behind the valid records is a blank: set when a page
        // is taken for appending, so APPEND BLANK need not blank each record.
        bool blank_tail = false;
    };
    DbfTable(File f, bool writable);
    Page& page_for(std::uint32_t recno, bool for_append);
    const char* read_slow(std::uint32_t recno);
    std::uint32_t append_slow(const char* bytes);
    char* modify_slow(std::uint32_t recno);
    void write_page(Page& p);
    char* make_hot(std::uint32_t recno, char* bytes) {
        hot_recno_ = recno;
        hot_ = bytes;
        return bytes;
    }
    // Forgets the hot record; every change to a page's dirty range or
    // bytes buffer calls it.
    void cool() { hot_recno_ = 0; }

    File file_;
    bool writable_;
    std::vector<FieldInfo> fields_;
    std::vector<Slot> slots_;  // fields_, compact
    std::uint32_t count_ = 0;
    std::uint32_t disk_count_ = 0;  // count in the header on disk
    bool header_dirty_ = false;
    bool truncate_needed_ = false;
    std::uint16_t header_length_ = 0;
    std::uint16_t record_length_ = 0;
    std::uint8_t version_ = 3;
    std::uint8_t code_page_ = 0;
    const CodePageTables* cp_ = &xb::code_page_tables(CodePage::cp437);
    bool cp_known_ = false;
    std::uint32_t per_page_ = 1;   // records of a sequential (large) page
    std::uint32_t per_small_ = 1;  // records of a random-access page
    std::uint32_t last_recno_ = 0;
    std::vector<Page> pages_;
    std::uint64_t stamp_ = 0;
    std::uint32_t pinned_page_ = UINT32_MAX;
    std::uint32_t pinned_span_ = 0;
    Page* last_ = nullptr;
    // The record modify() returned last, inside a dirty range of a loaded
    // page (0: none), so that the fields of one record find it at once.
    std::uint32_t hot_recno_ = 0;
    char* hot_ = nullptr;
    std::unique_ptr<MemoFile> memo_;
};

// Sequential writer of a new table beside a target path; commit() replaces
// the target (and its memo file) atomically, abandon (destructor without
// commit) removes the temporaries.
class TableWriter {
public:
    TableWriter(std::string target_host_path, std::vector<FieldInfo> fields, std::uint8_t code_page = 0x01);
    ~TableWriter();

    const std::vector<FieldInfo>& fields() const { return fields_; }
    std::size_t record_length() const { return record_length_; }
    // Appends a record of record_length() bytes (memo fields hold blanks or
    // what put_memo wrote).
    void add(const char* record);
    // Stores a memo text for the record being built; returns the 10-byte
    // block field text.
    std::string put_memo(std::string_view text);
    std::uint32_t count() const { return count_; }
    // Flushes, fsyncs, locks and renames into place. With keep_open the new
    // .DBF is returned open (exclusively locked) for the caller to use.
    // An existing target that another user holds open (its lock) is not
    // replaced: "file in use". PACK and ZAP, which hold the target
    // themselves, pass replace_own = true. also names further (complete
    // temporary, target) replacements, such as the indexes PACK rebuilt,
    // that go through the same commit file as the table's own.
    File commit(bool keep_open = false, bool replace_own = false,
                const std::vector<std::pair<std::string, std::string>>& also = {});

private:
    void flush_buffer();

    std::string target_, target_memo_;
    std::string tmp_, tmp_memo_;
    std::vector<FieldInfo> fields_;
    std::size_t record_length_ = 0;
    std::uint8_t code_page_;
    bool memo_ = false;
    File file_;
    std::unique_ptr<MemoFile> memo_file_;
    std::vector<char> buffer_;
    std::uint64_t written_ = 0;  // bytes of records on disk
    std::uint64_t kicked_ = 0;   // of those, handed to start_writeback()
    std::uint32_t count_ = 0;
    bool committed_ = false;
};

// Memory for the records and keys SORT TO holds before it writes them as a
// sorted run into its temporary file (tests lower it to exercise the runs).
void set_sort_memory_limit(std::size_t bytes);

// Replaces several files at once: each pair is (complete temporary,
// target). With one pair a plain rename; with more a commit file beside the
// first target names the renames before the first one and is removed after
// the last. complete_pending_commit() finishes an interrupted one.
void commit_replacements(const std::vector<std::pair<std::string, std::string>>& renames);
void complete_pending_commit(const std::string& table_host_path);
std::string commit_file_path(const std::string& table_host_path);

}  // namespace xb
