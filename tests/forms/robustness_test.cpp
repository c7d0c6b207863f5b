// Random key sequences must never break the invariants of the edit buffers:
// a GET's text keeps its template's length with the cursor inside its
// window, a memo's text never gains soft breaks or 0x1A, and the cursor
// stays inside the text and the view around it.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/console/keys.h"
#include "runtime/forms/get_buffer.h"
#include "runtime/forms/memo_buffer.h"

using namespace xb;

namespace {

// Drives the GET and memo edit buffers with keys drawn at random from one shared list, checking
// the state after each key and the resulting value or text after each round. The generators have
// fixed seeds, so a failing sequence can be repeated. Adding or reordering entries here changes
// the sequences of both tests.
const std::vector<int> kKeys = {
    key::left, key::right, key::home, key::end, key::ctrl_left, key::ctrl_right, key::backspace,
    key::del, key::ctrl_y, key::ctrl_t, key::ins, key::up, key::down, key::pgup, key::pgdn,
    key::ctrl_pgup, key::ctrl_pgdn, key::ctrl_home, key::enter, key::tab, key::esc, key::f2,
    '0', '5', '9', '.', ',', '-', ' ', 'a', 'Z', 'j', 'n', 't', 0x84, 0xE1, 0xFE, 26, 0x8D, 10,
};

}  // namespace

TEST(Robustness, GetBufferKeepsItsShapeUnderAnyKeys) {
    Settings s;
    s.date_format = DateFormat::German;
    s.century = true;
    struct Start {
        Value value;
        const char* picture;
    } starts[] = {
        {Value::chr("Hallo Welt"), ""},     {Value::chr("abc"), "@K"},
        {Value::chr(std::string(70, 'x')), "@S45"}, {Value::chr("12345678"), "999-99.X"},
        {Value::chr("     "), "@!"},        {Value::chr(""), ""},
        {Value::number(12.5, 8, 2), ""},    {Value::number(-3, 6, 0), "@B 999999"},
        {Value::number(1234.5, 12, 2), "9,999,999.99"}, {Value::date(0), ""},
        {Value::date(julian_from_ymd(2024, 2, 29)), "@D"}, {Value::logical(true), "Y"},
    };
    std::mt19937 rng(4711);
    for (const auto& st : starts) {
        for (int round = 0; round < 200; ++round) {
            GetBuffer b(st.value, st.picture, s);
            // Taken before the first key, so every later length is compared with the template as
            // built.
            const std::size_t size = b.text().size();
            for (int i = 0; i < 60; ++i) {
                b.key(kKeys[rng() % kKeys.size()]);
                ASSERT_EQ(b.text().size(), size) << st.picture;
                // With an empty text no pos() could be below the size, so the cursor bounds are
                // skipped.
                if (size > 0) {
                    ASSERT_GE(b.cursor_offset(), 0);
                    ASSERT_LT(b.cursor_offset(), b.width());
                    ASSERT_LT(b.pos(), static_cast<int>(size));
                }
                ASSERT_EQ(static_cast<int>(b.visible().size()), b.width());
            }
            Value v = b.value();
            EXPECT_EQ(v.type(), st.value.type());
            if (v.is_text()) {
                // The value may come back longer but not cut: 70 x's under "@S45" must return at
                // least 70 bytes, whatever the window shows.
                EXPECT_GE(v.text().size(), st.value.text().size());
            }
        }
    }
}

TEST(Robustness, MemoBufferNeverStoresSoftBreaksOrEndMarks) {
    std::mt19937 rng(815);
    // The 700 w's form one word longer than any width drawn below (1 to 40). The fourth text
    // already holds a soft break and 0x1A, so loading must drop them too. Its literal is split
    // because "\x1Ac" would be read as one hex escape.
    const std::string starts[] = {"", "eins\r\nzwei", std::string(700, 'w'),
                                  "a \x8D\nb\x1A" "c\n\nd\r", "x y z q r s t u v w"};
    for (const auto& start : starts) {
        for (int round = 0; round < 150; ++round) {
            MemoBuffer b(start, 1 + static_cast<int>(rng() % 40), 1 + static_cast<int>(rng() % 8));
            b.set_window(1 + static_cast<int>(rng() % 6), 1 + static_cast<int>(rng() % 30));
            bool insert = rng() % 2;
            for (int i = 0; i < 80; ++i) {
                int k = kKeys[rng() % kKeys.size()];
                // Insert mode belongs to the caller: Ins flips the flag here and is not sent to
                // the buffer.
                if (k == key::ins) insert = !insert;
                else b.key(k, insert, true);
                ASSERT_LT(b.cursor_row(), b.row_count());
                // The column may equal the row's length, just after its last character: 0 to 4 for
                // "eins".
                ASSERT_LE(b.cursor_col(), static_cast<int>(b.row_text(b.cursor_row()).size()));
                ASSERT_GE(b.cursor_row(), b.view_top());
                ASSERT_GE(b.cursor_col(), b.view_left());
            }
            std::string t = b.text();
            EXPECT_EQ(t.find('\x1A'), std::string::npos);
            // 0x8D alone is allowed, as it is also typed as a character; only the pair with \n
            // counts.
            EXPECT_EQ(t.find("\x8D\n"), std::string::npos);
        }
    }
}
