// Screens, fonts and the objects on them: the application's calls that build screens,
// with every check that guards them, and the helpers that measure and release them.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "accessible.h"
#include "log.h"
#include "scale.h"
#include "termw32.h"
#include "win_internal.h"

// Keeps a stack of screens linked from screen_top, each holding its objects in a circular list.
// The bottom screen sizes the program's window and later ones are nested inside its client area. A
// create call fills a temporary object, checks its range, id and overlap against the top screen,
// and then appends a heap copy. Failed checks end in win_fatal_error, so callers get no error
// codes. The window thread paints under screen_lock, so links and shown fields are changed under
// that lock.
font_spec current_font = {"MS Sans Serif", 12, 0, 0};
screen *screen_top;
// Set by place_window alone; nested screens are checked against these, and close_screen repaints
// this whole area.
int32_t client_x_size, client_y_size;

namespace {

// Judges by kind alone, so a new kind counts as focusable unless it is excluded here; takes_focus
// also looks at hidden.
bool is_focusable(int32_t kind)
{
    return kind != OBJ_TEXT && kind != OBJ_BITMAP;
}

void *allocate(size_t size, const char *failure)
{
    // Zeroed memory matters: a new screen starts with no objects, no focus and its origin at 0, 0.
    void *p = calloc(1, size);
    if (!p)
        win_fatal_error(failure);
    return p;
}

// The far edge of what starts at pos and is size long, no further than the largest value.
int32_t far_edge(int32_t pos, int32_t size)
{
    int64_t edge = (int64_t)pos + size;
    return edge > INT32_MAX ? INT32_MAX : (int32_t)edge;
}

// Where a window of `size` pixels at *pos lies within low .. high: moved in, and made
// smaller when it is larger than that. Returns the size.
int32_t fit_within(int32_t *pos, int32_t size, int32_t low, int32_t high)
{
    if (size > high - low)
        size = high - low;
    if (*pos > high - size)
        *pos = high - size;
    if (*pos < low)
        *pos = low;
    return size;
}

// The bottom screen is the window: place, size and title it. The rectangle is in the
// application's pixels (a size of 0 or less takes the work area); the window takes it
// at its own scale, within the work area of its monitor. The screen keeps the client
// area of the window as asked for, so that the objects of a fixed layout are accepted
// at every scale and on every display; where the work area cut the window, the part
// that it shows is smaller (shown_area).
void place_window(screen *s, int32_t x, int32_t y, int32_t x_size, int32_t y_size)
{
    char caption[WINDOW_TITLE_MAX + 1];
    int n = GetWindowTextA(main_window, caption, sizeof caption);
    caption[n < 0 ? 0 : n] = 0;
    if (strncmp(caption, s->title, WINDOW_TITLE_MAX) != 0)
        SetWindowTextA(main_window, s->title);
    RECT r = work_area_near(PRIMARY_ORIGIN);
    int32_t left = r.left, top = r.top;
    int32_t width = r.right - r.left, height = r.bottom - r.top;
    if (x_size > 0 && y_size > 0) {
        left = scaled(x);
        top = scaled(y);
        width = scaled(x_size);
        height = scaled(y_size);
    }
    if (width < GetSystemMetrics(SM_CXMIN))
        width = GetSystemMetrics(SM_CXMIN);
    if (height < GetSystemMetrics(SM_CYMIN))
        height = GetSystemMetrics(SM_CYMIN);
    r = {left, top, far_edge(left, width), far_edge(top, height)};
    RECT area = work_area_near(r);
    int32_t shown_width = fit_within(&left, width, area.left, area.right);
    int32_t shown_height = fit_within(&top, height, area.top, area.bottom);
    set_window_size(shown_width, shown_height);
    MoveWindow(main_window, left, top, shown_width, shown_height, TRUE);
    RECT frame = window_frame();
    int32_t frame_width = frame.right - frame.left, frame_height = frame.bottom - frame.top;
    client_x_size = unscaled(width - frame_width);
    client_y_size = unscaled(height - frame_height);
    s->x_size = s->x_resolution = client_x_size;
    s->y_size = s->y_resolution = client_y_size;
    add_repaint_rect({0, 0, client_x_size, client_y_size});
}

void place_nested(screen *s, int32_t x, int32_t y, int32_t x_size, int32_t y_size)
{
    // Checked against the window's client area, whatever screens lie below.
    // The far edges are compared as room left, which cannot overflow as a sum could.
    if (!(x >= 0 && y >= 0 && x_size >= 0 && y_size >= 0 && x_size <= client_x_size - x &&
          y_size <= client_y_size - y))
        win_fatal_error("bad coordinates");
    s->x = x;
    s->y = y;
    s->x_size = x_size;
    s->y_size = y_size;
    // The title bar follows the current font, and a 2-pixel margin surrounds the rest. With font
    // height 12, a 200 x 120 screen at 100, 50 has a title height of 16, its origin at 102, 68 and
    // a resolution of 196 x 100.
    s->title_height = current_font.height + 4;
    s->origin_x = x + 2;
    s->origin_y = y + s->title_height + 2;
    s->x_resolution = x_size - 4;
    s->y_resolution = y_size - s->title_height - 4;
    add_repaint_rect({x, y, x + x_size, y + y_size});
}

void release_bitmap(object *o)
{
    EnterCriticalSection(&screen_lock);
    // The bitmap has to be selected out first, because GDI does not delete one that is still
    // selected into a device context.
    SelectObject(o->bitmap_dc, o->old_bitmap);
    DeleteDC(o->bitmap_dc);
    bool deleted = DeleteObject(o->bitmap) != 0;
    // Released before the message box below, whose owner window may need the lock to paint while
    // the box is up.
    LeaveCriticalSection(&screen_lock);
    if (!deleted)
        MessageBoxA(main_window, "error: unable to free bitmap", "win", MB_ICONWARNING | MB_OK);
}

// Positions are relative to the inner area of the top screen. With a resolution of 196, x may be 0
// to 195, and at x = 190 the width may be at most 6.
void check_geometry(const object *o, int32_t min_x_size, int32_t min_y_size)
{
    int32_t w = screen_top->x_resolution, h = screen_top->y_resolution;
    if (o->x < 0 || o->x >= w)
        win_fatal_format("object %d : illegal x coordinate %d  (%d .. %d)", o->id, o->x, 0, w - 1);
    if (o->y < 0 || o->y >= h)
        win_fatal_format("object %d : illegal y coordinate %d  (%d .. %d)", o->id, o->y, 0, h - 1);
    // x and y lie inside the screen now, so the room left cannot overflow (the sum of a
    // position and a huge size could).
    if (o->x_size < min_x_size || o->x_size > w - o->x)
        win_fatal_format("object %d : illegal x_size parameter %d  (%d .. %d)", o->id, o->x_size,
                     min_x_size, w - o->x);
    if (o->y_size < min_y_size || o->y_size > h - o->y)
        win_fatal_format("object %d : illegal y_size parameter %d  (%d .. %d)", o->id, o->y_size,
                     min_y_size, h - o->y);
}

// Ids need to be unique only within the top screen; a nested screen may reuse those of the screens
// below it.
void check_id(int32_t id)
{
    if (id < 1)
        win_fatal_error("object id must be >= 1");
    object *o = screen_top->first_object;
    // The list is circular, so the count ends the walk, not a null link; with no objects, the null
    // first_object is not followed.
    for (int32_t i = 0; i < screen_top->object_count; i++, o = o->next)
        if (o->id == id)
            win_fatal_format("object id %d is not unique", id);
}

}  // namespace

void win_fatal_format(const char *format, ...)
{
    char text[FATAL_TEXT_MAX];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    win_fatal_error(text);
}

// For fields that a paint pass reads: it runs under the same lock, so a value cannot change in the
// middle of a pass.
void store_shown(int32_t *field, int32_t value)
{
    EnterCriticalSection(&screen_lock);
    *field = value;
    LeaveCriticalSection(&screen_lock);
}

bool takes_focus(const object *o)
{
    return is_focusable(o->kind) && !o->hidden;
}

void set_focus(screen *s, object *o)
{
    EnterCriticalSection(&screen_lock);
    bool moved = s->focus != o;
    s->focus = o;
    LeaveCriticalSection(&screen_lock);
    if (moved && o && takes_focus(o))
        notify_object(EVENT_OBJECT_FOCUS, o);
}

// Call this before n is on the list, or while it is still hidden there; a visible n would collide
// with itself.
void check_collision(const object *n)
{
    object *o = screen_top->first_object;
    for (int32_t i = 0; i < screen_top->object_count; i++, o = o->next) {
        if (o->hidden)
            continue;
        // Objects that only share an edge do not collide.
        if (n->x < o->x + o->x_size && n->y < o->y + o->y_size && o->x < n->x + n->x_size &&
            o->y < n->y + n->y_size)
            win_fatal_format("object %d (x=%d,y=%d,dx=%d,dy=%d) collides with object %d "
                         "(x=%d,y=%d,dx=%d,dy=%d)",
                         n->id, n->x, n->y, n->x_size, n->y_size, o->id, o->x, o->y, o->x_size,
                         o->y_size);
    }
}

// A missing id is fatal, so callers use the result without a null check. The pointer is good until
// the screen is closed.
object *find_object(int32_t id)
{
    if (id < 1)
        win_fatal_format("object id %d must be >= 1", id);
    object *o = screen_top->first_object;
    for (int32_t i = 0; i < screen_top->object_count; i++, o = o->next)
        if (o->id == id)
            return o;
    win_fatal_format("object id %d was not found", id);
}

// The copy belongs to the caller and is released with free().
char *copy_string(const char *text)
{
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (!copy)
        win_fatal_error("out of heap space");
    memcpy(copy, text, n);
    return copy;
}

// The object is returned by value and is on no list yet. It takes the current font now, so a later
// set_font() does not alter it.
object begin_object(const char *call, int32_t kind, int32_t id)
{
    current_call = call;
    require_screen();
    object o = {};
    o.kind = kind;
    o.id = id;
    o.font = current_font;
    return o;
}

// min_size holds for both directions, while min_height adds the room the font needs. An edit field
// in a font of height 12 must be at least 5 wide and 16 high.
void set_geometry(object *o, int32_t x, int32_t y, int32_t x_size, int32_t y_size,
                  int32_t min_size, int32_t min_height)
{
    o->x = x;
    o->y = y;
    o->x_size = x_size;
    o->y_size = y_size;
    check_geometry(o, min_size, min_size);
    if (y_size < min_height)
        win_fatal_error("y_size is too small");
}

void place_object(const object *o)
{
    check_id(o->id);
    check_collision(o);
}

// The listed object is a shallow copy: text and buffer pointers in filled pass to it, and the
// caller must not free them. Only the links differ between the two.
void finish_object(const object *filled)
{
    allocate_and_append_new_object(filled);
    mark_object_dirty(filled);
}

void allocate_and_append_new_object(const object *filled)
{
    object *o = (object *)malloc(sizeof *o);
    if (!o)
        win_fatal_error("allocate_and_append_new_object() : out of heap space");
    *o = *filled;
    screen *s = screen_top;
    EnterCriticalSection(&screen_lock);
    if (!s->first_object) {
        o->prev = o->next = o;
        s->first_object = o;
    } else {
        // The first object's prev is the last one, so appending needs no walk. Adding C to A, B
        // finds B through A, then links B to C and C back to A.
        object *last = s->first_object->prev;
        o->prev = last;
        o->next = s->first_object;
        last->next = o;
        s->first_object->prev = o;
    }
    s->object_count++;
    if (is_focusable(o->kind)) {
        s->focusable_count++;
        // The first focusable object added gets the focus, and later ones leave it there.
        if (!s->focus)
            s->focus = o;
    }
    LeaveCriticalSection(&screen_lock);
}

// Writes the label without its markers; out needs strlen(label) + 1 bytes at most. "Save && e&xit"
// gives "Save & exit" and 'x', while "&Yes&" gives "Yes" and no hotkey.
char strip_hotkey(const char *label, char *out)
{
    char hotkey = 0;
    size_t n = 0;
    for (size_t i = 0; label[i]; i++) {
        if (label[i] != '&') {
            out[n++] = label[i];
            continue;
        }
        char next = label[i + 1];
        if (next == 0) {
            hotkey = 0;  // a marker at the very end marks nothing
            break;
        }
        // "&&" is a plain "&"; any other marked character is the hotkey, the last wins.
        if (next != '&')
            hotkey = next;
        out[n++] = next;
        // Skips the character after the marker, already copied, so the second half of "&&" does
        // not start a new marker.
        i++;
    }
    out[n] = 0;
    return hotkey;
}

// Changes the face and height but keeps the style. Existing objects keep their own font, and
// closing a screen brings back the font that was current when it was created.
void set_font(const char *face, int32_t font_height)
{
    current_call = "set_font()";
    if ((uint32_t)font_height < 1)
        win_fatal_format("font_height %d must be >= 1", font_height);
    memset(current_font.face, 0, sizeof current_font.face);
    strncpy(current_font.face, face, FONT_FACE_MAX);
    current_font.height = font_height;
}

void create_screen(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *title)
{
    current_call = "create_screen()";
    screen *s = (screen *)allocate(sizeof *s, "out of heap space");
    s->title = copy_string(title);
    oem_to_ansi_string(s->title, s->title);
    // An empty stack means this is the bottom screen, so the coordinates are the window's outer
    // ones on the desktop.
    if (!screen_top)
        place_window(s, x, y, x_size, y_size);
    else
        place_nested(s, x, y, x_size, y_size);
    s->title_font = s->saved_font = current_font;
    // Linked only when complete, so a paint pass cannot meet a half-built screen.
    EnterCriticalSection(&screen_lock);
    s->next = screen_top;
    screen_top = s;
    LeaveCriticalSection(&screen_lock);
}

void get_screen_resolution(int32_t *x_resolution, int32_t *y_resolution)
{
    current_call = "get_screen_resolution()";
    require_screen();
    *x_resolution = screen_top->x_resolution;
    *y_resolution = screen_top->y_resolution;
}

// The text starts out null; text_put() supplies it.
void create_text(int32_t x, int32_t y, int32_t x_size, int32_t y_size, int32_t id)
{
    object o = begin_object("create_text()", OBJ_TEXT, id);
    set_geometry(&o, x, y, x_size, y_size, 1, current_font.height);
    place_object(&o);
    finish_object(&o);
}

void text_put(const char *text, int32_t id)
{
    current_call = "text_put()";
    require_screen();
    object *o = find_object(id);
    if (o->kind != OBJ_TEXT)
        win_fatal_format("object id %d does not denote a text", id);
    // Copied before the lock is taken, so that a fatal error never leaves it held.
    char *copy = copy_string(text);
    EnterCriticalSection(&screen_lock);
    free(o->text);
    o->text = copy;
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(o);
    notify_object(EVENT_OBJECT_NAMECHANGE, o);
}

void create_edit(int32_t x, int32_t y, int32_t x_size, int32_t y_size, int32_t length,
                 int32_t id)
{
    object o = begin_object("create_edit()", OBJ_EDIT, id);
    set_geometry(&o, x, y, x_size, y_size, 5, current_font.height + 4);
    // The upper limit also keeps the fixed image array in update_scroll_x large enough.
    if (length < 1 || length > EDIT_LENGTH_MAX)
        win_fatal_error("'length' must be in 1 .. 512");
    o.length = length;
    o.insert_mode = 1;
    place_object(&o);
    // Holds exactly length characters with no terminator; text_length, 0 at first, tells how many
    // are valid.
    o.buffer = (char *)malloc((size_t)length);
    if (!o.buffer)
        win_fatal_error("out of heap space");
    finish_object(&o);
}

void edit_get(char *buffer, int32_t buffer_size, int32_t id)
{
    current_call = "edit_get() / edit_get2()";
    require_screen();
    object *o = find_object(id);
    if (o->kind != OBJ_EDIT)
        win_fatal_format("object id %d does not denote an edit field", id);
    // The capacity decides, not the text held: a caller's buffer fits every text.
    if (buffer_size < o->length + 1)
        win_fatal_error("buffer_size is too small");
    // The zeroes left after the copied text terminate it, since the buffer itself has no
    // terminator. A field of length 20 needs a buffer_size of 21 even when empty.
    memset(buffer, 0, (size_t)buffer_size);
    memcpy(buffer, o->buffer, (size_t)o->text_length);
}

void create_button(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *label,
                   int32_t id)
{
    object o = begin_object("create_button()", OBJ_BUTTON, id);
    set_geometry(&o, x, y, x_size, y_size, 5, current_font.height + 4);
    place_object(&o);
    // Stripping never lengthens a label, so its own size is enough. The object owns this memory
    // from here on.
    char *stripped = (char *)malloc(strlen(label) + 1);
    if (!stripped)
        win_fatal_error("out of stack space");
    o.hotkey = strip_hotkey(label, stripped);
    o.text = stripped;
    finish_object(&o);
}

void close_screen(void)
{
    current_call = "close_screen()";
    require_screen();
    // No paint pass may show the half-dismantled screen; the next flush lifts this.
    InterlockedExchange(&painting_suspended, 1);
    screen *s = screen_top;
    // Once unlinked, the screen cannot be reached from screen_top, so its objects can be freed
    // without holding the lock throughout.
    EnterCriticalSection(&screen_lock);
    screen_top = s->next;
    LeaveCriticalSection(&screen_lock);
    current_font = s->saved_font;
    free_objects(s->first_object, s->object_count);
    // The whole client area is repainted, so that whatever the closed screen covered comes back.
    add_repaint_rect({0, 0, client_x_size, client_y_size});
    free(s->title);
    free(s);
}

void free_objects(object *first, int32_t count)
{
    object *o = first;
    for (int32_t i = 0; i < count; i++) {
        // Read before the object is freed. The last object's next points to freed memory, which
        // the count keeps from being used.
        object *next = o->next;
        switch (o->kind) {
        case OBJ_EDIT:
            free(o->buffer);
            break;
        case OBJ_LIST:
            vm_list_free(&o->records);
            break;
        case OBJ_BITMAP:
            if (o->bitmap_dc)
                release_bitmap(o);
            break;
        case OBJ_TEXT:
        case OBJ_CHECKBOX:
        case OBJ_BUTTON:
            break;
        // A new kind needs a case above, even if it owns nothing but its text, which is freed for
        // each kind below.
        default:
            win_fatal_error("cannot deallocate object");
        }
        free(o->text);
        free(o);
        o = next;
    }
}

void shown_area(int32_t *width, int32_t *height)
{
    *width = client_x_size;
    *height = client_y_size;
    RECT r;
    // A minimised window has no client area to go by: the screen counts whole.
    if (!GetClientRect(main_window, &r) || r.right <= 0 || r.bottom <= 0)
        return;
    if (unscaled(r.right) < *width)
        *width = unscaled(r.right);
    if (unscaled(r.bottom) < *height)
        *height = unscaled(r.bottom);
}

void get_display_size(int32_t *width, int32_t *height)
{
    if (width)
        *width = unscaled(GetSystemMetrics(SM_CXSCREEN));
    if (height)
        *height = unscaled(GetSystemMetrics(SM_CYSCREEN));
}

RECT work_area_near(const RECT &r)
{
    MONITORINFO info;
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info))
        info.rcWork = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return info.rcWork;
}

void get_work_area(int32_t *left, int32_t *top, int32_t *width, int32_t *height)
{
    RECT r = work_area_near(PRIMARY_ORIGIN);
    if (left)
        *left = unscaled(r.left);
    if (top)
        *top = unscaled(r.top);
    if (width)
        *width = unscaled(r.right) - unscaled(r.left);
    if (height)
        *height = unscaled(r.bottom) - unscaled(r.top);
}

int32_t text_width_of(const char *text, int32_t length, const font_spec *font)
{
    if (length < 0)
        length = (int32_t)strlen(text);
    char *ansi = (char *)malloc((size_t)length + 1);
    if (!ansi)
        win_fatal_error("text_width_of() : out of stack space");
    oem_to_ansi(text, ansi, length);

    const char *face = font->face[0] ? font->face : current_font.face;
    char face_name[FONT_FACE_MAX + 1];
    font_face_name(face, face_name);
    int32_t height = font->height != 0 ? font->height : current_font.height;

    int32_t width = height;
    EnterCriticalSection(&screen_lock);
    HDC dc = GetDC(main_window);
    HFONT f = create_font(face_name, height, font->style);
    if (!f) {
        log_printf("error: text_width_of() : create_font() failed\n");
    } else {
        HGDIOBJ old = SelectObject(dc, f);
        SIZE size;
        if (!old || old == HGDI_ERROR)
            log_printf("error: text_width_of() : SelectObject() failed\n");
        else if (!GetTextExtentPoint32A(dc, ansi, length, &size))
            log_printf("error: text_width_of() : GetTextExtentPoint32() failed\n");
        else
            width = unscaled(size.cx);  // measured in the font of the window's scale
        if (old && old != HGDI_ERROR)
            SelectObject(dc, old);
        DeleteObject(f);
    }
    ReleaseDC(main_window, dc);
    LeaveCriticalSection(&screen_lock);
    free(ansi);
    return width;
}

int32_t measure_text(const char *text, int32_t length)
{
    font_spec f = {};
    // Face and height stay zero and so fall back to the current font; style has no such fallback
    // and must be copied.
    f.style = current_font.style;
    return text_width_of(text, length, &f);
}

// Fills exactly length bytes with no terminator. In a password field the blanks stay blank: "ab c"
// with length 6 becomes "** *" and two blanks.
void edit_display_image(const object *edit, char *image)
{
    memset(image, ' ', (size_t)edit->length);
    memcpy(image, edit->buffer, (size_t)edit->text_length);
    if (edit->password)
        for (int32_t i = 0; i < edit->text_length; i++)
            if (image[i] != ' ')
                image[i] = '*';
}

// Keeps the cursor in view by moving scroll_x, the index of the first character shown. If that
// index stays put, only the caret is updated; otherwise the field is repainted.
void update_scroll_x(object *edit)
{
    // The image stays in the OEM code page: text_width_of converts what it measures.
    char image[EDIT_LENGTH_MAX];
    edit_display_image(edit, image);
    if (edit->cursor_col == edit->scroll_x) {
        request_caret_update(edit);
        return;
    }
    if (edit->cursor_col < edit->scroll_x) {
        edit->scroll_x = edit->cursor_col;
        mark_object_dirty(edit);
        return;
    }
    int32_t room = edit->x_size - 6;
    // Measures from the first shown character up to the cursor, afresh on each call, because
    // scroll_x changes in the loop below and character widths may differ.
    auto shown_width = [&] {
        return text_width_of(image + edit->scroll_x, edit->cursor_col - edit->scroll_x,
                             &edit->font);
    };
    if (shown_width() < room) {
        request_caret_update(edit);
        return;
    }
    // Moves on one character at a time until the part before the cursor fits. At 8 pixels a
    // character, with room 40 and the cursor at 10, scroll_x goes from 0 to 6, where 32 is left.
    // It stops at the cursor even if nothing fits.
    while (edit->scroll_x < edit->cursor_col && shown_width() >= room)
        edit->scroll_x++;
    mark_object_dirty(edit);
}
