// Scenarios of get_event driven with real keys, clicks and wheel turns: focus moves,
// hotkeys, commands, clicks and what gives nothing, the key queue's limit, the pressed
// look of a clicked button, and the application thread's sleep while it waits.
#include <stdio.h>
#include <string.h>

#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"

namespace {

const WORD shift[] = {VK_SHIFT, 0};
const WORD control[] = {VK_CONTROL, 0};
const WORD alt[] = {VK_MENU, 0};

// The screen of the main table: a label, a field and two buttons with hotkeys.
enum {
    LABEL = 100,
    FIELD = 200,
    OK = 400,
    SAVE = 401,
};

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

const probe_step form_steps[] = {
    {"start", nullptr},
    {"enter in the field", enter},
    {"tab", tab},
    {"tab from the last", tab},
    {"shift tab from the first", shift_tab},
    {"down on a button", down},
    {"up in the field", up},
    {"right on a button", right},
    {"left in the field", left},
    {"control tab in the field", control_tab},
    {"enter on a button", enter},
    {"space on a button", space},
    {"hotkey in lower case", alt_v},
    {"hotkey of the focused button", alt_v},
    {"hotkey without a match", alt_q},
    {"escape", escape},
    {"F5", f5},
    {"F11", f11},
    {"shift F1", shift_f1},
    {"control enter", control_enter},
    {"click on the label", click_label},
    {"click outside every object", click_nothing},
    {"tab after the ignored clicks", tab},
    {"middle click on a button", middle_click_ok},
    {"click on the field", click_field},
    {"click on a button", click_ok},
    {"click on the field again", click_field},
    {"click and typing while busy", click_and_type_while_busy},
    {"wheel while busy", wheel_while_busy},
    {"wheel towards the user", wheel_back_two},
};

const probe_step single_steps[] = {
    {"start", nullptr},
    {"tab", tab},
    {"shift tab", shift_tab},
    {"enter", enter},
    {"hotkey without a match", alt_a},
};

const probe_step no_focus_steps[] = {
    {"start", nullptr},
    {"hotkey", alt_a},
    {"tab", tab},
    {"enter", enter},
    {"click on the label", click_label},
    {"escape", escape},
    {"F1", f1},
    {"F10", f10},
    {"wheel", wheel_one},
};

void move_window(void)
{
    SetWindowPos(main_window, nullptr, 120, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

const probe_step resize_steps[] = {
    {"start", nullptr},
    {"a new first screen", nullptr},
    {"window moved", move_window},
};

int resize_markers;

// At the first marker the window's screen is made again, smaller and elsewhere.
void new_first_screen(void)
{
    if (resize_markers++ != 0)
        return;
    probe_report("visible at the first event: %s", IsWindowVisible(main_window) ? "yes" : "no");
    close_screen();
    create_screen(100, 50, 640, 480, "events");
}

// The dotted focus mark of a button starts with a black pixel two pixels inside its
// top left corner; without it the face is grey there.
void report_marks(void)
{
    probe_wait_painted();
    probe_report("marked: OK %s, Save %s", probe_pixel(22, 122) == RGB(0, 0, 0) ? "yes" : "no",
                 probe_pixel(202, 122) == RGB(0, 0, 0) ? "yes" : "no");
}

const probe_step mark_steps[] = {
    {"start", nullptr},
    {"tab", tab},
    {"hotkey", alt_v},
    {"click on the field", click_field},
    {"enter in the field", enter},
    {"shift tab", shift_tab},
    {"click on a button", click_save},
    // The application moves the focus itself, with nothing drawn over the form between.
    app_step("focus_object on OK", [] { focus_object(400); }),
    app_step("focus_object on the field", [] { focus_object(FIELD); }),
};

}  // namespace

// The form: focus moves, hotkeys, commands, clicks, the busy spell and the wheel.
PROBE_SCENARIO(events)
{
    build_form();
    run_steps(form_steps, sizeof form_steps / sizeof *form_steps, nullptr);
}

// The form again, reporting after each step which button shows the focus mark.
PROBE_SCENARIO(focus_marks)
{
    build_form();
    run_steps(mark_steps, sizeof mark_steps / sizeof *mark_steps, report_marks);
}

// A screen where the field is the only object that takes the focus.
PROBE_SCENARIO(events_single)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    text_put("Name:", LABEL);
    create_edit(20, 60, 300, 32, 8, FIELD);
    run_steps(single_steps, sizeof single_steps / sizeof *single_steps, nullptr);
}

// A screen with no object that takes the focus.
PROBE_SCENARIO(events_no_focus)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    text_put("Name:", LABEL);
    run_steps(no_focus_steps, sizeof no_focus_steps / sizeof *no_focus_steps, nullptr);
}

// The window's screen closed and made again with another size, then the window moved.
PROBE_SCENARIO(events_resize)
{
    open_test_window("events");
    create_text(20, 20, 300, 24, LABEL);
    probe_report("visible before get_event: %s", IsWindowVisible(main_window) ? "yes" : "no");
    run_steps(resize_steps, sizeof resize_steps / sizeof *resize_steps, new_first_screen);
}
