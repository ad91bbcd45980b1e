// The win layer as an application sees it: blocking calls, made on the application
// thread, that open screens, place objects on them, wait for the user and show messages.
//
// Texts are zero-terminated byte strings in the OEM code page. Positions and sizes are
// pixels: the first screen takes desktop coordinates, nested screens take window client
// coordinates, and objects sit relative to their screen's client origin. No call returns
// an error: a misuse ends the program with a "FATAL ERROR" box that names the call.
#pragma once

#include <stdint.h>

// What get_event reports. Every field that an event type does not mention is 0.
struct event {
    int32_t type;    // one of the EV_ values
    int32_t id;      // the object concerned; 0 for events without one
    int32_t code;    // key code, command number, check state or mouse button
    int32_t x;       // pointer x inside a bitmap's image; window left when resized
    int32_t y;       // pointer y inside a bitmap's image; wheel notches; window top
    int32_t x_size;  // window width when resized
    int32_t y_size;  // window height when resized
};

enum {
    EV_EDIT_CHANGED = 1,     // the focused edit field's text changed
    EV_CHECK_TOGGLED = 2,    // a check box was toggled; code = its new state
    EV_LIST_SELECTED = 3,    // a list line was chosen or marked
    EV_LIST_DESELECTED = 4,  // a list line was un-chosen or unmarked
    EV_BUTTON_PRESSED = 5,   // Enter on the focused button, or a click on a button
    EV_COMMAND = 6,          // a command key; code = the command number below
    EV_BITMAP_DOWN = 7,      // a press over a bitmap's image; code 1 left, 2 right
    EV_BITMAP_DRAG = 8,      // the pointer moved over a bitmap's image, a button held
    EV_BITMAP_UP = 9,        // the buttons were released over a bitmap's image
    EV_WHEEL = 10,           // the wheel turned; y = notches, positive away from the user
    EV_OBJECT_FOCUSED = 11,  // the focus moved; code = the key that moved it, 0 for a click
    EV_WINDOW_RESIZED = 12,  // x, y, x_size, y_size = the window's outer rectangle
};

// Command numbers of EV_COMMAND: Escape, F1 to F12 (101 to 112), Control+Enter.
enum {
    CMD_CANCEL = 100,
    CMD_F1 = 101,
    CMD_F12 = 112,
    CMD_CONTROL_ENTER = 256,
};

// The face (at most 32 characters) and cell height of everything created next.
void set_font(const char *face, int32_t font_height);

// The first screen is the window itself: x, y, x_size, y_size are its outer rectangle on
// the desktop (a size of 0 or less takes the work area), and the window cannot be
// resized. Every further screen is a panel with a title bar, in window client
// coordinates, drawn over the screens below.
void create_screen(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *title);
void get_screen_resolution(int32_t *x_resolution, int32_t *y_resolution);
// Takes the current screen off the stack with its objects and brings back the font that
// was current when it was created.
void close_screen(void);
// Width and height of the whole display; a null pointer is skipped.
void get_display_size(int32_t *width, int32_t *height);

// Objects, placed on the current screen. Ids are at least 1 and unique within a screen;
// objects may share edges but not overlap.
void create_text(int32_t x, int32_t y, int32_t x_size, int32_t y_size, int32_t id);
void text_put(const char *text, int32_t id);
// An edit field of `length` characters (1 to 512).
void create_edit(int32_t x, int32_t y, int32_t x_size, int32_t y_size, int32_t length,
                 int32_t id);
// Copies the field's text, NUL-terminated, into buffer, which must hold length + 1.
void edit_get(char *buffer, int32_t buffer_size, int32_t id);
// A "&" in the label marks the next character as the Alt hotkey ("&&" is a plain "&").
void create_button(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *label,
                   int32_t id);

// A check box: a square as wide as the box is high at the left, then the label. Space
// while it has the focus, or a click on it, toggles it.
void create_checkbox(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *label,
                     int32_t id);
void checkbox_set(int32_t checked, int32_t id);
int32_t checkbox_get(int32_t id);

// Flags of create_list.
enum {
    LIST_MULTI_MARK = 1,  // every line carries a mark of its own
    LIST_CHOOSABLE = 2,   // Enter and clicks choose (or mark) lines; Insert, Delete all
    LIST_TYPE_AHEAD = 4,  // typed letters search the lines, which are taken as sorted
};

// A list box of `rows` visible rows of row_height pixels, each showing up to line_width
// characters, with a scroll bar scrollbar_width wide at the right (0 for none) whose
// arrow buttons are arrow_height high. Its height is rows * row_height + 4. The lines
// come with list_append; the first one appended gets the cursor.
void create_list(int32_t x, int32_t y, int32_t x_size, int32_t rows, int32_t line_width,
                 int32_t row_height, int32_t scrollbar_width, int32_t arrow_height,
                 uint32_t flags, int32_t id);
// Adds a line at the end; a text longer than the list's line width is cut.
void list_append(const char *text, int32_t id);
// The chosen line of a single-choice list, from 1; 0 when none is chosen.
int32_t list_chosen(int32_t id);
// 1 when the line is marked (multi-mark list) or chosen (single-choice list), else 0.
int32_t list_marked(int32_t line, int32_t id);
// Copies the line's text, NUL-terminated, into buffer, which must hold line_width + 1.
void list_get(char *buffer, int32_t buffer_size, int32_t line, int32_t id);

// A bitmap area, with the image of a .bmp file (null or empty for none) centred in it.
// A press, a drag and the release over the image come as EV_BITMAP_ events with the
// point inside the image.
void create_bitmap(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *path,
                   int32_t id);
// Replaces the area's image by `width` x `height` pixels (0x00BBGGRR, rows from the top)
// whose top left corner stands at image_x, image_y inside the area.
void bitmap_put(const uint32_t *pixels, int32_t width, int32_t height, int32_t image_x,
                int32_t image_y, int32_t id);

// A hidden object is not drawn, not hit by clicks and not given the focus; the focus
// moves on from it. Showing it again checks that it overlaps nothing shown.
void hide_object(int32_t id);
// Names an object (an edit field, a list, a bitmap area) for screen readers by the text
// object label_id; without it the nearest text object created before it names it.
void label_object(int32_t id, int32_t label_id);
void show_object(int32_t id);

// Waits until something happens that concerns the application. The window becomes
// visible at the first call.
void get_event(event *ev);
// Gives the object of the current screen the keyboard focus, as Tab would; an edit
// field gets its caret at the end of its text. A text, a bitmap area or a hidden object
// cannot take it: the program ends.
void focus_object(int32_t id);

// Forgets the keys typed so far that no get_event has taken: what the user typed while
// the program was busy does not act on what it shows next.
void drop_typed_keys(void);

// A modal message inside the window, with one button; Enter, a click on the button or
// Escape closes it. The text may hold several lines separated by line feeds.
void message_box(const char *title, const char *text, const char *button_label);

// The application's main procedure, called once on the application thread after the
// window exists. argv[0] is the program's own path, argv[1] onward the command-line
// words. When it returns, the window closes and the process ends with status 0.
int app_main(int argc, char **argv);
