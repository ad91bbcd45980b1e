// Check boxes and list boxes: their creation calls, a list's lines, and hiding and
// showing any object, with the checks that guard them.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "accessible.h"
#include "events.h"
#include "termw32.h"

namespace {

enum {
    LINE_WIDTH_MAX = 512,       // the widest list line
    LIST_FLAGS = LIST_MULTI_MARK | LIST_CHOOSABLE | LIST_TYPE_AHEAD,
    SCROLLBAR_MIN = 4,          // a narrower scroll bar is none at all
    ARROW_MIN = 4,              // an arrow button's frame and face
};

object *find_kind(int32_t id, int32_t kind, const char *what)
{
    object *o = find_object(id);
    if (o->kind != kind)
        win_fatal_format("object id %d does not denote %s", id, what);
    return o;
}

object *find_list(int32_t id)
{
    return find_kind(id, OBJ_LIST, "a list");
}

object *find_checkbox(int32_t id)
{
    return find_kind(id, OBJ_CHECKBOX, "a check box");
}

void check_line(const object *list, int32_t line)
{
    int32_t count = vm_list_count(&list->records);
    if (line < 1 || line > count)
        win_fatal_format("line %d is not in 1 .. %d", line, count);
}

// Reads a line's record (header and text) into buffer, which holds line_width + 5
// bytes; the number of bytes read. Under the screen lock, since a paint pass walks the
// same list and moves its cursor.
int32_t read_line(object *list, int32_t line, char *buffer, const char *failure)
{
    int32_t copied = 0;
    EnterCriticalSection(&screen_lock);
    int r = vm_list_get(&list->records, line, buffer, list->line_width + LIST_HEADER, &copied);
    LeaveCriticalSection(&screen_lock);
    if (r != 0)
        win_fatal_error(failure);
    return copied;
}

void set_hidden(object *o, uint8_t hidden)
{
    EnterCriticalSection(&screen_lock);
    o->hidden = hidden;
    LeaveCriticalSection(&screen_lock);
}

}  // namespace

void create_checkbox(int32_t x, int32_t y, int32_t x_size, int32_t y_size, const char *label,
                     int32_t id)
{
    object o = begin_object("create_checkbox()", OBJ_CHECKBOX, id);
    set_geometry(&o, x, y, x_size, y_size, 5, current_font.height + 4);
    // The square is as wide as the box is high; the label stands to its right.
    if (x_size < y_size)
        win_fatal_error("x_size is too small");
    o.box_size = y_size;
    place_object(&o);
    o.text = copy_string(label);
    finish_object(&o);
}

void checkbox_set(int32_t checked, int32_t id)
{
    current_call = "checkbox_set()";
    require_screen();
    object *o = find_checkbox(id);
    store_shown(&o->checked, checked != 0);
    mark_object_dirty(o);
    notify_object(EVENT_OBJECT_STATECHANGE, o);
}

int32_t checkbox_get(int32_t id)
{
    current_call = "checkbox_get()";
    require_screen();
    return find_checkbox(id)->checked;
}

void create_list(int32_t x, int32_t y, int32_t x_size, int32_t rows, int32_t line_width,
                 int32_t row_height, int32_t scrollbar_width, int32_t arrow_height,
                 uint32_t flags, int32_t id)
{
    object o = begin_object("create_list()", OBJ_LIST, id);
    // The height follows from the rows, so that every pixel of the line area belongs to a
    // visible row and a click there never lands on a line out of view.
    if (rows < 1)
        win_fatal_error("'rows' must be at least 1");
    if (row_height < 1)
        win_fatal_error("'row_height' must be at least 1");
    int64_t height = (int64_t)rows * row_height + 4;
    int32_t y_size = height > INT32_MAX ? INT32_MAX : (int32_t)height;
    set_geometry(&o, x, y, x_size, y_size, 5, 0);
    if (line_width < 1 || line_width > LINE_WIDTH_MAX)
        win_fatal_error("'line_width' must be in 1 .. 512");
    int32_t widest_bar = x_size - 5;  // at least one column of the line area is left
    if (scrollbar_width != 0 && (scrollbar_width < SCROLLBAR_MIN || scrollbar_width > widest_bar))
        win_fatal_format("'scrollbar_width' must be 0 or in %d .. %d", SCROLLBAR_MIN, widest_bar);
    int32_t highest_arrow = (y_size - 4) / 2;  // both arrows fit, the track may be empty
    if (scrollbar_width != 0 && (arrow_height < ARROW_MIN || arrow_height > highest_arrow))
        win_fatal_format("'arrow_height' must be in %d .. %d", ARROW_MIN, highest_arrow);
    if (flags & ~(uint32_t)LIST_FLAGS)
        win_fatal_format("unknown list flags 0x%x", (unsigned)(flags & ~(uint32_t)LIST_FLAGS));
    vm_list_init(&o.records);
    o.top_line = 1;
    o.cursor_line = 0;  // until the first line comes
    o.rows = rows;
    o.line_width = line_width;
    o.row_height = row_height;
    o.scrollbar_width = scrollbar_width;
    o.arrow_height = scrollbar_width != 0 ? arrow_height : 0;
    o.multi_mark = (flags & LIST_MULTI_MARK) != 0;
    o.choosable = (flags & LIST_CHOOSABLE) != 0;
    o.type_ahead = (flags & LIST_TYPE_AHEAD) != 0;
    place_object(&o);
    finish_object(&o);
}

void list_append(const char *text, int32_t id)
{
    current_call = "list_append()";
    require_screen();
    object *list = find_list(id);
    size_t n = strlen(text);
    if (n > (size_t)list->line_width)
        n = (size_t)list->line_width;
    // Four bytes the layer carries along, the mark byte, then the text unterminated.
    char *record = (char *)calloc(1, LIST_HEADER + n);
    if (!record)
        win_fatal_error("out of heap space");
    memcpy(record + LIST_HEADER, text, n);
    EnterCriticalSection(&screen_lock);
    int r = vm_list_append(&list->records, record, (int32_t)(LIST_HEADER + n));
    if (r == 0 && list->cursor_line == 0)
        list->cursor_line = 1;
    LeaveCriticalSection(&screen_lock);
    free(record);
    if (r != 0)
        win_fatal_error("cannot append virtual memory block");
    mark_object_dirty(list);
}

int32_t list_chosen(int32_t id)
{
    current_call = "list_chosen()";
    require_screen();
    object *list = find_list(id);
    if (list->multi_mark)
        win_fatal_format("object id %d is a multi-mark list", id);
    return list->selected_line;
}

int32_t list_marked(int32_t line, int32_t id)
{
    current_call = "list_marked()";
    require_screen();
    object *list = find_list(id);
    check_line(list, line);
    if (!list->multi_mark)
        return line == list->selected_line;
    char *buffer = (char *)malloc((size_t)list->line_width + LIST_HEADER);
    if (!buffer)
        win_fatal_error("out of stack space");
    int32_t copied = read_line(list, line, buffer, "cannot retrieve virtual memory block (5)");
    int32_t marked = copied >= LIST_HEADER && buffer[LIST_HEADER - 1] != 0;
    free(buffer);
    return marked;
}

void list_get(char *buffer, int32_t buffer_size, int32_t line, int32_t id)
{
    current_call = "list_get()";
    require_screen();
    object *list = find_list(id);
    check_line(list, line);
    if (buffer_size < list->line_width + 1)
        win_fatal_error("buffer_size is too small");
    char *record = (char *)malloc((size_t)list->line_width + LIST_HEADER);
    if (!record)
        win_fatal_error("out of stack space");
    int32_t copied = read_line(list, line, record, "cannot retrieve virtual memory block (6)");
    memset(buffer, 0, (size_t)buffer_size);
    if (copied > LIST_HEADER)
        memcpy(buffer, record + LIST_HEADER, (size_t)(copied - LIST_HEADER));
    free(record);
}

void label_object(int32_t id, int32_t label_id)
{
    current_call = "label_object()";
    require_screen();
    object *o = find_object(id);
    if (find_object(label_id)->kind != OBJ_TEXT)
        win_fatal_format("object id %d does not denote a text", label_id);
    store_shown(&o->label_id, label_id);
}

void hide_object(int32_t id)
{
    current_call = "hide_object()";
    require_screen();
    screen *s = screen_top;
    object *o = find_object(id);
    if (o->hidden)
        return;
    set_hidden(o, 1);
    // A drag or release must not reach what is no longer there.
    if (s->pressed_object == o)
        s->pressed_object = nullptr;
    // The focus moves on to the next object that can take it; when none is left it stays,
    // and get_event then treats the screen as having no focus object.
    if (s->focus == o) {
        object *next = o->next;
        while (next != o && !takes_focus(next))
            next = next->next;
        if (next != o) {
            transfer_focus(o, next);
            set_focus(s, next);
        }
    }
    mark_object_dirty(o);
}

void show_object(int32_t id)
{
    current_call = "show_object()";
    require_screen();
    screen *s = screen_top;
    object *o = find_object(id);
    if (!o->hidden)
        return;
    // Checked while it is still hidden, so that it is not found colliding with itself.
    check_collision(o);
    set_hidden(o, 0);
    // A screen whose focusable objects were all hidden gets its focus back.
    if (takes_focus(o) && (!s->focus || !takes_focus(s->focus)))
        set_focus(s, o);
    mark_object_dirty(o);
}
