// Scenarios of an edit field driven with real keys and clicks: one change event per
// changing key and none for a caret move, the caret placed by clicks on the two halves
// of a character, and the system caret following the caret column.
#include <string.h>

#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"

namespace {

enum {
    FIELD = 200,
    FIELD_X = 20,
    FIELD_Y = 60,
    FIELD_LENGTH = 8,
};

const WORD control[] = {VK_CONTROL, 0};

// The width of the field's display image from column `from` up to column `to`, in its
// font (Tahoma 24).
int32_t image_width(const object *f, int32_t from, int32_t to)
{
    char image[EDIT_LENGTH_MAX];
    memset(image, ' ', sizeof image);
    memcpy(image, f->buffer, (size_t)f->text_length);
    OemToCharBuffA(image, image, (DWORD)f->length);
    return probe_text_extent(image + from, to - from).cx;
}

RECT system_caret(void)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(main_window, nullptr), &info);
    if (info.hwndCaret != main_window)
        return {-1, -1, -1, -1};
    return info.rcCaret;
}

// The system caret's left edge, relative to where the field's text starts, against the
// width of what stands between the first column shown and the caret column (blanks
// past the end of the text).
void report_caret(int32_t id)
{
    probe_wait_painted();
    object *f = find_object(id);
    int32_t before = image_width(f, f->scroll_x, f->cursor_col);
    int32_t at = system_caret().left - (f->x + 4);
    if (at == before)
        probe_report("system caret at the caret column");
    else
        probe_report("system caret at +%d, the caret column at +%d", at, before);
}

void report_field(void)
{
    probe_report_field(FIELD);
    report_caret(FIELD);
}

void type_a(void) { probe_char(L'a'); }
void type_xyz(void) { probe_text("xyz"); }
void left(void) { probe_tap(VK_LEFT); }
void three_rights(void)
{
    for (int i = 0; i < 3; i++)
        probe_tap(VK_RIGHT);
}
void blank(void) { probe_char(L' '); }
void home(void) { probe_tap(VK_HOME); }
void end(void) { probe_tap(VK_END); }
void insert(void) { probe_tap(VK_INSERT); }
void left_and_type_q(void)
{
    probe_tap(VK_LEFT);
    probe_char(L'Q');
}
void backspace_key(void) { probe_tap(VK_BACK); }
void delete_key(void) { probe_tap(VK_DELETE); }
void control_left(void) { probe_chord(control, VK_LEFT); }
void control_right(void) { probe_chord(control, VK_RIGHT); }
void home_and_control_t(void)
{
    probe_tap(VK_HOME);
    probe_chord(control, 'T');
}
void type_e_acute(void) { probe_char(L'\u00e9'); }

const probe_step typing_steps[] = {
    {"start", nullptr},
    {"a letter", type_a},
    {"three letters", type_xyz},
    {"Left", left},
    {"Right three times", three_rights},
    {"a blank past the end", blank},
    {"Home", home},
    {"End", end},
    {"Insert", insert},
    {"Left and a letter over the last", left_and_type_q},
    {"Insert again", insert},
    {"Backspace", backspace_key},
    {"Delete at the end", delete_key},
    {"Control+Left", control_left},
    {"Control+Right", control_right},
    {"Home and Control+T", home_and_control_t},
    {"Backspace at the first column", backspace_key},
    {"an accented letter", type_e_acute},
};

// Click positions on "WiW", relative to the field: its text starts 4 pixels in.
int32_t click_x[4];

void measure_clicks(void)
{
    SIZE w = probe_text_extent("W", 1), i = probe_text_extent("i", 1);
    int32_t left = 4 + w.cx + i.cx, right = left + w.cx;
    click_x[0] = (left + right) / 2;      // the last pixel of the third letter's left half
    click_x[1] = (left + right) / 2 + 1;  // the first of its right half
    click_x[2] = right + 40;              // beyond the text
    click_x[3] = 1;                       // before the first letter
}

void click_at(int k)
{
    probe_click(FIELD_X + click_x[k], FIELD_Y + 16);
}

void type_text(void)
{
    probe_text("WiW");
    measure_clicks();
}
void click_left_half(void) { click_at(0); }
void click_right_half(void) { click_at(1); }
void click_beyond(void) { click_at(2); }
void click_first(void) { click_at(3); }

const probe_step click_steps[] = {
    {"start", nullptr},
    {"typing", type_text},
    {"left half of the third letter", click_left_half},
    {"right half of the third letter", click_right_half},
    {"beyond the text", click_beyond},
    {"before the first letter", click_first},
};

// The scrolling scenario: a field of 40 characters that shows about eight, and below
// it a field that is never focused, given the text that the first should show.
enum {
    NARROW = 201,
    SHOWN = 202,
    NARROW_Y = 200,
    SHOWN_Y = 260,
};

// Whether the narrow field shows what the other field shows holding the text from the
// narrow one's first column shown, inside the frames, beside the caret.
bool shows_from_scroll(void)
{
    object *n = find_object(NARROW), *m = find_object(SHOWN);
    EnterCriticalSection(&screen_lock);
    m->text_length = n->text_length - n->scroll_x;
    memcpy(m->buffer, n->buffer + n->scroll_x, (size_t)m->text_length);
    LeaveCriticalSection(&screen_lock);
    mark_object_dirty(m);
    flush_repaints();
    probe_wait_painted();
    RECT caret = system_caret();
    HDC dc = GetDC(main_window);
    bool same = true;
    for (int32_t y = 2; y < n->y_size - 2 && same; y++)
        for (int32_t x = n->x + 2; x < n->x + n->x_size - 2; x++) {
            if (x >= caret.left - 1 && x <= caret.right)
                continue;
            if (GetPixel(dc, x, NARROW_Y + y) != GetPixel(dc, x, SHOWN_Y + y)) {
                same = false;
                break;
            }
        }
    ReleaseDC(main_window, dc);
    return same;
}

void report_scrolled(void)
{
    probe_report_field(NARROW);
    object *n = find_object(NARROW);
    probe_report("first column shown %d, shows it: %s", n->scroll_x,
                 shows_from_scroll() ? "yes" : "no");
    report_caret(NARROW);
}

void type_alphabet(void) { probe_text("abcdefghijklmnopqrst"); }
// A click a little inside the text shown, on the left half of its first letter.
void click_start(void) { probe_click(20 + 5, NARROW_Y + 16); }

const probe_step scroll_steps[] = {
    {"start", nullptr},
    {"typing twenty letters", type_alphabet},
    {"Home", home},
    {"End", end},
    {"a click on the first letter shown", click_start},
    {"Right", [] { probe_tap(VK_RIGHT); }},
};

void build_field(void)
{
    open_test_window("edit");
    create_edit(FIELD_X, FIELD_Y, 300, 32, FIELD_LENGTH, FIELD);
}

}  // namespace

// Keys that change the field and keys that only move the caret, each step reporting
// the field afterwards.
PROBE_SCENARIO(edit_typing)
{
    build_field();
    run_steps(typing_steps, sizeof typing_steps / sizeof *typing_steps, report_field);
}

// Clicks on the two halves of a letter, beyond the text and before it.
PROBE_SCENARIO(edit_clicks)
{
    build_field();
    run_steps(click_steps, sizeof click_steps / sizeof *click_steps, report_field);
}

// Long text in a narrow field: the first column shown follows the caret, and the field
// shows the text from there.
PROBE_SCENARIO(edit_scroll)
{
    open_test_window("edit");
    create_edit(20, NARROW_Y, 100, 32, 40, NARROW);
    create_edit(20, SHOWN_Y, 100, 32, 40, SHOWN);
    run_steps(scroll_steps, sizeof scroll_steps / sizeof *scroll_steps, report_scrolled);
}
