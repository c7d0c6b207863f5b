/*
 * Edits a text position by position against a template of the same length. The constructor picks
 * the template from the value's type and picture, and build() formats the value into the text.
 * key() takes every keystroke: characters go through type_char() and accepts(), the other editing
 * keys are handled in its switch, and both paths end by updating the changed flag and the scroll
 * offset. Template positions that are not editable are literals: the cursor skips them, and
 * inserting or deleting shifts text only between them. value() parses the text back.
 */
#include "runtime/forms/get_buffer.h"

#include <algorithm>
#include <cstdlib>

#include "runtime/console/keys.h"

namespace xb {

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Template characters that take input in a character field; anything else there is a literal.
bool text_slot(char t) {
    switch (t) {
        case '9': case '#': case '!': case 'X': case 'x': case 'A': case 'a':
        case 'N': case 'n': case 'L': case 'l': case 'Y': case 'y':
            return true;
        default:
            return false;
    }
}

// Logical answers: T, Y and the German J mean true; F and N false.
int logical_answer(unsigned char c) {
    switch (cp437_upper(c)) {
        case 'T': case 'Y': case 'J': return 1;
        case 'F': case 'N': return 0;
        default: return -1;
    }
}

}  // namespace

// The template must be settled before build(), which sizes the text by it, and the cursor before
// fix_scroll(). A Nil value is edited as character text; without a picture template it gets a
// field of length zero.
GetBuffer::GetBuffer(const Value& value, std::string_view picture, Settings& settings)
    : settings_(settings), picture_(Picture::parse(picture)) {
    type_ = value.type() == Type::Nil ? Type::C : value.type();
    switch (type_) {
        case Type::C:
        case Type::M:
        case Type::Nil:
            if (!picture_.tmpl.empty()) tmpl_ = picture_.tmpl;
            else tmpl_ = std::string(value.is_text() ? value.text().size() : 0, picture_.upper ? '!' : 'X');
            break;
        case Type::N:
            if (picture_.tmpl.find_first_of("9#") != std::string::npos) {
                tmpl_ = picture_.tmpl;
            } else {
                int len = value.length() > 0 ? value.length() : 10;
                int dec = value.decimals();
                tmpl_ = std::string(len, '9');
                // Length 8 with 2 decimals puts the point at index 5: "99999.99". The test on dec
                // keeps that index from going below zero.
                if (dec > 0 && dec < len) tmpl_[len - dec - 1] = '.';
            }
            break;
        case Type::D: tmpl_ = date_template(settings_); break;
        case Type::L:
            tmpl_.assign(1, picture_.tmpl.find_first_of("Yy") != std::string::npos ? 'Y' : 'L');
            break;
    }
    build(value);
    pos_ = first_editable();
    // A numeric field starts over at the first accepted character even when the picture does not
    // ask for it.
    clear_pending_ = picture_.clear_first || type_ == Type::N;
    fix_scroll();
}

// A value of another type than the field is replaced by a neutral one: 0, the empty date, false or
// "".
void GetBuffer::build(const Value& value) {
    original_ = value;
    Picture p = picture_;
    // The picture is copied with the template in use, as the given picture may have had none.
    p.tmpl = tmpl_;
    switch (type_) {
        case Type::N:
            text_ = transform(value.type() == Type::N ? value : Value::number(0), p, settings_);
            break;
        case Type::D:
            text_ = dtoc(value.type() == Type::D ? value.julian() : 0, settings_);
            break;
        case Type::L:
            text_ = transform(value.type() == Type::L ? value : Value::logical(false), p, settings_);
            break;
        default:
            text_ = transform(value.is_text() ? value : Value::chr(""), p, settings_);
            break;
    }
    text_.resize(tmpl_.size(), ' ');
    // Kept so that value() can tell an untouched text from an edited one.
    built_ = text_;
}

// Edits not yet stored in the variable are lost here, since the text is rebuilt from the value.
// The changed flag keeps its state, and a pending clear survives only when the text stays the
// same.
void GetBuffer::reload(const Value& value) {
    std::string before = text_;
    build(value);
    if (text_ != before) clear_pending_ = false;
    typed_out_ = false;
    if (!editable(pos_)) {
        int n = next_editable(pos_);
        pos_ = n >= 0 ? n : first_editable();
    }
    fix_scroll();
}

// Positions outside the template answer false, so callers may probe -1 or one past the end.
bool GetBuffer::editable(int i) const {
    if (i < 0 || i >= static_cast<int>(tmpl_.size())) return false;
    char t = tmpl_[i];
    switch (type_) {
        case Type::N: return t == '9' || t == '#';
        case Type::D: return t == '9';
        case Type::L: return i == 0;
        default: return text_slot(t);
    }
}

// Sets stored to the character to write, which can differ from the one typed: "j" becomes Y in a Y
// slot and T in an L slot. The index is not checked, so the caller tests editable() first.
bool GetBuffer::accepts(int i, unsigned char c, unsigned char& stored) const {
    char t = tmpl_[i];
    stored = c;
    if (type_ == Type::L) {
        int a = logical_answer(c);
        if (a < 0) return false;
        stored = tmpl_[0] == 'Y' ? (a ? 'Y' : 'N') : (a ? 'T' : 'F');
        return true;
    }
    if (type_ == Type::D) return is_digit(c);
    if (type_ == Type::N) {
        // A minus is taken at any digit position, because value() looks for it anywhere in the
        // text.
        if (is_digit(c) || c == '-') return true;
        return t == '#' && (c == ' ' || c == '+');
    }
    bool ok = false;
    switch (t) {
        case '9': ok = is_digit(c); break;
        case '#': ok = is_digit(c) || c == ' ' || c == '+' || c == '-'; break;
        case 'A': case 'a': ok = picture_letter(c); break;
        case 'N': case 'n': ok = picture_letter(c) || is_digit(c); break;
        case 'L': case 'l': case 'Y': case 'y': {
            int a = logical_answer(c);
            ok = a >= 0;
            if (ok) stored = (t == 'Y' || t == 'y') ? (a ? 'Y' : 'N') : (a ? 'T' : 'F');
            break;
        }
        case '!': ok = true; stored = cp437_upper(c); break;
        default: ok = true; break;  // X
    }
    // Applied after the slot's own rule, so the picture's upper flag works on every slot type.
    if (ok && picture_.upper) stored = cp437_upper(stored);
    return ok;
}

// Falls back to 0 when nothing is editable, even for an empty template, so the result is not proof
// of a usable position.
int GetBuffer::first_editable() const {
    int n = next_editable(-1);
    return n >= 0 ? n : 0;
}

int GetBuffer::last_editable() const {
    int p = prev_editable(static_cast<int>(tmpl_.size()));
    return p >= 0 ? p : 0;
}

int GetBuffer::next_editable(int i) const {
    for (int k = i + 1; k < static_cast<int>(tmpl_.size()); ++k)
        if (editable(k)) return k;
    return -1;
}

int GetBuffer::prev_editable(int i) const {
    for (int k = i - 1; k >= 0; --k)
        if (editable(k)) return k;
    return -1;
}

// In "999-999" the run of position 0 ends at 2. Position i itself is not tested.
int GetBuffer::run_end(int i) const {
    while (editable(i + 1)) ++i;
    return i;
}

// Closes the gap within the run only: in "999-999", deleting at 0 turns "123-456" into "23 -456".
void GetBuffer::delete_at(int i) {
    if (!editable(i)) return;
    int e = run_end(i);
    for (int k = i; k < e; ++k) text_[k] = text_[k + 1];
    text_[e] = ' ';
}

// The last character of the run drops out: inserting 9 at 0 turns "123-456" into "912-456".
void GetBuffer::insert_at(int i, char c) {
    int e = run_end(i);
    for (int k = e; k > i; --k) text_[k] = text_[k - 1];
    text_[i] = c;
}

void GetBuffer::clear_editable() {
    for (int k = 0; k < static_cast<int>(text_.size()); ++k)
        if (editable(k)) text_[k] = ' ';
    pos_ = first_editable();
}

// Needs a point in the template, which type_char() checks. With "99999.99", typing 12 and then the
// point gives "   12.  " and puts the cursor at index 6. A minus moves along with the digits.
void GetBuffer::decimal_jump() {
    int dot = static_cast<int>(tmpl_.find('.'));
    std::string digits;
    for (int k = 0; k < dot; ++k)
        if (editable(k) && text_[k] != ' ') digits += text_[k];
    // Right-align what was typed before the point into the integer places.
    int k = dot - 1;
    for (int d = static_cast<int>(digits.size()) - 1; k >= 0; --k) {
        if (!editable(k)) continue;
        text_[k] = d >= 0 ? digits[d--] : ' ';
    }
    int n = next_editable(dot);
    // With no decimal places after the point the cursor stays where it was.
    if (n >= 0) pos_ = n;
}

// The decimal key is handled first, so it works even after the last position was filled. Other
// characters are then refused until an editing key resets that state.
GetBuffer::Result GetBuffer::type_char(unsigned char c) {
    if (type_ == Type::N && (c == '.' || c == ',')) {
        if (tmpl_.find('.') == std::string::npos) return Result::Refused;
        if (clear_pending_) clear_editable();
        clear_pending_ = false;
        typed_out_ = false;
        decimal_jump();
        return Result::Handled;
    }
    if (typed_out_ || !editable(pos_)) return Result::Refused;
    unsigned char stored;
    // Tested before the pending clear, so a refused key does not wipe the old value. While a clear
    // is pending the cursor is still on the first editable position, so the slot tested here is
    // also the one written.
    if (!accepts(pos_, c, stored)) return Result::Refused;
    if (clear_pending_) {
        clear_editable();
        clear_pending_ = false;
    }
    if (settings_.insert && type_ != Type::L) insert_at(pos_, static_cast<char>(stored));
    else text_[pos_] = static_cast<char>(stored);
    int n = next_editable(pos_);
    if (n < 0) {
        // The cursor stays on the last position, and this flag records that it is already filled.
        typed_out_ = true;
        return Result::TypedOut;
    }
    pos_ = n;
    return Result::Handled;
}

// Codes 32 to 254 are characters. A key that is not an editing key returns straight from the
// switch, leaving the pending clear and the typed-out state untouched.
GetBuffer::Result GetBuffer::key(int code) {
    std::string before = text_;
    Result r = Result::Handled;
    bool is_char = code >= 32 && code <= 254;
    if (is_char) {
        r = type_char(static_cast<unsigned char>(code));
    } else {
        switch (code) {
            case key::left: {
                int p = prev_editable(pos_);
                // After the last position was filled, Left only ends that state; the cursor
                // already stands on the character just typed.
                if (p >= 0 && !typed_out_) pos_ = p;
                break;
            }
            case key::right: {
                int n = next_editable(pos_);
                if (n >= 0) pos_ = n;
                break;
            }
            case key::home: pos_ = first_editable(); break;
            // Text fields go one position past the last non-blank: "AB   " gives 2, and a full
            // field stays on its last position. Other types go to the last editable position.
            case key::end: {
                if (type_ == Type::C || type_ == Type::M) {
                    int last = -1;
                    for (int k = 0; k < static_cast<int>(text_.size()); ++k)
                        if (editable(k) && text_[k] != ' ') last = k;
                    if (last < 0) pos_ = first_editable();
                    else {
                        int n = next_editable(last);
                        pos_ = n >= 0 ? n : last;
                    }
                } else {
                    pos_ = last_editable();
                }
                break;
            }
            // Skips blanks and then the word before them: in "one two" the cursor goes from 4 to
            // 0. Landing on a literal sends it to the first editable position.
            case key::ctrl_left: {
                int k = pos_;
                while (k > 0 && text_[k - 1] == ' ') --k;
                while (k > 0 && text_[k - 1] != ' ') --k;
                pos_ = editable(k) ? k : first_editable();
                break;
            }
            case key::ctrl_right: {
                int size = static_cast<int>(text_.size());
                int k = pos_;
                while (k < size && text_[k] != ' ') ++k;
                while (k < size && text_[k] == ' ') ++k;
                if (k >= size || !editable(k)) {
                    // Searching from k - 1 lets k itself be the first candidate.
                    int n = next_editable(k - 1);
                    pos_ = n >= 0 ? n : last_editable();
                } else {
                    pos_ = k;
                }
                break;
            }
            case key::backspace:
                // The cursor has not moved past the last character typed, so that one is deleted
                // in place without stepping back.
                if (typed_out_) {
                    delete_at(pos_);
                } else {
                    int p = prev_editable(pos_);
                    if (p >= 0) {
                        pos_ = p;
                        delete_at(p);
                    }
                }
                break;
            case key::del: delete_at(pos_); break;
            case key::ctrl_y:
                for (int k = pos_; k < static_cast<int>(text_.size()); ++k)
                    if (editable(k)) text_[k] = ' ';
                break;
            // Removes the rest of the word and the blanks after it: at the start of "one two" four
            // deletions leave "two" and blanks. Each deletion shifts only the cursor's own run.
            case key::ctrl_t: {
                int size = static_cast<int>(text_.size());
                int k = pos_;
                while (k < size && text_[k] != ' ') ++k;
                while (k < size && text_[k] == ' ') ++k;
                for (int n = k - pos_; n > 0; --n) delete_at(pos_);
                break;
            }
            case key::ins: settings_.insert = !settings_.insert; break;
            default: return Result::NotMine;
        }
        // Done for the non-character keys only, since type_char() manages both flags itself and
        // may just have set the second.
        clear_pending_ = false;
        typed_out_ = false;
    }
    // Moving the cursor or retyping the same character does not count as a change, and typing the
    // old text back does not reset the flag.
    if (text_ != before) changed_ = true;
    fix_scroll();
    return r;
}

// A scroll width counts only when it is smaller than the text.
int GetBuffer::width() const {
    int len = static_cast<int>(text_.size());
    return (picture_.scroll > 0 && picture_.scroll < len) ? picture_.scroll : len;
}

// Moves the window just far enough to hold the cursor: width 10, offset 0 and cursor 12 give
// offset 3. The clamp keeps the window from running past the end of the text.
void GetBuffer::fix_scroll() {
    int w = width();
    if (w <= 0) {
        scroll_ = 0;
        return;
    }
    if (pos_ < scroll_) scroll_ = pos_;
    if (pos_ >= scroll_ + w) scroll_ = pos_ - w + 1;
    scroll_ = std::clamp(scroll_, 0, std::max(0, static_cast<int>(text_.size()) - w));
}

std::string GetBuffer::visible() const { return text_.substr(scroll_, width()); }

bool GetBuffer::valid() const {
    if (type_ != Type::D) return true;
    bool ok = true;
    date_from_text(text_, settings_, ok);
    return ok;
}

Value GetBuffer::value() const {
    // A Nil original is left out, so an untouched Nil field still yields a character value.
    if (text_ == built_ && original_.type() != Type::Nil) return original_;
    switch (type_) {
        case Type::N: {
            bool negative = false;
            std::string digits;
            // Blanks and group separators are skipped and a minus counts wherever it stands: "12-"
            // gives -12.
            for (char c : text_) {
                if (c == '-') negative = true;
                else if (is_digit(static_cast<unsigned char>(c)) || c == '.') digits += c;
            }
            double n = digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
            if (negative) n = -n;
            int len = original_.type() == Type::N ? original_.length() : 10;
            int dec = original_.type() == Type::N ? original_.decimals() : 0;
            // With a numeric picture the result takes its shape from the template, without
            // separators: "999,999.99" gives length 9 and 2 decimals.
            if (picture_.tmpl.find_first_of("9#") != std::string::npos) {
                len = 0;
                dec = 0;
                bool after = false;
                for (char t : tmpl_) {
                    if (t != '9' && t != '#' && t != '.') continue;
                    ++len;
                    if (t == '.') after = true;
                    else if (after) ++dec;
                }
            }
            return Value::number(n, len, dec);
        }
        case Type::D: {
            bool ok = true;
            long j = date_from_text(text_, settings_, ok);
            // A text that is no real date becomes the empty date, so valid() has to be asked first
            // to notice it.
            return Value::date(ok ? j : 0);
        }
        case Type::L: return Value::logical(text_[0] == 'T' || text_[0] == 'Y');
        default: {
            std::string s = text_;
            // The uncovered tail is added by position: "ABCDEFGH" edited through "XXX" to "XYZ"
            // gives "XYZDEFGH".
            if (original_.is_text() && original_.text().size() > s.size())
                s += original_.text().substr(s.size());
            return original_.type() == Type::M ? Value::memo(s) : Value::chr(s);
        }
    }
}

}  // namespace xb
