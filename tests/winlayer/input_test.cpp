// Input that must not be lost or stall the program, under real input: modifiers after
// the window's menu, taps and double clicks, buttons released outside the window or
// while it is minimised, a button pressed while the window is minimised, the wheel and
// the pointer, and a close request wherever the application stands.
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

// The form of every scenario but the last two: field 200, check box 300, button 400, in
// that order; each step reports the field afterwards.
#ifdef WINLAYER_PROBE
const WORD alt[] = {VK_MENU, 0};
const WORD shift[] = {VK_SHIFT, 0};

enum {
    FIELD = 200,
    BOX = 300,
    BUTTON = 400,
    // The button: its top left pixel is black while it is drawn pressed.
    BUTTON_X = 20,
    BUTTON_Y = 180,
    SPIN_WATCH_MS = 1000,
};

void build_form(void)
{
    open_test_window("input");
    create_edit(20, 60, 300, 32, 40, FIELD);
    create_checkbox(20, 120, 200, 32, "Check", BOX);
    create_button(BUTTON_X, BUTTON_Y, 150, 36, "Go", BUTTON);
}

// Whether the window thread runs the window's menu loop.
bool in_menu_mode(void *want)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(main_window, nullptr), &info);
    return ((info.flags & GUI_INMENUMODE) != 0) == (want != nullptr);
}

// Alt+Space opens the window's menu and Escape closes it, a second one leaves the
// menu's keyboard mode: the menu loop takes Alt's release. Then a word is typed.
void menu_then_typing(void)
{
    probe_chord(alt, VK_SPACE);
    if (!probe_wait_until(in_menu_mode, (void *)1, 5000))
        probe_report("the window's menu did not open");
    for (int i = 0; i < 3 && in_menu_mode((void *)1); i++) {
        probe_tap(VK_ESCAPE);
        probe_wait_until(in_menu_mode, nullptr, 500);
    }
    if (in_menu_mode((void *)1))
        probe_report("the window's menu did not end");
    // Letter keys, which Alt would turn into hotkeys.
    for (const char *p = "SYSM"; *p; p++)
        probe_tap((WORD)*p);
    probe_wait_idle();
}

// A press and its release sent together, as a touchpad tap or an automation tool
// makes them.
void tap_at(int32_t x, int32_t y)
{
    probe_mouse_move(x, y);
    Sleep(30);
    INPUT in[2] = {};
    for (int i = 0; i < 2; i++) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dwFlags = i ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    probe_send_inputs(in, 2);
}

void ten_taps(void)
{
    for (int i = 0; i < 10; i++) {
        tap_at(60, 136);
        probe_wait_idle();
    }
}

// Two taps within the system's double-click time: the second comes as soon as the
// application waits again (a click made while it is busy would not count).
void double_click(void)
{
    tap_at(60, 136);
    probe_wait_idle();
    tap_at(60, 136);
    probe_wait_idle();
}

uint32_t presses_counted(void)
{
    EnterCriticalSection(&input_lock);
    uint32_t n = input_state.presses;
    LeaveCriticalSection(&input_lock);
    return n;
}

uint32_t presses_wanted;

bool both_counted(void *)
{
    return presses_counted() == presses_wanted;
}

// Two taps that the window thread counts before the application looks, as when they
// arrive together: the application thread is held still in its wait meanwhile. Each
// is a press.
void two_taps_counted_together(void)
{
    probe_mouse_move(60, 136);
    Sleep(30);
    probe_wait_idle();
    HANDLE app = OpenThread(THREAD_SUSPEND_RESUME, FALSE, app_thread_id);
    presses_wanted = presses_counted() + 2;
    SuspendThread(app);
    INPUT in[4] = {};
    for (int i = 0; i < 4; i++) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dwFlags = i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    probe_send_inputs(in, 4);
    if (!probe_wait_until(both_counted, nullptr, 5000))
        probe_report("the window thread did not count both presses");
    ResumeThread(app);
    CloseHandle(app);
    probe_wait_idle();
}

bool button_drawn_pressed(void *)
{
    return probe_pixel(BUTTON_X, BUTTON_Y) == RGB(0, 0, 0);
}

void press_button_and_hold(void)
{
    probe_mouse_move(BUTTON_X + 75, BUTTON_Y + 18);
    Sleep(30);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
    if (!probe_wait_until(button_drawn_pressed, nullptr, 5000))
        probe_report("the button was not drawn pressed");
}

// Out of the window, above its top left corner, the button let go there, then Tab.
void release_outside(void)
{
    press_button_and_hold();
    probe_mouse_move(-120, -120);
    Sleep(50);
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
    Sleep(50);
    probe_tap(VK_TAB);
    if (!probe_wait_idle())
        probe_report("stalled after the release outside");
}

bool iconic(void *want)
{
    return (IsIconic(main_window) != 0) == (want != nullptr);
}

void minimise(void)
{
    PostMessageA(main_window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    if (!probe_wait_until(iconic, (void *)1, 5000))
        probe_report("the window was not minimised");
}

void restore(void)
{
    PostMessageA(main_window, WM_SYSCOMMAND, SC_RESTORE, 0);
    if (!probe_wait_until(iconic, nullptr, 5000))
        probe_report("the window was not restored");
    SetForegroundWindow(main_window);
    probe_settle();
}

// The button held while the window is minimised: the application goes on at once.
void minimise_while_held(void)
{
    press_button_and_hold();
    minimise();
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
    probe_report("idle while minimised: %s", probe_wait_idle() ? "yes" : "no");
    restore();
}

int64_t app_thread_cpu_100ns(void)
{
    HANDLE t = OpenThread(THREAD_QUERY_INFORMATION, FALSE, app_thread_id);
    FILETIME created, ended, kernel, user;
    int64_t used = -1;
    if (t && GetThreadTimes(t, &created, &ended, &kernel, &user)) {
        ULARGE_INTEGER k = {{kernel.dwLowDateTime, kernel.dwHighDateTime}};
        ULARGE_INTEGER u = {{user.dwLowDateTime, user.dwHighDateTime}};
        used = (int64_t)(k.QuadPart + u.QuadPart);
    }
    if (t)
        CloseHandle(t);
    return used;
}

void enter_then_minimise(void)
{
    probe_tap(VK_RETURN);
    probe_wait_keys_taken(5000);
    minimise();
}

// Enter on the focused button, typed while the application is busy, reaches it while
// the window is minimised: no paint pass comes to show the button pressed. The
// application thread's processor time over a second of that, and whether it went on
// waiting for input meanwhile.
void enter_while_minimised(void)
{
    probe_while_busy(enter_then_minimise);
    int64_t cpu = app_thread_cpu_100ns();
    DWORD start = GetTickCount();
    Sleep(SPIN_WATCH_MS);
    int64_t used = app_thread_cpu_100ns() - cpu;
    DWORD wall = GetTickCount() - start;
    probe_report("processor %lld ms of %lu ms while minimised", (long long)(used / 10000),
                 (unsigned long)wall);
    probe_report("idle while minimised: %s", probe_wait_idle() ? "yes" : "no");
    restore();
}

void report_field(void)
{
    probe_report_field(FIELD);
}

// The wheel turns go to the window under the pointer: it stands over the window,
// where no object is.
void wheel(DWORD delta)
{
    probe_mouse_move(400, 400);
    Sleep(30);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.mouseData = delta;
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    probe_send_inputs(&in, 1);
    probe_wait_idle();
}

// The wheel turned with a modifier held, or by less than a notch, gives nothing.
void wheel_with(WORD modifier)
{
    probe_mouse_move(400, 400);
    probe_key(modifier, false);
    probe_wheel(1);
    probe_key(modifier, true);
    probe_wait_idle();
}


bool pointer_outside(void *)
{
    int32_t x, y;
    bool left;
    probe_input_state(&x, &y, &left);
    return x == -1 && y == -1;
}

void pointer_out(void)
{
    probe_mouse_move(100, 300);
    Sleep(50);
    probe_mouse_move(-120, -120);
    probe_report("pointer known outside: %s",
                 probe_wait_until(pointer_outside, nullptr, 5000) ? "yes" : "no");
}

// A window of the driver thread's own, shown over the probe's and given the focus, so
// that the probe's window loses it; the driver thread handles its messages meanwhile.
HWND other_window;

void pump_driver_messages(void)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

// "none", or "made" or "made, shown" with the height it was made with when that is
// the field's text height.
const char *caret_state(void)
{
    EnterCriticalSection(&screen_lock);
    int height = caret_height, shown = caret_shown;
    LeaveCriticalSection(&screen_lock);
    if (height == 0)
        return "none";
    return shown ? "made, shown" : "made, hidden";
}

bool caret_reads(void *want)
{
    pump_driver_messages();
    return strcmp(caret_state(), (const char *)want) == 0;
}

// The window system's caret belongs to the window with the focus: it is destroyed when
// the window loses it and made again when it comes back.
void focus_elsewhere_and_back(void)
{
    probe_report("caret before: %s", caret_state());
    other_window = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 600, 10, 100,
                                   60, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(other_window);
    probe_wait_until(caret_reads, (void *)"none", 5000);
    probe_report("caret with the focus elsewhere: %s", caret_state());
    DestroyWindow(other_window);
    SetForegroundWindow(main_window);
    probe_wait_until(caret_reads, (void *)"made, shown", 5000);
    probe_report("caret with the focus back: %s", caret_state());
}

void tab_back_to_the_button(void) { probe_chord(shift, VK_TAB); }
void wheel_with_shift(void) { wheel_with(VK_SHIFT); }
void wheel_with_control(void) { wheel_with(VK_CONTROL); }
void half_a_notch(void) { wheel(WHEEL_DELTA / 2); }
void one_notch(void) { wheel(WHEEL_DELTA); }

void run_form(const probe_step *steps, int count)
{
    build_form();
    run_steps(steps, count, report_field);
}
#endif

const char empty_field[] = "field [] caret 0";
const char toggled_on[] = "EV_CHECK_TOGGLED id=300 code=1";
const char toggled_off[] = "EV_CHECK_TOGGLED id=300";
// Restoring the window reports its rectangle.
const char restored[] = "EV_WINDOW_RESIZED x=137 y=109 x_size=750 y_size=550";

// The menu took Alt's release: the letters typed next are still letters.
constexpr probe_step menu_steps[] = {
    user_step("start", nullptr, expect(empty_field)),
    user_step("typing after the window's menu", PROBE_ONLY(menu_then_typing),
              expect("4 x EV_EDIT_CHANGED id=200", "field [sysm] caret 4")),
};

// Each tap on the check box toggles it; a double click is two presses, and so are two
// taps that the window counted before the application looked.
constexpr probe_step tap_steps[] = {
    user_step("start", nullptr, expect(empty_field)),
    user_step("ten taps on the check box", PROBE_ONLY(ten_taps),
              expect(toggled_on, toggled_off, toggled_on, toggled_off, toggled_on, toggled_off,
                     toggled_on, toggled_off, toggled_on, toggled_off, empty_field)),
    user_step("a double click on the check box", PROBE_ONLY(double_click),
              expect(toggled_on, toggled_off, empty_field)),
    user_step("two taps counted together on the check box",
              PROBE_ONLY(two_taps_counted_together), expect(toggled_on, toggled_off, empty_field)),
};

// The button is reported once let go, wherever; Tab then moves on from it.
constexpr probe_step release_steps[] = {
    user_step("start", nullptr, expect(empty_field)),
    user_step("button released outside the window, then tab", PROBE_ONLY(release_outside),
              expect("EV_BUTTON_PRESSED id=400", "EV_OBJECT_FOCUSED id=200 code=9", empty_field)),
    user_step("button held while the window is minimised", PROBE_ONLY(minimise_while_held),
              expect("EV_BUTTON_PRESSED id=400", "idle while minimised: yes", restored,
                     empty_field)),
};

// No paint pass comes while the window is minimised: the application goes on without
// showing the button pressed, and sleeps while it waits (the processor time is checked
// by the test, and stands as N and M here).
const char spin_processor[] = "processor N ms of M ms while minimised";
constexpr probe_step spin_steps[] = {
    user_step("start", nullptr, expect(empty_field)),
    user_step("tab to the button", PROBE_ONLY(tab_back_to_the_button),
              expect("EV_OBJECT_FOCUSED id=400 code=-15", empty_field)),
    user_step("enter on the button while minimised", PROBE_ONLY(enter_while_minimised),
              expect("EV_BUTTON_PRESSED id=400", spin_processor, "idle while minimised: yes",
                     restored, empty_field)),
};

// The wheel with a modifier or below a notch and the pointer leaving give nothing; nor
// does the window losing the focus, whose caret goes with it and comes back.
constexpr probe_step pointer_steps[] = {
    user_step("start", nullptr, expect(empty_field)),
    user_step("wheel with shift held", PROBE_ONLY(wheel_with_shift), expect(empty_field)),
    user_step("wheel with control held", PROBE_ONLY(wheel_with_control), expect(empty_field)),
    user_step("half a notch", PROBE_ONLY(half_a_notch), expect(empty_field)),
    user_step("one notch", PROBE_ONLY(one_notch), expect("EV_WHEEL y=1", empty_field)),
    user_step("pointer out of the window", PROBE_ONLY(pointer_out),
              expect("pointer known outside: yes", empty_field)),
    user_step("focus elsewhere and back", PROBE_ONLY(focus_elsewhere_and_back),
              expect("caret before: made, shown", "caret with the focus elsewhere: none",
                     "caret with the focus back: made, shown", empty_field)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(input_menu)
{
    run_form(menu_steps, step_count(menu_steps));
}

PROBE_SCENARIO(input_taps)
{
    run_form(tap_steps, step_count(tap_steps));
}

PROBE_SCENARIO(input_release)
{
    run_form(release_steps, step_count(release_steps));
}

PROBE_SCENARIO(input_spin)
{
    run_form(spin_steps, step_count(spin_steps));
}

PROBE_SCENARIO(input_pointer)
{
    run_form(pointer_steps, step_count(pointer_steps));
}
#else
TEST(Input, TheWindowsMenuLeavesNoModifierHeld)
{
    expect_steps("input_menu", menu_steps);
}

TEST(Input, TapsAndDoubleClicksAreEachAPress)
{
    expect_steps("input_taps", tap_steps);
}

TEST(Input, AButtonLetGoOutsideOrWhileMinimisedStallsNothing)
{
    expect_steps("input_release", release_steps);
}

TEST(Input, AButtonPressedWhileMinimisedDoesNotSpin)
{
    int status = 0;
    std::vector<std::string> report = run_probe("input_spin", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "done");
    report.pop_back();
    long long cpu = -1;
    unsigned long wall = 0;
    bool seen = false;
    for (std::string &line : report) {
        if (sscanf(line.c_str(), "processor %lld ms of %lu ms while minimised", &cpu, &wall) != 2)
            continue;
        printf("processor time while minimised: %lld ms of %lu ms\n", cpu, wall);
        // A property, not a benchmark: a thread that sleeps uses well under half the time.
        EXPECT_GE(wall, 950u);
        EXPECT_LT(cpu * 2, (long long)wall);
        line = spin_processor;
        seen = true;
    }
    EXPECT_TRUE(seen) << "no processor time reported";
    check_steps("input_spin", spin_steps, step_count(spin_steps), report);
}

TEST(Input, TheWheelWithAModifierOrBelowANotchAndThePointerLeavingGiveNothing)
{
    expect_steps("input_pointer", pointer_steps);
}
#endif

// --- Closing the window ------------------------------------------------------------

#ifdef WINLAYER_PROBE
volatile LONG long_operation;  // the application thread is busy outside get_event

bool operation_running(void *)
{
    return long_operation != 0;
}

// Asks the window to close, as its close box does, once the application is busy.
void close_when_busy(void *)
{
    probe_tap(VK_F12);
    if (probe_wait_until(operation_running, nullptr, 5000))
        PostMessageA(main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool box_shown(void *)
{
    return probe_pixel(client_x_size / 2, client_y_size / 2 - 70) == RGB(0, 0, 128);
}

void close_when_box_shown(void *)
{
    if (probe_wait_until(box_shown, nullptr, 5000))
        PostMessageA(main_window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// Closing the window ends the program at once, wherever the application stands: in a
// long operation of its own, or in a message box.
PROBE_SCENARIO(close_while_busy)
{
    build_form();
    probe_drive(close_when_busy, nullptr);
    event ev;
    get_event(&ev);  // the driver's F12
    probe_report("operation begins");
    InterlockedExchange(&long_operation, 1);
    for (int i = 0; i < 100; i++)
        Sleep(100);
    probe_report("not ended by the close");
}

PROBE_SCENARIO(close_in_box)
{
    build_form();
    probe_drive(close_when_box_shown, nullptr);
    probe_report("box opens");
    message_box("Box", "Close the window", " OK ");
    probe_report("not ended by the close");
}
#else
TEST(Input, ClosingTheWindowEndsTheProgramInALongOperationOrAMessageBox)
{
    const char *const cases[][2] = {{"close_while_busy", "operation begins"},
                                    {"close_in_box", "box opens"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        int status = -1;
        DWORD start = GetTickCount();
        std::vector<std::string> report = run_probe(c[0], "", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(report, std::vector<std::string>{c[1]});
        // Well before the ten seconds that the operation would take.
        EXPECT_LT(GetTickCount() - start, 8000u);
    }
}
#endif

}  // namespace
