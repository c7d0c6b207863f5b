// NTX indexes in a work area: INDEX ON, SET INDEX TO, SEEK, key order for
// GO TOP / SKIP, keys kept up to date by APPEND, REPLACE, PACK and ZAP,
// relations into an indexed child, stored keys calling program functions,
// and damaged index files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "runtime/db/ntx_format.h"
#include "runtime/db/ntx_index.h"
#include "runtime/db/ntx_tree.h"
#include "runtime/db/table_environment.h"
#include "runtime/db/workspace.h"
#include "runtime/expr/functions.h"
#include "runtime/os/fault.h"
#include "runtime/os/filesystem.h"

namespace {

using namespace xb;
namespace fs = std::filesystem;

struct Person {
    std::string name;
    double num;
    long date;  // julian, 0 = empty
};

class NtxIndexTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("ntx_index_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        files_ = std::make_unique<FileSystem>("", dir_.string());
        ws_ = std::make_unique<Workspace>(*files_);
        env_ = std::make_unique<TableEnvironment>(*ws_);
    }
    void TearDown() override {
        env_.reset();  // closes the tables while their environment exists
        ws_.reset();
        fs::remove_all(dir_);
    }

    WorkArea& area() { return ws_->current(); }

    // KUNDEN: NAME C10, NUM N6, BETRAG N8.2, DAT D, AKTIV L
    void make_table(const std::vector<Person>& people, const std::string& name = "KUNDEN") {
        ws_->create_table(name + ".DBF", {{"NAME", 'C', 10, 0, 0},
                                          {"NUM", 'N', 6, 0, 0},
                                          {"BETRAG", 'N', 8, 2, 0},
                                          {"DAT", 'D', 8, 0, 0},
                                          {"AKTIV", 'L', 1, 0, 0}});
        ASSERT_TRUE(ws_->use(name));
        for (const Person& p : people) add(p);
    }
    void add(const Person& p) {
        WorkArea& a = area();
        ASSERT_TRUE(a.append_blank());
        a.put("NAME", Value::chr(p.name));
        a.put("NUM", Value::number(p.num, 6, 0));
        a.put("BETRAG", Value::number(p.num / 40, 8, 2));
        a.put("DAT", Value::date(p.date));
    }

    std::vector<std::uint32_t> walk() {
        std::vector<std::uint32_t> out;
        WorkArea& a = area();
        for (a.go_top(); !a.eof(); a.skip(1)) out.push_back(a.recno());
        return out;
    }
    std::vector<std::uint32_t> walk_back() {
        std::vector<std::uint32_t> out;
        WorkArea& a = area();
        a.go_bottom();
        while (!a.bof() && !a.eof()) {
            out.push_back(a.recno());
            a.skip(-1);
        }
        std::reverse(out.begin(), out.end());
        return out;
    }
    // Record numbers sorted by a key the test computes itself (stable, so
    // equal keys keep record order).
    template <class Key>
    static std::vector<std::uint32_t> sorted_by(const std::vector<Person>& people, Key key) {
        std::vector<std::uint32_t> r(people.size());
        for (std::size_t i = 0; i < r.size(); ++i) r[i] = std::uint32_t(i + 1);
        std::stable_sort(r.begin(), r.end(), [&](std::uint32_t a, std::uint32_t b) {
            return key(people[a - 1]) < key(people[b - 1]);
        });
        return r;
    }
    static std::vector<std::uint32_t> walk_order_of(const std::vector<Person>& people) {
        return sorted_by(people, [](const Person& p) { return p.num; });
    }
    std::string file_bytes(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<Workspace> ws_;
    std::unique_ptr<TableEnvironment> env_;
};

long d(int y, int m, int day) { return julian_from_ymd(y, m, day); }

const std::vector<Person> kPeople = {
    {"Meier", 5, d(2020, 5, 1)},   {"", 0, 0},          {"Abel", -12, d(1999, 12, 31)},
    {"Meier", -3, d(2020, 5, 1)},  {"Zorn", 120, 0},    {"abel", 7, d(2001, 1, 1)},
    {"Meierhof", -120, d(1980, 2, 29)}, {"Abel", 5, d(2020, 5, 1)},
};

std::string padded(const std::string& s) { return s + std::string(10 - s.size(), ' '); }
std::string date_key(long j) { return date_to_dtos(j); }

TEST_F(NtxIndexTest, KeysOfEachTypeWalkInKeyOrderAndSurviveReopening) {
    make_table(kPeople);
    struct Case {
        const char* key;
        std::vector<std::uint32_t> expect;
    } cases[] = {
        {"NAME", sorted_by(kPeople, [](const Person& p) { return padded(p.name); })},
        {"NUM", sorted_by(kPeople, [](const Person& p) { return p.num; })},
        {"BETRAG", sorted_by(kPeople, [](const Person& p) { return p.num; })},
        {"DAT", sorted_by(kPeople, [](const Person& p) { return date_key(p.date); })},
        {"UPPER(NAME)", sorted_by(kPeople, [](const Person& p) {
             std::string s = padded(p.name);
             for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
             return s;
         })},
        {"NAME+STR(NUM,6)", sorted_by(kPeople, [](const Person& p) {
             return padded(p.name) + format_number(p.num, 6, 0);
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(index_on(*ws_, 1, c.key, "I_KUNDEN"), kPeople.size());
        EXPECT_EQ(area().index_ord(), 1);
        EXPECT_EQ(area().recno(), c.expect.front());  // at the first record
        EXPECT_EQ(walk(), c.expect);
        EXPECT_EQ(walk_back(), c.expect);
        // Reopened from the file, through USE and SET INDEX TO.
        area().close();
        ASSERT_TRUE(ws_->use("KUNDEN"));
        EXPECT_EQ(area().index_ord(), 0);
        set_index(*ws_, 1, {"i_kunden"});
        ASSERT_EQ(area().index_ord(), 1);
        EXPECT_EQ(area().order(1)->key_text(), c.key);
        EXPECT_EQ(Expression::compile(*env_, "INDEXKEY(1)").eval(*env_).text(), c.key);
        EXPECT_EQ(Expression::compile(*env_, "INDEXORD()").eval(*env_).number_value(), 1);
        EXPECT_EQ(walk(), c.expect);
        ntx::MemoryPageStore store(file_bytes("I_KUNDEN.NTX"));
        ntx::Tree tree(store);
        EXPECT_EQ(tree.check(true).keys, kPeople.size());
    }
    set_index(*ws_, 1, {});
    EXPECT_EQ(area().index_ord(), 0);
    EXPECT_EQ(walk(), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(NtxIndexTest, HeaderHoldsTheKeyTextAndNumericKeyBytes) {
    make_table(kPeople);
    index_on(*ws_, 1, "NUM", "BYNUM");
    std::string b = file_bytes("BYNUM.NTX");
    ASSERT_GE(b.size(), 2048u);
    EXPECT_EQ(b.size() % 1024, 0u);
    EXPECT_EQ(b[0], 6);
    EXPECT_EQ(ntx::get16(reinterpret_cast<const std::uint8_t*>(b.data()) + 14), 6);  // the field's width
    EXPECT_EQ(b.substr(22, 4), std::string("NUM\0", 4));
    // The smallest key comes first in the only (leaf) page: -120.
    const auto* page = reinterpret_cast<const std::uint8_t*>(b.data()) + 1024;
    std::uint16_t first = ntx::get16(page + 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(page + first + 8), 6), ntx::numeric_key(-120, 6, 0));
    EXPECT_EQ(ntx::get32(page + first + 4), 7u);
}

TEST_F(NtxIndexTest, OneRecordAndNoRecord) {
    make_table({});
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    EXPECT_TRUE(area().eof());
    EXPECT_TRUE(area().bof());
    EXPECT_EQ(file_bytes("I_KUNDEN.NTX").size(), 2048u);
    EXPECT_FALSE(area().seek(Value::chr("A")));
    EXPECT_TRUE(area().eof());
    add({"Solo", 1, 0});
    EXPECT_EQ(walk(), std::vector<std::uint32_t>{1});
    EXPECT_EQ(walk_back(), std::vector<std::uint32_t>{1});
    EXPECT_TRUE(area().seek(Value::chr("So")));
    EXPECT_EQ(area().recno(), 1u);
}

TEST_F(NtxIndexTest, SeekMatchesPrefixesOfTextsAndWholeNumbersAndDates) {
    make_table(kPeople);
    env_->settings().exact = false;
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    struct Case {
        Value key;
        bool found;
        std::uint32_t recno;  // 0 = EOF
    } text_cases[] = {
        {Value::chr("Meier"), true, 1},   // first of the equal keys in record order
        {Value::chr("Mei"), true, 1},
        {Value::chr("Meierh"), true, 7},
        {Value::chr("Abel"), true, 3},
        {Value::chr("abel"), true, 6},
        {Value::chr("Ab"), true, 3},
        {Value::chr("Mex"), false, 0},
        {Value::chr("Zzz"), false, 0},
        {Value::chr("Meierhof   x"), false, 0},
    };
    for (const Case& c : text_cases) {
        EXPECT_EQ(area().seek(c.key), c.found) << c.key.text();
        EXPECT_EQ(area().found(), c.found);
        EXPECT_EQ(area().eof(), !c.found);
        EXPECT_EQ(c.found ? area().recno() : 0u, c.recno) << c.key.text();
    }
    // After a SEEK, SKIP goes on in key order.
    ASSERT_TRUE(area().seek(Value::chr("Meier")));
    area().skip(1);
    EXPECT_EQ(area().recno(), 4u);
    area().skip(1);
    EXPECT_EQ(area().recno(), 7u);

    index_on(*ws_, 1, "NUM", "I_NUM");
    struct NumCase {
        double v;
        bool found;
        std::uint32_t recno;
    } num_cases[] = {{5, true, 1}, {-12, true, 3}, {-120, true, 7}, {0, true, 2}, {6, false, 0}, {-1, false, 0}};
    for (const NumCase& c : num_cases) {
        EXPECT_EQ(area().seek(Value::number(c.v)), c.found) << c.v;
        if (c.found) {
            EXPECT_EQ(area().recno(), c.recno) << c.v;
        }
    }
    EXPECT_THROW(area().seek(Value::chr("5")), Error);

    index_on(*ws_, 1, "DAT", "I_DAT");
    EXPECT_TRUE(area().seek(Value::date(d(2020, 5, 1))));
    EXPECT_EQ(area().recno(), 1u);
    EXPECT_TRUE(area().seek(Value::date(0)));  // the empty date is a key too
    EXPECT_EQ(area().recno(), 2u);
    EXPECT_FALSE(area().seek(Value::date(d(2020, 5, 2))));
    EXPECT_TRUE(area().eof());

    // Texts match as prefixes also under SET EXACT ON.
    env_->settings().exact = true;
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    EXPECT_TRUE(area().seek(Value::chr("Mei")));
    EXPECT_EQ(area().recno(), 1u);
    EXPECT_TRUE(area().seek(Value::chr("Meierhof")));
    EXPECT_EQ(area().recno(), 7u);
}

TEST_F(NtxIndexTest, FilterAndDeletedAreRespectedInKeyOrder) {
    make_table(kPeople);
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    area().set_filter("NUM > 0");
    // Meier(1) is filtered in, Meier(4) out: a SEEK lands on a record that passes.
    EXPECT_EQ(walk(), (std::vector<std::uint32_t>{8, 1, 5, 6}));
    EXPECT_TRUE(area().seek(Value::chr("Meier")));
    EXPECT_EQ(area().recno(), 1u);
    EXPECT_TRUE(area().seek(Value::chr("Abel")));
    EXPECT_EQ(area().recno(), 8u);
    EXPECT_FALSE(area().seek(Value::chr("Meierhof")));
    EXPECT_TRUE(area().eof());
    area().set_filter("");
    env_->settings().deleted = true;
    area().go_to(3);
    area().delete_record();
    EXPECT_EQ(walk(), (std::vector<std::uint32_t>{2, 8, 1, 4, 7, 5, 6}));
}

TEST_F(NtxIndexTest, AppendReplacePackAndZapKeepEveryOpenIndexCurrent) {
    std::vector<Person> people = kPeople;
    make_table(people);
    index_on(*ws_, 1, "NUM", "I_NUM");
    index_on(*ws_, 1, "NAME", "I_NAME");
    set_index(*ws_, 1, {"I_NAME", "I_NUM"});
    auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        std::vector<Person> live;
        for (const Person& p : people) live.push_back(p);
        area().set_order(1);
        EXPECT_EQ(walk(), sorted_by(live, [](const Person& p) { return padded(p.name); }));
        area().set_order(2);
        EXPECT_EQ(walk(), sorted_by(live, [](const Person& p) { return p.num; }));
        area().set_order(1);
    };
    check("opened");

    area().go_to(2);
    area().put("NAME", Value::chr("Zander"));
    people[1].name = "Zander";
    area().go_to(5);
    area().put("NUM", Value::number(-500, 6, 0));
    people[4].num = -500;
    area().go_to(6);
    area().put("DAT", Value::date(d(2000, 1, 1)));  // not a key field
    check("replace");

    add({"Berg", 42, 0});
    people.push_back({"Berg", 42, 0});
    add({"", -7, 0});
    people.push_back({"", -7, 0});
    check("append");

    // A REPLACE from another work area through the alias.
    area().go_to(10);
    ws_->select(2);
    make_table({{"x", 1, 0}}, "OTHER");
    ws_->current().replace({{"KUNDEN->NAME", "'Adam'"}}, Scope::current());
    ws_->select(1);
    ASSERT_EQ(area().recno(), 10u);
    people[9].name = "Adam";
    check("alias replace");

    for (std::uint32_t r : {1u, 4u, 9u}) {
        area().go_to(r);
        area().delete_record();
    }
    area().pack();
    std::vector<Person> packed;
    for (std::size_t i = 0; i < people.size(); ++i)
        if (i + 1 != 1 && i + 1 != 4 && i + 1 != 9) packed.push_back(people[i]);
    people = packed;
    check("pack");
    EXPECT_EQ(area().order(1)->key_text(), "NAME");

    area().zap();
    EXPECT_EQ(walk(), std::vector<std::uint32_t>{});
    area().set_order(2);
    EXPECT_EQ(walk(), std::vector<std::uint32_t>{});
    EXPECT_EQ(file_bytes("I_NAME.NTX").size(), 2048u);
    people.clear();
    add({"Neu", 3, 0});
    people.push_back({"Neu", 3, 0});
    check("after zap");
}

TEST_F(NtxIndexTest, ReindexRebuildsFromTheStoredKey) {
    make_table(kPeople);
    index_on(*ws_, 1, "UPPER(NAME)", "I_KUNDEN");
    std::string before = file_bytes("I_KUNDEN.NTX");
    // Damage the tree page; REINDEX writes it anew.
    {
        std::fstream f(dir_ / "I_KUNDEN.NTX", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(1024);
        f.put(char(0x7f));
    }
    set_index(*ws_, 1, {});
    EXPECT_THROW(set_index(*ws_, 1, {"I_KUNDEN"}), Error);
    index_on(*ws_, 1, "UPPER(NAME)", "I_KUNDEN");
    reindex(*ws_, 1);
    std::string after = file_bytes("I_KUNDEN.NTX");
    EXPECT_EQ(after.substr(1024), before.substr(1024));
    EXPECT_EQ(area().recno(), 2u);  // blank name first
}

// A key naming the child's field is taken on the child record the
// relation points at, record by record, as a user walking the table sees it.
TEST_F(NtxIndexTest, AKeyOfTheRelatedTableFollowsTheRelation) {
    make_table({{"A", 3, 0}, {"B", 1, 0}, {"C", 2, 0}, {"D", 9, 0}}, "PARENT");
    ws_->select(2);
    make_table({{"Zulu", 1, 0}, {"Alfa", 2, 0}, {"Mike", 3, 0}}, "CHILD");
    index_on(*ws_, 2, "NUM", "CHILD");
    ws_->select(1);
    area().set_relation("NUM", "CHILD");
    ws_->area(2).go_to(2);  // the child stands elsewhere before the build
    index_on(*ws_, 1, "CHILD->NAME", "BYCHILD");
    // "D" has no child: its key is the blank name, first.
    EXPECT_EQ(walk(), (std::vector<std::uint32_t>{4, 3, 1, 2}));
    // The relation still points where the parent stands.
    area().go_to(1);
    EXPECT_EQ(ws_->area(2).recno(), 3u);
}

TEST_F(NtxIndexTest, RelationSeeksTheParentKeyInTheIndexedChild) {
    make_table({{"Meier", 1, 0}, {"Kurz", 2, 0}, {"Abel", 3, 0}}, "PARENT");
    ws_->select(2);
    make_table({{"Abel", 10, 0}, {"Meier", 20, 0}, {"Meier", 30, 0}}, "CHILD");
    index_on(*ws_, 2, "NAME", "CHILD");
    ws_->select(1);
    area().set_relation("NAME", "CHILD");
    WorkArea& child = ws_->area(2);
    struct Step {
        std::uint32_t parent;
        std::uint32_t child;  // 0 = no match: EOF
    } steps[] = {{1, 2}, {2, 0}, {3, 1}};
    area().go_top();
    for (const Step& s : steps) {
        ASSERT_EQ(area().recno(), s.parent);
        if (s.child) {
            EXPECT_EQ(child.recno(), s.child);
            EXPECT_FALSE(child.eof());
            EXPECT_TRUE(child.found());
        } else {
            EXPECT_TRUE(child.eof());
            EXPECT_EQ(child.get("NAME").text(), std::string(10, ' '));
        }
        area().skip(1);
    }
    // A REPLACE through the relation keeps the child's index current.
    area().go_to(1);
    ws_->current().replace({{"CHILD->NAME", "'Zed'"}}, Scope::current());
    area().go_to(1);
    EXPECT_EQ(child.recno(), 3u);  // the other Meier
    ws_->select(2);
    EXPECT_EQ(walk(), (std::vector<std::uint32_t>{1, 3, 2}));
}

TEST_F(NtxIndexTest, StoredKeyCallsProgramFunctionsWheneverAKeyIsComputed) {
    int calls = 0;
    env_->functions().add("BALKEN", [&calls](Environment&, std::span<const Value> args) {
        ++calls;
        bool text = !args.empty() && args[0].type() == Type::L && args[0].logical_value();
        return text ? Value::chr("") : Value::number(0);
    });
    std::vector<Person> people = kPeople;
    make_table(people);
    auto by_name = [&] { return sorted_by(people, [](const Person& p) { return padded(p.name); }); };
    const std::string key = "NAME+Balken( .T.)";
    index_on(*ws_, 1, key, "I_KUNDEN");
    EXPECT_EQ(file_bytes("I_KUNDEN.NTX").substr(22, key.size() + 1), key + std::string(1, '\0'));
    EXPECT_EQ(area().order(1)->key_text(), key);
    EXPECT_GE(calls, int(people.size()));
    EXPECT_EQ(walk(), by_name());

    int at = calls;
    add({"Aaron", 1, 0});
    people.push_back({"Aaron", 1, 0});
    EXPECT_GT(calls, at);
    EXPECT_EQ(walk(), by_name());
    at = calls;
    area().go_to(9);
    area().put("NAME", Value::chr("Zyx"));
    people[8].name = "Zyx";
    EXPECT_GT(calls, at);
    EXPECT_EQ(walk(), by_name());
    at = calls;
    reindex(*ws_, 1);
    EXPECT_GE(calls - at, 9);
    EXPECT_EQ(walk(), by_name());

    // A numeric key with the numeric form of the function.
    index_on(*ws_, 1, "NUM+Balken( .F.)", "I_NUM");
    EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return p.num; }));
    EXPECT_TRUE(area().seek(Value::number(-120)));
    EXPECT_EQ(area().recno(), 7u);
}

TEST_F(NtxIndexTest, BadKeysAreRefusedBeforeAnythingIsWritten) {
    make_table(kPeople);
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    const std::string before = file_bytes("I_KUNDEN.NTX");
    struct Case {
        const char* key;
        ErrorClass cls;
    } cases[] = {
        {"AKTIV", ErrorClass::Expression},      // logical
        {"NAME = 'x'", ErrorClass::Expression},  // logical
        {"NAME +", ErrorClass::Expression},      // syntax
        {"NOFIELD", ErrorClass::Undefined},
        {"REPLICATE(NAME, 30)", ErrorClass::Expression},  // 300 bytes
    };
    for (const Case& c : cases) {
        try {
            index_on(*ws_, 1, c.key, "I_KUNDEN");
            ADD_FAILURE() << "no error for " << c.key;
        } catch (const Error& e) {
            EXPECT_EQ(e.cls, c.cls) << c.key << ": " << e.message;
        }
        EXPECT_EQ(file_bytes("I_KUNDEN.NTX"), before) << c.key;
    }
    // The old index is still the area's order.
    EXPECT_EQ(area().index_ord(), 1);
    EXPECT_EQ(walk(), sorted_by(kPeople, [](const Person& p) { return padded(p.name); }));

    // A key that fails on a later record leaves the old file as it was.
    int n = 0;
    env_->functions().add("FAILAT5", [&n](Environment&, std::span<const Value>) -> Value {
        if (++n == 5) throw Error(ErrorClass::Expression, "zero divide");
        return Value::chr("");
    });
    EXPECT_THROW(index_on(*ws_, 1, "NAME+FAILAT5()", "I_KUNDEN"), Error);
    EXPECT_EQ(file_bytes("I_KUNDEN.NTX"), before);
    std::size_t files = 0;
    for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);  // the table and its index: no temporary left
}

// A full disk or a failed rename while an index is written leaves the old
// file as it was and no temporary behind.
TEST_F(NtxIndexTest, FailedWritesLeaveTheOldIndexUntouched) {
    make_table(kPeople);
    index_on(*ws_, 1, "NAME", "I_KUNDEN");
    const std::string before = file_bytes("I_KUNDEN.NTX");
    struct Case {
        fault::Op op;
        int err;
        const char* message;
    } cases[] = {{fault::Op::Write, ENOSPC, "disk full"},
                 {fault::Op::Sync, EIO, "write error"},
                 {fault::Op::Rename, EIO, "write error"}};
    for (const Case& c : cases) {
        for (bool rebuild : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.message << (rebuild ? " REINDEX" : " INDEX ON"));
            fault::arm(c.op, 1, c.err);
            try {
                if (rebuild)
                    reindex(*ws_, 1);
                else
                    index_on(*ws_, 1, "NUM", "I_KUNDEN");
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(e.message, c.message);
            }
            fault::disarm();
            EXPECT_EQ(file_bytes("I_KUNDEN.NTX"), before);
            std::size_t files = 0;
            for (auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
            EXPECT_EQ(files, 2u);
        }
    }
    // The index still works and takes updates.
    add({"Aaa", 1, 0});
    EXPECT_EQ(walk()[1], 9u);
}

TEST_F(NtxIndexTest, ThousandsOfRandomRecordsWalkAsTheirSortedKeys) {
    std::mt19937 rng(42);
    std::uniform_int_distribution<int> letter(0, 5), len(0, 7), num(-99999, 99999), day(0, 20000);
    std::vector<Person> people;
    for (int i = 0; i < 4000; ++i) {
        std::string s;
        for (int k = len(rng); k > 0; --k) s += char('A' + letter(rng));
        people.push_back({s, double(num(rng)), day(rng) == 0 ? 0 : d(1970, 1, 1) + day(rng)});
    }
    make_table(people);
    NtxOptions small;
    small.sort_memory = 64 * 1024;  // forces sorted runs through a file
    small.cache_pages = 8;
    index_on(*ws_, 1, "NAME", "I_NAME", small);
    EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return padded(p.name); }));
    index_on(*ws_, 1, "DAT", "I_DAT", small);
    EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return date_key(p.date); }));
    index_on(*ws_, 1, "NUM", "I_NUM", small);
    EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return p.num; }));
    // Random REPLACEs of the key field, then the same comparison.
    std::uniform_int_distribution<std::uint32_t> pick(1, 4000);
    for (int i = 0; i < 1500; ++i) {
        std::uint32_t r = pick(rng);
        double v = num(rng);
        area().go_to(r);
        area().put("NUM", Value::number(v, 6, 0));
        people[r - 1].num = v;
    }
    EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return p.num; }));
    EXPECT_EQ(walk_back(), sorted_by(people, [](const Person& p) { return p.num; }));
    ntx::MemoryPageStore store(file_bytes("I_NUM.NTX"));
    ntx::Tree tree(store);
    EXPECT_EQ(tree.check(true).keys, 4000u);
}

// Walk steps that read ahead in a leaf, mixed with every other kind of move
// and with key changes under way, land where a sorted model says: the step
// after a REPLACE or APPEND follows the changed tree, a step back or a jump
// leaves nothing stale behind.
TEST_F(NtxIndexTest, WalkStepsMixedWithMovesAndKeyChangesFollowTheKeyOrder) {
    // Small and large: the large index spans many runs that a walk reads
    // ahead in the background while REPLACEs and APPENDs write to it.
    struct Case {
        std::size_t cache;
        int records, steps;
        int skips;  // of 1000 steps, how many are SKIP 1
    };
    for (const Case c : {Case{8, 3000, 20000, 700}, Case{1024, 3000, 20000, 700}, Case{1024, 40000, 80000, 995}}) {
        const std::size_t cache = c.cache;
        SCOPED_TRACE(testing::Message() << cache << " pages, " << c.records << " records");
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> num(-500, 500), op(0, 999);
        std::vector<Person> people;
        for (int i = 0; i < c.records; ++i) people.push_back({"", double(num(rng)), 0});
        fs::remove(dir_ / "KUNDEN.DBF");
        ws_->close_all();
        make_table(people);
        NtxOptions options;
        options.cache_pages = cache;
        index_on(*ws_, 1, "NUM", "I_NUM", options);
        std::set<std::pair<double, std::uint32_t>> model;
        for (std::uint32_t r = 1; r <= people.size(); ++r) model.insert({people[r - 1].num, r});
        WorkArea& a = area();
        auto expect_at = [&](std::set<std::pair<double, std::uint32_t>>::iterator it, int step) {
            if (it == model.end()) {
                ASSERT_TRUE(a.eof()) << "step " << step;
            } else {
                ASSERT_FALSE(a.eof()) << "step " << step;
                ASSERT_EQ(a.recno(), it->second) << "step " << step;
            }
        };
        a.go_top();
        for (int step = 0; step < c.steps; ++step) {
            // The other moves share what the skips leave, as 70..99 of 100.
            const int draw = op(rng);
            const int k = draw < c.skips ? 0 : 70 + (draw - c.skips) * 30 / (1000 - c.skips);
            if (a.eof()) {
                a.go_top();
                expect_at(model.begin(), step);
                continue;
            }
            const std::uint32_t cur = a.recno();
            const auto here = model.find({people[cur - 1].num, cur});
            ASSERT_NE(here, model.end());
            if (k < 70) {
                a.skip(1);
                expect_at(std::next(here), step);
            } else if (k < 78) {
                a.skip(-1);
                expect_at(here == model.begin() ? here : std::prev(here), step);
            } else if (k < 88) {
                const double v = num(rng);
                a.put("NUM", Value::number(v, 6, 0));
                model.erase(here);
                people[cur - 1].num = v;
                model.insert({v, cur});
                ASSERT_EQ(a.recno(), cur);
            } else if (k < 93) {
                const std::uint32_t r = std::uniform_int_distribution<std::uint32_t>(1, a.lastrec())(rng);
                a.go_to(r);
                ASSERT_EQ(a.recno(), r);
            } else if (k < 97) {
                const double v = num(rng);
                ASSERT_TRUE(a.append_blank());
                a.put("NUM", Value::number(v, 6, 0));
                people.push_back({"", v, 0});
                model.insert({v, a.recno()});
                ASSERT_EQ(a.recno(), people.size());
            } else {
                a.go_bottom();
                expect_at(std::prev(model.end()), step);
            }
        }
        EXPECT_EQ(walk(), sorted_by(people, [](const Person& p) { return p.num; }));
    }
}

// A walk takes the record numbers of many leaves at once; a move or a write
// in the middle of such a batch, on an item inside it, leaves the walk on
// the order as it now is.
TEST_F(NtxIndexTest, WritesAndMovesInsideAWalksBatchFollowTheNewOrder) {
    std::vector<Person> people;
    for (int i = 1; i <= 6000; ++i) people.push_back({"", double(i * 7 % 6001), 0});
    make_table(people);
    index_on(*ws_, 1, "NUM", "I_NUM");
    WorkArea& a = area();
    std::vector<std::uint32_t> order = walk_order_of(people);
    auto at = [&](std::size_t i) { return order[i]; };
    auto pos_of = [&](std::uint32_t r) { return std::size_t(std::find(order.begin(), order.end(), r) - order.begin()); };
    // The rest of the walk from where the area stands, as the order says.
    auto expect_rest = [&](const char* what) {
        SCOPED_TRACE(what);
        std::vector<std::uint32_t> seen;
        for (; !a.eof(); a.skip(1)) seen.push_back(a.recno());
        const std::vector<std::uint32_t> want(order.begin() + std::ptrdiff_t(order.size() - seen.size()), order.end());
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen, want);
    };
    auto walk_to = [&](std::size_t i) {
        a.go_top();
        for (std::size_t k = 0; k < i; ++k) a.skip(1);
        ASSERT_EQ(a.recno(), at(i));
    };
    // GOTO an item a few leaves on, then SKIP 1 and SKIP -1.
    walk_to(5);
    a.go_to(at(300));
    a.skip(1);
    EXPECT_EQ(a.recno(), at(301));
    a.skip(-1);
    EXPECT_EQ(a.recno(), at(300));
    a.skip(-1);
    EXPECT_EQ(a.recno(), at(299));
    expect_rest("after GOTO and SKIP -1");
    // REPLACE of an item ahead in the batch: it moves to the end.
    walk_to(5);
    const std::uint32_t moved = at(40);
    a.go_to(moved);
    a.put("NUM", Value::number(9999, 6, 0));
    people[moved - 1].num = 9999;
    order = walk_order_of(people);
    a.go_to(at(5));
    ASSERT_EQ(a.recno(), order[5]);
    expect_rest("after REPLACE ahead");
    // REPLACE of the record the walk stands on, to a key a few items on.
    walk_to(10);
    const std::uint32_t cur = a.recno();
    people[cur - 1].num = people[at(200) - 1].num + 0.0;  // equal key: after it, by record number
    a.put("NUM", Value::number(people[cur - 1].num, 6, 0));
    order = walk_order_of(people);
    ASSERT_EQ(a.recno(), cur);
    expect_rest("after REPLACE of the current record");
    // APPEND with a key right after the item the walk left.
    walk_to(20);
    const double key = people[at(21) - 1].num;
    ASSERT_TRUE(a.append_blank());
    a.put("NUM", Value::number(key, 6, 0));
    people.push_back({"", key, 0});
    order = walk_order_of(people);
    ASSERT_EQ(pos_of(a.recno()), pos_of(at(0)) + 22);
    expect_rest("after APPEND");
    EXPECT_EQ(walk(), order);
}

TEST_F(NtxIndexTest, DamagedIndexFilesRaiseIndexFileCorrupted) {
    make_table(kPeople);
    index_on(*ws_, 1, "NAME", "GOOD");
    set_index(*ws_, 1, {});
    const std::string good = file_bytes("GOOD.NTX");
    auto write = [&](const std::string& bytes) {
        std::ofstream(dir_ / "BAD.NTX", std::ios::binary | std::ios::trunc) << bytes;
    };
    auto expect_corrupted = [&](const char* what) {
        try {
            set_index(*ws_, 1, {"BAD"});
            walk();
            area().seek(Value::chr("M"));
            ADD_FAILURE() << "no error: " << what;
        } catch (const Error& e) {
            EXPECT_EQ(e.cls, ErrorClass::Database) << what;
            EXPECT_EQ(e.message, "index file corrupted") << what;
        }
        set_index(*ws_, 1, {});
    };
    std::string b = good;
    b[0] = 0x55;
    write(b);
    expect_corrupted("signature");
    b = good;
    ntx::put32(reinterpret_cast<std::uint8_t*>(b.data()) + 4, 4096 * 1024);
    write(b);
    expect_corrupted("root outside the file");
    b = good;
    b.resize(1024);
    write(b);
    expect_corrupted("no root page");
    // A record number beyond the table.
    b = good;
    auto* page = reinterpret_cast<std::uint8_t*>(b.data()) + 1024;
    ntx::put32(page + ntx::get16(page + 2) + 4, 999);
    write(b);
    expect_corrupted("record number");
    // Keys out of order: the first key made the greatest.
    b = good;
    page = reinterpret_cast<std::uint8_t*>(b.data()) + 1024;
    std::memset(page + ntx::get16(page + 2) + 8, 'z', 10);
    write(b);
    expect_corrupted("key order");
    // The table itself is unharmed.
    EXPECT_EQ(walk().size(), kPeople.size());
}

// Damage deep inside a large index, in the pages a walk reads ahead in the
// background, is reported when the walk gets there.
TEST_F(NtxIndexTest, DamageDeepInALargeIndexIsFoundByTheWalk) {
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> num(-99999, 99999);
    std::vector<Person> people;
    for (int i = 0; i < 30000; ++i) people.push_back({"", double(num(rng)), 0});
    make_table(people);
    index_on(*ws_, 1, "NUM", "GOOD");
    ASSERT_EQ(walk(), walk_order_of(people));
    set_index(*ws_, 1, {});
    const std::string good = file_bytes("GOOD.NTX");
    ASSERT_GT(good.size(), 300u * 1024);
    // A leaf about two thirds into the file.
    std::size_t at = good.size() * 2 / 3 / 1024 * 1024;
    for (;; at += 1024) {
        ASSERT_LT(at, good.size());
        const auto* p = reinterpret_cast<const std::uint8_t*>(good.data()) + at;
        if (ntx::get16(p) >= 2 && ntx::get32(p + ntx::get16(p + 2)) == 0) break;
    }
    // The walk lands on every item before the leaf's first one (or, for a
    // bad record number in its second item, on the first one too), then
    // reports: neither earlier, when the pages were read ahead, nor later.
    const std::vector<std::uint32_t> order = walk_order_of(people);
    const auto* leaf = reinterpret_cast<const std::uint8_t*>(good.data()) + at;
    const std::uint32_t first_rec = ntx::get32(leaf + ntx::get16(leaf + 2) + 4);
    const std::size_t before = std::size_t(std::find(order.begin(), order.end(), first_rec) - order.begin());
    ASSERT_LT(before, order.size());
    struct Damage {
        const char* what;
        void (*apply)(std::uint8_t* page);
        std::size_t landed;  // items of the leaf the walk lands on
    };
    const Damage damages[] = {
        {"key order", [](std::uint8_t* page) { std::memset(page + ntx::get16(page + 2) + 8, '9', 6); }, 0},
        {"record number", [](std::uint8_t* page) { ntx::put32(page + ntx::get16(page + 4) + 4, 999999); }, 1},
        {"record number 0", [](std::uint8_t* page) { ntx::put32(page + ntx::get16(page + 4) + 4, 0); }, 1},
        {"item offset", [](std::uint8_t* page) { ntx::put16(page + 4, 1023); }, 0},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.what);
        std::string b = good;
        d.apply(reinterpret_cast<std::uint8_t*>(b.data()) + at);
        std::ofstream(dir_ / "BAD.NTX", std::ios::binary | std::ios::trunc) << b;
        set_index(*ws_, 1, {"BAD"});
        std::size_t visited = 0;
        try {
            for (area().go_top(); !area().eof(); area().skip(1)) ++visited;
            ADD_FAILURE() << "the walk ended without an error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message, "index file corrupted");
        }
        EXPECT_EQ(visited, before + d.landed);
        set_index(*ws_, 1, {});
    }
}

// A key that names a field of another area follows that area when it gets
// another table whose field lies elsewhere in the record.
TEST_F(NtxIndexTest, KeyNamingAnotherAreaFollowsItsNewTable) {
    make_table(kPeople);
    ws_->select(2);
    ws_->create_table("ORTE1.DBF", {{"X", 'C', 4, 0, 0}});
    ws_->create_table("ORTE2.DBF", {{"PAD", 'C', 6, 0, 0}, {"X", 'C', 4, 0, 0}});
    ASSERT_TRUE(ws_->use("ORTE1", UseMode::Default, "ORT"));
    ASSERT_TRUE(area().append_blank());
    area().put("X", Value::chr("aaaa"));
    ws_->select(1);
    index_on(*ws_, 1, "ORT->X + NAME", "BYORT");
    // Area 2 now holds a table whose X lies six bytes further on.
    ws_->select(2);
    ASSERT_TRUE(ws_->use("ORTE2", UseMode::Default, "ORT"));
    ASSERT_TRUE(area().append_blank());
    area().put("PAD", Value::chr("zzzzzz"));
    area().put("X", Value::chr("bbbb"));
    ws_->select(1);
    add({"Neu", 1, 0});  // its key takes X from the new table
    const std::uint32_t added = area().recno();
    ASSERT_TRUE(area().seek(Value::chr("bbbbNeu")));
    EXPECT_EQ(area().recno(), added);
    EXPECT_FALSE(area().seek(Value::chr("zz")));  // never the bytes before X
    ASSERT_TRUE(area().seek(Value::chr("aaaaZorn")));  // the keys made before stay
    EXPECT_EQ(area().recno(), 5u);
}

// The work area's own forms of the commands, as the program calls them.
TEST_F(NtxIndexTest, WorkAreaCommandsOpenSeveralIndexesAndSkipRepeats) {
    make_table(kPeople);
    EXPECT_EQ(area().index_on("NUM", "BYNUM"), kPeople.size());
    EXPECT_EQ(area().index_on("DAT", "BYDAT.NTX"), kPeople.size());
    area().set_index(" bydat , BYNUM, BYDAT ");
    ASSERT_EQ(area().order_count(), 2);
    EXPECT_EQ(area().order(1)->key_text(), "DAT");
    EXPECT_EQ(area().order(2)->key_text(), "NUM");
    EXPECT_EQ(walk(), sorted_by(kPeople, [](const Person& p) { return date_key(p.date); }));
    area().reindex();
    area().set_order(2);
    EXPECT_EQ(walk(), sorted_by(kPeople, [](const Person& p) { return p.num; }));
    area().set_index("");
    EXPECT_EQ(area().index_ord(), 0);
}

TEST_F(NtxIndexTest, SharedTableRefusesIndexOn) {
    make_table(kPeople);
    area().close();
    ASSERT_TRUE(ws_->use("KUNDEN", UseMode::Shared));
    try {
        index_on(*ws_, 1, "NAME", "I_KUNDEN");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message, "exclusive required");
    }
    EXPECT_FALSE(fs::exists(dir_ / "I_KUNDEN.NTX"));
}

}  // namespace
