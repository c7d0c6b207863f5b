// The order picker of the printing and export dialogs, free of screen
// access: the field rows (_FFELD), the picker state and the decisions of
// its list callback _RANGACHOI.
//
// A row is: the order mark (" 0 " while the field is not chosen, else its
// number right-aligned in 2 characters and a blank), the upper-case name
// padded to the name slot, 2 blanks, the type letter, 2 blanks, the length
// and the decimals left-aligned in 3 characters each, separated by 2
// blanks. The chosen fields always carry the numbers 1 to spaltnr without
// gaps, in the order in which they were chosen.
#pragma once

#include <string>
#include <vector>

namespace karteo {

struct OrderField {
    std::string name;  // as the table names it (alias->name with a relation)
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

// The picker state (memory variables of the running dialog). Items are
// 1-based as the list widget counts them.
struct OrderState {
    std::vector<OrderField> fields;
    std::vector<std::string> rows;  // _FFELD
    std::vector<int> nrfeld;        // _NRFELD, 0 = not chosen
    int name_width = 12;
    int spaltnr = 0;        // _SPALTNR
    int firstpkt = 1;       // _FIRSTPKT
    int aktpkt = 1;         // _AKTPKT
    int neupos = 0;         // _NEUPOS
    bool escapekey = false; // _ESCAPEKEY
};

// Only fields of type C, N, D and L get a row.
OrderState make_order_state(const std::vector<OrderField>& table_fields, int name_width);
std::string field_row(const OrderField& f, int name_width, int number);

// Chooses element e (1-based) or takes it back.
void toggle_field(OrderState& s, int e);

// Indexes (0-based, into fields) of the chosen fields in order-number
// order: the order ASORT of the rows gives.
std::vector<int> chosen_fields(const OrderState& s);

// The last input a callback sees.
struct OrderInput {
    int key = 0;
    bool left_button = false, right_button = false;
    int click_row = -1, click_col = -1;
};

struct OrderAnswer {
    int code = 2;           // 0 leave the picker, 2 go on
    std::vector<int> keys;  // put into the type-ahead
    bool operator==(const OrderAnswer&) const = default;
};

// _RANGACHOI(mode, element, window row): mpos1/mpos2 the window's close
// box, mpos3 the row of the up arrow in its left frame. Changes the state
// as the callback does.
OrderAnswer rangachoi_answer(OrderState& s, int mpos1, int mpos2, int mpos3, int mode, int element,
                             int row, const OrderInput& in);

// The picker is cancelled: Alt-W with nothing chosen, or Esc / close box.
bool order_cancelled(const OrderState& s, int result);

}  // namespace karteo
