// The step scripts of the object scenarios: the marker protocol between the driver and
// the application thread, pixels polled until painted, and a held mouse button.
#include "probe_script.h"

#include "termw32.h"
#include "winlayer.h"

namespace {

// Runs a list of steps on two threads in lockstep. The driver thread plays the user and taps F12
// after each step; the application thread in run_script handles events until that key arrives as
// the marker command, then reports, checks and opens the next step. The counter steps_done is the
// handshake: the application thread advances it and the driver waits on it.
enum {
    MARKER_TIMEOUT_MS = 10000,
    PIXEL_TIMEOUT_MS = 2000,
};

const script_step *script;
int script_length;
volatile LONG steps_done;  // markers the application thread has handled

bool marker_seen(void *target)
{
    // The pointer carries a plain number, the count of markers to wait for: step 0 waits for 1.
    return steps_done >= (LONG)(intptr_t)target;
}

void drive_script(void *)
{
    for (int i = 0; i < script_length; i++) {
        if (script[i].user)
            script[i].user();
        probe_tap(VK_F12);
        if (!probe_wait_until(marker_seen, (void *)(intptr_t)(i + 1), MARKER_TIMEOUT_MS)) {
            probe_report("no marker after %s", script[i].name);
            ExitProcess(4);
        }
    }
}

void open_step(int i)
{
    if (script[i].app)
        script[i].app();
    probe_report("step %s", script[i].name);
}

struct pixel_wait {
    int32_t x, y;
    COLORREF expected, seen;
};

bool pixel_is(void *p)
{
    pixel_wait *w = (pixel_wait *)p;
    // Kept even on a mismatch, so that report_pixel can print the last colour read after a
    // timeout.
    w->seen = probe_pixel(w->x, w->y);
    return w->seen == w->expected;
}

struct pointer_wait {
    int32_t x, y;
};

bool pointer_is(void *p)
{
    pointer_wait *w = (pointer_wait *)p;
    EnterCriticalSection(&input_lock);
    // Both coordinates are compared under one lock, so they belong to the same pointer position.
    bool there = input_state.pointer_x == w->x && input_state.pointer_y == w->y;
    LeaveCriticalSection(&input_lock);
    return there;
}

}  // namespace

void run_script(const script_step *steps, int count, void (*report_state)(void),
                void (*report_event)(const event *ev))
{
    script = steps;
    script_length = count;
    // Step 0 opens before the driver exists, so its app action precedes any user input.
    open_step(0);
    probe_drive(drive_script, nullptr);
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_WINDOW_RESIZED)
            continue;
        if (ev.type != EV_COMMAND || ev.code != SCRIPT_MARKER_COMMAND) {
            if (report_event)
                report_event(&ev);
            else
                probe_report_event(&ev);
            continue;
        }
        if (report_state)
            report_state();
        if (script[steps_done].check)
            script[steps_done].check();
        LONG next = steps_done + 1;
        if (next < count)
            open_step(next);
        // Published only after the next step has opened, because this releases the driver: after
        // marker 0, step 1 opens, the count becomes 1, and only then does step 1's user action
        // run.
        InterlockedExchange(&steps_done, next);
        if (next == count)
            return;
    }
}

void report_pixel(const char *name, int32_t x, int32_t y, COLORREF expected)
{
    pixel_wait w = {x, y, expected, 0};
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
    probe_move_seen(x, y);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
}

void probe_release(void)
{
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
}
