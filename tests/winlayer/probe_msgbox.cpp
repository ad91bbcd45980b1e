// Scenarios of the message box: its layout as the screen records hold it, the keys and
// clicks that close it and those that do not, and the system's box before any screen.
#include <stdio.h>
#include <string.h>

#include <string>

#include "events.h"
#include "probe_steps.h"
#include "screen_check.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

enum {
    FIELD = 200,
    BUTTON = 400,
    LONG_LINES = 30,
};

const WORD alt[] = {VK_MENU, 0};

struct message {
    const char *title, *text, *label;
};

char long_text[LONG_LINES * 12 + 80];
char wide_label[48];

// "one": a short line under a label wider than it; "three": three lines under a wider
// title; "long": 30 lines, the first of 70 W's, and a label of 45 W's, both wider than
// the window.
message message_for(const char *kind)
{
    if (strcmp(kind, "three") == 0)
        return {"A title wider than every line", "first\nsecond\nthird", "Close"};
    if (strcmp(kind, "long") == 0) {
        memset(long_text, 'W', 70);
        size_t n = 70;
        for (int i = 2; i <= LONG_LINES; i++)
            n += (size_t)snprintf(long_text + n, sizeof long_text - n, "\nline %d", i);
        memset(wide_label, 'W', 45);
        return {"Notice", long_text, wide_label};
    }
    return {"Notice", "Hello", "Close this message"};
}

message shown;

int32_t width_of(const char *text, size_t n)
{
    return probe_text_extent(text, (int32_t)n).cx;
}

// "measured L T B": the widest line, the title and the label, measured here.
void report_measures(void)
{
    int32_t widest = 0;
    for (const char *line = shown.text;;) {
        const char *end = strchr(line, '\n');
        size_t n = end ? (size_t)(end - line) : strlen(line);
        int32_t w = width_of(line, n);
        if (w > widest)
            widest = w;
        if (!end)
            break;
        line = end + 1;
    }
    probe_report("measured %d %d %d", widest, width_of(shown.title, strlen(shown.title)),
                 width_of(shown.label, strlen(shown.label)));
}

bool box_shown(void *)
{
    EnterCriticalSection(&screen_lock);
    bool up = screen_top && screen_top->next;
    LeaveCriticalSection(&screen_lock);
    return up && painted;
}

bool box_open(void)
{
    EnterCriticalSection(&screen_lock);
    bool up = screen_top && screen_top->next;
    LeaveCriticalSection(&screen_lock);
    return up;
}

// "box X Y W H" (outer, window client coordinates), "inside W H", then one line per
// object: "text ID X Y W H [TEXT]" or "button ID X Y W H [LABEL]".
void report_layout(void)
{
    EnterCriticalSection(&screen_lock);
    const screen *s = screen_top;
    probe_report("window %d %d", client_x_size, client_y_size);
    probe_report("box %d %d %d %d", s->x, s->y, s->x_size, s->y_size);
    probe_report("inside %d %d", s->x_resolution, s->y_resolution);
    const object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next)
        probe_report("%s %d %d %d %d %d [%s]", o->kind == OBJ_BUTTON ? "button" : "text", o->id,
                     o->x, o->y, o->x_size, o->y_size, o->text ? o->text : "");
    LeaveCriticalSection(&screen_lock);
}

// The centre of the box's button in window client coordinates.
POINT box_button_centre(void)
{
    EnterCriticalSection(&screen_lock);
    const screen *s = screen_top;
    const object *o = s->first_object->prev;  // the button is made last
    POINT p = {s->origin_x + o->x + o->x_size / 2, s->origin_y + o->y + o->y_size / 2};
    LeaveCriticalSection(&screen_lock);
    return p;
}

const char *closer;

void drive_box(void *)
{
    if (!probe_wait_until(box_shown, nullptr, 5000)) {
        probe_report("no box");
        ExitProcess(4);
    }
    probe_settle();
    report_measures();
    report_layout();
    // Keys and clicks that do not close it: a blank on the button, a letter, Tab, F1,
    // the hotkey of the button below, Down, a click on its first line and one on the
    // screen below.
    probe_char(L' ');
    probe_char(L'a');
    probe_tap(VK_TAB);
    probe_tap(VK_F1);
    probe_chord(alt, 'O');
    probe_tap(VK_DOWN);
    EnterCriticalSection(&screen_lock);
    POINT line = {screen_top->origin_x + 20, screen_top->origin_y + screen_top->first_object->y + 5};
    LeaveCriticalSection(&screen_lock);
    probe_click(line.x, line.y);
    probe_click(30, 130);
    probe_drain_input();
    probe_wait_idle();
    probe_report("open after other keys: %s", box_open() ? "yes" : "no");
    if (strcmp(closer, "enter") == 0) {
        probe_tap(VK_RETURN);
    } else if (strcmp(closer, "escape") == 0) {
        probe_tap(VK_ESCAPE);
    } else {
        POINT p = box_button_centre();
        probe_click(p.x, p.y);
    }
}

}  // namespace

// argv[1]: "one", "three" or "long" (see message_for); argv[2]: "enter", "escape" or "click",
// what closes the box. The box stands over a screen with a field and a button.
PROBE_SCENARIO(msgbox)
{
    if (argc < 3) {
        probe_report("usage: msgbox KIND CLOSER");
        return;
    }
    closer = argv[2];
    open_test_window("box");
    create_edit(20, 60, 300, 32, 8, FIELD);
    create_button(20, 112, 150, 36, "&OK", BUTTON);
    probe_drive(drive_box, nullptr);
    shown = message_for(argv[1]);
    message_box(shown.title, shown.text, shown.label);
    EnterCriticalSection(&screen_lock);
    probe_report("returned to %s with the focus on %d", screen_top->next ? "a box" : "the screen",
                 screen_top->focus->id);
    LeaveCriticalSection(&screen_lock);
}

// A message box before any screen: the system's own, with the title as caption.
PROBE_SCENARIO(msgbox_system)
{
    message_box("Caf\x82", "Line one\nline two", "Ignored");
    probe_report("returned");
}

namespace {

// Sentences in the OEM code page (the same bytes in 437 and 850): French with \x88 ê and
// \x82 é, Spanish with \xA8 ¿, \xA4 ñ and \xA2 ó, German with \x8E Ä, \x81 ü, \x99 Ö,
// \x94 ö and \xE1 ß.
const char accents_title[] = "Attention \x82t\x82";
const char accents_text[] = "Le pseudonyme doit \x88tre court et l\x82ger.\n"
                            "\xA8Qu\x82 a\xA4o naci\xA2 el ni\xA4o?\n"
                            "\x8E" "rger \x81" "ber \x99l und Stra\xE1" "en";
const char accents_label[] = " D'accord ";
const char accents_line[] = "Gr\x81\xE1" "e aus M\x81nchen, sch\x94ne Stra\xE1" "e";

std::string ansi(const char *oem)
{
    std::string s(oem);
    OemToCharBuffA(oem, &s[0], (DWORD)s.size());
    return s;
}

// Compares the window with what GDI draws from the texts converted to ANSI once: the
// box with its width, title bar, lines and label, and the text object above it.
void drive_accents(void *)
{
    if (!probe_wait_until(box_shown, nullptr, 5000)) {
        probe_report("no box");
        ExitProcess(4);
    }
    probe_settle();
    Layout layout = box_layout(ansi(accents_title), ansi(accents_text), ansi(accents_label),
                               client_x_size, client_y_size);
    layout.spots.push_back(
        Spot{ansi(accents_line), 20, 20, RECT{20, 20, 720, 44}, RGB(0, 0, 0), RGB(192, 192, 192)});
    Picture picture;
    std::string difference = capture_client(main_window, &picture)
                                 ? compare_layout(picture, layout)
                                 : std::string("no picture");
    probe_report("accented texts: %s", difference.empty() ? "as drawn once converted"
                                                          : difference.c_str());
    probe_tap(VK_RETURN);
}

}  // namespace

// French, Spanish and German sentences in a message box and in a text object.
PROBE_SCENARIO(msgbox_accents)
{
    open_test_window("box");
    create_text(20, 20, 700, 24, 1);
    text_put(accents_line, 1);
    probe_drive(drive_accents, nullptr);
    message_box(accents_title, accents_text, accents_label);
}
