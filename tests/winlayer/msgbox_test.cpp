// The message box: its layout in the window as the screen records hold it, the keys and
// clicks that close it and those that do not, accented texts, and the system's box when
// no screen exists yet.
#ifdef WINLAYER_PROBE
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
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

const int F = 24;  // the font height of the probe's window

struct rect {
    int x = -1, y = -1, w = -1, h = -1;
};

struct shown_object {
    std::string kind;
    int id = 0;
    rect r;
    std::string text;
};

struct box_report {
    int widest = -1, title = -1, label = -1;  // measured by the probe
    int window_w = -1, window_h = -1;
    rect box;
    int inside_w = -1, inside_h = -1;
    std::vector<shown_object> objects;
    lines rest;  // what follows the layout
};

box_report parse(const lines &report)
{
    box_report b;
    for (const std::string &l : report) {
        char kind[16], text[128] = "";
        shown_object o;
        if (sscanf(l.c_str(), "measured %d %d %d", &b.widest, &b.title, &b.label) == 3)
            continue;
        if (sscanf(l.c_str(), "window %d %d", &b.window_w, &b.window_h) == 2)
            continue;
        if (sscanf(l.c_str(), "box %d %d %d %d", &b.box.x, &b.box.y, &b.box.w, &b.box.h) == 4)
            continue;
        if (sscanf(l.c_str(), "inside %d %d", &b.inside_w, &b.inside_h) == 2)
            continue;
        if (sscanf(l.c_str(), "%15s %d %d %d %d %d [%127[^]]]", kind, &o.id, &o.r.x, &o.r.y,
                   &o.r.w, &o.r.h, text) >= 6 &&
            (std::string(kind) == "text" || std::string(kind) == "button")) {
            o.kind = kind;
            o.text = text;
            b.objects.push_back(o);
            continue;
        }
        b.rest.push_back(l);
    }
    return b;
}

// Checks the layout of a box for a message of `total` lines that shows the lines
// expected_texts and the button `label`, closed by closer, and returns what the probe
// reported.
box_report expect_box(const char *kind, const char *closer, int total, const std::string &label,
                      const lines &expected_texts)
{
    int status = 0;
    box_report b = parse(run_probe("msgbox", std::string(kind) + " " + closer, &status));
    EXPECT_EQ(status, 0);
    int n = (int)expected_texts.size();
    int W = b.window_w, H = b.window_h;
    EXPECT_GT(W, 0);

    // Sized to the message with margins of 12 pixels and the title bar, or to the
    // window when the message is larger; centred in the window.
    EXPECT_GT(b.widest, 0);
    int button_width = b.label + 12;
    int width = std::max(std::max(b.widest, b.title + 12), button_width) + 12;
    if (width > W) {
        width = W;
        button_width = std::min(button_width, W - 8);
    }
    int height = (total + 5) * F + 17;
    if (height > H)
        height = H;
    EXPECT_EQ(b.box.w, width);
    EXPECT_EQ(b.box.h, height);
    EXPECT_EQ(b.box.x, W / 2 - b.box.w / 2);
    EXPECT_EQ(b.box.y, H / 2 - b.box.h / 2);
    // Inside: two pixels of frame all round and a title bar F + 4 high.
    EXPECT_EQ(b.inside_w, b.box.w - 4);
    EXPECT_EQ(b.inside_h, b.box.h - F - 8);

    // One text object per line shown, ids from 100, one band of F each after an empty
    // one, then the button after another empty band.
    EXPECT_EQ((int)b.objects.size(), n + 1);
    if ((int)b.objects.size() != n + 1)
        return b;
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        const shown_object &o = b.objects[(size_t)i];
        EXPECT_EQ(o.kind, "text");
        EXPECT_EQ(o.id, 100 + i);
        EXPECT_EQ(o.r.x, 4);
        EXPECT_EQ(o.r.y, (i + 1) * F);
        EXPECT_EQ(o.r.w, b.inside_w - 4);
        EXPECT_EQ(o.r.h, F);
        EXPECT_EQ(o.text, expected_texts[(size_t)i]);
    }
    const shown_object &button = b.objects.back();
    EXPECT_EQ(button.kind, "button");
    EXPECT_EQ(button.id, 10);
    EXPECT_EQ(button.text, label);
    EXPECT_EQ(button.r.w, button_width);
    EXPECT_EQ(button.r.x, b.inside_w / 2 - button.r.w / 2);
    EXPECT_EQ(button.r.y, (n + 2) * F);
    EXPECT_EQ(button.r.h, F + 9);

    EXPECT_EQ(b.rest, (lines{"open after other keys: yes",
                             "returned to the screen with the focus on 200", "done"}));
    return b;
}

TEST(Message, OneLineUnderAWiderLabelClosedByEnter)
{
    // The figures for Tahoma 24: 161 high, the text at 24, the button at 72, 33 high.
    box_report b = expect_box("one", "enter", 1, "Close this message", {"Hello"});
    EXPECT_EQ(b.box.h, 161);
    ASSERT_EQ(b.objects.size(), 2u);
    EXPECT_EQ(b.objects[0].r.y, 24);
    EXPECT_EQ(b.objects[1].r.y, 72);
    EXPECT_EQ(b.objects[1].r.h, 33);
}

TEST(Message, ThreeLinesUnderAWiderTitleClosedByAClickOnTheButton)
{
    expect_box("three", "click", 3, "Close", {"first", "second", "third"});
}

TEST(Message, AMessageLargerThanTheWindowShowsItsFirstLinesClosedByEscape)
{
    // 30 lines in a window 523 pixels high inside: (523 - 17) / 24 - 5 = 16 lines. The
    // first line and the label are wider than the window: the box takes its width,
    // the button 8 pixels less.
    lines first = {std::string(70, 'W')};
    for (int i = 2; i <= 16; i++)
        first.push_back("line " + std::to_string(i));
    expect_box("long", "escape", 30, std::string(45, 'W'), first);
}

TEST(Message, AccentedTextsAreMeasuredAndDrawnConvertedOnce)
{
    expect_run("msgbox_accents", {"accented texts: as drawn once converted"});
}

TEST(Message, BeforeAnyScreenTheSystemsBoxShowsTheMessage)
{
    probe_run run = start_probe("msgbox_system");
    // The title in the ANSI code page: "Caf\x82" in the OEM one.
    HWND box = probe_window_titled(run, "Caf\xE9");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(message_box_text(box), "Line one\nline two");
    char label[32] = "";
    GetDlgItemTextA(box, IDOK, label, sizeof label);
    EXPECT_STREQ(label, "OK");
    EXPECT_EQ(GetDlgItem(box, IDCANCEL), nullptr);
    dismiss_message_box(box);
    EXPECT_EQ(wait_probe(run), 0);
    EXPECT_EQ(probe_report_lines(run), (lines{"returned", "done"}));
}

}  // namespace
#endif
