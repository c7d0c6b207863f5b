// Layout rules of the record form (ANFUEGEN), free of screen and table.
//
// The form shows at most ten fields a page. Each field gets an entry picture
// and a start value by its type; the page window is as wide as its longest
// label and its widest entry need. Everything here is pure.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "runtime/db/workspace.h"
#include "runtime/value/value.h"

namespace karteo {

constexpr int kFormPageFields = 10;

// Entry picture of a field: C from GET_PIC ("@KS" + length up to 78),
// "@KS30" when wider than 30; N nines with the decimals; D "@D"; L and M "L".
std::string form_picture(const xb::FieldInfo& f);
// Entry width the window makes room for: C 2 + picture width (at most 32),
// N 2 + length, D 12, L and M 3.
int form_entry_width(const xb::FieldInfo& f);
// The start value of a new record's entry: C blanks, N 0, D empty, L true,
// M the shared yes/no value (true).
xb::Value form_start_value(const xb::FieldInfo& f);
// Start text a new memo opens with: 300 blanks, not an empty text.
std::string new_memo_text();

// [first, last) field indexes (0-based) of each page.
std::vector<std::pair<int, int>> form_pages(int fields);

// Under a relation a memo row shows its label followed by this text and
// has no entry.
inline constexpr const char* kMemoRowText = " <Memo>";

struct PageLayout {
    int widest = 0;   // widest entry width
    int longest = 0;  // longest trimmed field name
    int bottom = 0;   // window rows row .. row + n + 2
    int left = 0;     // the form's column, unless the window must move left
    int right = 0;    // left + 4 + widest + longest
};
// The last screen column a page window may use: its shadow takes the one
// beyond it.
inline constexpr int kFormLastColumn = 78;
// relation: memo rows show kMemoRowText, so they need room for it (6, not
// the entry's 3). The combined list's names ("Kunden->Strasse") make a page
// wider than the table's own fields can; a page that would pass
// kFormLastColumn moves left so its frame stays on the screen.
PageLayout page_layout(const std::vector<xb::FieldInfo>& fields, int first, int last, int row, int col,
                       bool relation = false);
// "NAME:" cut or padded to longest + 1.
std::string form_label(const std::string& name, int longest);
// The bottom frame text: code 16, the number, ". Datensatz" (". Satz" when
// 1 + widest + longest is 15 or less), code 17.
std::string record_marker(long recno, const PageLayout& layout);

}  // namespace karteo
