// _CHECK as the dialogs run it: the messages, tones and what a confirmed
// overwrite leaves on disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "frame_support.h"
#include "output/name_checks.h"
#include "runtime/db/workspace.h"
#include "runtime/value/cp437.h"
#include "app/engine.h"
#include "tables/table_helpers.h"

using namespace karteo;
using namespace karteo::test;
namespace key = xb::key;

namespace {

bool has_tone(const Scenario& s, double f, double d) {
    for (const auto& t : s.tones())
        if (t.frequency == f && t.duration == d) return true;
    return false;
}

struct Case {
    int nr;
    std::string value;
    bool result;
    std::string message;  // first line shown, "" = none
    int answer;           // key answering the box (0: it times out)
    double tone_f, tone_d;
};

TEST(NameChecks, MessagesAndTones) {
    const Case cases[] = {
        {2, "EXPORT", true, "", 0, 0, 0},
        {2, "EXP ORT", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {2, "DA", true, "Die angegebene Datei existiert schon!", 'b', 100, 2},
        {2, "DA", false, "Die angegebene Datei existiert schon!", 'a', 100, 2},
        {3, "*TXT", false, "Ihre Eingabe ist nicht korrekt!", 0, 100, 2},
        {4, "DA.TXT", false, "Die angegebene Datei existiert schon!", key::esc, 100, 2},
        {5, "1ABC", false, "Der Feldbezeichner muß mit einem Buchstaben beginnen!", 0, 100, 2},
        {5, "ORT", false, "Sie haben schon das 2. Feld mit diesem Namen bezeichnet!", key::enter, 100, 2},
        {5, "PLZ", true, "", 0, 0, 0},
        {6, "D", false, "Sie können nur einen der folgenden Feldtypen angeben:", key::enter, 100, 2},
        {1, "   ", false, "Sie müssen eine Indexbedingung angeben!", key::enter, 100, 1},
    };
    for (const auto& c : cases) {
        Scenario s;
        s.write_file("DA.TXT", "bleibt");
        bool result = !c.result;
        s.pause_timed_waits(true);
        std::vector<std::string> fnames = {"NAME", "ORT", "PLZ"};
        start_after_init(s, [&](App& app) {
            app.console().set_last_key(13);
            CheckContext ctx;
            ctx._fname = &fnames;
            ctx._i3 = 3;
            result = _check(app, c.nr, xb::Value::chr(c.value), ctx);
        });
        if (!c.message.empty()) {
            EXPECT_NE(s.row_of(c.message), -1) << c.nr << " " << c.value << "\n" << s.dump();
            if (c.answer == 0)
                s.release_timed_wait();
            else
                s.press(c.answer);
        }
        s.wait_exit();
        EXPECT_EQ(result, c.result) << c.nr << " " << c.value;
        if (c.tone_f > 0) {
            EXPECT_TRUE(has_tone(s, c.tone_f, c.tone_d)) << c.nr << " " << c.value;
        }
        EXPECT_EQ(s.read_file("DA.TXT"), "bleibt");  // no check erases anything
    }
}

TEST(NameChecks, ImportTypeCharacterSetsNoDecimalsAndSkipsTheirEntry) {
    Scenario s;
    std::vector<int> dez = {2, 3};
    bool result = false;
    int pending = 0;
    start_after_init(s, [&](App& app) {
        CheckContext ctx;
        ctx._fdez = &dez;
        ctx._i3 = 2;
        result = _check(app, 6, xb::Value::chr("C"), ctx);
        pending = app.console().inkey(0);
    });
    s.wait_exit();
    EXPECT_TRUE(result);
    EXPECT_EQ(dez, (std::vector<int>{2, 0}));
    EXPECT_EQ(pending, 13);
}

TEST(NameChecks, GroupDefinitionIndexesTheTable) {
    Scenario s({"TYPES.DBF"});
    bool result = false, active = false;
    CheckContext ctx;
    start_after_init(s, [&](App& app) {
        usenet(app, "TYPES.DBF", true);
        app.console().set_last_key(13);
        result = _check(app, 1, xb::Value::chr("NAME  "), ctx);
        active = workspace(app).current().index_ord() > 0;
    });
    s.wait_exit();
    EXPECT_TRUE(result);
    EXPECT_TRUE(ctx._filterok);
    EXPECT_EQ(ctx._filtertyp, "C");
    EXPECT_TRUE(std::filesystem::exists(s.dir() / "I_TEMP.NTX"));
    EXPECT_TRUE(active);  // the new index controls the table
}

}  // namespace
