// The application thread's time: what piles up while it is busy, what a clicked button
// shows while it acts, and that it sleeps while it waits.
#ifdef WINLAYER_PROBE
#include <stdio.h>
#include <string.h>

#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"
#endif

namespace {

enum {
    FIELD = 200,
    BUTTON = 400,
    BURST_KEYS = 300,
    BURST_TAKEN = 255,  // what the key queue holds
    // The button of the press scenario; its top left pixel is white when it is up
    // and black when it is drawn pressed.
    BUTTON_X = 300,
    BUTTON_Y = 200,
};

#ifdef WINLAYER_PROBE
const COLORREF black = RGB(0, 0, 0);
const COLORREF white = RGB(255, 255, 255);

// --- Keys dropped while busy ------------------------------------------------------

// Reports every event until the driver's marker.
void report_events_until_marker(void)
{
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == STEP_MARKER_COMMAND)
            return;
        probe_report_event(&ev);
    }
}

// Keys typed while the application is busy, then dropped by it before it waits again:
// only what is typed afterwards reaches the field.
volatile LONG drop_stage;  // 1 the application is busy, 2 keys typed, 3 they are dropped

bool stage_reached(void *stage)
{
    return drop_stage >= (LONG)(intptr_t)stage;
}

void type_around_the_drop(void *)
{
    probe_tap(VK_F12);  // lets the application go from its first wait
    if (!probe_wait_until(stage_reached, (void *)1, 10000))
        return;
    probe_text("abc");
    probe_drain_input();
    InterlockedExchange(&drop_stage, 2);
    if (!probe_wait_until(stage_reached, (void *)3, 10000))
        return;
    probe_text("x");
    probe_tap(VK_F12);
}

PROBE_SCENARIO(drop_keys)
{
    open_test_window("busy");
    create_edit(20, 60, 700, 32, 20, FIELD);
    probe_drive(type_around_the_drop, nullptr);
    // The window shows at the first wait, which the driver's marker ends; then the
    // application works while the user types, and drops what was typed before it asks
    // for the next event.
    event first;
    get_event(&first);
    probe_report_event(&first);
    InterlockedExchange(&drop_stage, 1);
    if (!probe_wait_until(stage_reached, (void *)2, 10000))
        probe_report("nothing typed while busy");
    drop_typed_keys();
    InterlockedExchange(&drop_stage, 3);
    report_events_until_marker();
    probe_report_field(FIELD);
}
#else
TEST(Busy, KeysDroppedWhileBusyNeverReachTheField)
{
    // The marker that ends the first wait, then only the key typed after the drop.
    expect_run("drop_keys", {"EV_COMMAND code=112", "EV_EDIT_CHANGED id=200", "field [x] caret 1"});
}
#endif

// --- A burst of keys while busy ----------------------------------------------------

// 300 letters and digits in an order that does not repeat within a few dozen keys, so
// that a lost or reordered stretch shows in the field's text; the same on both sides.
char burst[BURST_KEYS + 1];
// The driver's report of what it sent, and the field holding what the queue held.
char burst_sent[sizeof "sent " + BURST_KEYS];
char burst_field[sizeof "field [] caret 255" + BURST_TAKEN];

void make_burst(void)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    uint32_t r = 12345;
    for (int i = 0; i < BURST_KEYS; i++) {
        r = r * 1103515245u + 12345u;
        burst[i] = alphabet[(r >> 16) % (sizeof alphabet - 1)];
    }
    snprintf(burst_sent, sizeof burst_sent, "sent %s", burst);
    snprintf(burst_field, sizeof burst_field, "field [%.*s] caret %d", BURST_TAKEN, burst,
             BURST_TAKEN);
}

#ifdef WINLAYER_PROBE
void send_burst(void)
{
    probe_report("%s", burst_sent);
    probe_burst(burst);
}

void burst_while_busy(void) { probe_while_busy(send_burst); }

void report_field(void)
{
    probe_report_field(FIELD);
}
#endif

// One change per key taken, then the field holds what the queue held.
constexpr probe_step burst_steps[] = {
    user_step("start", nullptr, expect("field [] caret 0")),
    user_step("300 keys while busy", PROBE_ONLY(burst_while_busy),
              expect(burst_sent, "255 x EV_EDIT_CHANGED id=200", burst_field)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(key_burst)
{
    make_burst();
    open_test_window("busy");
    create_edit(20, 60, 700, 32, BURST_KEYS, FIELD);
    run_steps(burst_steps, report_field);
}
#else
TEST(Busy, ThreeHundredKeysWhileBusyDeliverTheFirst255InOrder)
{
    make_burst();
    expect_steps("key_burst", burst_steps);
}
#endif

// --- A clicked button --------------------------------------------------------------

#ifdef WINLAYER_PROBE
// The press scenario's shared state.
volatile LONG released;        // the driver let the mouse button go
volatile LONG event_returned;  // get_event has given EV_BUTTON_PRESSED
volatile LONG acting;          // the application acts on the button, outside get_event
HANDLE acted;                  // the driver has looked at the button meanwhile

bool button_looks(void *color)
{
    return probe_pixel(BUTTON_X, BUTTON_Y) == (COLORREF)(uintptr_t)color;
}

bool application_acting(void *)
{
    return acting != 0;
}

const char *pointer_shape(void)
{
    HCURSOR c = (HCURSOR)GetClassLongPtrA(main_window, GCLP_HCURSOR);
    return c == wait_cursor ? "hourglass" : c == arrow_cursor ? "arrow" : "other";
}

void press_and_hold(void *)
{
    probe_mouse_move(BUTTON_X + 75, BUTTON_Y + 20);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
    bool drawn = probe_wait_until(button_looks, (void *)(uintptr_t)black, 5000);
    probe_report("drawn pressed while held: %s", drawn ? "yes" : "no");
    // A person holding the button a moment longer: no event may come meanwhile.
    Sleep(300);
    probe_report("event while held: %s", event_returned ? "yes" : "no");
    InterlockedExchange(&released, 1);
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
    if (!probe_wait_until(application_acting, nullptr, 5000)) {
        probe_report("no button event");
        ExitProcess(4);
    }
    probe_report("while the application acts: drawn %s, pointer %s",
                 button_looks((void *)(uintptr_t)black) ? "pressed" : "up", pointer_shape());
    SetEvent(acted);
    bool up = probe_wait_until(button_looks, (void *)(uintptr_t)white, 5000);
    probe_report("at the next get_event: drawn %s, pointer %s", up ? "up" : "pressed",
                 pointer_shape());
    probe_tap(VK_F12);
}

// A button clicked and held: reports whether the event came only after the pressed
// look and the release, and how the button looks while the application acts.
PROBE_SCENARIO(button_press)
{
    acted = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    open_test_window("busy");
    create_button(BUTTON_X, BUTTON_Y, 150, 40, "Press", BUTTON);
    probe_drive(press_and_hold, nullptr);
    for (;;) {
        event ev;
        get_event(&ev);
        probe_report_event(&ev);
        if (ev.type != EV_BUTTON_PRESSED)
            continue;
        InterlockedExchange(&event_returned, 1);
        int32_t x, y;
        bool left;
        probe_input_state(&x, &y, &left);
        probe_report("at the event: released %s, mouse button %s, drawn %s",
                     released ? "yes" : "no", left ? "down" : "up",
                     probe_pixel(BUTTON_X, BUTTON_Y) == black ? "pressed" : "up");
        break;
    }
    // The application acts on the button, busy, until the driver has looked.
    InterlockedExchange(&acting, 1);
    WaitForSingleObject(acted, 10000);
    report_events_until_marker();
}

#else
TEST(Busy, AClickedButtonIsReportedOnlyWhenUpAndStaysPressedWhileTheApplicationActs)
{
    expect_run("button_press", {
        "drawn pressed while held: yes",
        "event while held: no",
        "EV_BUTTON_PRESSED id=400",
        "at the event: released yes, mouse button up, drawn pressed",
        "while the application acts: drawn pressed, pointer hourglass",
        "at the next get_event: drawn up, pointer arrow",
    });
}
#endif

// --- The wait ----------------------------------------------------------------------

#ifdef WINLAYER_PROBE
// The idle scenario's shared state.
volatile LONG waiting;  // the application is about to block in get_event

bool application_waiting(void *)
{
    return waiting != 0;
}

void end_wait_after_a_second(void *)
{
    if (!probe_wait_until(application_waiting, nullptr, 5000))
        return;
    // The wait being measured: the application blocks this long in get_event.
    Sleep(1000);
    probe_tap(VK_F12);
}

int64_t thread_cpu_100ns(void)
{
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user))
        return -1;
    ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
    ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
    return (int64_t)(k.QuadPart + u.QuadPart);
}

// The application thread blocks in get_event for a second; reports its processor time
// over that second, and over 200 ms of spinning to show that the clock counts.
PROBE_SCENARIO(idle_wait)
{
    open_test_window("busy");
    create_edit(20, 60, 300, 32, 8, FIELD);
    probe_drive(end_wait_after_a_second, nullptr);
    int64_t cpu = thread_cpu_100ns();
    DWORD start = GetTickCount();
    InterlockedExchange(&waiting, 1);
    event ev;
    get_event(&ev);
    DWORD wall = GetTickCount() - start;
    int64_t used = thread_cpu_100ns() - cpu;
    probe_report_event(&ev);
    probe_report("waited %lu ms, processor %lld ms", (unsigned long)wall,
                 (long long)(used / 10000));
    cpu = thread_cpu_100ns();
    start = GetTickCount();
    while (GetTickCount() - start < 200) {
    }
    probe_report("spun 200 ms, processor %lld ms", (long long)((thread_cpu_100ns() - cpu) / 10000));
}
#else
TEST(Busy, TheApplicationThreadSleepsWhileItWaits)
{
    int status = 0;
    std::vector<std::string> report = run_probe("idle_wait", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], "EV_COMMAND code=112");
    unsigned long wall = 0;
    long long waiting_cpu = -1, spinning_cpu = -1;
    ASSERT_EQ(sscanf(report[1].c_str(), "waited %lu ms, processor %lld ms", &wall, &waiting_cpu),
              2)
        << report[1];
    ASSERT_EQ(sscanf(report[2].c_str(), "spun 200 ms, processor %lld ms", &spinning_cpu), 1)
        << report[2];
    // A property, not a benchmark: a second of waiting costs a small fraction of what a
    // fifth of a second of spinning does.
    EXPECT_GE(wall, 950u);
    EXPECT_GE(spinning_cpu, 100);
    EXPECT_LE(waiting_cpu, 50);
    EXPECT_EQ(report[3], "done");
}
#endif

}  // namespace
