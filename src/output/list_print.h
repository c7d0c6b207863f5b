// List printing (LISTEN_DRU) and the menu action "Listenausdruck"
// (PROZ4_1), with the pieces the ASCII export shares: the six common
// settings fields, the chosen columns and where their values come from.
//
// The escape sequences are turned into characters before anything is sent,
// so a piece that is no valid expression fails before the printer is
// touched. Output goes to the printer port "LPT1" (the target the program
// is configured with); printer errors reach PRINT_ERRO, whose "Abbruch"
// abandons the action with the channel closed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "output/field_order_rules.h"
#include "output/list_print_rules.h"
#include "output/record_lines_rules.h"
#include "runtime/forms/read.h"
#include "app/app.h"
#include "app/action_table.h"

namespace karteo {

// The settings both the list and the export ask for, with their defaults.
struct ListForm {
    xb::Value mainheade = xb::Value::chr(std::string(80, ' '));
    xb::Value feldheade = xb::Value::chr("N");
    xb::Value coldiff = xb::Value::number(3, 2, 0);
    xb::Value leftpos = xb::Value::number(0, 2, 0);
    xb::Value dosumm = xb::Value::chr("N");
    xb::Value datnr = xb::Value::chr("N");

    // The six labelled fields from row `row` on, one per row, at col.
    void add_fields(xb::GetList& gets, int row, int col);
    LineLayout layout() const;
    bool headers() const { return feldheade.text() == "J"; }
    bool sums() const { return dosumm.text() == "J"; }
};

// The chosen fields as columns, in order-number order.
std::vector<ListColumn> chosen_columns(const OrderState& s);

// Where the chosen fields' values are read, in order-number order: a
// relation's child field in the child's area.
std::vector<ColumnSource> column_sources(App& app, const OrderState& s);

// Closes the printer channel and routes output to the screen when the
// printing ends, also when a printer error or BREAK unwinds it.
class PrinterSession {
public:
    explicit PrinterSession(App& app) : app_(app) {}
    ~PrinterSession();
    PrinterSession(const PrinterSession&) = delete;
    PrinterSession& operator=(const PrinterSession&) = delete;
    // SET DEVICE TO PRINTER, SET PRINTER TO target.
    void open(const std::string& target);
    // SET PRINTER TO "", SET DEVICE TO SCREEN. False when the target was
    // a command that failed (the printer error handler has reported it).
    bool close();

private:
    App& app_;
    bool open_ = false;
};

// The printing part of the list: the chosen fields of s as the job lays
// them out, on the printer target (the port "LPT1" in the program). True
// when printed; false when the target was a command that failed.
struct ListJob {
    std::vector<ListColumn> cols;
    LineLayout layout;
    ListPageSetup setup;
    bool sums = false;
};
bool print_list(App& app, const OrderState& s, const ListJob& job, const std::string& target = "LPT1");

bool listen_dru(App& app, const std::string& colour, int top, int left);
void proz4_1(App& app, MenuContext& menu);

}  // namespace karteo
