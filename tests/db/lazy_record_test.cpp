// A move only positions a work area; the record's bytes are fetched when a
// field, DELETED(), a filter or an index key first needs them. These tests
// walk tables larger than the record cache in scattered key order and check
// that every read, test and write lands on the record the area stands on.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "db_test_env.h"
#include "runtime/db/ntx_index.h"

namespace {

using xb::Value;
using xbtest::TestEnv;

constexpr std::uint32_t kRecords = 12000;  // several times the record cache

// A name that scatters the records in key order (with some duplicates).
std::string name_of(std::uint32_t nr) {
    std::uint32_t h = nr * 2654435761u;
    std::string s;
    for (int i = 0; i < 4; ++i) {
        s += static_cast<char>('A' + (h % 26));
        h /= 26;
    }
    return s + std::string(6, ' ');
}

void make_table(TestEnv& env, const std::string& name) {
    env.ws.create_table(name, {{"NR", 'N', 6, 0, 0}, {"NAME", 'C', 10, 0, 0}, {"PAD", 'C', 40, 0, 0}});
    ASSERT_TRUE(env.ws.use(name));
    for (std::uint32_t r = 1; r <= kRecords; ++r) {
        env.cur().append_blank();
        env.cur().put("NR", Value::number(r, 6, 0));
        env.cur().put("NAME", Value::chr(name_of(r)));
    }
    env.cur().flush();
}

// Record numbers in (NAME, record number) order.
std::vector<std::uint32_t> expected_order(const std::vector<std::string>& names) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t r = 1; r < names.size(); ++r)
        if (!names[r].empty()) order.push_back(r);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
    return order;
}

TEST(LazyRecord, WalkInKeyOrderReadsTheRecordItStandsOn) {
    TestEnv env;
    make_table(env, "T");
    xb::index_on(env.ws, 1, "NAME", "T_NAME");
    std::vector<std::string> names(kRecords + 1);
    for (std::uint32_t r = 1; r <= kRecords; ++r) names[r] = name_of(r);

    std::vector<std::uint32_t> seen;
    int k = 0;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
        seen.push_back(env.cur().recno());
        if (++k % 3 == 0) {  // read some records only, so others stay unloaded
            std::uint32_t r = env.cur().recno();
            ASSERT_EQ(env.cur().get("NR").number_value(), r);
            ASSERT_EQ(env.cur().get("NAME").text(), names[r]) << "record " << r;
        }
    }
    EXPECT_EQ(seen, expected_order(names));

    // Backwards, reading every record through an expression.
    std::vector<std::uint32_t> back;
    for (env.cur().go_bottom(); !env.cur().bof(); env.cur().skip(-1)) {
        back.push_back(env.cur().recno());
        ASSERT_EQ(env.eval("NR").number_value(), env.cur().recno());
        if (back.size() > kRecords) break;
    }
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, seen);
}

TEST(LazyRecord, ReplaceAfterAMoveWritesTheRecordMovedTo) {
    TestEnv env;
    make_table(env, "T");
    xb::index_on(env.ws, 1, "NAME", "T_NAME");
    std::vector<std::string> names(kRecords + 1);
    for (std::uint32_t r = 1; r <= kRecords; ++r) names[r] = name_of(r);

    // Scattered moves, each followed at once by a write: of the key (the
    // index needs the old key of a record nobody read yet) or of another field.
    std::uint32_t r = 1;
    for (int i = 0; i < 3000; ++i) {
        r = (r * 7919u + 13u) % kRecords + 1;
        env.cur().go_to(r);
        if (i % 2) {
            names[r] = name_of(r + kRecords);
            env.cur().put("NAME", Value::chr(names[r]));
        } else {
            env.cur().put("PAD", Value::chr("X" + std::to_string(r)));
        }
    }
    env.cur().flush();
    std::vector<std::uint32_t> seen;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
        std::uint32_t at = env.cur().recno();
        seen.push_back(at);
        ASSERT_EQ(env.cur().get("NR").number_value(), at);
        ASSERT_EQ(env.cur().get("NAME").text(), names[at]);
        std::string pad = env.cur().get("PAD").text();
        ASSERT_TRUE(pad[0] == ' ' || pad.rfind("X" + std::to_string(at) + " ", 0) == 0) << at << ": " << pad;
    }
    EXPECT_EQ(seen, expected_order(names));
}

TEST(LazyRecord, DeletedAndFilterTestTheRecordTheAreaStandsOn) {
    TestEnv env;
    make_table(env, "T");
    xb::index_on(env.ws, 1, "NAME", "T_NAME");
    std::vector<std::string> names(kRecords + 1);
    for (std::uint32_t r = 1; r <= kRecords; ++r) names[r] = name_of(r);
    for (std::uint32_t r = 5; r <= kRecords; r += 5) {
        env.cur().go_to(r);
        env.cur().delete_record();
    }

    // SET DELETED OFF: DELETED() at every stop of the key-order walk.
    int k = 0;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip(), ++k)
        ASSERT_EQ(env.eval("DELETED()").logical_value(), env.cur().recno() % 5 == 0) << env.cur().recno();
    EXPECT_EQ(k, static_cast<int>(kRecords));

    struct Case {
        bool deleted;
        const char* filter;
        bool (*keep)(std::uint32_t);
    };
    const Case cases[] = {
        {true, "", [](std::uint32_t r) { return r % 5 != 0; }},
        {false, "NR > 6000", [](std::uint32_t r) { return r > 6000; }},
        {true, "NR <= 3000 .OR. NR > 11000", [](std::uint32_t r) { return r % 5 != 0 && (r <= 3000 || r > 11000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.deleted ? "SET DELETED ON, " : "SET DELETED OFF, ") + c.filter);
        env.set.deleted = c.deleted;
        env.cur().set_filter(c.filter);
        std::vector<std::string> visible(kRecords + 1);
        for (std::uint32_t r = 1; r <= kRecords; ++r)
            if (c.keep(r)) visible[r] = names[r];
        std::vector<std::uint32_t> seen;
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) seen.push_back(env.cur().recno());
        EXPECT_EQ(seen, expected_order(visible));
        // File order with the same conditions, and COUNT over them.
        env.cur().set_order(0);
        std::uint32_t n = 0;
        for (env.cur().go_top(); !env.cur().eof(); env.cur().skip()) {
            ASSERT_TRUE(c.keep(env.cur().recno()));
            ++n;
        }
        EXPECT_EQ(n, seen.size());
        EXPECT_EQ(env.cur().count(xb::Scope::all()), static_cast<long>(n));
        env.cur().set_order(1);
    }
}

TEST(LazyRecord, RelationIntoAnIndexedChildReadsTheMatchedRecord) {
    TestEnv env;
    make_table(env, "CHILD");
    xb::index_on(env.ws, 1, "NAME", "C_NAME");
    env.ws.select(2);
    env.ws.create_table("PARENT", {{"KEY", 'C', 10, 0, 0}});
    ASSERT_TRUE(env.ws.use("PARENT"));
    // Parents name child records in scattered order; some name none.
    std::vector<std::string> keys;
    for (std::uint32_t i = 0; i < 2000; ++i) {
        std::uint32_t r = (i * 4099u) % kRecords + 1;
        keys.push_back(i % 7 == 0 ? "ZZZZNONE  " : name_of(r));
        env.cur().append_blank();
        env.cur().put("KEY", Value::chr(keys.back()));
    }
    env.cur().set_relation("KEY", "CHILD");
    std::size_t i = 0;
    for (env.cur().go_top(); !env.cur().eof(); env.cur().skip(), ++i) {
        xb::WorkArea& child = env.ws.area(1);
        SCOPED_TRACE(keys[i]);
        if (keys[i] == "ZZZZNONE  ") {
            EXPECT_TRUE(child.eof());
            EXPECT_EQ(env.eval("CHILD->NAME").text(), std::string(10, ' '));
            continue;
        }
        ASSERT_FALSE(child.eof());
        // The first record of that name in key order, read through the child.
        EXPECT_EQ(env.eval("CHILD->NAME").text(), keys[i]);
        EXPECT_EQ(env.eval("CHILD->NR").number_value(), child.recno());
        EXPECT_EQ(name_of(child.recno()), keys[i]);
    }
    EXPECT_EQ(i, keys.size());
}

}  // namespace
