// The sort switch: the sorted copy and back, the unsorted file gone, the
// five orders against a model, an existing copy replaced, and the filter
// and index modes across a reopening.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "query_support.h"
#include "runtime/value/cp437.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;
namespace fs = std::filesystem;
using namespace xb::literals;

namespace {

// Screen rows on which the tests read the labels of the sort and index switches while the
// pull-down is open.
constexpr int kSortRow = 9, kIndexRow = 10;

// Sortieren, field row `field` (1-based in the C/N/D list), order `order`.
void sort_on(Scenario& s, int field, int order, bool open_menu = true) {
    // With the pull-down already open, another Right would leave it, so a caller in that state
    // passes false for open_menu.
    if (open_menu) s.press(key::right);
    s.press('s');
    // The bar starts on the first field, so field 3 (BETRAG in KUNDEN) takes two Downs; the order
    // list below is counted the same way.
    for (int i = 1; i < field; ++i) s.press(key::down);
    s.press(key::enter);
    for (int i = 1; i < order; ++i) s.press(key::down);
    // This Enter starts the sort and leaves its message on the screen; the callers press Enter
    // once more to dismiss it before they go on.
    s.press(key::enter);
}

// Walks by record number, so it shows the physical order of the table. The names keep their
// padding to 20 characters, which is why callers compare prefixes or padded text, and the area is
// left on the last record.
std::vector<std::string> names_in_order(App& app) {
    std::vector<std::string> out;
    auto& a = workspace(app).current();
    for (std::uint32_t r = 1; r <= a.lastrec(); ++r) {
        a.go_to(r);
        out.push_back(a.get("NAME").text());
    }
    return out;
}

}  // namespace

TEST(QuerySort, SortsIntoTheCopyAndBack) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    s.press(key::right);
    s.press('s');
    // Field list: C, N and D fields only.
    EXPECT_GE(s.row_of("NAME          C  20   0"), 8) << s.dump();
    EXPECT_GE(s.row_of("DATUM         D  8    0"), 8);
    // AKTIV is a logical field and must not be offered as a sort key.
    EXPECT_EQ(s.row_of("AKTIV"), -1);
    s.press(key::enter);
    EXPECT_GE(s.row_of(" aufsteigend sortieren "), 0) << s.dump();
    s.press(key::enter);
    EXPECT_GE(s.row_of("Sortierung erfolgreich ausgeführt!"), 0) << s.dump();
    s.press(key::enter);
    EXPECT_TRUE(fs::exists(s.dir() / "_KUNDEN.DBF"));
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: _KUNDEN.DBF (sortiert)"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(kSortRow).find("Sortieren       EIN"), std::string::npos) << s.dump();
    auto& g = app.load()->globals();
    EXPECT_TRUE(g._sorton);
    EXPECT_EQ(g.dateiname, "_KUNDEN.DBF");
    auto sorted = names_in_order(*app.load());
    ASSERT_EQ(sorted.size(), 5u);
    EXPECT_EQ(sorted.front().substr(0, 6), "Aigner");
    EXPECT_EQ(sorted.back().substr(0, 6), "Wagner");

    // The pull-down is still open and the switch is on, so the letter alone goes back to the
    // unsorted table.
    s.press('s');  // back, no lists
    EXPECT_FALSE(g._sorton);
    EXPECT_EQ(g.dateiname, "KUNDEN.DBF");
    EXPECT_NE(s.row_text(kSortRow).find("Sortieren       AUS"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(23).find("Aktuelle Tabelle: KUNDEN.DBF"), std::string::npos);
    EXPECT_EQ(s.row_text(23).find("sortiert"), std::string::npos);
    // Meier is the first record as entered, while the copy began with Aigner: the sort left the
    // original order alone.
    EXPECT_EQ(names_in_order(*app.load()).front().substr(0, 5), "Meier");
    EXPECT_TRUE(fs::exists(s.dir() / "_KUNDEN.DBF"));
}

TEST(QuerySort, UnsortedFileGoneKeepsTheCopy) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    sort_on(s, 2, 1);
    s.press(key::enter);
    // Both files of the table go, the memo file too because NOTIZ is a memo field; the copy is the
    // current table at this point.
    fs::remove(s.dir() / "KUNDEN.DBF");
    fs::remove(s.dir() / "KUNDEN.DBT");
    s.press('s');
    EXPECT_GE(s.row_of("Die unsortierte Datei ist im aktuellen Verzeichnis"), 0) << s.dump();
    EXPECT_GE(s.row_of("nicht mehr auffindbar!"), 0);
    EXPECT_GE(s.row_of("Die sortierte Datei bleibt im Moment aktiv!"), 0);
    s.press(key::enter);
    auto& g = app.load()->globals();
    EXPECT_TRUE(g._sorton);
    EXPECT_EQ(g.dateiname, "_KUNDEN.DBF");
    EXPECT_NE(s.row_text(kSortRow).find("Sortieren       EIN"), std::string::npos) << s.dump();
    EXPECT_EQ(workspace(*app.load()).current().lastrec(), 5u);
}

TEST(QuerySort, FiveOrdersAgainstASortedModel) {
    // Pairs such as "meier" and "Meier" tie in the case-blind orders, and the umlauts test both
    // the byte order and the upper-casing: by bytes "ärmel" comes before "Ärger", case-blind it
    // comes after.
    const std::vector<std::string> raw{"meier", "Meier", "Ärger"_cp, "apfel", "Zorn", "Öl"_cp, "zebra", "Bauer", "ärmel"_cp};
    std::vector<Kunde> rows;
    for (const auto& n : raw) rows.push_back({n, "X", 1, 2020, 1, 1, true});
    // NAME is read back at its full width of 20, so the model needs the same trailing blanks.
    auto pad = [](std::string t) {
        t.resize(20, ' ');
        return t;
    };
    auto upper = [](std::string t) {
        // Umlauts lie above 127 in CP437; without the cast to unsigned char they could reach the
        // function as negative numbers.
        for (auto& c : t) c = static_cast<char>(xb::cp437_upper(static_cast<unsigned char>(c)));
        return t;
    };
    for (int order = 1; order <= 5; ++order) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [&](App& a) {
            open_kunden(a, rows);
        }, &app);
        sort_on(s, 1, order);
        s.press(key::enter);
        ASSERT_TRUE(app.load()->globals()._sorton) << order << s.dump();
        // The model: byte order of CP437 (umlauts after Z), case-blind
        // orders on the upper-case text; equal keys in table order.
        std::vector<std::pair<std::string, int>> model;
        for (std::size_t i = 0; i < raw.size(); ++i) model.push_back({pad(raw[i]), static_cast<int>(i)});
        // Orders 1 and 2 respect case, 3 to 5 ignore it; 2 and 5 descend. The model treats 3 and 4
        // alike.
        const bool blind = order >= 3, desc = order == 2 || order == 5;
        // Descending uses its own comparison instead of reversing an ascending result, which would
        // also turn round equal keys. In order 5 "meier" (record 1) must still precede "Meier"
        // (record 2).
        std::stable_sort(model.begin(), model.end(), [&](const auto& x, const auto& y) {
            std::string a = blind ? upper(x.first) : x.first, b = blind ? upper(y.first) : y.first;
            // Compared as unsigned bytes, since a signed char would put the umlauts before the
            // letters A to Z.
            auto ua = reinterpret_cast<const unsigned char*>(a.data()), ub = reinterpret_cast<const unsigned char*>(b.data());
            bool less = std::lexicographical_compare(ua, ua + a.size(), ub, ub + b.size());
            bool greater = std::lexicographical_compare(ub, ub + b.size(), ua, ua + a.size());
            return desc ? greater : less;
        });
        std::vector<std::string> want;
        for (const auto& m : model) want.push_back(m.first);
        EXPECT_EQ(names_in_order(*app.load()), want) << "order " << order;
    }
}

TEST(QuerySort, AnExistingCopyIsReplaced) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) {
        // An old copy with a single record; the five records expected below show that it was
        // neither kept nor appended to.
        make_kunden(a, {{"Alt", "ALT", 1, 2000, 1, 1, true}}, "_KUNDEN.DBF");
        open_kunden(a);
    }, &app);
    sort_on(s, 3, 2);  // BETRAG descending
    s.press(key::enter);
    auto names = names_in_order(*app.load());
    ASSERT_EQ(names.size(), 5u) << s.dump();
    // By BETRAG the ends are Aigner with 950 and Bauer with 120.
    EXPECT_EQ(names.front().substr(0, 6), "Aigner");
    EXPECT_EQ(names.back().substr(0, 5), "Bauer");
}

TEST(QuerySort, EscInEitherListChangesNothing) {
    // 1 leaves at the field list, 2 at the order list after the first field was chosen.
    for (int esc_at : {1, 2}) {
        Scenario s;
        std::atomic<App*> app{nullptr};
        start_menu(s, [](App& a) { open_kunden(a); }, &app);
        s.press(key::right);
        s.press('s');
        if (esc_at == 2) s.press(key::enter);
        s.press(key::esc);
        auto& g = app.load()->globals();
        EXPECT_FALSE(g._sorton);
        EXPECT_EQ(g.dateiname, "KUNDEN.DBF");
        // No copy may appear on disk before both choices are made.
        EXPECT_FALSE(fs::exists(s.dir() / "_KUNDEN.DBF"));
        EXPECT_EQ(s.row_of("aufsteigend"), -1) << s.dump();
        EXPECT_EQ(s.row_of("NAME          C"), -1);
    }
}

TEST(QuerySort, FilterIsKeptAcrossSortOnAndOffAndTheIndexModeEnds) {
    Scenario s;
    std::atomic<App*> app{nullptr};
    start_menu(s, [](App& a) { open_kunden(a); }, &app);
    s.press(key::right);
    s.press('f');
    s.type("ORT = \"WIEN\"");
    s.press(key::enter);
    s.press('i');
    s.type("NAME");
    s.press(key::enter);
    EXPECT_NE(s.row_text(23).find("(gefiltert & indiziert)"), std::string::npos) << s.dump();
    // The pull-down has stayed open since the filter was set, so it is not opened again.
    sort_on(s, 3, 1, false);  // BETRAG ascending
    s.press(key::enter);
    auto& g = app.load()->globals();
    auto& area = workspace(*app.load()).current();
    EXPECT_TRUE(g._filteron);
    EXPECT_FALSE(g._indexon);
    // The stored menu text must change along with the flag, as the menu is drawn from it later.
    EXPECT_EQ(g._umenpkt[2][7], "^Indizieren      AUS");
    EXPECT_EQ(area.filter_text(), "ORT = \"WIEN\"");
    EXPECT_EQ(area.index_ord(), 0);
    // Meier, Huber and Wagner are the three records in WIEN.
    EXPECT_EQ(g._anzfilter, 3);
    EXPECT_NE(s.row_text(23).find("_KUNDEN.DBF (gefiltert & sortiert)"), std::string::npos) << s.dump();
    EXPECT_NE(s.row_text(kIndexRow).find("Indizieren      AUS"), std::string::npos) << s.dump();
    EXPECT_EQ(area.lastrec(), 5u);  // the copy holds every record
    s.press('s');
    EXPECT_FALSE(g._sorton);
    // The current area is fetched again because switching back changes the current table.
    EXPECT_EQ(workspace(*app.load()).current().filter_text(), "ORT = \"WIEN\"");
    EXPECT_EQ(g._anzfilter, 3);
    // The bracket closing right after "gefiltert" shows that the sort mark is gone.
    EXPECT_NE(s.row_text(23).find("KUNDEN.DBF (gefiltert)"), std::string::npos) << s.dump();
}
