// What the focusable objects do with keys and clicks: the edit field's loop and its
// keys, the button and check box loops, focus changes, clicks, the pressed look of a
// button and the system caret.
#include <string.h>

#include "accessible.h"
#include "events.h"
#include "scale.h"
#include "termw32.h"

int window_focused;
int caret_height;
int caret_shown;

namespace {

int caret_wanted;
int32_t caret_x, caret_y, caret_wanted_height;

}  // namespace

namespace {

// The field's editing state as the steps see it, and back into the field.
edit_text text_of(const object *f)
{
    edit_text t = {};
    t.length = f->length;
    t.text_length = f->text_length;
    t.buffer = f->buffer;
    t.cursor_col = f->cursor_col;
    t.insert_mode = f->insert_mode;
    t.changed = f->changed;
    return t;
}

void store_text(object *f, const edit_text *t)
{
    f->text_length = t->text_length;
    f->cursor_col = t->cursor_col;
    f->insert_mode = t->insert_mode;
    f->changed = t->changed;
}

}  // namespace

bool edit_key(object *f, int32_t code)
{
    edit_text t = text_of(f);
    if (code == KEY_CONTROL_C)
        copy_field(&t);
    else if (code == KEY_CONTROL_V)
        paste_field(&t);
    else if (!edit_step(&t, code))
        return false;
    store_text(f, &t);
    return true;
}

int32_t edit_loop(object *field)
{
    field->changed = 0;
    for (;;) {
        request_caret_update(field);
        int32_t c = next_input();
        EnterCriticalSection(&screen_lock);
        if (!edit_key(field, c)) {
            LeaveCriticalSection(&screen_lock);
            return c;
        }
        update_scroll_x(field);
        LeaveCriticalSection(&screen_lock);
        // Caret moves alone go on; the first change ends the loop.
        if (field->changed) {
            mark_object_dirty(field);
            notify_object(EVENT_OBJECT_VALUECHANGE, field);
            return IN_EDIT_CHANGED;
        }
    }
}

int32_t button_loop(object *)
{
    int32_t c = next_input();
    return c == KEY_ENTER ? IN_BUTTON_PRESSED : c;
}

int32_t checkbox_loop(object *box)
{
    int32_t c = next_input();
    if (c != KEY_SPACE)
        return c;
    store_shown(&box->checked, !box->checked);
    mark_object_dirty(box);
    notify_object(EVENT_OBJECT_STATECHANGE, box);
    return IN_CHECK_TOGGLED;
}

namespace {

void repaint_focus_mark(object *o, const char *fault)
{
    switch (o->kind) {
    case OBJ_EDIT:
        request_caret_update(o);  // its caret is shown or removed
        break;
    case OBJ_CHECKBOX:
    case OBJ_LIST:
    case OBJ_BUTTON:
        mark_object_dirty(o);  // its focus mark is drawn or removed
        break;
    default:
        win_fatal_error(fault);
    }
}

}  // namespace

void transfer_focus(object *old_focus, object *new_focus)
{
    if (old_focus == new_focus)
        return;
    if (old_focus)
        repaint_focus_mark(old_focus, "transfer_focus 1");
    if (new_focus)
        repaint_focus_mark(new_focus, "transfer_focus 2");
}

int32_t execute_object_click(object *obj, int32_t x, int32_t y)
{
    switch (obj->kind) {
    case OBJ_EDIT:
        set_clicked_edit_col(obj, x, y);
        return 0;
    case OBJ_CHECKBOX:
        store_shown(&obj->checked, !obj->checked);
        mark_object_dirty(obj);
        notify_object(EVENT_OBJECT_STATECHANGE, obj);
        return 0;
    case OBJ_BUTTON:
        return 0;  // get_event presses it
    case OBJ_LIST:
        return list_click(obj, x, y);
    }
    win_fatal_error("execute_object_click");
}

void set_clicked_edit_col(object *field, int32_t x, int32_t)
{
    char image[EDIT_LENGTH_MAX];
    edit_display_image(field, image);
    oem_to_ansi(image, image, field->text_length);

    EnterCriticalSection(&screen_lock);
    HDC dc = GetDC(main_window);
    char face[FONT_FACE_MAX + 1];
    font_face_name(field->font.face, face);
    HFONT font = create_font(face, field->font.height, field->font.style);
    HGDIOBJ old = SelectObject(dc, font);
    // The text starts 4 pixels inside the field. A click on the left half of a
    // character puts the caret before it, on the right half after it. The characters
    // are measured in the window's pixels, and so is the click.
    int32_t col = field->scroll_x, left = scaled(4), at = scaled(x);
    while (col < field->text_length) {
        SIZE s = {0, 0};
        GetTextExtentPoint32A(dc, image + col, 1, &s);
        int32_t right = left + s.cx;
        if (at <= (left + right) / 2)
            break;
        col++;
        left = right;
    }
    field->cursor_col = col;
    update_scroll_x(field);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(main_window, dc);
    LeaveCriticalSection(&screen_lock);
    request_caret_update(field);
}

void press_button(object *button)
{
    store_shown(&button->pressed, 1);
    mark_object_dirty(button);
    flush_repaints();
    // The pressed look is on the screen before anything else happens. A minimised
    // window gets no paint pass and shows nothing to wait for; the wait sleeps until a
    // pass has ended or the window has been minimised.
    while (!painted && !IsIconic(main_window))
        WaitForSingleObject(paint_signal, INFINITE);
    wait_buttons_up();
}

void wait_buttons_up(void)
{
    for (;;) {
        EnterCriticalSection(&input_lock);
        bool down = input_state.left || input_state.right;
        LeaveCriticalSection(&input_lock);
        if (!down)
            return;
        wait_for_wakeup(WAIT_MOUSE, 0);
    }
}

void release_buttons(void)
{
    screen *s = screen_top;
    if (!s)
        return;
    bool any = false;
    object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next)
        if (o->kind == OBJ_BUTTON && o->pressed)
            any = true;
    if (!any)
        return;
    wait_buttons_up();
    o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next) {
        if (o->kind == OBJ_BUTTON && o->pressed) {
            store_shown(&o->pressed, 0);
            mark_object_dirty(o);
        }
    }
    flush_repaints();
}

void set_caret(int32_t x, int32_t y, int32_t height)
{
    caret_x = x;
    caret_y = y;
    caret_wanted_height = height;
    caret_wanted = 1;
    sync_caret();
}

void sync_caret(void)
{
    if (!window_focused || !caret_wanted)
        return;
    // Made lazily, and made again only when its height changes.
    if (caret_wanted_height != caret_height) {
        CreateCaret(main_window, nullptr, scaled(2 * GetSystemMetrics(SM_CXBORDER)),
                    caret_wanted_height);
        caret_height = caret_wanted_height;
        caret_shown = 0;
    }
    SetCaretPos(caret_x, caret_y);
    if (!caret_shown) {
        ShowCaret(main_window);
        caret_shown = 1;
    }
}

void hide_caret(void)
{
    caret_wanted = 0;
    if (caret_shown) {
        HideCaret(main_window);
        caret_shown = 0;
    }
}
