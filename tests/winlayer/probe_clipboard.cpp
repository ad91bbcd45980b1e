// The clipboard scenario: an edit field pastes what another process put on the
// clipboard, with Control+V and Shift+Insert, and copies its text for that process to
// read while the probe waits to be closed.
#include "events.h"
#include "probe_steps.h"
#include "winlayer.h"

namespace {

enum { FIELD = 200 };

const WORD control[] = {VK_CONTROL, 0};
const WORD shift[] = {VK_SHIFT, 0};

void report_field(void)
{
    probe_report_field(FIELD);
}

void type_ab(void) { probe_text("ab"); }
void three_rights(void)
{
    for (int i = 0; i < 3; i++)
        probe_tap(VK_RIGHT);
}
void control_v(void) { probe_chord(control, 'V'); }
void delete_key(void) { probe_tap(VK_DELETE); }
void shift_insert(void) { probe_chord(shift, VK_INSERT); }
void control_c(void) { probe_chord(control, 'C'); }

void empty_then_control_v(void)
{
    if (OpenClipboard(nullptr)) {
        EmptyClipboard();
        CloseClipboard();
    }
    control_v();
}

// The test puts "Caf\xE9\tXYZW" in the ANSI code page on the clipboard first.
const probe_step steps[] = {
    {"start", nullptr},
    {"two letters", type_ab},
    {"Right three times", three_rights},
    {"Control+V past the end", control_v},
    {"Control+V into the full field", control_v},
    {"Delete", delete_key},
    {"Shift+Insert with room for one", shift_insert},
    {"Control+V with an empty clipboard", empty_then_control_v},
    {"Control+C", control_c},
};

}  // namespace

// A field of 8 characters. After the steps it reports "copied" and waits for events
// until the test has read the clipboard and closes the window.
PROBE_SCENARIO(clipboard)
{
    open_test_window("clipboard");
    create_edit(20, 60, 300, 32, 8, FIELD);
    run_steps(steps, sizeof steps / sizeof *steps, report_field);
    probe_report("copied");
    for (;;) {
        event ev;
        get_event(&ev);
        probe_report_event(&ev);
    }
}
