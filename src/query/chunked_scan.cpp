#include "query/chunked_scan.h"

#include "runtime/expr/expression.h"

namespace karteo {

long in_pieces(App& app, xb::WorkArea& area, const std::string& for_condition,
               const std::function<long(const xb::Scope&)>& step) {
    auto& rt = app.rt();
    long total = 0;
    rt.guarded([&] { area.go_top(); });
    while (!area.eof()) {
        total += rt.guarded([&] { return step(xb::Scope::next(scan_piece, for_condition)); });
        app.console().tick();
    }
    return total;
}

long each_hit(App& app, xb::WorkArea& area, const std::string& condition, const std::function<void()>& on_hit) {
    auto& rt = app.rt();
    auto& ws = rt.db();
    const xb::Expression cond = rt.guarded([&] { return ws.compile_in(area.number(), condition); });
    // A condition on the record bytes is counted far faster than it is
    // walked: pieces are counted first while hits are sparse and walked
    // straight while they are dense. Any other condition is walked.
    const bool raw = cond.record_area() == area.number();
    bool count_first = raw;
    long hits = 0;
    rt.guarded([&] { area.go_top(); });
    while (!area.eof()) {
        const std::uint32_t start = area.recno();
        long wanted = scan_piece;  // hits still to find in the piece
        bool at_end = false;
        std::uint32_t after = 0;
        if (count_first) {
            wanted = rt.guarded([&] { return area.count(xb::Scope::next(scan_piece, condition)); });
            if (wanted == 0) {
                app.console().tick();
                continue;
            }
            at_end = area.eof();
            after = area.recno();
            rt.guarded([&] { area.go_to(start); });
        }
        long found = 0;
        for (long visited = 0; visited < scan_piece && found < wanted && !area.eof(); ++visited) {
            const bool hit = rt.guarded([&] {
                return raw ? cond.test_record(area.record(), rt.settings().exact) : cond.eval_logical(rt);
            });
            if (hit) {
                on_hit();
                ++found;
            }
            rt.guarded([&] { area.skip(1); });
        }
        if (count_first) rt.guarded([&] { area.go_to(at_end ? area.lastrec() + 1 : after); });
        hits += found;
        // Dense: one hit in 32 records or more.
        if (raw) count_first = found * 32 < scan_piece;
        app.console().tick();
    }
    return hits;
}

}  // namespace karteo
