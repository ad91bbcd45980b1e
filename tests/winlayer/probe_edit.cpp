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

// The system caret's left edge, relative to where the field's text starts, against the
// width of what stands before the caret column (blanks past the end of the text).
void report_caret(void)
{
    probe_wait_painted();
    object *f = find_object(FIELD);
    char image[FIELD_LENGTH];
    memset(image, ' ', sizeof image);
    memcpy(image, f->buffer, (size_t)f->text_length);
    OemToCharBuffA(image, image, sizeof image);
    HDC dc = GetDC(main_window);
    HFONT font = create_font("Tahoma", 24, 0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE before = {0, 0};
    GetTextExtentPoint32A(dc, image, f->cursor_col, &before);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(main_window, dc);
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(main_window, nullptr), &info);
    int32_t at = info.rcCaret.left - (FIELD_X + 4);
    if (info.hwndCaret == main_window && at == before.cx)
        probe_report("system caret at the caret column");
    else
        probe_report("system caret at +%d, the caret column at +%ld", at, before.cx);
}

void report_field(void)
{
    probe_report_field(FIELD);
    report_caret();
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
    HDC dc = GetDC(main_window);
    HFONT font = create_font("Tahoma", 24, 0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE w = {0, 0}, i = {0, 0};
    GetTextExtentPoint32A(dc, "W", 1, &w);
    GetTextExtentPoint32A(dc, "i", 1, &i);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(main_window, dc);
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
