// The result table of the searches: _DIR + "_temp.dbf" (another name when
// a table or file has that one: result_table_name) with the structure
// of the searched table, opened in the first free work area, one record
// per hit, browsed read-only and then closed and erased. Under a relation
// the table holds the combined field list instead (result_structure: the
// related table's fields as "_" + field), made through the structure table
// _DIR + "_temp1.dbf", and the related fields are copied from the child
// record the relation points at (empty when there is none).
//
// The count box ("Die Suche läuft gerade..." / "Gefunden:") shows while the
// hits are copied, _FUNDANZ after "Gefunden:" at (13, 44), the screen shown
// at most every 50 ms. However the search ends (a condition that fails on a
// later record breaks into the dialog), the box goes and the result table
// is closed and erased unless the search kept it for the browse.
#pragma once

#include <string>
#include <vector>

#include "runtime/db/workspace.h"
#include "app/app.h"
#include "app/relation.h"
#include "ui/message_box.h"

namespace karteo {

class SearchResult {
public:
    // Remembers the searched table's area (_SNR).
    explicit SearchResult(App& app);
    ~SearchResult();
    SearchResult(const SearchResult&) = delete;
    SearchResult& operator=(const SearchResult&) = delete;

    // Shows the count box, builds and opens the result table; false (box
    // removed, nothing left) when the drive write test was declined. The
    // searched table stays selected.
    bool open();
    // Copies the searched table's current record into a new result record
    // and shows the count.
    void copy_current();
    // The search succeeded: the box goes, the table stays for the browse.
    void keep();

    int searched_area() const { return snr_; }
    int result_area() const { return snr1_; }
    long found() const { return fundanz_; }  // _FUNDANZ

private:
    void close_box();
    void drop_table();

    App& app_;
    int snr_ = 0, snr1_ = 0;  // _SNR, _SNR1
    long fundanz_ = 0;
    std::vector<FieldRef> sources_;  // the source of each result field
    bool box_open_ = false;
    bool kept_ = false;
    WinData box_;
    std::string colour_;
    std::string name_;  // the result table, _DIR included
};

// Algorithm "showing the result": browses the result table (6, 5, 19, 77,
// _FNWIN, no editing, shadow; a relation switched off meanwhile), then
// closes and erases it and selects the searched table again.
void show_search_result(App& app, int snr, int snr1);

// The result table's name for the tables open now: _DIR + "_temp.dbf",
// or another name when a table open (the searched one, a related one) or
// a file in _DIR is called so (scratch_table_for).
std::string result_table_name(App& app);

}  // namespace karteo
