// The editing steps of an edit field: typing, deleting, caret and word moves, pasting.
#include "edit_steps.h"

#include <string.h>

#include "keys.h"

namespace {

void drop_trailing_blanks(edit_text *t)
{
    while (t->text_length > 0 && t->buffer[t->text_length - 1] == ' ')
        t->text_length--;
}

}  // namespace

void caret_left(edit_text *t)
{
    if (t->cursor_col > 0)
        t->cursor_col--;
}

// The caret travels over the empty columns too, up to one past the last cell.
void caret_right(edit_text *t)
{
    if (t->cursor_col < t->length)
        t->cursor_col++;
}

bool is_word_char(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c >= 0x80;
}

void insert_char(edit_text *t, int32_t c)
{
    if (c < 32 || c == 127 || c > 255)
        return;
    if (t->cursor_col >= t->length)
        return;  // the caret stands after the last cell
    if (t->insert_mode) {
        if (t->text_length >= t->length)
            return;  // full
        if (t->cursor_col < t->text_length) {
            memmove(t->buffer + t->cursor_col + 1, t->buffer + t->cursor_col,
                    (size_t)(t->text_length - t->cursor_col));
            t->buffer[t->cursor_col] = ' ';
            t->text_length++;
            t->changed = 1;
        }
    }
    // A blank typed at or after the end of the text only moves the caret.
    if (!(c == ' ' && t->cursor_col >= t->text_length)) {
        if (t->cursor_col >= t->text_length) {
            // Typing past the end pads the gap with blanks.
            memset(t->buffer + t->text_length, ' ', (size_t)(t->cursor_col - t->text_length));
            t->text_length = t->cursor_col + 1;
        }
        t->buffer[t->cursor_col] = (char)c;
        drop_trailing_blanks(t);
        t->changed = 1;
    }
    caret_right(t);
}

void delete_char(edit_text *t)
{
    if (t->cursor_col >= t->text_length)
        return;
    memmove(t->buffer + t->cursor_col, t->buffer + t->cursor_col + 1,
            (size_t)(t->text_length - t->cursor_col - 1));
    t->text_length--;
    drop_trailing_blanks(t);
    t->changed = 1;
}

void backspace(edit_text *t)
{
    if (t->cursor_col == 0)
        return;
    t->cursor_col--;
    delete_char(t);
}

void delete_word(edit_text *t)
{
    if (t->cursor_col >= t->text_length)
        return;
    unsigned char c = (unsigned char)t->buffer[t->cursor_col];
    if (c == ' ') {
        while (t->cursor_col < t->text_length && t->buffer[t->cursor_col] == ' ')
            delete_char(t);
    } else if (is_word_char(c)) {
        while (t->cursor_col < t->text_length &&
               is_word_char((unsigned char)t->buffer[t->cursor_col]))
            delete_char(t);
    } else {
        delete_char(t);
    }
}

void word_left(edit_text *t)
{
    if (t->text_length == 0)
        return;
    if (t->cursor_col > t->text_length) {
        t->cursor_col = t->text_length;
        return;
    }
    int32_t i = t->cursor_col - 1;
    while (i >= 0 && !is_word_char((unsigned char)t->buffer[i]))
        i--;
    if (i < 0)
        return;  // no word before the caret
    while (i > 0 && is_word_char((unsigned char)t->buffer[i - 1]))
        i--;
    t->cursor_col = i;
}

void word_right(edit_text *t)
{
    if (t->cursor_col >= t->text_length)
        return;
    int32_t i = t->cursor_col;
    while (i < t->text_length && is_word_char((unsigned char)t->buffer[i]))
        i++;
    while (i < t->text_length && !is_word_char((unsigned char)t->buffer[i]))
        i++;
    // A text that fills the whole field with no further word leaves the caret.
    if (i != t->length)
        t->cursor_col = i;
}


void paste_text(edit_text *t, const char *text)
{
    // What does not fit is cut off at the end.
    int32_t room = t->length - t->text_length, n = 0;
    while (n < room && text[n])
        n++;
    if (t->cursor_col > t->text_length)
        t->cursor_col = t->text_length;
    // A paste always inserts; the caret stays before the pasted text.
    memmove(t->buffer + t->cursor_col + n, t->buffer + t->cursor_col,
            (size_t)(t->text_length - t->cursor_col));
    for (int32_t i = 0; i < n; i++) {
        unsigned char c = (unsigned char)text[i];
        t->buffer[t->cursor_col + i] = c < 32 || c == 127 ? '?' : (char)c;
    }
    t->text_length += n;
    // Also when nothing fitted: the application hears of every paste.
    t->changed = 1;
}

bool edit_step(edit_text *t, int32_t code)
{
    if (code >= 32 && code <= 255) {
        insert_char(t, code);
        return true;
    }
    switch (code) {
    case KEY_LEFT:
        caret_left(t);
        break;
    case KEY_RIGHT:
        caret_right(t);
        break;
    case KEY_HOME:
        t->cursor_col = 0;
        break;
    case KEY_END:
        t->cursor_col = t->text_length;
        break;
    case KEY_CONTROL_LEFT:
        word_left(t);
        break;
    case KEY_CONTROL_RIGHT:
        word_right(t);
        break;
    case KEY_DELETE:
        delete_char(t);
        break;
    case KEY_BACKSPACE:
        backspace(t);
        break;
    case KEY_CONTROL_T:
        delete_word(t);
        break;
    case KEY_INSERT:
        t->insert_mode = !t->insert_mode;
        break;
    default:
        return false;
    }
    return true;
}
