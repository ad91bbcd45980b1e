// The key queue, the application thread's waits, raw input with the busy pointer, and
// get_event, which turns keys and mouse actions into the application's events.
#include <ctype.h>

#include "accessible.h"
#include "events.h"
#include "termw32.h"

int32_t last_wheel;
int32_t repeat_count;

namespace {

// The key queue: empty when the indexes are equal, full one slot before that.
int32_t key_slots[KEY_QUEUE_SLOTS];
volatile LONG key_write, key_read;
int32_t key_wakes_posted, key_wakes_acked;  // under key_lock

// Application thread only.
bool last_buttons_down;
int32_t last_mouse_x = -1, last_mouse_y = -1;
uint32_t presses_taken;           // of input_state.presses, those reported or forgotten
uint32_t presses_seen;            // those counted at the last look while the application
                                  // waited for input
int32_t press_x = -1, press_y = -1;  // where the press last reported fell
int busy;
HCURSOR class_cursor = (HCURSOR)(intptr_t)-1;  // no pointer: the first setting happens
bool revealed;

// Repeat deadlines longer than this are taken as already passed (a wrapped difference).
const uint32_t REPEAT_LIMIT_MS = 86400;

// What next_input looks at, read in one go under input_lock.
struct mouse_look {
    bool left, right;
    int32_t x, y;
    uint32_t presses;
    int32_t press_x, press_y;
    bool press_left;
};

mouse_look read_mouse(void)
{
    EnterCriticalSection(&input_lock);
    mouse_look m = {input_state.left != 0, input_state.right != 0, input_state.pointer_x,
                    input_state.pointer_y, input_state.presses, input_state.press_x,
                    input_state.press_y, input_state.press_left != 0};
    LeaveCriticalSection(&input_lock);
    return m;
}

int32_t returning(int32_t code)
{
    set_busy(1);
    return code;
}

int32_t press_at(int32_t x, int32_t y, bool left)
{
    press_x = x;
    press_y = y;
    last_buttons_down = true;
    return left ? IN_LEFT_PRESS : IN_OTHER_PRESS;
}

// The first look at the mouse of one round of next_input; 0 when nothing is to report.
int32_t look_at_mouse(const mouse_look &m, bool down)
{
    // A press that the window thread counted and that was not reported yet: its
    // button may already be up again (a tap), and it is reported all the same, after
    // the release of the press before it.
    bool counted = m.presses != presses_taken;
    bool held = down && last_buttons_down && !counted;
    if (m.x != last_mouse_x || m.y != last_mouse_y) {
        last_mouse_x = m.x;
        last_mouse_y = m.y;
        if (held)
            return IN_DRAG;
    }
    if (counted) {
        if (last_buttons_down) {
            last_buttons_down = false;
            return IN_RELEASE;
        }
        // Presses counted together (a double click) are taken one by one, each with
        // the point and button of the last.
        presses_taken++;
        return press_at(m.press_x, m.press_y, m.press_left);
    }
    // A button that came down outside the window and was brought in held.
    if (down && !last_buttons_down)
        return press_at(m.x, m.y, m.left);
    if (last_buttons_down && !down) {
        last_buttons_down = false;
        return IN_RELEASE;
    }
    EnterCriticalSection(&input_lock);
    int32_t notches = input_state.wheel_notches;
    input_state.wheel_notches = 0;
    bool resized = input_state.resized != 0;
    if (notches == 0 && resized)
        input_state.resized = 0;
    LeaveCriticalSection(&input_lock);
    if (notches != 0) {
        last_wheel = notches;
        last_buttons_down = down;
        return IN_WHEEL;
    }
    if (resized) {
        last_buttons_down = down;
        return IN_RESIZED;
    }
    return 0;
}

// Clicks made and let go while the application was busy, outside get_event, are not
// reported: buttons are looked at when it waits. Of the presses counted meanwhile only
// one whose button is still held remains to be reported. Presses counted while it
// waited (taps that came together, one of them reported so far) all remain.
void forget_busy_clicks(void)
{
    mouse_look m = read_mouse();
    uint32_t waited = presses_seen - presses_taken;
    bool held = (m.left || m.right) && m.presses != presses_seen;
    presses_taken = m.presses - waited - (held ? 1 : 0);
}

}  // namespace

void queue_key(int32_t code)
{
    bool wake = false;
    EnterCriticalSection(&key_lock);
    LONG next = (key_write + 1) % KEY_QUEUE_SLOTS;
    if (next == key_read) {
        LeaveCriticalSection(&key_lock);
        return;  // full: the code is dropped
    }
    key_slots[key_write] = code;
    InterlockedExchange(&key_write, next);
    if (key_wakes_acked == key_wakes_posted) {
        key_wakes_posted++;
        wake = true;
    }
    LeaveCriticalSection(&key_lock);
    if (wake)
        post_thread_retrying(app_thread_id, WAKE_KEY);
}

bool key_pending(void)
{
    return key_read != key_write;
}

int32_t take_key(void)
{
    while (!key_pending())
        wait_for_wakeup(WAIT_KEY, 0);
    EnterCriticalSection(&key_lock);
    int32_t code = key_slots[key_read];
    InterlockedExchange(&key_read, (key_read + 1) % KEY_QUEUE_SLOTS);
    LeaveCriticalSection(&key_lock);
    return code;
}

void wait_for_wakeup(int32_t mask, uint32_t timeout)
{
    if (!main_window) {
        Sleep(0);
        return;
    }
    UINT_PTR timer = 0;
    if (mask & WAIT_TIMER) {
        timer = SetTimer(nullptr, 0, timeout, nullptr);
        if (!timer) {
            Sleep(0);
            return;
        }
    }
    // A wake that an earlier wait took without acknowledging still counts.
    int32_t seen = 0;
    if (GetCurrentThreadId() == app_thread_id) {
        EnterCriticalSection(&key_lock);
        if (key_wakes_posted != key_wakes_acked)
            seen |= WAIT_KEY;
        LeaveCriticalSection(&key_lock);
        if (mouse_wakes_posted != mouse_wakes_acked)
            seen |= WAIT_MOUSE;
    }
    MSG msg;
    for (;;) {
        if ((seen & mask) && !PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE))
            break;
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (timer)
                KillTimer(nullptr, timer);
            Sleep(0);
            return;
        }
        if (msg.hwnd == nullptr && msg.message == WAKE_KEY) {
            seen |= WAIT_KEY;
            continue;
        }
        if (msg.hwnd == nullptr && msg.message == WAKE_MOUSE) {
            seen |= WAIT_MOUSE;
            continue;
        }
        if (msg.hwnd == nullptr && msg.message == WAKE_SOCKET) {
            seen |= WAIT_SOCKET;
            continue;
        }
        if (timer && msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer)
            seen |= WAIT_TIMER;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (timer)
        KillTimer(nullptr, timer);
    // Acknowledged before the caller reads the state: a change made after this posts
    // a new wake, a change made before it is seen by that read. While codes remain
    // queued the key wake stays unacknowledged, so the next wait does not block.
    if (seen & mask & WAIT_KEY) {
        EnterCriticalSection(&key_lock);
        if (key_read == key_write)
            key_wakes_acked = key_wakes_posted;
        LeaveCriticalSection(&key_lock);
    }
    if (seen & mask & WAIT_MOUSE)
        mouse_wakes_acked = mouse_wakes_posted;
    if ((seen & WAIT_SOCKET) && !(mask & WAIT_SOCKET))
        post_thread_retrying(GetCurrentThreadId(), WAKE_SOCKET);
}

void set_busy(int on)
{
    busy = on;
    HCURSOR want = on ? wait_cursor : arrow_cursor;
    if (want == class_cursor)
        return;
    SetClassLongPtrA(main_window, GCLP_HCURSOR, (LONG_PTR)want);
    class_cursor = want;
    // Putting the pointer where it is makes the system show the new shape at once.
    POINT p;
    if (GetCursorPos(&p))
        SetCursorPos(p.x, p.y);
}

void reveal_window(void)
{
    if (revealed || !main_window)
        return;
    revealed = true;
    ShowWindow(main_window, app_show_command);
    SetForegroundWindow(main_window);
}

int32_t next_input(void)
{
    set_busy(0);
    flush_repaints();
    release_buttons();
    uint32_t deadline = 0;
    if (repeat_count > 0)
        deadline = GetTickCount() + (repeat_count == 1 ? 500 : 50);
    for (;;) {
        mouse_look m = read_mouse();
        presses_seen = m.presses;
        bool down = m.left || m.right;  // the middle button is not looked at
        // A repeating click ends with its button, and with any new press.
        if (!down || m.presses != presses_taken)
            repeat_count = 0;
        if (repeat_count > 0) {
            if ((int32_t)(GetTickCount() - deadline) > 0)
                return returning(press_at(m.x, m.y, m.left));
        } else {
            int32_t code = look_at_mouse(m, down);
            if (code != 0)
                return returning(code);
        }
        if (key_pending())
            return returning(take_key());
        int32_t mask = WAIT_KEY | WAIT_MOUSE;
        uint32_t timeout = 0;
        if (repeat_count > 0) {
            timeout = deadline - GetTickCount();
            if (timeout == 0 || timeout > REPEAT_LIMIT_MS)
                continue;
            mask |= WAIT_TIMER;
        }
        wait_for_wakeup(mask, timeout);
    }
}

namespace {

// The object that has the focus, moving the screen's focus on from an object that cannot
// take it. None when no object can (every focusable one hidden, say).
object *find_focus(screen *s)
{
    if (s->focusable_count == 0 || !s->focus)
        return nullptr;
    for (int32_t i = 0; i < s->object_count; i++) {
        if (takes_focus(s->focus))
            return s->focus;
        set_focus(s, s->focus->next);
    }
    return nullptr;
}

void fill(event *ev, int32_t type, int32_t id, int32_t code)
{
    ev->type = type;
    ev->id = id;
    ev->code = code;
}

bool move_focus(screen *s, object *focus, bool forward, int32_t code, event *ev)
{
    if (!focus)
        return false;
    object *o = focus;
    for (int32_t i = 0; i < s->object_count; i++) {
        o = forward ? o->next : o->prev;
        set_focus(s, o);
        if (takes_focus(o))
            break;
    }
    if (!takes_focus(o))
        return false;
    if (o->kind == OBJ_LIST)
        store_shown(&o->show_cursor, 1);
    transfer_focus(focus, o);
    fill(ev, EV_OBJECT_FOCUSED, o->id, code);
    return true;
}

bool hotkey(screen *s, object *focus, int32_t code, event *ev)
{
    if (!focus)
        return false;
    int letter = -code - 256;
    object *o = focus;
    // The focus object itself comes last.
    for (int32_t i = 0; i < s->object_count; i++) {
        o = o->next;
        if (!o->hidden && o->hotkey && toupper((unsigned char)o->hotkey) == letter) {
            // The old focus mark goes and the new one shows, as for any focus move.
            transfer_focus(focus, o);
            set_focus(s, o);
            fill(ev, EV_OBJECT_FOCUSED, o->id, code);
            return true;
        }
    }
    return false;
}

struct hit {
    object *obj;
    int32_t x, y;  // relative to the object's top left corner
};

// The object at x, y in window client coordinates.
hit hit_test(screen *s, int32_t x, int32_t y)
{
    int32_t px = x - s->origin_x;
    int32_t py = y - s->origin_y;
    object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next) {
        if (o->kind == OBJ_TEXT || o->hidden)
            continue;
        if (px >= o->x && px < o->x + o->x_size && py >= o->y && py < o->y + o->y_size)
            return {o, px - o->x, py - o->y};
    }
    return {nullptr, 0, 0};
}

// The point relative to a bitmap area's image, when it lies inside the image.
bool inside_image(const hit &h, int32_t *x, int32_t *y)
{
    *x = h.x - h.obj->image_x;
    *y = h.y - h.obj->image_y;
    return *x >= 0 && *x < h.obj->image_x_size && *y >= 0 && *y < h.obj->image_y_size;
}

bool bitmap_event(const hit &h, int32_t type, int32_t code, event *ev)
{
    int32_t x, y;
    if (!inside_image(h, &x, &y))
        return false;
    fill(ev, type, h.obj->id, code);
    ev->x = x;
    ev->y = y;
    // The pointer keeps its normal shape while the application draws in answer.
    set_busy(0);
    return true;
}

hit hit_at_pointer(screen *s)
{
    EnterCriticalSection(&input_lock);
    int32_t x = input_state.pointer_x, y = input_state.pointer_y;
    LeaveCriticalSection(&input_lock);
    return hit_test(s, x, y);
}

bool click(screen *s, int32_t code, event *ev)
{
    // Where the press fell: for a tap the pointer may have moved on since.
    hit h = hit_test(s, press_x, press_y);
    // A held click on a list's scroll bar comes back while it repeats. Over anything
    // but that list it stops, rather than pressing, toggling or choosing whatever the
    // pointer has come to with the button that went down elsewhere.
    if (repeat_count > 0 && h.obj != s->pressed_object) {
        repeat_count = 0;
        return false;
    }
    s->pressed_object = h.obj;
    if (!h.obj)
        return false;
    object *o = h.obj;
    if (o->kind == OBJ_BITMAP)
        return bitmap_event(h, EV_BITMAP_DOWN, code == IN_LEFT_PRESS ? 1 : 2, ev);
    transfer_focus(s->focus, o);
    set_focus(s, o);
    int32_t result = execute_object_click(o, h.x, h.y);
    switch (o->kind) {
    case OBJ_CHECKBOX:
        fill(ev, EV_CHECK_TOGGLED, o->id, o->checked);
        break;
    case OBJ_LIST:
        if (result == IN_LIST_SELECTED)
            fill(ev, EV_LIST_SELECTED, o->id, 0);
        else if (result == IN_LIST_DESELECTED)
            fill(ev, EV_LIST_DESELECTED, o->id, 0);
        else
            fill(ev, EV_OBJECT_FOCUSED, o->id, 0);
        break;
    case OBJ_BUTTON:
        press_button(o);
        fill(ev, EV_BUTTON_PRESSED, o->id, 0);
        break;
    default:
        fill(ev, EV_OBJECT_FOCUSED, o->id, 0);
        break;
    }
    return true;
}

bool drag_or_release(screen *s, int32_t code, event *ev)
{
    object *pressed = s->pressed_object;
    if (pressed && pressed->kind == OBJ_LIST) {
        if (code == IN_DRAG) {
            EnterCriticalSection(&input_lock);
            int32_t px = input_state.pointer_x - (s->origin_x + pressed->x);
            int32_t py = input_state.pointer_y - (s->origin_y + pressed->y);
            LeaveCriticalSection(&input_lock);
            drag_thumb(pressed, px, py);
        } else {
            pressed->drag_y = 0;
        }
        return false;
    }
    // The area under the pointer gets the event, whichever area the press fell on.
    hit h = hit_at_pointer(s);
    if (!h.obj || h.obj->kind != OBJ_BITMAP)
        return false;
    return bitmap_event(h, code == IN_DRAG ? EV_BITMAP_DRAG : EV_BITMAP_UP, 0, ev);
}

// The action that an assistive program asked for on an object of this screen: the
// focus moves to it and it is pressed or toggled, with the event of a click.
bool default_action(screen *s, object *focus, event *ev)
{
    EnterCriticalSection(&key_lock);
    object *o = default_action_screen == s ? default_action_object : nullptr;
    default_action_object = nullptr;
    LeaveCriticalSection(&key_lock);
    if (!o || o->hidden || (o->kind != OBJ_BUTTON && o->kind != OBJ_CHECKBOX))
        return false;
    transfer_focus(focus, o);
    set_focus(s, o);
    if (o->kind == OBJ_BUTTON) {
        press_button(o);
        fill(ev, EV_BUTTON_PRESSED, o->id, 0);
    } else {
        execute_object_click(o, 0, 0);
        fill(ev, EV_CHECK_TOGGLED, o->id, o->checked);
    }
    return true;
}

int32_t object_loop(object *focus)
{
    switch (focus->kind) {
    case OBJ_EDIT:
        return edit_loop(focus);
    case OBJ_CHECKBOX:
        return checkbox_loop(focus);
    case OBJ_BUTTON:
        return button_loop(focus);
    case OBJ_LIST:
        return list_loop(focus);
    }
    win_fatal_error("intern error 1");
}

// Acts on one code; false when the code is ignored and get_event waits on.
bool act(screen *s, object *focus, int32_t code, event *ev)
{
    if (code >= KEY_ALT_Z && code <= KEY_ALT_A)
        return hotkey(s, focus, code, ev);
    switch (code) {
    case KEY_TAB:
    case KEY_ENTER:
    case KEY_CONTROL_TAB:
    case KEY_DOWN:
    case KEY_RIGHT:
        return move_focus(s, focus, true, code, ev);
    case KEY_SHIFT_TAB:
    case KEY_UP:
    case KEY_LEFT:
        return move_focus(s, focus, false, code, ev);
    case KEY_ESCAPE:
        fill(ev, EV_COMMAND, 0, CMD_CANCEL);
        return true;
    case KEY_CONTROL_ENTER:
        fill(ev, EV_COMMAND, 0, CMD_CONTROL_ENTER);
        return true;
    case KEY_F11:
    case KEY_F12:
        fill(ev, EV_COMMAND, 0, -22 - code);
        return true;
    case IN_LEFT_PRESS:
    case IN_OTHER_PRESS:
        return click(s, code, ev);
    case IN_DRAG:
    case IN_RELEASE:
        return drag_or_release(s, code, ev);
    case IN_WHEEL:
        fill(ev, EV_WHEEL, 0, 0);
        ev->y = last_wheel;
        return true;
    case IN_DEFAULT_ACTION:
        return default_action(s, focus, ev);
    case IN_RESIZED:
        fill(ev, EV_WINDOW_RESIZED, 0, 0);
        EnterCriticalSection(&input_lock);
        ev->x = input_state.window_left;
        ev->y = input_state.window_top;
        ev->x_size = input_state.window_width;
        ev->y_size = input_state.window_height;
        LeaveCriticalSection(&input_lock);
        return true;
    }
    if (code <= KEY_F1 && code >= KEY_F10) {
        fill(ev, EV_COMMAND, 0, 42 - code);
        return true;
    }
    if (!focus)
        return false;
    switch (code) {
    case IN_EDIT_CHANGED:
        fill(ev, EV_EDIT_CHANGED, focus->id, 0);
        return true;
    case IN_CHECK_TOGGLED:
        fill(ev, EV_CHECK_TOGGLED, focus->id, focus->checked);
        return true;
    case IN_LIST_SELECTED:
        fill(ev, EV_LIST_SELECTED, focus->id, 0);
        return true;
    case IN_LIST_DESELECTED:
        fill(ev, EV_LIST_DESELECTED, focus->id, 0);
        return true;
    case IN_BUTTON_PRESSED:
        press_button(focus);
        fill(ev, EV_BUTTON_PRESSED, focus->id, 0);
        return true;
    }
    return false;
}

}  // namespace

void get_event(event *ev)
{
    *ev = event{};
    current_call = "get_event()";
    require_screen();
    reveal_window();
    flush_repaints();
    forget_busy_clicks();
    screen *s = screen_top;
    object *focus = find_focus(s);
    for (;;) {
        int32_t code = focus ? object_loop(focus) : next_input();
        if (act(s, focus, code, ev))
            return;
    }
}

void focus_object(int32_t id)
{
    current_call = "focus_object()";
    require_screen();
    object *o = find_object(id);
    if (!takes_focus(o))
        win_fatal_format("object id %d cannot take the focus", id);
    if (o->kind == OBJ_EDIT) {
        EnterCriticalSection(&screen_lock);
        o->cursor_col = o->text_length;
        update_scroll_x(o);
        LeaveCriticalSection(&screen_lock);
    }
    if (o->kind == OBJ_LIST)
        store_shown(&o->show_cursor, 1);
    screen *s = screen_top;
    transfer_focus(s->focus, o);
    set_focus(s, o);
}

void drop_typed_keys(void)
{
    current_call = "drop_typed_keys()";
    // The wake that announced the dropped codes may still be on its way; the next wait
    // takes it, finds the queue empty and waits on.
    EnterCriticalSection(&key_lock);
    InterlockedExchange(&key_read, key_write);
    LeaveCriticalSection(&key_lock);
}
