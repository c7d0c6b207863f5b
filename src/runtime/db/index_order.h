// IndexOrder: how a work area uses one open index.
//
// A work area holds a list of open orders; the first one is the controlling
// order (INDEXORD() 1), and when it is present GO TOP, GO BOTTOM, SKIP, SEEK
// and relations into the area follow it; INDEXORD() 0 means none is open.
// The index implementation (ntx_*) derives from this class; the work area
// calls it and knows nothing of pages or keys.
//
// Key evaluation: the key expression is compiled once with
// compile_key_expression() (workspace.h), which resolves the key's field
// names in the order's own area. Evaluating it reads that area's *current*
// record, so an order computes the key of record r by having the area stand
// on r: WorkArea::load_for_index(r) positions the area without filter,
// relations or index movement, and the caller restores the position.
//
// Maintenance protocol (the work area calls these, the order never moves the
// area on its own during them):
//   before_change(r)  the area stands on r with the old bytes; remember the key
//   after_change(r)   the area stands on r with the new bytes; move the key
//   appended(r)       r was just appended (blank or copied); insert its key
//   rebuild()         PACK / REINDEX: build from all records (the order may
//                     move the area; the work area repositions afterwards)
//   clear()           ZAP: no records left
//   close()           flush and release; called before the table closes
// Positioning calls return record numbers; 0 means "none" (empty index, or
// moved past the first / last key). next(r) and prev(r) are called while the
// area stands on r, so an order may recompute r's key to find its place.
// All calls may throw xb::Error ("index file corrupted", "write error", ...).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/value/value.h"

namespace xb {

class IndexOrder {
public:
    virtual ~IndexOrder() = default;

    // INDEXKEY(): the key expression text as stored.
    virtual const std::string& key_text() const = 0;
    // Host path of the index file.
    virtual const std::string& file_path() const = 0;

    virtual std::uint32_t first() = 0;
    virtual std::uint32_t last() = 0;
    // A walk takes the record numbers the order read ahead without a call
    // into it; anything else goes to next_step().
    std::uint32_t next(std::uint32_t recno) {
        const std::uint32_t r = take_ahead(recno, ahead_limit_);
        return r ? r : next_step(recno);
    }
    // The walk step of a work area that needs nothing else: the record
    // after recno when the order read it ahead and it is one of records
    // 1 .. last, else 0 and nothing taken.
    std::uint32_t take_ahead(std::uint32_t recno, std::uint32_t last) {
        if (ahead_i_ < ahead_n_ && recno == ahead_at_) {
            const std::uint32_t r = ahead_[ahead_i_];
            if (r - 1u < last) {
                ++ahead_i_;
                return ahead_at_ = r;
            }
        }
        return 0;
    }
    virtual std::uint32_t prev(std::uint32_t recno) = 0;

    struct SeekResult {
        std::uint32_t recno = 0;  // first key >= the sought one; 0 = past the end
        bool found = false;       // that key matches (see below)
    };
    // SEEK: character keys match when the stored key begins with the sought
    // text (with exact true: equals it, trailing blanks ignored); other
    // types match on equality.
    virtual SeekResult seek(const Value& key, bool exact) = 0;

    virtual void before_change(std::uint32_t recno) = 0;
    virtual void after_change(std::uint32_t recno) = 0;
    virtual void appended(std::uint32_t recno) = 0;
    virtual void rebuild() = 0;
    virtual void clear() = 0;
    virtual void close() = 0;

    // PACK and ZAP replace the table and its indexes in one commit:
    // build_replacement() writes, beside the index file, a complete index of
    // the records PACK keeps (those not marked deleted, numbered as PACK
    // renumbers them; with keep_records false, ZAP: no records), and returns
    // that temporary's path. The work area renames it into place together
    // with the table's files, then calls adopt() so the order reopens its
    // file. "" means the order cannot (it is read-only); the area then calls
    // rebuild() or clear() after the commit.
    virtual std::string build_replacement(bool keep_records) {
        (void)keep_records;
        return "";
    }
    virtual void adopt() {}

protected:
    virtual std::uint32_t next_step(std::uint32_t recno) = 0;

    // Read ahead by the order: ahead_[0, ahead_n_) follow, in key order, the
    // record it stands on; next() took ahead_i_ of them, the last one taken
    // (or, with none taken, the record it stands on) is ahead_at_, and a
    // number that is 0 or above ahead_limit_ (LASTREC() when read) goes to
    // next_step() to be checked. An order clears them (ahead_n_ = ahead_i_ =
    // 0) before it moves or changes, so LASTREC() cannot have grown since.
    static constexpr int kAhead = 1024;
    std::uint32_t ahead_[kAhead];
    int ahead_n_ = 0, ahead_i_ = 0;
    std::uint32_t ahead_at_ = 0, ahead_limit_ = 0;
};

}  // namespace xb
