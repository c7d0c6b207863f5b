#include "runtime/db/value_runs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>

namespace xb {

bool same_run_value(const Value& a, const Value& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case Type::N: return round_half_away(a.number_value(), 8) == round_half_away(b.number_value(), 8);
        case Type::D:
        case Type::L: return a.number_value() == b.number_value();
        default: return a.text() == b.text();
    }
}

namespace {

// The key of the current record as its type reads without a Value; the
// run's own key stays in run_text / run_number.
class RunKey {
public:
    RunKey(Environment& env, const Expression& key) : env_(env), key_(key), type_(key.result_type()) {
        if (type_ != 'C' && type_ != 'N' && type_ != 'D' && type_ != 'L')
            throw Error(ErrorClass::Expression, "type mismatch");
    }
    // Takes the current record's key as the run's.
    void start() {
        switch (type_) {
            case 'C': run_text_.assign(key_.eval_text(env_, buf_)); break;
            case 'N': run_number_ = round_half_away(key_.eval_number(env_), 8); break;
            case 'D': run_number_ = static_cast<double>(key_.eval_date(env_)); break;
            default: run_number_ = key_.eval_logical(env_) ? 1 : 0; break;
        }
    }
    bool same() {
        switch (type_) {
            case 'C': return key_.eval_text(env_, buf_) == run_text_;
            case 'N': return round_half_away(key_.eval_number(env_), 8) == run_number_;
            case 'D': return static_cast<double>(key_.eval_date(env_)) == run_number_;
            default: return (key_.eval_logical(env_) ? 1 : 0) == run_number_;
        }
    }

private:
    Environment& env_;
    const Expression& key_;
    char type_;
    std::string buf_, run_text_;
    double run_number_ = 0;
};

// The key's value on the current record as bytes that are equal exactly
// when same_run_value() holds; false for a number that equals nothing (NaN).
bool key_bytes(Environment& env, const Expression& key, char type, std::string& buf, std::string& out) {
    switch (type) {
        case 'C': out.assign(key.eval_text(env, buf)); return true;
        case 'N': {
            double x = round_half_away(key.eval_number(env), 8);
            if (std::isnan(x)) return false;
            x += 0.0;  // -0 and 0 are one value
            out.assign(reinterpret_cast<const char*>(&x), sizeof x);
            return true;
        }
        default: {
            const long d = key.eval_date(env);
            out.assign(reinterpret_cast<const char*>(&d), sizeof d);
            return true;
        }
    }
}

// Distinct values beyond which the pass in file order gives up: its map of
// them would outgrow the walk's few arrays.
constexpr std::size_t kMostKeys = 65536;
// Tables beyond this many records are walked: the pass keeps 8 bytes a record.
constexpr std::uint32_t kMostRecords = 4000000;

// The runs through one pass over the table in file order. The index order
// leads record by record to pages far apart; in file order the table is
// read once. Valid where the key reads nothing but the area's own bytes
// and every summed field is the area's: the walk gives the record numbers
// in order (without reading the records), the pass in file order the key
// of each and the sums per key. Each key must then form one run of rising
// record numbers in the walk, so that every sum is added in the walk's
// order; otherwise, or with too many keys, nullopt and the area back on
// its first record.
std::optional<std::vector<ValueRun>> runs_in_file_order(Environment& env, WorkArea& area, const Expression& key,
                                                        const std::vector<FieldRef>& fields,
                                                        const std::function<void(long)>& progress) {
    const char type = key.result_type();
    if (type != 'C' && type != 'N' && type != 'D') return std::nullopt;
    if (!key.parallel_safe(area.number())) return std::nullopt;
    for (const FieldRef& f : fields)
        if (f.area != area.number()) return std::nullopt;
    const std::uint32_t first = area.recno();
    constexpr std::uint32_t kNone = UINT32_MAX, kTaken = UINT32_MAX - 1;
    const std::uint32_t last = area.lastrec();
    if (last > kMostRecords) return std::nullopt;
    auto give_up = [&]() -> std::optional<std::vector<ValueRun>> {
        area.go_to(first);
        return std::nullopt;
    };
    std::vector<std::uint32_t> order;
    order.reserve(last);
    std::vector<std::uint32_t> id_of(static_cast<std::size_t>(last) + 1, kNone);
    for (; !area.eof(); area.skip(1)) {
        const std::uint32_t r = area.recno();
        if (r < 1 || r > last || id_of[r] != kNone) return give_up();
        id_of[r] = kTaken;
        order.push_back(r);
    }
    std::unordered_map<std::string, std::uint32_t> ids;
    std::vector<ValueRun> by_id;
    std::string buf, bytes, last_bytes;
    std::uint32_t last_id = kNone;
    for (std::uint32_t r = 1; r <= last; ++r) {
        if (id_of[r] == kNone) continue;
        area.load_for_index(r);
        if (!key_bytes(env, key, type, buf, bytes)) return give_up();
        std::uint32_t id = last_id;
        if (id == kNone || bytes != last_bytes) {
            auto [it, added] = ids.try_emplace(bytes, static_cast<std::uint32_t>(by_id.size()));
            id = it->second;
            if (added) {
                if (by_id.size() >= kMostKeys) return give_up();
                ValueRun run;
                run.value = key.eval(env);
                run.sums.assign(fields.size(), 0.0);
                by_id.push_back(std::move(run));
            }
            last_id = id;
            last_bytes = bytes;
        }
        id_of[r] = id;
        ValueRun& run = by_id[id];
        const char* rec = area.record();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldRef& f = fields[i];
            run.sums[i] += number_from_field(rec ? rec + f.offset : nullptr, f.length, f.decimals);
        }
        ++run.members;
    }
    // The walk's runs, each key's records together and rising.
    std::vector<char> done(by_id.size(), 0);
    std::vector<std::uint32_t> run_order;
    for (std::size_t pos = 0; pos < order.size(); ++pos) {
        if ((pos & 1023) == 0 && progress) progress(static_cast<long>(pos));
        const std::uint32_t r = order[pos];
        const std::uint32_t id = id_of[r];
        if (pos > 0 && id_of[order[pos - 1]] == id) {
            if (order[pos - 1] > r) return give_up();
            continue;
        }
        if (done[id]) return give_up();
        done[id] = 1;
        run_order.push_back(id);
    }
    if (progress) progress(static_cast<long>(order.size()));
    std::vector<ValueRun> runs;
    runs.reserve(run_order.size());
    for (std::uint32_t id : run_order) runs.push_back(std::move(by_id[id]));
    area.go_to(last + 1);
    return runs;
}

}  // namespace

std::vector<ValueRun> value_runs(Environment& env, WorkArea& area, const Expression& key,
                                 const std::vector<FieldRef>& fields, const std::function<void(long)>& progress) {
    RunKey run_key(env, key);
    std::vector<ValueRun> runs;
    if (area.eof()) return runs;
    if (auto in_file_order = runs_in_file_order(env, area, key, fields, progress)) return std::move(*in_file_order);
    std::vector<double> sums(fields.size(), 0.0);
    ValueRun run;
    long n = 0;
    auto close_run = [&] {
        run.sums = sums;
        runs.push_back(std::move(run));
    };
    run_key.start();
    run.value = key.eval(env);
    for (;;) {
        if ((n & 1023) == 0 && progress) progress(n);
        if (!run_key.same()) {
            close_run();
            run = ValueRun{};
            std::fill(sums.begin(), sums.end(), 0.0);
            run_key.start();
            run.value = key.eval(env);
        }
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const FieldRef& f = fields[i];
            const char* rec = env.record_bytes(f.area);
            sums[i] += number_from_field(rec ? rec + f.offset : nullptr, f.length, f.decimals);
        }
        ++run.members;
        ++n;
        area.skip(1);
        if (area.eof()) break;
    }
    if (progress) progress(n);
    close_run();
    return runs;
}

}  // namespace xb
