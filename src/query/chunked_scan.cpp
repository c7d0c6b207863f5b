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
    const bool raw = cond.record_area() == area.number();
    long hits = 0;
    rt.guarded([&] { area.go_top(); });
    while (!area.eof()) {
        const std::uint32_t start = area.recno();
        const long n = rt.guarded([&] { return area.count(xb::Scope::next(scan_piece, condition)); });
        if (n > 0) {
            const bool at_end = area.eof();
            const std::uint32_t after = area.recno();
            rt.guarded([&] { area.go_to(start); });
            for (long seen = 0; seen < n && !area.eof();) {
                const bool hit = rt.guarded([&] {
                    return raw ? cond.test_record(area.record(), rt.settings().exact) : cond.eval_logical(rt);
                });
                if (hit) {
                    on_hit();
                    ++seen;
                    ++hits;
                }
                rt.guarded([&] { area.skip(1); });
            }
            rt.guarded([&] { area.go_to(at_end ? area.lastrec() + 1 : after); });
        }
        app.console().tick();
    }
    return hits;
}

}  // namespace karteo
