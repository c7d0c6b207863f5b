#include "runtime/db/value_runs.h"

#include <string>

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

}  // namespace

std::vector<ValueRun> value_runs(Environment& env, WorkArea& area, const Expression& key,
                                 const std::vector<FieldRef>& fields, const std::function<void(long)>& progress) {
    RunKey run_key(env, key);
    std::vector<ValueRun> runs;
    if (area.eof()) return runs;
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
