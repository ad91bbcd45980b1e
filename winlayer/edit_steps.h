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
    int32_t changed;      // set (never cleared) by every step that changes the text
};

// The bytes of words: ASCII letters and digits, "_", and every byte from 0x80 up.
bool is_word_char(unsigned char c);
// One column left, not before the first.
void caret_left(edit_text *t);
// One column right, up to one past the last cell (column `length`).
void caret_right(edit_text *t);
// Types c, a byte from 32 to 255 but 127 (any other code does nothing). Nothing happens
// either with the caret past the last cell, or in insert mode with the field full.
// Otherwise, inside the text, c goes in at the caret (insert mode, the rest of the text
// moving one column right) or over the byte there (overwrite mode); at or past the end
// of the text a blank is not placed, and any other byte is, at the caret's column, the
// columns between filled with blanks. Where c was placed, blanks at the end of the text
// go and the step counts as a change (even over the same byte). Then the caret moves
// one column right.
void insert_char(edit_text *t, int32_t c);
// Takes out the byte at the caret, the rest moving left, and the blanks that then end
// the text; nothing at or past the end of the text.
void delete_char(edit_text *t);
// At the first column nothing; else the caret moves one column left and the byte there
// goes as with delete_char (past the end of the text, only the caret moves).
void backspace(edit_text *t);
// Takes out, from the caret on, the run of blanks or of word bytes that starts there,
// or the one other byte there, and the blanks that then end the text; nothing at or
// past the end of the text.
void delete_word(edit_text *t);
// To the first byte of the word before the caret (the nearest word byte before it and
// the run of word bytes it ends); with no word before it the caret stays. A caret past
// the end of the text goes to the end instead; an empty text leaves it.
void word_left(edit_text *t);
// Over the rest of the word at the caret and the bytes after it that are no word bytes:
// to the start of the next word or to the end of the text. Nothing at or past the end
// of the text, nor where that end is the end of a full field.
void word_right(edit_text *t);
// Inserts as much of the zero-terminated text as fits at the caret (at the end of the
// text when the caret stands past it), control characters as "?"; the caret stays
// before it. Always counts as a change.
void paste_text(edit_text *t, const char *text);

// Applies one key code with the steps above: a character typed (codes 32 to 255,
// insert_char), Left and Right, Home (column 0) and End (the end of the text),
// Control+Left and Control+Right (the word moves), Delete, Backspace, Control+T
// (delete_word), Insert (switches between inserting and overwriting). False for any
// other code (copy and paste among them, which need the clipboard), with the field
// unchanged.
bool edit_step(edit_text *t, int32_t code);
