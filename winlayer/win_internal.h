// The win layer's own records and state: screens, objects, fonts, the repaint list and
// the operations that the object side, the painting and the input side share.
#pragma once

#include <stdint.h>

#include <windows.h>

#include "vm.h"
#include "winlayer.h"

// <wingdi.h> names a kind of graphics object OBJ_BITMAP; the layer never asks for those
// kinds, and the name here is the kind of screen object.
#undef OBJ_BITMAP

enum {
    OBJ_TEXT = 3,
    OBJ_EDIT = 4,
    OBJ_CHECKBOX = 5,
    OBJ_LIST = 7,
    OBJ_BUTTON = 8,
    OBJ_BITMAP = 9,
};

enum {
    FONT_FACE_SIZE = 36,    // bytes of font_spec.face
    FONT_FACE_MAX = 32,     // characters of a face that count
    EDIT_LENGTH_MAX = 512,  // the largest edit field
    REPAINT_MAX = 32,       // rectangles the repaint list holds
    LIST_HEADER = 5,        // bytes before a list line's text: four unused, one mark
};

enum {
    FONT_UNDERLINE = 1,
    FONT_ITALIC = 2,
    FONT_BOLD = 4,
};

// A font description, always copied by value. Colours are 0x00BBGGRR.
struct font_spec {
    char face[FONT_FACE_SIZE];  // NUL-padded; the last four bytes stay NUL
    int32_t height;             // cell height in pixels
    uint32_t style;             // FONT_ bits
    uint32_t color;             // text colour of objects created with this font
};

// One object on a screen. The common fields come first; each kind uses its own group
// below and leaves the others zero.
//
// Threads: the application thread alone writes objects. The window thread reads them
// in the paint pass, which holds screen_lock throughout: every field below except
// those marked "application thread only". So the application thread writes a field
// that the paint pass reads only under screen_lock (store_shown for a single field),
// and links, unlinks and frees objects under it too.
struct object {
    int32_t id;  // at least 1, unique within the screen
    int32_t kind;
    int32_t x, y;  // relative to the screen's client origin
    int32_t x_size, y_size;
    font_spec font;
    char *text;   // owned, OEM: a text object's text, a button's or check box's label
    char hotkey;  // a button's hotkey character, 0 for none; application thread only
    object *prev, *next;  // the screen's ring, in creation order
    uint8_t hidden;       // skipped by painting, hit tests, focus moves and collisions
    int32_t label_id;     // the text that names it for assistive programs, 0: the
                          // nearest text before it

    // Edit field. buffer holds `length` bytes, text_length of them used, no terminator.
    int32_t length;
    int32_t text_length;
    char *buffer;
    int32_t cursor_col;  // 0..length: the caret may stand past the end of the text
    int32_t changed;      // application thread only
    int32_t insert_mode;  // application thread only
    int16_t password;
    int32_t scroll_x;  // first column shown

    // Button.
    int32_t pressed;

    // Check box.
    int32_t box_size;
    int32_t checked;

    // List: one record per line, LIST_HEADER bytes then the line's text.
    vm_list records;
    int32_t top_line;  // first visible line, from 1
    int32_t cursor_line;
    int32_t rows;
    int32_t line_width;  // characters per row
    int32_t row_height;
    int32_t scrollbar_width;  // below 4: no scroll bar
    int32_t arrow_height;
    int32_t multi_mark;
    int32_t selected_line;
    int32_t show_cursor;
    int32_t choosable;      // application thread only
    int32_t type_ahead;     // application thread only
    int32_t drag_y;         // application thread only
    int32_t drag_top_line;  // application thread only

    // Bitmap area.
    int32_t image_x_size, image_y_size;
    int32_t image_x, image_y;
    HBITMAP bitmap;
    HDC bitmap_dc;
    HGDIOBJ old_bitmap;
    uint8_t has_image;
};

// One screen of the stack. The bottom screen is the window's client area; nested screens
// are panels with a title bar.
struct screen {
    screen *next;  // the screen below; null for the bottom screen
    int32_t x, y, x_size, y_size;  // outer rectangle, window client coordinates
    font_spec title_font;
    char *title;  // owned, already ANSI
    int32_t title_height;  // 0 for the bottom screen
    int32_t origin_x, origin_y;  // client coordinates of the screen's client origin
    int32_t x_resolution, y_resolution;  // size of the screen's client area
    font_spec saved_font;  // current_font at creation, put back by close_screen
    int32_t object_count;
    int32_t focusable_count;
    object *first_object;
    object *focus;
    object *pressed_object;
};

struct rect32 {
    int32_t left, top, right, bottom;  // right and bottom exclusive
};

// Screens and objects (win.cpp). Sizes and places are the application's pixels (96-DPI
// units, scale.h) throughout; only the paint pass, the input side and the window's
// placing turn them into the window's.
extern font_spec current_font;
extern screen *screen_top;
// The window's client area as the bottom screen has it. Written by the application
// thread when it places the window, and read by it alone.
extern int32_t client_x_size, client_y_size;
// The part of the bottom screen that the window shows now: smaller where the window
// was cut to fit the work area, else all of it.
void shown_area(int32_t *width, int32_t *height);

object *find_object(int32_t id);
char *copy_string(const char *text);
void allocate_and_append_new_object(const object *filled);
// The width of a text in the application's pixels, measured in the font as the window
// draws it at its scale.
int32_t text_width_of(const char *text, int32_t length, const font_spec *font);
void update_scroll_x(object *edit);
// The work area of the monitor nearest to r, in the window's pixels, and the primary
// monitor's in the application's. The primary monitor is the one at the origin.
const RECT PRIMARY_ORIGIN = {0, 0, 1, 1};
RECT work_area_near(const RECT &r);
void get_work_area(int32_t *left, int32_t *top, int32_t *width, int32_t *height);
void free_objects(object *first, int32_t count);
// Stores value in a field of an object that the paint pass reads, under screen_lock.
void store_shown(int32_t *field, int32_t value);
// Whether the object can have the keyboard focus now (a kind that takes it, not hidden),
// and the screen's focus changed under the screen lock.
bool takes_focus(const object *o);
void set_focus(screen *s, object *o);
// The one path of every creation call, in this order; each check ends the program
// through the fatal path with its message. begin_object names the call, needs a
// screen and makes the record of the kind with the id and the current font.
// set_geometry stores the place and size and checks them against the current screen:
// at least min_size wide and high, at least min_height high (else "y_size is too
// small"; 0 for no such check). The call then checks its own arguments and fills its
// kind's fields. place_object checks the id and that the object overlaps nothing
// shown. The call then takes what the object owns (a label, a buffer, an image), and
// finish_object appends the record to the screen and marks it for painting.
object begin_object(const char *call, int32_t kind, int32_t id);
void set_geometry(object *o, int32_t x, int32_t y, int32_t x_size, int32_t y_size,
                  int32_t min_size, int32_t min_height);
void place_object(const object *o);
void finish_object(const object *filled);
// Whether n overlaps an object of the current screen that is not hidden.
void check_collision(const object *n);
// Takes the markers out of a button label (label and out may not overlap; out holds
// strlen(label) + 1) and returns the hotkey, 0 for none.
char strip_hotkey(const char *label, char *out);
// The field's display image: `length` cells, the text then blanks, with every non-blank
// character a "*" in a password field. Not terminated, not converted.
void edit_display_image(const object *edit, char *image);
// The width of an OEM text in the current font (a negative length: up to the NUL).
int32_t measure_text(const char *text, int32_t length);

// Fatal path, repaint list, fonts and conversion (win_repaint.cpp).
extern const char *current_call;
extern volatile LONG painting_suspended;
extern volatile LONG painted;
extern rect32 repaint_list[REPAINT_MAX];
extern int32_t repaint_count;

enum {
    FATAL_EXIT_STATUS = 3,
    // The window, its thread or the start-up semaphore could not be made (no desktop to
    // show it on, say): the program never ran, which a script must not take for success.
    STARTUP_EXIT_STATUS = 4,
};

[[noreturn]] void win_fatal_error(const char *text);
// win_fatal_error with a message formatted like printf, cut to FATAL_TEXT_MAX - 1.
enum { FATAL_TEXT_MAX = 256 + MAX_PATH };
[[noreturn]] void win_fatal_format(const char *format, ...) __attribute__((format(printf, 1, 2)));
void require_screen(void);
void add_repaint_rect(rect32 r);
void mark_object_dirty(const object *obj);
void request_caret_update(const object *obj);
void flush_repaints(void);
// A font of the given cell height in the application's pixels, made at the window's
// scale: text is always drawn by a font of its real size.
HFONT create_font(const char *face, int32_t height, uint32_t style);
// The significant part of a face, NUL-terminated, into out (FONT_FACE_MAX + 1 bytes).
void font_face_name(const char *face, char *out);
void oem_to_ansi(const char *src, char *dst, int32_t n);
void oem_to_ansi_string(const char *src, char *dst);
unsigned char fold_accent(unsigned char c);

// Painting (win_paint.cpp), on the window thread under screen_lock.
// The inks and the pen that painting draws lines with, for the window's lifetime.
void create_inks(void);
void delete_inks(void);
void paint_screen(HDC dc, const RECT *paint);

struct thumb_geometry {
    int32_t x, track_top, width, length, offset;
    int32_t track_length;
};
thumb_geometry scroll_thumb_geometry(int32_t x, int32_t y, int32_t w, int32_t h, int32_t s,
                                     int32_t r, int32_t top_line, int32_t line_count,
                                     int32_t rows);
