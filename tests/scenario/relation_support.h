// Small related tables for the relation branches of the dialogs and of the
// output, and the relation set on them through the menu as a user does it.
#pragma once

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "query_support.h"

namespace karteo::test {

// BESTELL (parent): BESTNR N4, KUNDNR N4, NOTIZ M; records (10, 1, "eilig")
// and (11, 9). KUNDEN (child): KUNDNR N4, NAME C10, ORT C8, INFO M; one
// record (1, Meier, WIEN, "Stammkunde"). Customer 9 has no record. The
// child may be given another name.
inline void make_orders_and_customers(App& app, const std::string& child = "KUNDEN.DBF") {
    xb::Workspace& ws = workspace(app);
    ws.create_table(child, {{"KUNDNR", 'N', 4, 0, 0},
                            {"NAME", 'C', 10, 0, 0},
                            {"ORT", 'C', 8, 0, 0},
                            {"INFO", 'M', 10, 0, 0}});
    usenet(app, child, true);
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
// KUNDEN.DBF (or the child's other name), the only child offered. The
// Utilities pull-down stays open.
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

inline void put_row(xb::WorkArea& a, const std::vector<std::pair<std::string, xb::Value>>& values) {
    a.append_blank();
    for (const auto& [name, v] : values) a.put(name, v);
}

inline xb::Value num(double v, int len, int dec) { return xb::Value::number(v, len, dec); }
inline xb::Value chr(const std::string& s) { return xb::Value::chr(s); }

// BESTELL (parent, open): BESTNR N4, KUNDNR N4, BETRAG N7.2; orders 10
// (customer 2), 11 (customer 7, who does not exist), 12 (customer 1) and
// 13 (customer 1, deleted). KUNDEN (child): KUNDNR N4, NAME C12, STRASSE
// C15, UMSATZ N8.2.
inline void make_orders(App& app) {
    xb::Workspace& ws = workspace(app);
    ws.create_table("KUNDEN.DBF", {{"KUNDNR", 'N', 4, 0, 0},
                                   {"NAME", 'C', 12, 0, 0},
                                   {"STRASSE", 'C', 15, 0, 0},
                                   {"UMSATZ", 'N', 8, 2, 0}});
    usenet(app, "KUNDEN.DBF", true);
    put_row(ws.current(), {{"KUNDNR", num(1, 4, 0)}, {"NAME", chr("Meier")}, {"STRASSE", chr("Hauptstr. 1")},
                           {"UMSATZ", num(20.25, 8, 2)}});
    put_row(ws.current(), {{"KUNDNR", num(2, 4, 0)}, {"NAME", chr("Bauer")}, {"STRASSE", chr("Ring 2")},
                           {"UMSATZ", num(1500.5, 8, 2)}});
    ws.current().close();
    ws.create_table("BESTELL.DBF", {{"BESTNR", 'N', 4, 0, 0}, {"KUNDNR", 'N', 4, 0, 0}, {"BETRAG", 'N', 7, 2, 0}});
    usenet(app, "BESTELL.DBF", true);
    xb::WorkArea& b = ws.current();
    put_row(b, {{"BESTNR", num(10, 4, 0)}, {"KUNDNR", num(2, 4, 0)}, {"BETRAG", num(5, 7, 2)}});
    put_row(b, {{"BESTNR", num(11, 4, 0)}, {"KUNDNR", num(7, 4, 0)}, {"BETRAG", num(6, 7, 2)}});
    put_row(b, {{"BESTNR", num(12, 4, 0)}, {"KUNDNR", num(1, 4, 0)}, {"BETRAG", num(7.25, 7, 2)}});
    put_row(b, {{"BESTNR", num(13, 4, 0)}, {"KUNDNR", num(1, 4, 0)}, {"BETRAG", num(100, 7, 2)}});
    b.delete_record();
    b.go_top();
    app.globals().dateiname = "BESTELL.DBF";
}

}  // namespace karteo::test
