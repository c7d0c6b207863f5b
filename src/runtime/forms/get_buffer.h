// GetBuffer: the edit buffer of one GET, without any screen.
//
// It holds the text the field shows (the value formatted through its
// picture), the cursor, the scroll offset of an @S field and the "first key
// clears" state of @K and numeric fields, and applies the editing keys:
// characters, Left, Right, Home, End, Ctrl-Left/Right, Backspace, Del,
// Ctrl-Y, Ctrl-T, Ins. Keys that move between fields or end the READ are not
// its business (key() answers NotMine). value() turns the text back into a
// value of the GET's type; for a character value longer than its template
// the part the template does not cover is kept, so a short picture never
// cuts a variable. While the text is still the one the value gave, value()
// is that value itself: passing through a field never rounds a number to
// the picture's decimals nor turns one too wide for it ("***") into 0.
// Insert mode is Settings::insert, shared with MEMOEDIT.
//
// Invariants: the text always has the template's length; the cursor always
// stands on an editable position (or the first position when there is
// none); the scroll window always contains the cursor.
#pragma once

#include <string>
#include <string_view>

#include "runtime/forms/picture.h"
#include "runtime/value/settings.h"
#include "runtime/value/value.h"

namespace xb {

class GetBuffer {
public:
    GetBuffer(const Value& value, std::string_view picture, Settings& settings);

    enum class Result {
        Handled,   // the key was an editing key and was applied
        Refused,   // an editing key that does not fit here (a letter in 9)
        TypedOut,  // a character filled the last position (ends the field without CONFIRM)
        NotMine,   // not an editing key
    };
    Result key(int code);

    // Re-reads the variable (after a SET KEY handler), keeping the cursor.
    void reload(const Value& value);

    const std::string& text() const { return text_; }
    int pos() const { return pos_; }
    // Visible columns and the part of the text they show.
    int width() const;
    std::string visible() const;
    int cursor_offset() const { return pos_ - scroll_; }
    // An edit changed the text since the field was entered.
    bool changed() const { return changed_; }
    // False for a date field whose text is no real date.
    bool valid() const;
    Value value() const;
    Type type() const { return type_; }

private:
    bool editable(int i) const;
    bool accepts(int i, unsigned char c, unsigned char& stored) const;
    int first_editable() const;
    int last_editable() const;
    int next_editable(int i) const;  // -1 when none
    int prev_editable(int i) const;  // -1 when none
    int run_end(int i) const;        // last editable position of i's run
    void delete_at(int i);
    void insert_at(int i, char c);
    Result type_char(unsigned char c);
    void decimal_jump();
    void clear_editable();
    void fix_scroll();
    void build(const Value& value);

    Settings& settings_;
    Picture picture_;
    std::string tmpl_;  // the full template actually used
    Type type_ = Type::C;
    Value original_;    // for the tail of a long text and a number's shape
    std::string built_; // the text as built from original_
    std::string text_;
    int pos_ = 0;
    int scroll_ = 0;
    bool clear_pending_ = false;
    bool typed_out_ = false;
    bool changed_ = false;
};

}  // namespace xb
