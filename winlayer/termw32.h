// The window thread's side of the win layer: the locks, the shared input state, the
// wake messages and the helpers of start-up that the rest of the layer uses.
#pragma once

#include <stdint.h>

#include <windows.h>

#include "main_window.h"

// Private thread messages that wake the application thread; both parameters 0.
enum {
    WAKE_KEY = 35600,     // key codes are waiting
    WAKE_MOUSE = 35601,   // the mouse state, the wheel or the window size changed
    WAKE_SOCKET = 35602,  // kept for a wait that wants it (nothing here posts one)
};

enum {
    MODULE_PATH_MAX = 260,
    WINDOW_TITLE_MAX = 260,
};

// The mouse, the wheel and the window rectangle as the window thread last saw them.
// Every field is read and written under input_lock.
struct input_record {
    int16_t pointer_x, pointer_y;  // client pixels; -1, -1 while outside the window
    uint16_t left, middle, right;  // button states at the last mouse message
    // Left and right presses so far, counting on and wrapping; a press released before
    // the application looked is still counted. Where the last one fell, and whether the
    // left button was down then.
    uint32_t presses;
    int16_t press_x, press_y;
    uint16_t press_left;
    int16_t wheel_notches;         // not yet taken by the application thread
    int32_t window_left, window_top, window_width, window_height;  // outer, desktop
    int32_t resized;  // 1 after a size change, 0 after a move; the reader clears it
};

extern HINSTANCE app_instance;
extern int app_show_command;
extern DWORD app_thread_id;
extern CRITICAL_SECTION screen_lock, key_lock, input_lock;
extern HCURSOR arrow_cursor, wait_cursor;
extern input_record input_state;
// Set (auto-reset event) at the end of every paint pass and when the window is
// minimised, when no pass will come: what the application waits on for a change to
// be on the screen.
extern HANDLE paint_signal;
// Mouse wakes, counting modulo 256: the window thread writes only the posted counter,
// the application thread only the acknowledged one.
extern volatile uint8_t mouse_wakes_posted, mouse_wakes_acked;

// The only outer size the window may take (the first screen sets it).
void set_window_size(int32_t width, int32_t height);

// Posts to a thread or a window, retrying after Sleep(0) until the post succeeds.
void post_thread_retrying(DWORD thread, UINT message);
void post_window_retrying(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// The code that a key-down queues, with the modifiers held; 0 when the key is not
// queued but dispatched (so that it becomes a character or a system action).
int32_t translate_key(UINT virtual_key, int shift, int control, int alt);

// Splits a command line into words: blanks and tabs separate them, a word that starts
// with a double quote runs to the next one. Stores up to `room` copies made with
// malloc in words[] (a copy that cannot be made stays null); words may be null to
// count. Returns the number of words.
int32_t split_command_line(const char *line, char **words, int32_t room);

// The window's first title: the file name of path, cut at its first dot.
void first_title_from_path(const char *path, char *title, int32_t size);
