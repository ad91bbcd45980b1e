// List input: the keyboard loop of a focused list (cursor moves, choosing and marking,
// searching by typed letters), clicks on its lines and scroll bar, and thumb dragging.
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "termw32.h"

namespace {

int32_t line_count(const object *list)
{
    return vm_list_count(&list->records);
}

int32_t at_least_1(int32_t v)
{
    return v < 1 ? 1 : v;
}

// A line's record with room for the header, line_width characters and one blank more:
// the search may look at the position just past the last character.
char *line_buffer(const object *list)
{
    char *b = (char *)malloc((size_t)list->line_width + LIST_HEADER + 1);
    if (!b)
        win_fatal_error("out of stack space");
    return b;
}

void show_cursor_frame(object *list)
{
    if (!list->show_cursor) {
        store_shown(&list->show_cursor, 1);
        mark_object_dirty(list);
    }
}

void cursor_down(object *list, int32_t n)
{
    int32_t count = line_count(list);
    if (list->cursor_line <= 0 || list->cursor_line >= count)
        return;
    EnterCriticalSection(&screen_lock);
    list->cursor_line += n;
    if (list->cursor_line > count)
        list->cursor_line = count;
    if (list->cursor_line > list->top_line + list->rows - 1)
        list->top_line = list->cursor_line - list->rows + 1;
    list->top_line = at_least_1(list->top_line);
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

void cursor_up(object *list, int32_t n)
{
    if (list->cursor_line <= 1)
        return;
    EnterCriticalSection(&screen_lock);
    list->cursor_line = at_least_1(list->cursor_line - n);
    if (list->cursor_line < list->top_line)
        list->top_line = list->cursor_line;
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

// Shows the lines from top on (as far as the lines go), keeping the cursor in view.
void scroll_to(object *list, int32_t top)
{
    int32_t last_top = line_count(list) - list->rows + 1;
    if (top > last_top)
        top = last_top;
    top = at_least_1(top);
    if (top == list->top_line)
        return;
    EnterCriticalSection(&screen_lock);
    list->top_line = top;
    if (list->cursor_line < top)
        list->cursor_line = top;
    if (list->cursor_line > top + list->rows - 1)
        list->cursor_line = top + list->rows - 1;
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

void scroll_up(object *list, int32_t n)
{
    scroll_to(list, list->top_line - n);
}

void scroll_down(object *list, int32_t n)
{
    scroll_to(list, list->top_line + n);
}

void cursor_home(object *list)
{
    if (list->cursor_line <= 1)
        return;
    EnterCriticalSection(&screen_lock);
    list->cursor_line = 1;
    list->top_line = 1;
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

void cursor_end(object *list)
{
    int32_t count = line_count(list);
    if (list->cursor_line == count)
        return;
    EnterCriticalSection(&screen_lock);
    list->cursor_line = count;
    if (count >= list->top_line + list->rows)
        list->top_line = at_least_1(count - list->rows + 1);
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

// Flips the mark of the cursor line of a multi-mark list; the line's new state.
int32_t flip_mark(object *list, char *buffer)
{
    int32_t copied = 0;
    EnterCriticalSection(&screen_lock);
    if (vm_list_get(&list->records, list->cursor_line, buffer, list->line_width + LIST_HEADER,
                    &copied) != 0 ||
        copied < LIST_HEADER) {
        LeaveCriticalSection(&screen_lock);
        win_fatal_error("cannot retrieve virtual memory block (3)");
    }
    char &mark = buffer[LIST_HEADER - 1];
    mark = mark == 0 ? 1 : 0;
    int32_t marked = mark;
    if (vm_list_put(&list->records, list->cursor_line, buffer, copied) != 0) {
        LeaveCriticalSection(&screen_lock);
        win_fatal_error("cannot update virtual memory block (2)");
    }
    LeaveCriticalSection(&screen_lock);
    return marked;
}

// Enter or a click on a line: chooses or unchooses it, or flips its mark.
int32_t choose_line(object *list)
{
    if (!list->choosable || list->cursor_line <= 0)
        return 0;
    int32_t result;
    if (!list->multi_mark) {
        if (list->cursor_line == list->selected_line) {
            store_shown(&list->selected_line, 0);
            result = IN_LIST_DESELECTED;
        } else {
            store_shown(&list->selected_line, list->cursor_line);
            result = IN_LIST_SELECTED;
        }
    } else {
        char *buffer = line_buffer(list);
        result = flip_mark(list, buffer) ? IN_LIST_SELECTED : IN_LIST_DESELECTED;
        free(buffer);
    }
    mark_object_dirty(list);
    return result;
}

// Insert (value 1) and Delete (value 0) in a choosable multi-mark list.
int32_t mark_all(object *list, char value)
{
    if (!list->choosable || list->cursor_line <= 0 || !list->multi_mark)
        return 0;
    char *buffer = line_buffer(list);
    int32_t count = line_count(list);
    EnterCriticalSection(&screen_lock);
    for (int32_t line = 1; line <= count; line++) {
        int32_t copied = 0;
        if (vm_list_get(&list->records, line, buffer, list->line_width + LIST_HEADER, &copied) !=
                0 ||
            copied < LIST_HEADER) {
            LeaveCriticalSection(&screen_lock);
            win_fatal_error("cannot retrieve virtual memory block (4)");
        }
        buffer[LIST_HEADER - 1] = value;
        if (vm_list_put(&list->records, line, buffer, copied) != 0) {
            LeaveCriticalSection(&screen_lock);
            win_fatal_error("cannot update virtual memory block (4)");
        }
    }
    LeaveCriticalSection(&screen_lock);
    free(buffer);
    mark_object_dirty(list);
    return value ? IN_LIST_SELECTED : IN_LIST_DESELECTED;
}

unsigned char folded(unsigned char c)
{
    return (unsigned char)toupper(fold_accent(c));
}

// Reads a line into buffer and pads it with blanks to its full size. Called under the
// screen lock; false when the line cannot be read.
bool read_padded(object *list, int32_t line, char *buffer)
{
    int32_t room = list->line_width + LIST_HEADER;
    int32_t copied = 0;
    if (vm_list_get(&list->records, line, buffer, room, &copied) != 0)
        return false;
    memset(buffer + copied, ' ', (size_t)(room + 1 - copied));
    return true;
}

struct search_result {
    int32_t line;  // 0 when there is nothing to search
    bool exact;
};

// Walks the lines, taken as sorted, from `start`: the first whose character at position
// p is the letter, or else the last one before the lines where the letter would sort.
// With p > 0 the walk also stops where a line's first p characters leave those of the
// start line.
search_result search_lines(object *list, int32_t start, int32_t p, unsigned char letter,
                           char *first, char *other)
{
    search_result found = {start, false};
    const char *start_text = first + LIST_HEADER, *text = other + LIST_HEADER;
    unsigned char wanted = folded(letter);
    if (!read_padded(list, start, first))
        return {-1, false};
    int32_t count = line_count(list);
    for (int32_t i = start; i <= count; i++) {
        if (!read_padded(list, i, other))
            return {-1, false};
        for (int32_t k = 0; k < p; k++)
            if (folded((unsigned char)text[k]) != folded((unsigned char)start_text[k]))
                return found;
        unsigned char here = folded((unsigned char)text[p]);
        if (here == wanted)
            return {i, true};
        if (here > wanted)
            return found;
        found.line = i;
    }
    return found;
}

search_result type_ahead_search(object *list, int32_t start, int32_t p, unsigned char letter)
{
    char *first = line_buffer(list);
    char *other = line_buffer(list);
    search_result found = {0, false};
    if (start <= line_count(list)) {
        EnterCriticalSection(&screen_lock);
        found = search_lines(list, start, p, letter, first, other);
        LeaveCriticalSection(&screen_lock);
        if (found.line < 0)
            win_fatal_error("cannot retrieve virtual memory block (hotkey)");
    }
    free(first);
    free(other);
    return found;
}

// Moves the cursor to a found line, and the window to it when it is out of view.
void move_cursor_to(object *list, int32_t line)
{
    int32_t count = line_count(list);
    EnterCriticalSection(&screen_lock);
    list->cursor_line = line;
    if (line < list->top_line || line >= list->top_line + list->rows) {
        int32_t top = line;
        if (top > count - list->rows + 1)
            top = count - list->rows + 1;
        list->top_line = at_least_1(top);
    }
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(list);
}

// A typed character; p is the number of letters matched so far.
void type_ahead(object *list, int32_t c, int32_t *p)
{
    show_cursor_frame(list);
    if (!list->type_ahead)
        return;
    if (*p > list->line_width)
        *p = 0;
    int32_t start = *p == 0 ? 1 : list->cursor_line;
    search_result found = type_ahead_search(list, start, *p, (unsigned char)toupper(c));
    if (found.line <= 0) {
        *p = 0;
        return;
    }
    *p = found.exact ? *p + 1 : 0;
    if (found.line != list->cursor_line)
        move_cursor_to(list, found.line);
}

// One of the list's own keys; 0 when it is handled and the loop goes on, otherwise
// what the loop returns.
int32_t list_key(object *list, int32_t c)
{
    switch (c) {
    case KEY_DOWN:
        cursor_down(list, 1);
        break;
    case KEY_UP:
        cursor_up(list, 1);
        break;
    case KEY_PAGE_DOWN:
        cursor_down(list, list->rows);
        break;
    case KEY_PAGE_UP:
        cursor_up(list, list->rows);
        break;
    case KEY_HOME:
    case KEY_CONTROL_HOME:
    case KEY_CONTROL_PAGE_UP:
        cursor_home(list);
        break;
    case KEY_END:
    case KEY_CONTROL_END:
    case KEY_CONTROL_PAGE_DOWN:
        cursor_end(list);
        break;
    case KEY_ENTER:
        show_cursor_frame(list);
        return choose_line(list);
    case KEY_INSERT:
        show_cursor_frame(list);
        return mark_all(list, 1);
    case KEY_DELETE:
        show_cursor_frame(list);
        return mark_all(list, 0);
    default:
        return c;  // Left, Right, Tab, Escape and the rest are get_event's
    }
    show_cursor_frame(list);
    return 0;
}

}  // namespace

int32_t list_loop(object *list)
{
    int32_t p = 0;  // letters of the type-ahead search matched so far
    for (;;) {
        int32_t c = next_input();
        if (c >= 32 && c <= 255) {
            type_ahead(list, c, &p);
            continue;
        }
        p = 0;
        int32_t r = list_key(list, c);
        if (r != 0)
            return r;
    }
}

int32_t list_click(object *list, int32_t x, int32_t y)
{
    // A held click comes back every so often while it repeats; it repeats only where it
    // scrolls, so once the pointer has left the arrows and page areas (or the thumb has
    // come under it) the repeat stops instead of choosing lines or grabbing the thumb.
    bool repeating = repeat_count > 0;
    if (list->show_cursor) {
        store_shown(&list->show_cursor, 0);
        mark_object_dirty(list);
    }
    int32_t w = list->x_size, h = list->y_size, s = list->scrollbar_width;
    int32_t r = list->arrow_height;
    if (y < 2 || y >= h - 2) {
        repeat_count = 0;
        return 0;
    }
    if (x >= 2 && x < w - s - 2) {
        int32_t line = (y - 2) / list->row_height + list->top_line;
        if (repeating || line > line_count(list)) {
            repeat_count = 0;
            return 0;
        }
        store_shown(&list->cursor_line, line);
        int32_t result = choose_line(list);
        mark_object_dirty(list);
        return result;
    }
    if (s == 0 || x < w - s - 2 || x >= w - 2) {
        repeat_count = 0;
        return 0;
    }
    thumb_geometry t = scroll_thumb_geometry(0, 0, w, h, s, r, list->top_line,
                                             line_count(list), list->rows);
    if (y < r + 2) {
        scroll_up(list, 1);
    } else if (y >= h - r - 2) {
        scroll_down(list, 1);
    } else if (y < t.track_top + t.offset) {
        scroll_up(list, list->rows);
    } else if (y >= t.track_top + t.offset + t.length) {
        scroll_down(list, list->rows);
    } else {
        if (!repeating) {
            list->drag_y = y;  // at least 2, so never the 0 of no drag
            list->drag_top_line = list->top_line;
        }
        repeat_count = 0;
        return 0;
    }
    repeat_count++;
    return 0;
}

void drag_thumb(object *list, int32_t x, int32_t y)
{
    if (list->drag_y == 0)
        return;
    int32_t w = list->x_size, h = list->y_size, s = list->scrollbar_width;
    int32_t r = list->arrow_height;
    // Strayed too far sideways: the drag waits until the pointer comes back.
    if (x < w - 3 * s - 2 || x > w + 2 * s)
        return;
    if (y < r + 2)
        y = r + 2;
    if (y > h - r - 2)
        y = h - r - 2;
    int32_t count = line_count(list);
    thumb_geometry t =
        scroll_thumb_geometry(0, 0, w, h, s, r, list->top_line, count, list->rows);
    int32_t span = t.track_length - t.length;
    if (span < 1)
        span = 1;
    scroll_to(list, (int32_t)((int64_t)(count - list->rows) * (y - list->drag_y) / span) +
                        list->drag_top_line);
}
