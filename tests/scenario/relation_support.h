// Two small related tables for the relation branches of the dialogs, and
// the relation set on them through the menu as a user does it.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "query_support.h"

namespace karteo::test {

// BESTELL (parent): BESTNR N4, KUNDNR N4, NOTIZ M; records (10, 1, "eilig")
// and (11, 9). KUNDEN (child): KUNDNR N4, NAME C10, ORT C8, INFO M; one
// record (1, Meier, WIEN, "Stammkunde"). Customer 9 has no record.
inline void make_orders_and_customers(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"KUNDNR", 'N', 4, 0, 0},
                                   {"NAME", 'C', 10, 0, 0},
                                   {"ORT", 'C', 8, 0, 0},
                                   {"INFO", 'M', 10, 0, 0}});
    usenet(app, "KUNDEN.DBF", true);
    xb::WorkArea& k = ws.current();
    k.append_blank();
    k.put("KUNDNR", xb::Value::number(1, 4, 0));
    k.put("NAME", xb::Value::chr("Meier"));
    k.put("ORT", xb::Value::chr("WIEN"));
    k.put("INFO", xb::Value::memo("Stammkunde"));
    k.close();
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 4, 0, 0}, {"KUNDNR", 'N', 4, 0, 0}, {"NOTIZ", 'M', 10, 0, 0}});
    usenet(app, "BESTELL.DBF", true);
    xb::WorkArea& b = ws.current();
    b.append_blank();
    b.put("BESTNR", xb::Value::number(10, 4, 0));
    b.put("KUNDNR", xb::Value::number(1, 4, 0));
    b.put("NOTIZ", xb::Value::memo("eilig"));
    b.append_blank();
    b.put("BESTNR", xb::Value::number(11, 4, 0));
    b.put("KUNDNR", xb::Value::number(9, 4, 0));
    b.go_top();
    app.globals().dateiname = "BESTELL.DBF";
}

// Utilities > Relation with the key KUNDNR (the second key offered) and
// KUNDEN.DBF, the only child offered. The Utilities pull-down stays open.
inline void set_relation_by_menu(Scenario& s) {
    for (int i = 0; i < 4; ++i) s.press(xb::key::right);
    s.press('r');
    s.press(xb::key::down);
    s.press(xb::key::enter);
    s.press(xb::key::enter);
}

// The child's area while the relation is active.
inline xb::WorkArea& child_area(App& app) { return workspace(app).area(std::stoi(app.globals()._relsel)); }

// The record count in the header of the table file on disk, as another
// program would read it: what was written through.
inline long records_on_disk(const Scenario& s, const std::string& file) {
    std::ifstream in(s.dir() / file, std::ios::binary);
    unsigned char header[8] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in) return -1;
    return static_cast<long>(header[4] | header[5] << 8 | header[6] << 16 | static_cast<unsigned long>(header[7]) << 24);
}

}  // namespace karteo::test
