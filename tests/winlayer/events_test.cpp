// get_event under real keys, clicks and wheel turns: focus moves, hotkeys, commands,
// clicks and what gives nothing, the focus mark, the busy spell and the window's size.
// Each step's events stand beside it in its table.
#ifdef WINLAYER_PROBE
#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include "probe_runner.h"
#endif

namespace {

// The screen of the main table: a label, a field and two buttons with hotkeys.
enum {
    LABEL = 100,
    FIELD = 200,
    OK = 400,
    SAVE = 401,
};

#ifdef WINLAYER_PROBE
const WORD shift[] = {VK_SHIFT, 0};
const WORD control[] = {VK_CONTROL, 0};
const WORD alt[] = {VK_MENU, 0};

void build_form(void)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    text_put("Name:", LABEL);
    create_edit(20, 60, 300, 32, 300, FIELD);
    create_button(20, 120, 150, 36, "&OK", OK);
    create_button(200, 120, 150, 36, "Sa&ve", SAVE);
}

void click_label(void) { probe_click(100, 32); }
void click_nothing(void) { probe_click(500, 400); }
void click_field(void) { probe_click(100, 76); }
void click_ok(void) { probe_click(95, 138); }
void click_save(void) { probe_click(275, 138); }

void middle_click_ok(void)
{
    probe_mouse_move(95, 138);
    probe_mouse_button(MOUSEEVENTF_MIDDLEDOWN);
    Sleep(150);
    probe_mouse_button(MOUSEEVENTF_MIDDLEUP);
}

void enter(void) { probe_tap(VK_RETURN); }
void tab(void) { probe_tap(VK_TAB); }
void shift_tab(void) { probe_chord(shift, VK_TAB); }
void control_tab(void) { probe_chord(control, VK_TAB); }
void up(void) { probe_tap(VK_UP); }
void down(void) { probe_tap(VK_DOWN); }
void left(void) { probe_tap(VK_LEFT); }
void right(void) { probe_tap(VK_RIGHT); }
void space(void) { probe_char(L' '); }
void escape(void) { probe_tap(VK_ESCAPE); }
void f1(void) { probe_tap(VK_F1); }
void f5(void) { probe_tap(VK_F5); }
void f10(void) { probe_tap(VK_F10); }
void f11(void) { probe_tap(VK_F11); }
void shift_f1(void) { probe_chord(shift, VK_F1); }
void control_enter(void) { probe_chord(control, VK_RETURN); }
void alt_v(void) { probe_chord(alt, 'V'); }
void alt_q(void) { probe_chord(alt, 'Q'); }
void alt_a(void) { probe_chord(alt, 'A'); }

void click_save_and_type(void)
{
    click_save();
    probe_char(L'x');
}
void click_and_type_while_busy(void) { probe_while_busy(click_save_and_type); }

void three_notches(void)
{
    for (int i = 0; i < 3; i++)
        probe_wheel(1);
}
void wheel_while_busy(void) { probe_while_busy(three_notches); }
void wheel_back_two(void) { probe_wheel(-2); }
void wheel_one(void) { probe_wheel(1); }
#endif

// The form: field 200, buttons 400 "&OK" and 401 "Sa&ve", in that order, after a label.
constexpr probe_step form_steps[] = {
    user_step("start", nullptr, expect()),
    user_step("enter in the field", PROBE_ONLY(enter), expect("EV_OBJECT_FOCUSED id=400 code=13")),
    user_step("tab", PROBE_ONLY(tab), expect("EV_OBJECT_FOCUSED id=401 code=9")),
    user_step("tab from the last", PROBE_ONLY(tab), expect("EV_OBJECT_FOCUSED id=200 code=9")),
    user_step("shift tab from the first", PROBE_ONLY(shift_tab),
              expect("EV_OBJECT_FOCUSED id=401 code=-15")),
    user_step("down on a button", PROBE_ONLY(down), expect("EV_OBJECT_FOCUSED id=200 code=-80")),
    user_step("up in the field", PROBE_ONLY(up), expect("EV_OBJECT_FOCUSED id=401 code=-72")),
    user_step("right on a button", PROBE_ONLY(right), expect("EV_OBJECT_FOCUSED id=200 code=-77")),
    user_step("left in the field", PROBE_ONLY(left), expect()),
    user_step("control tab in the field", PROBE_ONLY(control_tab),
              expect("EV_OBJECT_FOCUSED id=400 code=-148")),
    user_step("enter on a button", PROBE_ONLY(enter), expect("EV_BUTTON_PRESSED id=400")),
    user_step("space on a button", PROBE_ONLY(space), expect()),
    user_step("hotkey in lower case", PROBE_ONLY(alt_v),
              expect("EV_OBJECT_FOCUSED id=401 code=-342")),
    user_step("hotkey of the focused button", PROBE_ONLY(alt_v),
              expect("EV_OBJECT_FOCUSED id=401 code=-342")),
    user_step("hotkey without a match", PROBE_ONLY(alt_q), expect()),
    user_step("escape", PROBE_ONLY(escape), expect("EV_COMMAND code=100")),
    user_step("F5", PROBE_ONLY(f5), expect("EV_COMMAND code=105")),
    user_step("F11", PROBE_ONLY(f11), expect("EV_COMMAND code=111")),
    user_step("shift F1", PROBE_ONLY(shift_f1), expect()),
    user_step("control enter", PROBE_ONLY(control_enter), expect("EV_COMMAND code=256")),
    user_step("click on the label", PROBE_ONLY(click_label), expect()),
    user_step("click outside every object", PROBE_ONLY(click_nothing), expect()),
    user_step("tab after the ignored clicks", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=200 code=9")),
    user_step("middle click on a button", PROBE_ONLY(middle_click_ok), expect()),
    user_step("click on the field", PROBE_ONLY(click_field), expect("EV_OBJECT_FOCUSED id=200")),
    user_step("click on a button", PROBE_ONLY(click_ok), expect("EV_BUTTON_PRESSED id=400")),
    user_step("click on the field again", PROBE_ONLY(click_field),
              expect("EV_OBJECT_FOCUSED id=200")),
    // Buttons are looked at, not queued: a click made while the application was busy
    // is gone, the key typed meanwhile is not.
    user_step("click and typing while busy", PROBE_ONLY(click_and_type_while_busy),
              expect("EV_EDIT_CHANGED id=200")),
    user_step("wheel while busy", PROBE_ONLY(wheel_while_busy), expect("EV_WHEEL y=3")),
    user_step("wheel towards the user", PROBE_ONLY(wheel_back_two), expect("EV_WHEEL y=-2")),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(events)
{
    build_form();
    run_steps(form_steps, nullptr);
}
#else
TEST(Events, FocusMovesHotkeysCommandsAndClicks)
{
    expect_steps("events", form_steps);
}
#endif

#ifdef WINLAYER_PROBE
void move_window(void)
{
    SetWindowPos(main_window, nullptr, 120, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

int resize_markers;  // application thread only

// At the first marker the window's screen is made again, smaller and elsewhere.
void new_first_screen(void)
{
    if (resize_markers++ != 0)
        return;
    probe_report("visible at the first event: %s", IsWindowVisible(main_window) ? "yes" : "no");
    close_screen();
    create_screen(100, 50, 640, 480, "events");
}

// As the first step opens, before the first get_event.
void report_visible_before(void)
{
    probe_report("visible before get_event: %s", IsWindowVisible(main_window) ? "yes" : "no");
}
#endif

// The window's screen closed and made again with another size, then the window moved.
// The window is placed before it is first shown, and showing it sizes and moves it once
// more: the first get_event reports nothing. A first screen made again at 100, 50 with
// 640 x 480 changes the size of the visible window; a move alone does not count.
constexpr probe_step resize_steps[] = {
    app_step("start", PROBE_ONLY(report_visible_before), nullptr,
             expect("visible before get_event: no", "visible at the first event: yes")),
    user_step("a new first screen", nullptr,
              expect("EV_WINDOW_RESIZED x=100 y=50 x_size=640 y_size=480")),
    user_step("window moved", PROBE_ONLY(move_window), expect()),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(events_resize)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    run_steps(resize_steps, new_first_screen);
}
#else
TEST(Events, HiddenUntilTheFirstGetEventThenResizedByANewFirstScreen)
{
    expect_steps("events_resize", resize_steps);
}
#endif

#ifdef WINLAYER_PROBE
// The dotted focus mark of a button starts with a black pixel two pixels inside its
// top left corner; without it the face is grey there.
void report_marks(void)
{
    probe_wait_painted();
    probe_report("marked: OK %s, Save %s", probe_pixel(22, 122) == RGB(0, 0, 0) ? "yes" : "no",
                 probe_pixel(202, 122) == RGB(0, 0, 0) ? "yes" : "no");
}

void focus_ok(void) { focus_object(OK); }
void focus_field(void) { focus_object(FIELD); }
#endif

// The form again, reporting after each step which button shows the focus mark.
constexpr probe_step mark_steps[] = {
    user_step("start", nullptr, expect("marked: OK no, Save no")),
    user_step("tab", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=400 code=9", "marked: OK yes, Save no")),
    user_step("hotkey", PROBE_ONLY(alt_v),
              expect("EV_OBJECT_FOCUSED id=401 code=-342", "marked: OK no, Save yes")),
    user_step("click on the field", PROBE_ONLY(click_field),
              expect("EV_OBJECT_FOCUSED id=200", "marked: OK no, Save no")),
    user_step("enter in the field", PROBE_ONLY(enter),
              expect("EV_OBJECT_FOCUSED id=400 code=13", "marked: OK yes, Save no")),
    user_step("shift tab", PROBE_ONLY(shift_tab),
              expect("EV_OBJECT_FOCUSED id=200 code=-15", "marked: OK no, Save no")),
    user_step("click on a button", PROBE_ONLY(click_save),
              expect("EV_BUTTON_PRESSED id=401", "marked: OK no, Save yes")),
    // The application moves the focus itself, with nothing drawn over the form between.
    app_step("focus_object on OK", PROBE_ONLY(focus_ok), nullptr,
             expect("marked: OK yes, Save no")),
    app_step("focus_object on the field", PROBE_ONLY(focus_field), nullptr,
             expect("marked: OK no, Save no")),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(focus_marks)
{
    build_form();
    run_steps(mark_steps, report_marks);
}
#else
TEST(Events, TheFocusMarkFollowsTheFocus)
{
    expect_steps("focus_marks", mark_steps);
}
#endif

// A screen where the field is the only object that takes the focus.
constexpr probe_step single_steps[] = {
    user_step("start", nullptr, expect()),
    user_step("tab", PROBE_ONLY(tab), expect("EV_OBJECT_FOCUSED id=200 code=9")),
    user_step("shift tab", PROBE_ONLY(shift_tab), expect("EV_OBJECT_FOCUSED id=200 code=-15")),
    user_step("enter", PROBE_ONLY(enter), expect("EV_OBJECT_FOCUSED id=200 code=13")),
    user_step("hotkey without a match", PROBE_ONLY(alt_a), expect()),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(events_single)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    text_put("Name:", LABEL);
    create_edit(20, 60, 300, 32, 8, FIELD);
    run_steps(single_steps, nullptr);
}
#else
TEST(Events, TheOnlyFocusableObjectKeepsTheFocus)
{
    expect_steps("events_single", single_steps);
}
#endif

// A screen with no object that takes the focus: commands and the wheel still come.
constexpr probe_step no_focus_steps[] = {
    user_step("start", nullptr, expect()),
    user_step("hotkey", PROBE_ONLY(alt_a), expect()),
    user_step("tab", PROBE_ONLY(tab), expect()),
    user_step("enter", PROBE_ONLY(enter), expect()),
    user_step("click on the label", PROBE_ONLY(click_label), expect()),
    user_step("escape", PROBE_ONLY(escape), expect("EV_COMMAND code=100")),
    user_step("F1", PROBE_ONLY(f1), expect("EV_COMMAND code=101")),
    user_step("F10", PROBE_ONLY(f10), expect("EV_COMMAND code=110")),
    user_step("wheel", PROBE_ONLY(wheel_one), expect("EV_WHEEL y=1")),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(events_no_focus)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    text_put("Name:", LABEL);
    run_steps(no_focus_steps, nullptr);
}
#else
TEST(Events, AScreenWithoutFocusableObjectsStillGivesCommandsAndTheWheel)
{
    expect_steps("events_no_focus", no_focus_steps);
}
#endif

}  // namespace
