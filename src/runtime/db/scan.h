// Internal to db/: the scope loop shared by the commands, and the guard
// that makes an area current while its conditions run.
#pragma once

#include <algorithm>
#include <string>

#include "runtime/db/workspace.h"

namespace xb {
namespace detail {

class Selected {
public:
    Selected(Workspace& ws, int n) : ws_(ws), saved_(ws.current_number()) {
        if (saved_ != n) ws.select(n);
    }
    ~Selected() {
        if (ws_.current_number() != saved_) ws_.select(saved_);
    }

private:
    Workspace& ws_;
    int saved_;
};

inline Expression compile_cond(Workspace& ws, int area, const std::string& text, const char* what) {
    if (text.find_first_not_of(' ') == std::string::npos) return Expression();
    try {
        return ws.compile_in(area, text);
    } catch (Error& e) {
        e.in(what);
        throw;
    }
}

}  // namespace detail

// Runs fn on every record of the scope that satisfies FOR, stopping where
// WHILE turns false. The area is selected while conditions run.
template <class Fn>
long WorkArea::scan(const Scope& scope, Fn&& fn) {
    require_table();
    Expression for_cond = detail::compile_cond(ws_, number_, scope.for_condition, "in FOR condition");
    Expression while_cond = detail::compile_cond(ws_, number_, scope.while_condition, "in WHILE condition");
    detail::Selected sel(ws_, number_);
    Environment& env = ws_.env();
    long done = 0;
    if (scope.kind == Scope::Kind::Record) {
        go_to(static_cast<std::uint32_t>(std::max<long>(scope.count, 0)));
        if (!eof_ && (while_cond.empty() || while_cond.eval_logical(env)) &&
            (for_cond.empty() || for_cond.eval_logical(env))) {
            fn();
            ++done;
        }
        return done;
    }
    if (scope.kind == Scope::Kind::All) go_top();
    // A FOR condition decided on raw record bytes of this area is tested
    // page by page straight on the cached bytes; the area moves only to
    // the records it picks (and to the last one of a rejected run).
    const bool raw_for = !for_cond.empty() && while_cond.empty() && for_cond.record_area() == number_;
    long visited = 0;
    while (!eof_) {
        if (scope.kind == Scope::Kind::Next && visited >= scope.count) break;
        if (raw_for && !controlling_ && relations_.empty() && filter_.empty() && !ws_.settings().deleted && table_) {
            std::uint32_t run = 0;
            const char* p = table_->read_run(recno_, run);
            if (scope.kind == Scope::Kind::Next)
                run = static_cast<std::uint32_t>(std::min<long>(run, scope.count - visited));
            const std::size_t rl = table_->record_length();
            const bool exact = ws_.settings().exact;
            auto i = static_cast<std::uint32_t>(for_cond.find_record(p, run, rl, exact));
            const bool picked = i < run;
            if (!picked) --i;  // stand on the run's last record
            recno_ += i;
            rec_ = table_->read(recno_);  // in the same page; notes the scan's progress
            table_->pin_last();
            bof_ = false;
            found_ = false;
            visited += static_cast<long>(i) + 1;
            if (picked) {
                fn();
                ++done;
            }
        } else {
            if (!while_cond.empty() && !while_cond.eval_logical(env)) break;
            ++visited;
            if (for_cond.empty() || for_cond.eval_logical(env)) {
                fn();
                ++done;
            }
        }
        // The step in file order with nothing to skip over and nobody to
        // follow is SKIP 1 without its checks; the conditions read the
        // record, so it is fetched at once. fn may have changed any of this,
        // so it is tested on every step.
        if (!controlling_ && relations_.empty() && filter_.empty() && !ws_.settings().deleted && table_ && !eof_ &&
            recno_ < table_->count()) {
            ++recno_;
            rec_ = table_->read(recno_);
            table_->pin_last();
            bof_ = false;
            found_ = false;
            continue;
        }
        skip(1);
    }
    return done;
}

template <class Fn>
bool WorkArea::scan_bytes(const Scope& scope, long& done, Fn&& fn) {
    require_table();
    if (scope.kind == Scope::Kind::Record || controlling_ || !relations_.empty()) return false;
    Expression for_cond = detail::compile_cond(ws_, number_, scope.for_condition, "in FOR condition");
    Expression while_cond = detail::compile_cond(ws_, number_, scope.while_condition, "in WHILE condition");
    if (!while_cond.empty() || (!for_cond.empty() && for_cond.record_area() != number_)) return false;
    if (!filter_.empty() && (filter_.record_area() != number_ || !filter_deps_.empty())) return false;
    const bool deleted = ws_.settings().deleted;
    const bool exact = ws_.settings().exact;
    done = 0;
    if (scope.kind == Scope::Kind::All) go_top();
    if (eof_ || (scope.kind == Scope::Kind::Next && scope.count <= 0)) return true;
    const std::uint32_t count = table_->count();
    const std::size_t rl = table_->record_length();
    long visited = 0;
    std::uint32_t next = 0;  // where a NEXT scope stopped; 0: it ran to the end
    for (std::uint32_t r = recno_; r <= count && !next;) {
        std::uint32_t run = 0;
        const char* p = table_->read_run(r, run);
        for (std::uint32_t j = 0; j < run; ++j, p += rl) {
            // SET DELETED and the filter hide records as skip() would; the
            // record the scope starts on is taken as it stands, as in scan().
            if (visited && ((deleted && *p == '*') || (!filter_.empty() && !filter_.test_record(p, exact)))) continue;
            if (scope.kind == Scope::Kind::Next && visited >= scope.count) {
                next = r + j;
                break;
            }
            ++visited;
            if (for_cond.empty() || for_cond.test_record(p, exact)) {
                fn(p);
                ++done;
            }
        }
        r += run;
    }
    // Where scan() leaves the area: on the record after the last one
    // visited, or at the end.
    found_ = false;
    bof_ = false;
    raw_move(next);
    return true;
}

}  // namespace xb
