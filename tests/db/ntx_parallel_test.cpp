// The parallel index build against the single-threaded one: the same file
// byte for byte (duplicate keys in record order, empty and one-record
// tables, deleted records, keys of every type, unique indexes, builds that
// spill sorted runs), progress calls made once per key on the calling
// thread, and keys that call program functions evaluated in record order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db_test_env.h"
#include "runtime/db/ntx_index.h"

namespace {

using namespace xb;

// KUNDEN: NAME C12 (few distinct values, so keys repeat), NUM N8.2 with
// negatives, DAT D with empty dates, AKTIV L, NOTIZ M.
void make_table(xbtest::TestEnv& env, std::uint32_t n, bool with_deleted) {
    env.ws.create_table("KUNDEN.DBF", {{"NAME", 'C', 12, 0, 0},
                                       {"NUM", 'N', 8, 2, 0},
                                       {"DAT", 'D', 8, 0, 0},
                                       {"AKTIV", 'L', 1, 0, 0},
                                       {"NOTIZ", 'M', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("KUNDEN", UseMode::Exclusive));
    WorkArea& a = env.cur();
    static const char* names[] = {"Meier", "abel", "Abel", "", "Zorn", "Meierhof", "Ötzi", "Meier"};
    for (std::uint32_t i = 1; i <= n; ++i) {
        ASSERT_TRUE(a.append_blank());
        const std::uint32_t h = i * 2654435761u;
        a.put("NAME", Value::chr(names[h % 8]));
        a.put("NUM", Value::number(double(int(h % 2001) - 1000) / 4, 8, 2));
        a.put("DAT", Value::date(h % 5 == 0 ? 0 : julian_from_ymd(1990 + int(h % 30), 1 + int(h % 12), 1 + int(h % 28))));
        a.put("AKTIV", Value::logical(h % 3 == 0));
        if (with_deleted && h % 7 == 0) a.delete_record();
    }
}

std::string build(xbtest::TestEnv& env, const std::string& key, const std::string& file, NtxOptions options) {
    index_on(env.ws, env.cur().number(), key, file, options);
    return xbtest::read_file(env.path(file + ".NTX"));
}

TEST(NtxParallel, SameFileAsTheSingleThreadedBuild) {
    const char* keys[] = {"NAME", "NUM", "DAT", "UPPER(NAME)+DTOS(DAT)", "STR(NUM, 10, 2)+NAME",
                          "SUBSTR(NAME, 2, 3)+IIF(AKTIV, 'J', 'N')", "-NUM"};
    struct Table {
        std::uint32_t records;
        bool deleted;
    } tables[] = {{0, false}, {1, false}, {7, true}, {3000, false}, {5000, true}};
    for (const Table& t : tables) {
        xbtest::TestEnv env;
        make_table(env, t.records, t.deleted);
        for (const char* key : keys) {
            for (bool unique : {false, true}) {
                SCOPED_TRACE(testing::Message() << t.records << " records, key " << key << (unique ? " unique" : ""));
                NtxOptions one;
                one.threads = 1;
                one.unique = unique;
                const std::string expected = build(env, key, "ONE", one);
                NtxOptions many = one;
                many.threads = 4;
                EXPECT_EQ(build(env, key, "MANY", many), expected);
                // A memory limit that holds about 400 keys: batches that
                // spill into sorted runs and the merge of those.
                many.sort_memory = 1;
                NtxOptions small = one;
                small.sort_memory = 1;
                EXPECT_EQ(build(env, key, "SPILL", small), expected);
                EXPECT_EQ(build(env, key, "SPILLMANY", many), expected);
            }
        }
        // Only the table, its memo file and the four indexes: no run file left.
        std::size_t files = 0;
        for (auto& e : std::filesystem::directory_iterator(env.dir.path())) files += e.is_regular_file();
        EXPECT_EQ(files, 6u);
    }
}

TEST(NtxParallel, ProgressCallsAreMadeOncePerKeyOnTheCallingThread) {
    xbtest::TestEnv env;
    make_table(env, 4000, true);
    std::vector<std::thread::id> callers;
    env.functions().add_progress(
        "BALKEN",
        [&callers](Environment&, std::span<const Value> args) {
            callers.push_back(std::this_thread::get_id());
            return args[0].logical_value() ? Value::chr("") : Value::number(0, 1, 0);
        },
        [](Environment&, std::span<const Value> args) {
            return args[0].logical_value() ? Value::chr("") : Value::number(0, 1, 0);
        });
    for (const char* key : {"NAME+Balken( .T.)", "NUM+Balken( .F.)"}) {
        SCOPED_TRACE(key);
        NtxOptions one;
        one.threads = 1;
        callers.clear();
        const std::string expected = build(env, key, "ONE", one);
        const std::size_t sequential_calls = callers.size();
        // The first record fixes the key type, then one call per record,
        // and the opened index checks its key once.
        EXPECT_EQ(sequential_calls, 4002u);
        NtxOptions many;
        many.threads = 4;
        callers.clear();
        EXPECT_EQ(build(env, key, "MANY", many), expected);
        EXPECT_EQ(callers.size(), sequential_calls);
        EXPECT_EQ(std::set<std::thread::id>(callers.begin(), callers.end()),
                  std::set<std::thread::id>{std::this_thread::get_id()});
    }
}

TEST(NtxParallel, KeysCallingProgramFunctionsAreEvaluatedInRecordOrder) {
    xbtest::TestEnv env;
    make_table(env, 3000, false);
    std::vector<std::uint32_t> order;
    std::set<std::thread::id> callers;
    env.functions().add("NOTE", [&](Environment&, std::span<const Value>) {
        order.push_back(env.cur().recno());
        callers.insert(std::this_thread::get_id());
        return Value::chr("");
    });
    NtxOptions many;
    many.threads = 4;
    build(env, "NAME+NOTE()", "MANY", many);
    ASSERT_EQ(order.size(), 3002u);  // as with progress calls above
    for (std::uint32_t r = 1; r <= 3000; ++r) ASSERT_EQ(order[r], r);
    EXPECT_EQ(callers, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(NtxParallel, AFailingKeyReportsTheErrorAndLeavesNoFileBehind) {
    xbtest::TestEnv env;
    make_table(env, 4000, false);
    NtxOptions one;
    one.threads = 1;
    const std::string before = build(env, "NAME", "OLD", one);
    // Text on the first record, a number wherever NUM is negative.
    env.cur().go_to(1);
    env.cur().put("NUM", Value::number(5, 8, 2));
    const char* pure = "IIF(NUM >= 0, NAME, NUM)";
    for (std::size_t threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        env.cur().go_to(1);
        NtxOptions o;
        o.threads = threads;
        try {
            index_on(env.ws, 1, pure, "OLD", o);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message, "type mismatch");
        }
        EXPECT_EQ(xbtest::read_file(env.path("OLD.NTX")), before);
        std::size_t files = 0;
        for (auto& e : std::filesystem::directory_iterator(env.dir.path())) files += e.is_regular_file();
        EXPECT_EQ(files, 3u);
    }
}

}  // namespace

namespace {

// A progress call that raises (the user breaking off) stops the workers;
// the old index stays and no temporary is left.
TEST(NtxParallel, AProgressCallThatRaisesStopsTheBuild) {
    xbtest::TestEnv env;
    make_table(env, 6000, false);
    NtxOptions one;
    one.threads = 1;
    const std::string before = build(env, "NAME", "OLD", one);
    int calls = 0;
    env.functions().add_progress(
        "BALKEN",
        [&calls](Environment&, std::span<const Value>) {
            if (++calls == 2500) throw Error(ErrorClass::Misc, "break");
            return Value::chr("");
        },
        [](Environment&, std::span<const Value>) { return Value::chr(""); });
    NtxOptions many;
    many.threads = 4;
    EXPECT_THROW(index_on(env.ws, 1, "NAME+Balken( .T.)", "OLD", many), Error);
    EXPECT_EQ(calls, 2500);
    EXPECT_EQ(xbtest::read_file(env.path("OLD.NTX")), before);
    std::size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(env.dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 3u);
}

}  // namespace
