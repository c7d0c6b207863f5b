// The NTX B-tree on its own: page layout, key encoding, updates against a
// model, bulk building through the sorter, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime/db/ntx_build.h"
#include "runtime/db/ntx_format.h"
#include "runtime/db/ntx_tree.h"

namespace {

using namespace xb;
using namespace xb::ntx;

using Item = std::pair<std::string, std::uint32_t>;

const std::uint8_t* bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

std::vector<Item> walk_forward(Tree& t) {
    std::vector<Item> out;
    Cursor c(t);
    for (bool ok = c.first(); ok; ok = c.next()) out.emplace_back(c.key_string(), c.recno());
    return out;
}

std::vector<Item> walk_backward(Tree& t) {
    std::vector<Item> out;
    Cursor c(t);
    for (bool ok = c.last(); ok; ok = c.prev()) out.emplace_back(c.key_string(), c.recno());
    std::reverse(out.begin(), out.end());
    return out;
}

std::string random_key(std::mt19937& rng, int size, int alphabet) {
    std::string k(std::size_t(size), ' ');
    std::uniform_int_distribution<int> len(0, std::min(size, 6));
    std::uniform_int_distribution<int> ch(0, alphabet - 1);
    int n = len(rng);
    for (int i = 0; i < n; ++i) k[std::size_t(i)] = char('A' + ch(rng));
    return k;
}

MemoryPageStore empty_store(int key_size) {
    MemoryPageStore store;
    format_empty(store, Header::for_key(key_size, 0, "NAME", false));
    return store;
}

TEST(NtxLayout, MaxItemsFollowTheKeySize) {
    const std::pair<int, int> cases[] = {{8, 55}, {10, 50}, {30, 24}, {100, 8}, {250, 2}};
    for (auto [size, max] : cases) EXPECT_EQ(max_items_for(size), max) << size;
}

TEST(NtxLayout, EmptyIndexIsHeaderAndOneEmptyRoot) {
    MemoryPageStore store = empty_store(10);
    const std::string& b = store.bytes();
    ASSERT_EQ(b.size(), 2048u);
    auto u = [&](int off) { return get16(bytes(b) + off); };
    EXPECT_EQ(u(0), 6);           // signature
    EXPECT_EQ(get32(bytes(b) + 4), 1024u);  // root
    EXPECT_EQ(get32(bytes(b) + 8), 0u);     // no free page
    EXPECT_EQ(u(12), 18);         // item size
    EXPECT_EQ(u(14), 10);         // key size
    EXPECT_EQ(u(18), 50);         // max items
    EXPECT_EQ(u(20), 25);         // half page
    EXPECT_EQ(b.substr(22, 5), std::string("NAME\0", 5));
    EXPECT_EQ(u(1024), 0);        // no keys on the root
    // Fresh offset table: 2 + 2 * 51 = 104, then one item size apart.
    EXPECT_EQ(u(1026), 104);
    EXPECT_EQ(u(1028), 122);
    Tree t(store);
    EXPECT_TRUE(walk_forward(t).empty());
    Cursor c(t);
    EXPECT_FALSE(c.seek(bytes("A"), 1));
}

// Keys that agree up to some byte and differ there (by a high or low
// byte), for every key size and position: the word-wise compare must give
// the sign of a byte compare, also when the difference is in the tail.
TEST(NtxKeys, CompareKeysMatchesByteOrder) {
    auto sign = [](int c) { return (c > 0) - (c < 0); };
    for (int ks = 1; ks <= kMaxKeySize; ++ks) {
        std::string a(std::size_t(ks), 'M');
        for (int i = 0; i < ks; ++i) a[std::size_t(i)] = char('A' + i % 26);
        EXPECT_EQ(compare_keys(bytes(a), bytes(a), ks), 0) << ks;
        for (int at = 0; at < ks; ++at) {
            for (unsigned char d : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                std::string b = a;
                b[std::size_t(at)] = char(d);
                const int want = sign(std::memcmp(a.data(), b.data(), std::size_t(ks)));
                ASSERT_EQ(sign(compare_keys(bytes(a), bytes(b), ks)), want) << ks << " " << at;
                ASSERT_EQ(sign(compare_keys(bytes(b), bytes(a), ks)), -want) << ks << " " << at;
            }
        }
    }
}

TEST(NtxKeys, NumericKeysSortNumerically) {
    struct Case {
        double v;
        int size, dec;
        const char* key;
    } cases[] = {
        {5, 4, 0, "0005"},
        {0, 4, 0, "0000"},
        {-5, 4, 0, ",,,'"},
        {-10, 4, 0, ",,+,"},
        {123.45, 7, 2, "0123.45"},
        {-1.5, 6, 2, ",,+.',"},  // " -1.50" -> "001.50", digits mirrored
        {1234, 4, 0, "1234"},
        {-0.001, 5, 2, "00.00"},  // rounds to zero: no negative zero
    };
    for (const Case& c : cases) EXPECT_EQ(numeric_key(c.v, c.size, c.dec), c.key) << c.v;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> d(-9999, 9999);
    std::vector<double> nums;
    for (int i = 0; i < 2000; ++i) nums.push_back(round_half_away(d(rng), 2));
    std::vector<double> by_key = nums;
    std::sort(by_key.begin(), by_key.end(), [](double a, double b) {
        return numeric_key(a, 8, 2) < numeric_key(b, 8, 2);
    });
    std::vector<double> by_value = nums;
    std::sort(by_value.begin(), by_value.end());
    EXPECT_EQ(by_key, by_value);
}

// The key text is the field form of the number with blanks and the minus
// sign turned into zeros and a negative number's digits mirrored, for
// every width, decimals and magnitude (including numbers too wide).
TEST(NtxKeys, NumericKeysAreTheMappedFieldForm) {
    auto reference = [](double v, int size, int dec) {
        std::string s = format_number(v, size, dec);
        bool negative = s.find('-') != std::string::npos;
        for (char& c : s) {
            if (c == ' ' || c == '-') c = '0';
            if (negative && c >= '0' && c <= '9') c = char(0x2C - (c - '0'));
        }
        return s;
    };
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> mag(-8, 12);
    std::uniform_int_distribution<int> width(1, 19), decs(0, 6), sign(0, 1);
    for (int i = 0; i < 50000; ++i) {
        int size = width(rng), dec = std::min(decs(rng), std::max(0, size - 2));
        double v = std::pow(10.0, mag(rng)) * (sign(rng) ? -1 : 1);
        if (i % 7 == 0) v = round_half_away(v, dec) + (sign(rng) ? 0.5 : -0.5) * std::pow(10.0, -dec);
        ASSERT_EQ(numeric_key(v, size, dec), reference(v, size, dec)) << v << " " << size << " " << dec;
    }
    for (double v : {0.0, -0.0, 1.005, -1.005, 2.675, 999999.5, -99999.5, 1e300})
        EXPECT_EQ(numeric_key(v, 8, 2), reference(v, 8, 2)) << v;
}

TEST(NtxKeys, SpecAndEncodingPerType) {
    KeySpec c = key_spec_for(Value::chr("Meier     "));
    EXPECT_EQ(c.type, 'C');
    EXPECT_EQ(c.size, 10);
    EXPECT_EQ(encode_key(c, Value::chr("Li")), "Li        ");
    EXPECT_EQ(encode_key(c, Value::chr("Abcdefghijkl")), "Abcdefghij");
    KeySpec d = key_spec_for(Value::date(julian_from_ymd(2024, 2, 29)));
    EXPECT_EQ(d.size, 8);
    EXPECT_EQ(encode_key(d, Value::date(julian_from_ymd(2024, 2, 29))), "20240229");
    EXPECT_EQ(encode_key(d, Value::date(0)), "        ");
    KeySpec n = key_spec_for(Value::number(-12, 6, 0));
    EXPECT_EQ(n.size, 6);
    EXPECT_EQ(encode_key(n, Value::number(-12, 6, 0)), ",,,,+*");

    auto expect_error = [](const Value& v, const char* message) {
        try {
            key_spec_for(v);
            ADD_FAILURE() << "no error for " << message;
        } catch (const Error& e) {
            EXPECT_EQ(e.cls, ErrorClass::Expression);
            EXPECT_EQ(e.message, message);
        }
    };
    expect_error(Value::logical(true), "type mismatch");
    expect_error(Value::chr(std::string(251, 'x')), "expression error");
    EXPECT_EQ(key_spec_for(Value::chr(std::string(250, 'x'))).size, 250);
    EXPECT_THROW(encode_key(c, Value::number(1)), Error);
}

// Random inserts and erases against a std::set, for small and large keys
// (250-byte keys give two items per page, so splits and merges happen at
// every level).
// With sole_writer the tree trusts pages it checked before when they come
// back into its small cache; freed and rewritten pages must be checked again.
TEST(NtxTree, UpdatesMatchAModel) {
    for (bool sole_writer : {false, true})
    for (int key_size : {4, 30, 250}) {
        SCOPED_TRACE(key_size);
        SCOPED_TRACE(sole_writer);
        MemoryPageStore store = empty_store(key_size);
        Tree t(store, 16, sole_writer);
        std::set<Item> model;
        std::mt19937 rng{std::uint32_t(key_size)};
        std::uniform_int_distribution<std::uint32_t> rec(1, 400);
        for (int round = 0; round < 6; ++round) {
            for (int i = 0; i < 300; ++i) {
                Item it{random_key(rng, key_size, 4), rec(rng)};
                bool fresh = model.insert(it).second;
                EXPECT_EQ(t.insert(bytes(it.first), it.second), fresh);
            }
            for (int i = 0; i < 200 && !model.empty(); ++i) {
                auto at = model.begin();
                std::advance(at, std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(rng));
                EXPECT_TRUE(t.erase(bytes(at->first), at->second));
                EXPECT_FALSE(t.contains(bytes(at->first), at->second));
                model.erase(at);
            }
            EXPECT_FALSE(t.erase(bytes(std::string(std::size_t(key_size), 'z')), 1));
            Tree::Stats st = t.check(true);
            EXPECT_EQ(st.keys, model.size());
            std::vector<Item> expect(model.begin(), model.end());
            EXPECT_EQ(walk_forward(t), expect);
            EXPECT_EQ(walk_backward(t), expect);
        }
        // Prefix seeks land on the first key that begins with the probe.
        for (const char* probe : {"", "A", "B", "CA", "DDDD", "Z"}) {
            std::string p(probe);
            auto it = std::find_if(model.begin(), model.end(),
                                   [&](const Item& i) { return i.first.compare(0, p.size(), p) >= 0; });
            Cursor c(t);
            bool ok = c.seek(bytes(p), int(p.size()));
            ASSERT_EQ(ok, it != model.end()) << probe;
            if (ok) {
                EXPECT_EQ(std::make_pair(c.key_string(), c.recno()), *it) << probe;
            }
        }
        // Emptying the tree returns every page but the root to the free list.
        for (const Item& it : model) ASSERT_TRUE(t.erase(bytes(it.first), it.second));
        Tree::Stats st = t.check(true);
        EXPECT_EQ(st.keys, 0u);
        EXPECT_EQ(st.pages, 1u);
        EXPECT_EQ(st.free_pages, store.size() / kPageSize - 2);
        // Freed pages are used again before the file grows.
        std::uint64_t size = store.size();
        for (std::uint32_t r = 1; r <= 50; ++r) t.insert(bytes(std::string(std::size_t(key_size), 'k')), r);
        EXPECT_EQ(store.size(), size);
        EXPECT_EQ(t.check(true).keys, 50u);
    }
}

// A step inside a leaf leaves the key in the cached page; it must be copied
// out before that page's slot is reused or rewritten.
TEST(NtxTree, CursorKeyOutlivesEvictionAndRewrite) {
    MemoryPageStore store = empty_store(30);
    Tree t(store, 8);  // the smallest cache: far fewer slots than pages
    auto key = [](std::uint32_t r) {
        std::string k(30, ' ');
        std::snprintf(k.data(), 11, "%010u", r * 10);
        k[10] = ' ';
        return k;
    };
    for (std::uint32_t r = 1; r <= 6000; ++r) ASSERT_TRUE(t.insert(bytes(key(r)), r));
    Cursor a(t);
    ASSERT_TRUE(a.seek(bytes(key(3000)), 30, 3000));
    ASSERT_TRUE(a.next());
    ASSERT_TRUE(a.next());
    ASSERT_EQ(a.recno(), 3002u);
    // The check reads every page through the cache, evicting a's page.
    t.check();
    EXPECT_EQ(a.key_string(), key(3002));
    // Rewrites of a's own page: after each step a key goes in right after
    // a's and a later one is removed; a keeps its key and then steps onto
    // the new one.
    for (std::uint32_t r = 3003; r < 3060; r += 2) {
        ASSERT_TRUE(a.next());
        ASSERT_EQ(a.recno(), r);
        const std::string after = key(r).substr(0, 9) + "1" + std::string(20, ' ');
        ASSERT_TRUE(t.insert(bytes(after), 10000 + r));
        ASSERT_TRUE(t.erase(bytes(key(r + 1)), r + 1));
        EXPECT_EQ(a.key_string(), key(r)) << r;
        ASSERT_TRUE(a.next());
        EXPECT_EQ(a.key_string(), after) << r;
        EXPECT_EQ(a.recno(), 10000 + r);
    }
    ASSERT_TRUE(a.prev());
    EXPECT_EQ(a.recno(), 3059u);
    // Two cursors stepping in turn keep their own keys.
    Cursor b(t);
    ASSERT_TRUE(b.first());
    ASSERT_TRUE(b.next());
    ASSERT_TRUE(a.next());
    EXPECT_EQ(b.key_string(), key(2));
    EXPECT_EQ(a.key_string(), key(3059).substr(0, 9) + "1" + std::string(20, ' '));
    // Destroying a cursor after its tree must not touch the tree (the
    // sanitizer build checks this).
    auto gone = std::make_unique<Tree>(store, 8);
    auto c = std::make_unique<Cursor>(*gone);
    ASSERT_TRUE(c->first());
    ASSERT_TRUE(c->next());
    EXPECT_EQ(c->key_string(), key(2));
    gone.reset();
    c.reset();
}

TEST(NtxTree, CursorFindsItsPlaceAfterChanges) {
    MemoryPageStore store = empty_store(4);
    Tree t(store);
    for (std::uint32_t r = 1; r <= 300; ++r) t.insert(bytes(std::to_string(1000 + r)), r);
    Cursor c(t);
    ASSERT_TRUE(c.seek(bytes("1100"), 4));
    EXPECT_EQ(c.recno(), 100u);
    // The item under the cursor goes away: next() gives its successor.
    t.erase(bytes("1100"), 100);
    t.erase(bytes("1101"), 101);
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.recno(), 102u);
    ASSERT_TRUE(c.prev());
    EXPECT_EQ(c.recno(), 99u);
}

// A walk's batch across leaves: for every item and several batch sizes the
// batch holds exactly the record numbers that follow in key order, through
// leaf ends and the interior separators between leaves, and go_to() puts
// the cursor on any of them with next() going on from there.
TEST(NtxTree, BatchAheadFollowsTheKeyOrderAcrossLeaves) {
    constexpr int ks = 60;  // about 14 items a page: many leaves, three levels
    MemoryPageStore store = empty_store(ks);
    Tree t(store, 1024);
    std::mt19937 rng(11);
    std::vector<std::uint32_t> order(3000);
    for (std::uint32_t r = 1; r <= order.size(); ++r) order[r - 1] = r;
    std::shuffle(order.begin(), order.end(), rng);
    auto key = [](std::uint32_t r) {
        std::string k(ks, ' ');
        std::snprintf(k.data(), 9, "%08u", r * 7 % 3001);
        k[8] = ' ';
        return k;
    };
    for (std::uint32_t r : order) ASSERT_TRUE(t.insert(bytes(key(r)), r));
    ASSERT_GE(t.height(), 3);
    const std::vector<Item> ref = walk_forward(t);  // also brings every page into the cache
    ASSERT_EQ(ref.size(), order.size());
    int crossed = 0, separators = 0, on_leaf_end = 0;
    std::vector<std::uint32_t> out(1024);
    std::vector<Cursor::Span> spans(1024);
    // Where item k of a batch stands.
    auto where = [&](int spans_n, int k) {
        int s = spans_n - 1;
        while (s > 0 && spans[std::size_t(s)].first > k) --s;
        const Cursor::Span& sp = spans[std::size_t(s)];
        return Cursor::Where{sp.off, sp.pos + (k - sp.first)};
    };
    for (std::size_t i = 0; i < ref.size(); i += 3) {
        for (int max : {1, 2, 5, 14, 15, 40, 1024}) {
            Cursor c(t);
            ASSERT_TRUE(c.seek(bytes(ref[i].first), ks, ref[i].second));
            int in_leaf = -1, spans_n = 0;
            const int n = c.batch_ahead(out.data(), max, spans.data(), spans_n, in_leaf);
            ASSERT_LE(spans_n, n);
            ASSERT_LE(n, max);
            ASSERT_LE(i + 1 + std::size_t(n), ref.size());
            ASSERT_TRUE(in_leaf >= 0 && in_leaf <= n);
            for (int j = 0; j < n; ++j) ASSERT_EQ(out[j], ref[i + 1 + j].second) << i << " " << j;
            if (n > in_leaf) ++crossed;
            std::vector<int> picks = {0, n / 2, n - 1};
            for (int k : picks) {
                if (k < 0 || k >= n) continue;
                const Cursor::Where w = where(spans_n, k);
                PageView v(t.page(w.off), t.layout());
                if (!v.leaf()) ++separators;
                const bool leaf_end = v.leaf() && w.pos == v.count() - 1;
                if (k == n - 1 && n == max && leaf_end) ++on_leaf_end;
                Cursor d(t);
                ASSERT_TRUE(d.seek(bytes(ref[i].first), ks, ref[i].second));
                int d_in_leaf = 0, d_spans = 0;
                ASSERT_EQ(d.batch_ahead(out.data(), max, spans.data(), d_spans, d_in_leaf), n);
                d.go_to(w);
                ASSERT_EQ(d.recno(), ref[i + 1 + k].second);
                ASSERT_EQ(d.key_string(), ref[i + 1 + k].first);
                const std::size_t after = i + 2 + std::size_t(k);
                ASSERT_EQ(d.next(), after < ref.size());
                if (after < ref.size()) {
                    ASSERT_EQ(d.recno(), ref[after].second) << i << " " << k;
                }
            }
        }
    }
    EXPECT_GT(crossed, 500);
    EXPECT_GT(separators, 50);
    EXPECT_GT(on_leaf_end, 20);
    // A change of the tree ends stepping in place: no batch until the
    // cursor moved again.
    Cursor c(t);
    ASSERT_TRUE(c.seek(bytes(ref[100].first), ks, ref[100].second));
    ASSERT_TRUE(t.insert(bytes(key(5000)), 5000));
    int in_leaf = 0, spans_n = 0;
    EXPECT_EQ(c.batch_ahead(out.data(), 64, spans.data(), spans_n, in_leaf), 0);
}

// Bulk building gives the same order as sorting the pairs, keeps every page
// at least half full, and the sorter's runs through a file give the same
// result as sorting in memory.
TEST(NtxBuild, BottomUpTreeMatchesSortedPairs) {
    auto dir = std::filesystem::temp_directory_path() / ("ntx_build_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string near = (dir / "X.NTX").string();
    for (int key_size : {10, 250}) {
        for (std::uint64_t n : {0ull, 1ull, 2ull, 3ull, 24ull, 25ull, 51ull, 1000ull, 5003ull}) {
            for (std::size_t limit : {std::size_t(64) << 20, std::size_t(64) << 10}) {
                SCOPED_TRACE(testing::Message() << key_size << " " << n << " " << limit);
                std::mt19937 rng(std::uint32_t(n * 31 + key_size));
                std::vector<Item> items;
                KeySorter sorter(key_size, limit, near);
                for (std::uint32_t r = 1; r <= n; ++r) {
                    items.emplace_back(random_key(rng, key_size, 5), r);
                    sorter.add(bytes(items.back().first), r);
                }
                std::sort(items.begin(), items.end());
                MemoryPageStore store;
                Header h = Header::for_key(key_size, 0, "NAME", false);
                EXPECT_EQ(write_sorted(store, h, sorter), n);
                if (limit < (1u << 20) && n * (key_size + 16) > limit) {
                    EXPECT_GT(sorter.runs(), 1u);
                }
                Tree t(store);
                EXPECT_EQ(t.check(true).keys, n);
                EXPECT_EQ(walk_forward(t), items);
                // A built tree takes updates like any other.
                t.insert(bytes(std::string(std::size_t(key_size), 'B')), 99999);
                t.erase(bytes(std::string(std::size_t(key_size), 'B')), 99999);
                EXPECT_EQ(t.check(true).keys, n);
            }
        }
    }
    std::filesystem::remove_all(dir);
}

// Walks read pages ahead in file order; free pages with any content among
// them must neither stop the walk nor be taken for tree pages.
TEST(NtxBuild, WalkReadsAheadPastFreePages) {
    const int ks = 10;
    KeySorter sorter(ks, 1 << 20, "/tmp/unused.ntx");
    std::vector<Item> items;
    for (std::uint32_t r = 1; r <= 6000; ++r) {
        char k[16];
        std::snprintf(k, sizeof k, "%010u", r * 7919u % 100003u);
        items.emplace_back(std::string(k, 10), r);
        sorter.add(bytes(items.back().first), r);
    }
    MemoryPageStore store;
    write_sorted(store, Header::for_key(ks, 0, "K", false), sorter);
    std::sort(items.begin(), items.end());
    {
        Tree t(store);
        // Erasing most keys of a stretch merges pages onto the free list.
        std::vector<Item> kept;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 1000 && i < 4000 && i % 5 != 0) {
                ASSERT_TRUE(t.erase(bytes(items[i].first), items[i].second));
            } else {
                kept.push_back(items[i]);
            }
        }
        items = kept;
        ASSERT_GT(t.check(true).free_pages, 10u);
    }
    // Scribble over every free page after its link.
    std::string b = store.bytes();
    for (std::uint32_t f = get32(bytes(b) + 8); f != 0; f = get32(bytes(b) + f))
        std::memset(b.data() + f + 4, 0x5A, kPageSize - 4);
    MemoryPageStore damaged(b);
    Tree t(damaged, 8);
    EXPECT_EQ(walk_forward(t), items);
    EXPECT_EQ(walk_backward(t), items);
    EXPECT_EQ(t.check(true).keys, items.size());
}

TEST(NtxBuild, UniqueIndexKeepsTheFirstRecordOfEachKey) {
    KeySorter sorter(4, 1 << 20, "/tmp/unused.ntx");
    const char* keys[] = {"BBBB", "AAAA", "BBBB", "CCCC", "AAAA"};
    for (std::uint32_t r = 1; r <= 5; ++r) sorter.add(bytes(keys[r - 1]), r);
    MemoryPageStore store;
    write_sorted(store, Header::for_key(4, 0, "K", true), sorter);
    Tree t(store);
    std::vector<Item> expect = {{"AAAA", 2}, {"BBBB", 1}, {"CCCC", 4}};
    EXPECT_EQ(walk_forward(t), expect);
    EXPECT_FALSE(t.insert(bytes("AAAA"), 9));
}

// ---- damaged files -----------------------------------------------------

// A three-level tree of 250-byte keys (two per page) with known records.
MemoryPageStore sample_store() {
    MemoryPageStore store = empty_store(250);
    Tree t(store);
    for (std::uint32_t r = 1; r <= 40; ++r) {
        std::string k(250, ' ');
        std::snprintf(k.data(), 4, "%03u", r);
        k[3] = ' ';
        t.insert(bytes(k), r);
    }
    return store;
}

bool is_corrupted(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const Error& e) {
        return e.cls == ErrorClass::Database && e.message == "index file corrupted";
    }
    return false;
}

TEST(NtxDamage, EveryDamagedFileRaisesIndexFileCorrupted) {
    std::string good = sample_store().bytes();
    MemoryPageStore probe_store(good);
    Tree probe_tree(probe_store);
    const std::uint32_t root = probe_tree.header().root;
    PageView root_view(probe_tree.page(root), probe_tree.layout());
    const std::uint32_t first_child = root_view.child(0);
    const std::uint16_t first_item = get16(bytes(good) + root + 2);
    const std::uint16_t child_item0 = get16(bytes(good) + first_child + 2);

    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"signature", [](std::string& b) { b[0] = 9; }},
        {"key size 0", [](std::string& b) { b[14] = 0; b[15] = 0; }},
        {"item size", [](std::string& b) { b[12] = 7; }},
        {"max items too large", [](std::string& b) { b[18] = 60; }},
        {"root outside the file", [](std::string& b) { put32(reinterpret_cast<std::uint8_t*>(b.data()) + 4, 0x7fff0000); }},
        {"root not on a page", [](std::string& b) { put32(reinterpret_cast<std::uint8_t*>(b.data()) + 4, 1500); }},
        {"free list outside", [](std::string& b) { put32(reinterpret_cast<std::uint8_t*>(b.data()) + 8, 0x100000); }},
        {"truncated file", [](std::string& b) { b.resize(1500); }},
        {"item count", [&](std::string& b) { b[root] = 9; }},
        {"offset table", [&](std::string& b) { b[root + 2] = 1; b[root + 3] = 0; }},
        {"child outside", [&](std::string& b) {
             put32(reinterpret_cast<std::uint8_t*>(b.data()) + root + first_item, 0x00ffff00);
         }},
        {"child points at the root (cycle)", [&](std::string& b) {
             put32(reinterpret_cast<std::uint8_t*>(b.data()) + root + first_item, root);
         }},
        {"keys out of order across pages", [&](std::string& b) {
             b[first_child + child_item0 + 8] = '9';
         }},
        {"free list loops on itself", [&](std::string& b) {
             std::size_t end = b.size();
             b.resize(end + kPageSize, '\0');
             put32(reinterpret_cast<std::uint8_t*>(b.data()) + end, std::uint32_t(end));
             put32(reinterpret_cast<std::uint8_t*>(b.data()) + 8, std::uint32_t(end));
         }},
    };
    for (const Case& c : cases) {
        std::string b = good;
        c.damage(b);
        EXPECT_TRUE(is_corrupted([&] {
            MemoryPageStore s(b);
            Tree t(s);
            walk_forward(t);
            walk_backward(t);
            Cursor cur(t);
            cur.seek(bytes("020"), 3);
            t.check();
            std::string k(250, 'q');
            t.insert(bytes(k), 77);
        })) << c.what;
    }
    // The undamaged file passes the same sequence.
    EXPECT_FALSE(is_corrupted([&] {
        MemoryPageStore s(good);
        Tree t(s);
        walk_forward(t);
        t.check(true);
    }));
}

// A key placed under the wrong separator is found on the way down, also by
// a seek alone.
TEST(NtxDamage, SeekPastAMisplacedKeyRaises) {
    std::string b = sample_store().bytes();
    std::uint32_t leaf = 0;
    {
        MemoryPageStore s(b);
        Tree t(s);
        std::uint32_t off = t.header().root;
        for (;;) {
            PageView v(t.page(off), t.layout());
            if (v.leaf()) break;
            off = v.child(0);
        }
        leaf = off;
    }
    auto* page = reinterpret_cast<std::uint8_t*>(b.data()) + leaf;
    int n = get16(page);
    ASSERT_GE(n, 1);
    std::memcpy(page + get16(page + 2 + 2 * (n - 1)) + 8, "999", 3);  // still in order inside the page
    EXPECT_TRUE(is_corrupted([&] {
        MemoryPageStore s(b);
        Tree t(s);
        Cursor c(t);
        c.seek(bytes("001"), 3);
    }));
}

// The order check of a page read compares keys in blocks of bytes; for
// every key size and every byte where two keys first differ (with high and
// low byte values, and equal keys ordered by record number), it agrees with
// byte order.
TEST(NtxDamage, PageCheckOrdersKeysByTheirFirstDifferingByte) {
    for (int ks : {1, 6, 7, 8, 9, 15, 16, 17, 24, 30, 31, 32, 33, 100, 250}) {
        const Layout l = Layout::of(Header::for_key(ks, 0, "K", false));
        auto page_of = [&](const std::vector<std::uint8_t>& a, std::uint32_t ra, const std::vector<std::uint8_t>& b,
                           std::uint32_t rb) {
            Node n;
            n.child.assign(3, 0);
            n.recno = {ra, rb};
            n.keys = a;
            n.keys.insert(n.keys.end(), b.begin(), b.end());
            std::vector<std::uint8_t> page(kPageSize);
            encode_node(n, l, page.data());
            return page;
        };
        auto sound = [&](const std::vector<std::uint8_t>& page) {
            try {
                check_page(page.data(), l, 1u << 20);
                return true;
            } catch (const Error&) {
                return false;
            }
        };
        for (int at = 0; at < ks; ++at) {
            for (auto [lo, hi] : {std::pair<int, int>{'A', 'B'}, {0x7F, 0x80}, {0x00, 0xFF}}) {
                SCOPED_TRACE("key size " + std::to_string(ks) + ", byte " + std::to_string(at));
                std::vector<std::uint8_t> a(std::size_t(ks), 'M'), b = a;
                a[std::size_t(at)] = std::uint8_t(lo);
                b[std::size_t(at)] = std::uint8_t(hi);
                // Bytes after the first difference must not count.
                for (int k = at + 1; k < ks; ++k) a[std::size_t(k)] = 0xFF, b[std::size_t(k)] = 0x00;
                EXPECT_TRUE(sound(page_of(a, 9, b, 1)));
                EXPECT_FALSE(sound(page_of(b, 1, a, 9)));
            }
        }
        const std::vector<std::uint8_t> same(std::size_t(ks), 'Q');
        EXPECT_TRUE(sound(page_of(same, 1, same, 2))) << ks;
        EXPECT_FALSE(sound(page_of(same, 2, same, 1))) << ks;
        EXPECT_FALSE(sound(page_of(same, 2, same, 2))) << ks;
    }
}

TEST(NtxDamage, KeysOutOfOrderInsideOnePage) {
    MemoryPageStore store = empty_store(4);
    {
        Tree t(store);
        t.insert(bytes("AAAA"), 1);
        t.insert(bytes("BBBB"), 2);
    }
    std::string b = store.bytes();
    std::uint16_t off0 = get16(bytes(b) + 1024 + 2);
    b[1024 + off0 + 8] = 'C';  // first key now sorts after the second
    EXPECT_TRUE(is_corrupted([&] {
        MemoryPageStore s(b);
        Tree t(s);
    }));
}

}  // namespace
