// The shipped help texts cover every help code the program sets: each code
// that the sources assign to _proz_ or pass on as a literal, each item of
// the five pull-downs (HELP from MAKEMENU with "_taste" + the item number and
// the heading number as the code) and the first entry of every pop-up menu
// (its row and column as the code).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "help_source.h"
#include "shell/catalogue.h"
#include "utilities/help.h"

namespace fs = std::filesystem;
using karteo::helpgen::HelpSource;

namespace {

std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

const HelpSource& shipped() {
    static const HelpSource src =
        karteo::helpgen::parse_help_source(read(fs::path(KARTEO_SOURCE_DIR) / "tools/help_gen/help_texts.txt"));
    return src;
}

std::set<std::string> shipped_keys() {
    std::set<std::string> keys;
    for (const auto& e : shipped().entries) keys.insert(karteo::helpgen::entry_key(e));
    return keys;
}

std::set<std::string> shipped_codes() {
    std::set<std::string> codes;
    for (const auto& e : shipped().entries) codes.insert(e.code);
    return codes;
}

std::string right(int n, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%*d", width, n);
    return buf;
}

struct CodeUse {
    std::string code;
    std::string where;  // file:line
};

// Every help code in the program's sources: literals assigned to _proz_, and
// every literal of the form the codes take (so that codes handed to a helper
// that sets _proz_ are found too).
std::vector<CodeUse> codes_in_sources() {
    const std::regex assigned(R"re(_proz_\s*=\s*"([^"]*)")re");
    const std::regex literal(R"re("(P[0-9]_[0-9]+[A-Za-z]?|P(f|ss|d|e)1(_[1-4])?)")re");
    std::vector<CodeUse> uses;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KARTEO_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        std::istringstream in(read(entry.path()));
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            const std::string where = entry.path().lexically_relative(KARTEO_SOURCE_DIR).string() + ":" +
                                      std::to_string(n);
            for (const std::regex* re : {&assigned, &literal})
                for (std::sregex_iterator m(line.begin(), line.end(), *re), end; m != end; ++m)
                    uses.push_back({(*m)[1].str(), where});
        }
    }
    return uses;
}

// The procedure names the sources declare (xb::Proc guards): the names HELP
// is called with.
std::set<std::string> procedures_in_sources() {
    const std::regex guard(R"re(xb::Proc\s+\w+\s*\([^,]+,\s*"([^"]+)")re");
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KARTEO_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = read(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), guard), end; m != end; ++m) names.insert((*m)[1].str());
    }
    return names;
}

// Row and column of every pop-up menu the sources open with literal numbers.
std::vector<CodeUse> popup_codes_in_sources() {
    const std::regex call(R"re(togglemenu\s*\([^;]*,\s*([0-9]+)\s*,\s*([0-9]+)\s*\))re");
    std::vector<CodeUse> uses;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KARTEO_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        const std::string text = read(entry.path());
        for (std::sregex_iterator m(text.begin(), text.end(), call), end; m != end; ++m)
            uses.push_back({right(std::stoi((*m)[1].str()), 2) + right(std::stoi((*m)[2].str()), 2),
                            entry.path().filename().string()});
    }
    return uses;
}

}  // namespace

TEST(HelpCoverage, TheShippedSourceIsSound) {
    std::string errors;
    for (const auto& e : shipped().errors) errors += e + "\n";
    EXPECT_TRUE(shipped().errors.empty()) << errors;
    EXPECT_GT(shipped().entries.size(), 100u);
}

TEST(HelpCoverage, EveryHelpCodeOfTheSourcesHasAnEntry) {
    const auto codes = shipped_codes();
    const auto uses = codes_in_sources();
    // The scan itself must see the codes it is meant to see.
    std::set<std::string> seen;
    for (const auto& u : uses) seen.insert(u.code);
    for (const char* known : {"P1_1", "P1_8", "P2_1", " "}) EXPECT_TRUE(seen.count(known)) << known;
    for (const auto& u : uses) EXPECT_TRUE(codes.count(u.code)) << "no help text for \"" << u.code << "\" (" << u.where << ")";
    // A builder variant's code is followed by "_1" to "_4" for its lists,
    // which the program may build from it rather than spell out.
    const std::regex builder_code("P(f|ss|d|e)1");
    for (const auto& u : uses) {
        if (!std::regex_match(u.code, builder_code)) continue;
        for (int list = 1; list <= 4; ++list) {
            EXPECT_TRUE(codes.count(u.code + "_" + std::to_string(list)))
                << "no help text for the list " << list << " of \"" << u.code << "\" (" << u.where << ")";
        }
    }
}

// A text is reachable only under the name of a procedure that waits: each
// code the sources set has an entry naming one of their procedures.
TEST(HelpCoverage, EveryHelpCodeHasAnEntryOfAProcedureOfTheSources) {
    const auto procs = procedures_in_sources();
    for (const char* known : {"MAKEMENU", "CHANGEDIR", "DIRSMALL", "DBFBROWSE"}) EXPECT_TRUE(procs.count(known)) << known;
    std::set<std::string> codes;
    for (const auto& u : codes_in_sources()) codes.insert(u.code);
    for (const auto& code : codes) {
        std::string named;
        bool reachable = false;
        for (const auto& e : shipped().entries) {
            if (e.code != code) continue;
            named += " " + e.proc;
            reachable = reachable || procs.count(e.proc) > 0;
        }
        EXPECT_TRUE(reachable) << "the entries for \"" << code << "\" name no procedure of the sources:" << named;
    }
}

TEST(HelpCoverage, EveryPullDownItemHasItsEntry) {
    karteo::Globals g;
    karteo::dateneinle(g, true, "1994", "Karteo");
    karteo::arraycheck(g);
    const auto keys = shipped_keys();
    int items = 0;
    for (int h = 1; h <= g._manz; ++h)
        for (int u = 1; u <= g._umanz[h]; ++u, ++items)
            EXPECT_TRUE(keys.count(karteo::help_key("MAKEMENU", "_taste" + right(u, 5), std::to_string(h))))
                << "no help text for item " << u << " of pull-down " << h;
    EXPECT_EQ(items, 33);
}

TEST(HelpCoverage, EveryPopUpMenuHasItsEntries) {
    const auto keys = shipped_keys();
    for (const auto& u : popup_codes_in_sources())
        EXPECT_TRUE(keys.count(karteo::help_key("MAKEMENU", "_taste    1", u.code)))
            << "no help text for the pop-up menu \"" << u.code << "\" of " << u.where;
    // The two pop-up menus of the Utilities pull-down, entries 1 and 2.
    for (const char* code : {" 647", " 747"})
        for (int entry = 1; entry <= 2; ++entry)
            EXPECT_TRUE(keys.count(karteo::help_key("MAKEMENU", "_taste" + right(entry, 5), code)))
                << code << " entry " << entry;
}
