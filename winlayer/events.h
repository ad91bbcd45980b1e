// The input side of the win layer: the key queue, the waits of the application thread,
// raw input, the object loops, editing, focus, clicks, the caret and the clipboard.
#pragma once

#include <stdint.h>

#include "edit_steps.h"
#include "keys.h"
#include "win_internal.h"

// Internal input codes, far below every key code.
enum {
    IN_LEFT_PRESS = -30000,
    IN_OTHER_PRESS = -30001,
    IN_EDIT_CHANGED = -30003,
    IN_CHECK_TOGGLED = -30004,
    IN_LIST_SELECTED = -30005,
    IN_LIST_DESELECTED = -30006,
    IN_BUTTON_PRESSED = -30007,
    IN_DRAG = -30008,
    IN_RELEASE = -30009,
    IN_WHEEL = -30010,
    IN_RESIZED = -30011,
    IN_DEFAULT_ACTION = -30012,  // an assistive program pressed or toggled an object
};

// Masks of wait_for_wakeup.
enum {
    WAIT_KEY = 1,
    WAIT_MOUSE = 2,
    WAIT_SOCKET = 4,
    WAIT_TIMER = 0x4000,
};

enum { KEY_QUEUE_SLOTS = 256 };  // the ring holds one code less

// The key queue (window thread in, application thread out).
void queue_key(int32_t code);
bool key_pending(void);
int32_t take_key(void);

void wait_for_wakeup(int32_t mask, uint32_t timeout);
int32_t next_input(void);
void reveal_window(void);
void set_busy(int on);

// State of next_input, application thread only.
extern int32_t last_wheel;
extern int32_t repeat_count;

// Object loops and what get_event does with objects.
int32_t edit_loop(object *field);
int32_t button_loop(object *button);
int32_t checkbox_loop(object *box);
void transfer_focus(object *old_focus, object *new_focus);
int32_t execute_object_click(object *obj, int32_t x, int32_t y);
void set_clicked_edit_col(object *field, int32_t x, int32_t y);
void press_button(object *button);
void release_buttons(void);
void wait_buttons_up(void);

// Lists: their keyboard loop, a click at x, y inside the list (IN_LIST_SELECTED,
// IN_LIST_DESELECTED or 0), and a drag of the scroll thumb to x, y inside the list.
int32_t list_loop(object *list);
int32_t list_click(object *list, int32_t x, int32_t y);
void drag_thumb(object *list, int32_t x, int32_t y);

// Applies one key code to an edit field with the editing steps (edit_steps.h), the
// copy and the paste; false for a code that the field does not take.
bool edit_key(object *field, int32_t code);

// The system caret, under screen_lock.
extern int window_focused;
extern int caret_height;
extern int caret_shown;
void set_caret(int32_t x, int32_t y, int32_t height);
void sync_caret(void);
void hide_caret(void);

// The clipboard, in a text format such as CF_OEMTEXT. 0, or -1 on any failure.
int clipboard_put(const char *text, unsigned format);
int clipboard_get(char *buffer, int32_t size, unsigned format);
void copy_field(const edit_text *field);
void paste_field(edit_text *field);
