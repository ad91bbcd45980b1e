// The step tables of the probe's scenarios: markers, busy spells, draining the input
// and waiting for the application to wait again.
#include "probe_steps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

// Running out of time ends the probe only when a marker or the start of a busy spell fails to
// come; the other waits report it or return false, and the run goes on.
enum {
    MARKER_TIMEOUT_MS = 10000,
    BUSY_TIMEOUT_MS = 10000,
    SETTLE_TIMEOUT_MS = 5000,
    PIXEL_TIMEOUT_MS = 2000,
};

const probe_step *step_table;
int table_size;
// Written by the application thread alone. While step i is open it holds i, so it also serves as
// the index of the current step in run_steps.
volatile LONG steps_done;  // markers the application thread has seen
volatile LONG app_busy;    // the application thread holds still in a busy spell
HANDLE resume_event;       // lets it go on

// The target count travels in the pointer argument itself, not behind it: after step 0 the driver
// waits for 1.
bool marker_seen(void *target)
{
    return steps_done >= (LONG)(intptr_t)target;
}

bool busy_entered(void *)
{
    return app_busy != 0;
}

void drive_steps(void *)
{
    for (int i = 0; i < table_size; i++) {
        if (step_table[i].user)
            step_table[i].user();
        probe_tap(VK_F12);
        // The next step's user action must not start before this step's marker is handled, or its
        // events would be reported under the wrong step.
        if (!probe_wait_until(marker_seen, (void *)(intptr_t)(i + 1), MARKER_TIMEOUT_MS)) {
            probe_report("no marker after %s", step_table[i].name);
            ExitProcess(4);
        }
    }
}

void open_step(int i)
{
    probe_report("step %s", step_table[i].name);
    if (step_table[i].app)
        step_table[i].app();
}

// Holds the application thread until the driver lets it go.
void busy_spell(void)
{
    InterlockedExchange(&app_busy, 1);
    if (WaitForSingleObject(resume_event, BUSY_TIMEOUT_MS) != WAIT_OBJECT_0)
        probe_report("busy spell not ended");
    InterlockedExchange(&app_busy, 0);
}

bool queue_empty(void *)
{
    return !key_pending();
}

int32_t parked_x = 1;

// x comes in the pointer value and y is fixed at 1, the row where probe_drain_input parks the
// pointer.
bool pointer_at(void *p)
{
    int32_t x, y;
    bool left;
    probe_input_state(&x, &y, &left);
    return x == (int32_t)(intptr_t)p && y == 1;
}

bool pass_done(void *)
{
    return painted != 0;
}

bool window_idle(void *)
{
    return !key_pending() &&
           (HCURSOR)GetClassLongPtrA(main_window, GCLP_HCURSOR) == arrow_cursor;
}

// `seen` keeps the last colour read, so report_pixel can print it even when the wait ran out.
struct pixel_wait {
    int32_t x, y;
    COLORREF expected, seen;
};

bool pixel_is(void *p)
{
    pixel_wait *w = (pixel_wait *)p;
    w->seen = probe_pixel(w->x, w->y);
    return w->seen == w->expected;
}

struct pointer_wait {
    int32_t x, y;
};

// Both coordinates are read under one lock, so they cannot come from two different moves.
bool pointer_is(void *p)
{
    pointer_wait *w = (pointer_wait *)p;
    EnterCriticalSection(&input_lock);
    bool there = input_state.pointer_x == w->x && input_state.pointer_y == w->y;
    LeaveCriticalSection(&input_lock);
    return there;
}

}  // namespace

void open_test_window(const char *title, int32_t font_height)
{
    set_font("Tahoma", font_height);
    int32_t w, h;
    get_display_size(&w, &h);
    create_screen((w - 750) / 2, (h - 550) / 2, 750, 550, title);
}

// Needs at least one step, because step 0 opens before any event is read. The table is kept by
// pointer and must outlive the run. steps_done is not reset here, so the count starts at 0 only
// for the first table in a process.
void run_steps(const probe_step *steps, int count, void (*after_step)(void),
               void (*report_event)(const event *ev))
{
    step_table = steps;
    table_size = count;
    // Auto-reset and initially unset: one SetEvent ends one busy spell, and a signal that comes
    // before the wait is kept. It must exist before the driver starts.
    resume_event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    open_step(0);
    probe_drive(drive_steps, nullptr);
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == STEP_BUSY_COMMAND) {
            busy_spell();
            continue;
        }
        if (ev.type != EV_COMMAND || ev.code != STEP_MARKER_COMMAND) {
            if (report_event)
                report_event(&ev);
            else
                probe_report_event(&ev);
            continue;
        }
        if (after_step)
            after_step();
        // steps_done has not moved on yet, so it still names the step that is ending.
        if (steps[steps_done].check)
            steps[steps_done].check();
        LONG next = steps_done + 1;
        if (next < count)
            open_step(next);
        // Published only after the next step has opened: this releases the driver, whose user
        // action must find the application's action already done.
        InterlockedExchange(&steps_done, next);
        if (next == count)
            return;
    }
}

void probe_while_busy(void (*act)(void))
{
    probe_tap(VK_F9);
    if (!probe_wait_until(busy_entered, nullptr, BUSY_TIMEOUT_MS)) {
        probe_report("no busy spell");
        ExitProcess(4);
    }
    act();
    // Drained while the application is still held, so that all the input from act arrives during
    // the busy spell.
    probe_drain_input();
    SetEvent(resume_event);
    // A key that a full queue met would be dropped: the marker waits for room.
    if (!probe_wait_until(queue_empty, nullptr, BUSY_TIMEOUT_MS))
        probe_report("keys queued during the busy spell not taken");
}

void probe_drain_input(void)
{
    // The pointer's move alone is not enough: under Wine it may be handled before the
    // last keys of a long burst.
    if (!probe_wait_keys_taken(SETTLE_TIMEOUT_MS))
        probe_report("keys sent but not taken by the window thread");
    // A minimised window gets no mouse message.
    if (IsIconic(main_window))
        return;
    // Alternating between 1 and 2 makes each park a new position; with a fixed one, pointer_at
    // could succeed on the place left by the previous call. The first call goes to 2, the second
    // to 1.
    parked_x = parked_x == 1 ? 2 : 1;
    probe_mouse_move(parked_x, 1);
    if (!probe_wait_until(pointer_at, (void *)(intptr_t)parked_x, SETTLE_TIMEOUT_MS))
        probe_report("pointer move to %d, 1 not seen", parked_x);
}

bool probe_wait_idle(void)
{
    // Between taking a key and showing the hourglass there is a moment when the queue
    // is empty and the arrow still shows: idle must be seen on three looks in a row.
    DWORD start = GetTickCount();
    int in_a_row = 0;
    while (in_a_row < 3) {
        // The unsigned difference stays right when the tick count wraps to 0.
        if (GetTickCount() - start > SETTLE_TIMEOUT_MS)
            return false;
        in_a_row = window_idle(nullptr) ? in_a_row + 1 : 0;
        Sleep(10);
    }
    return true;
}

bool probe_wait_painted(void)
{
    return probe_wait_until(pass_done, nullptr, SETTLE_TIMEOUT_MS);
}

void probe_burst(const char *ascii)
{
    size_t n = strlen(ascii);
    // Two records for each character, press and release. The zeroed memory leaves wVk at 0, as
    // KEYEVENTF_UNICODE requires.
    INPUT *in = (INPUT *)calloc(2 * n, sizeof *in);
    if (!in)
        return;
    for (size_t i = 0; i < n; i++) {
        for (int up = 0; up < 2; up++) {
            // "ab" fills records 0 to 3 as a down, a up, b down, b up.
            INPUT &k = in[2 * i + up];
            k.type = INPUT_KEYBOARD;
            // Without the unsigned char step a byte such as 0xE9 would be sign-extended to 0xFFE9
            // where char is signed.
            k.ki.wScan = (WORD)(unsigned char)ascii[i];
            k.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
        }
    }
    probe_send_inputs(in, (UINT)(2 * n));
    free(in);
}

void probe_input_state(int32_t *x, int32_t *y, bool *left)
{
    EnterCriticalSection(&input_lock);
    *x = input_state.pointer_x;
    *y = input_state.pointer_y;
    *left = input_state.left != 0;
    LeaveCriticalSection(&input_lock);
}

void probe_report_field(int32_t id)
{
    char text[EDIT_LENGTH_MAX + 1];
    edit_get(text, sizeof text, id);
    // Sized for the worst case, in which each byte becomes four characters such as \xE9, plus the
    // final null.
    char shown[4 * EDIT_LENGTH_MAX + 1];
    size_t n = 0;
    for (const char *p = text; *p; p++) {
        unsigned char c = (unsigned char)*p;
        if (c < 32 || c >= 127)
            n += (size_t)snprintf(shown + n, sizeof shown - n, "\\x%02X", c);
        else
            shown[n++] = (char)c;
    }
    shown[n] = 0;
    probe_report("field [%s] caret %d", shown, find_object(id)->cursor_col);
}

void report_pixel(const char *name, int32_t x, int32_t y, COLORREF expected)
{
    pixel_wait w = {x, y, expected, 0};
    // The result is not checked: after a timeout the colour reported below differs from the
    // expected one and shows the failure.
    probe_wait_until(pixel_is, &w, PIXEL_TIMEOUT_MS);
    probe_report("pixel %s %02X%02X%02X", name, GetRValue(w.seen), GetGValue(w.seen),
                 GetBValue(w.seen));
}

void probe_move_seen(int32_t x, int32_t y)
{
    probe_mouse_move(x, y);
    pointer_wait w = {x, y};
    if (!probe_wait_until(pointer_is, &w, MARKER_TIMEOUT_MS))
        probe_report("pointer move to %d, %d not seen", x, y);
}

void probe_press_at(int32_t x, int32_t y)
{
    // The press waits for the move to be seen, so that the stored pointer position is already x, y
    // when the button goes down. The button stays down until probe_release.
    probe_move_seen(x, y);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
}

void probe_release(void)
{
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
}
