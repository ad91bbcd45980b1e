// The editing steps of an edit field on its text alone, without the window system:
// typing, deleting, caret and word moves, and the insertion of pasted text.
#pragma once

#include <stdint.h>

// The part of an edit field that editing reads and changes. buffer holds `length`
// bytes, the first text_length of them the text, no terminator. Every step keeps
// 0 <= text_length <= length and 0 <= cursor_col <= length (the caret may stand past
// the end of the text, up to one column after the last cell); after every step but a
// paste the text does not end in a blank.
struct edit_text {
    int32_t length;  // capacity
    int32_t text_length;
    char *buffer;
    int32_t cursor_col;
    int32_t insert_mode;  // 1: typing inserts; 0: typing overwrites
    int32_t changed;      // set by every step that changes the text
};

bool is_word_char(unsigned char c);
void caret_left(edit_text *t);
void caret_right(edit_text *t);
void insert_char(edit_text *t, int32_t c);
void delete_char(edit_text *t);
void backspace(edit_text *t);
void delete_word(edit_text *t);
void word_left(edit_text *t);
void word_right(edit_text *t);
// Inserts as much of the zero-terminated text as fits at the caret (at the end of the
// text when the caret stands past it), control characters as "?"; the caret stays
// before it. Always counts as a change.
void paste_text(edit_text *t, const char *text);

// Applies one key code with the steps above: a character typed, a caret or word move,
// a deletion, the Insert key. False for any other code (copy and paste among them,
// which need the clipboard), with the field unchanged.
bool edit_step(edit_text *t, int32_t code);
