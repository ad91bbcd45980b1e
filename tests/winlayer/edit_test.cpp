// An edit field under real keys and clicks: one EV_EDIT_CHANGED per key that changes
// the text, none for a key that only moves the caret, the caret where a click put it,
// and the system caret following the caret column.
#ifdef WINLAYER_PROBE
#include <string.h>

#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include "probe_runner.h"
#endif

namespace {

enum {
    FIELD = 200,
    FIELD_X = 20,
    FIELD_Y = 60,
    FIELD_LENGTH = 8,
};

#ifdef WINLAYER_PROBE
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

void build_field(void)
{
    open_test_window("edit");
    create_edit(FIELD_X, FIELD_Y, 300, 32, FIELD_LENGTH, FIELD);
}

void right(void) { probe_tap(VK_RIGHT); }
#endif

const char changed[] = "EV_EDIT_CHANGED id=200";
const char clicked[] = "EV_OBJECT_FOCUSED id=200";
// After each step the system caret stands where the field's caret column is.
const char caret[] = "system caret at the caret column";

// A field of 8 characters, alone on its screen, reported after each step.
constexpr probe_step typing_steps[] = {
    user_step("start", nullptr, expect("field [] caret 0", caret)),
    user_step("a letter", PROBE_ONLY(type_a), expect(changed, "field [a] caret 1", caret)),
    user_step("three letters", PROBE_ONLY(type_xyz),
              expect("3 x EV_EDIT_CHANGED id=200", "field [axyz] caret 4", caret)),
    user_step("Left", PROBE_ONLY(left), expect("field [axyz] caret 3", caret)),
    user_step("Right three times", PROBE_ONLY(three_rights), expect("field [axyz] caret 6", caret)),
    user_step("a blank past the end", PROBE_ONLY(blank), expect("field [axyz] caret 7", caret)),
    user_step("Home", PROBE_ONLY(home), expect("field [axyz] caret 0", caret)),
    user_step("End", PROBE_ONLY(end), expect("field [axyz] caret 4", caret)),
    user_step("Insert", PROBE_ONLY(insert), expect("field [axyz] caret 4", caret)),
    user_step("Left and a letter over the last", PROBE_ONLY(left_and_type_q),
              expect(changed, "field [axyQ] caret 4", caret)),
    user_step("Insert again", PROBE_ONLY(insert), expect("field [axyQ] caret 4", caret)),
    user_step("Backspace", PROBE_ONLY(backspace_key),
              expect(changed, "field [axy] caret 3", caret)),
    user_step("Delete at the end", PROBE_ONLY(delete_key), expect("field [axy] caret 3", caret)),
    user_step("Control+Left", PROBE_ONLY(control_left), expect("field [axy] caret 0", caret)),
    user_step("Control+Right", PROBE_ONLY(control_right), expect("field [axy] caret 3", caret)),
    user_step("Home and Control+T", PROBE_ONLY(home_and_control_t),
              expect(changed, "field [] caret 0", caret)),
    user_step("Backspace at the first column", PROBE_ONLY(backspace_key),
              expect("field [] caret 0", caret)),
    // Typed in the ANSI code page, kept in the OEM one.
    user_step("an accented letter", PROBE_ONLY(type_e_acute),
              expect(changed, "field [\\x82] caret 1", caret)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(edit_typing)
{
    build_field();
    run_steps(typing_steps, report_field);
}
#else
TEST(Edit, OneChangeEventPerChangingKeyAndNoneForACaretMove)
{
    expect_steps("edit_typing", typing_steps);
}
#endif

#ifdef WINLAYER_PROBE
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

#endif

// Clicks on the two halves of a letter, beyond the text and before it.
constexpr probe_step click_steps[] = {
    user_step("start", nullptr, expect("field [] caret 0", caret)),
    user_step("typing", PROBE_ONLY(type_text),
              expect("3 x EV_EDIT_CHANGED id=200", "field [WiW] caret 3", caret)),
    user_step("left half of the third letter", PROBE_ONLY(click_left_half),
              expect(clicked, "field [WiW] caret 2", caret)),
    user_step("right half of the third letter", PROBE_ONLY(click_right_half),
              expect(clicked, "field [WiW] caret 3", caret)),
    user_step("beyond the text", PROBE_ONLY(click_beyond),
              expect(clicked, "field [WiW] caret 3", caret)),
    user_step("before the first letter", PROBE_ONLY(click_first),
              expect(clicked, "field [WiW] caret 0", caret)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(edit_clicks)
{
    build_field();
    run_steps(click_steps, report_field);
}
#else
TEST(Edit, AClickPutsTheCaretBeforeOrAfterTheLetterByItsHalf)
{
    expect_steps("edit_clicks", click_steps);
}
#endif

// The scrolling scenario: a field of 40 characters that shows about eight, and below
// it a field that is never focused, given the text that the first should show.
enum {
    NARROW = 201,
    SHOWN = 202,
    NARROW_Y = 200,
    SHOWN_Y = 260,
};

#ifdef WINLAYER_PROBE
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

#endif

// Long text in a narrow field: 40 characters in a field 100 pixels wide. The first
// column shown follows the caret, and the field shows the text from there.
const char typed[] = "field [abcdefghijklmnopqrst] caret 20";
const char scrolled[] = "first column shown 11, shows it: yes";
const char unscrolled[] = "first column shown 0, shows it: yes";

constexpr probe_step scroll_steps[] = {
    user_step("start", nullptr, expect("field [] caret 0", unscrolled, caret)),
    user_step("typing twenty letters", PROBE_ONLY(type_alphabet),
              expect("20 x EV_EDIT_CHANGED id=201", typed, scrolled, caret)),
    user_step("Home", PROBE_ONLY(home),
              expect("field [abcdefghijklmnopqrst] caret 0", unscrolled, caret)),
    user_step("End", PROBE_ONLY(end), expect(typed, scrolled, caret)),
    // The click lands on the first letter shown, not the first of the text.
    user_step("a click on the first letter shown", PROBE_ONLY(click_start),
              expect("EV_OBJECT_FOCUSED id=201", "field [abcdefghijklmnopqrst] caret 11",
                     scrolled, caret)),
    user_step("Right", PROBE_ONLY(right),
              expect("field [abcdefghijklmnopqrst] caret 12", scrolled, caret)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(edit_scroll)
{
    open_test_window("edit");
    create_edit(20, NARROW_Y, 100, 32, 40, NARROW);
    create_edit(20, SHOWN_Y, 100, 32, 40, SHOWN);
    run_steps(scroll_steps, report_scrolled);
}
#else
TEST(Edit, ALongTextScrollsANarrowFieldWithTheCaret)
{
    expect_steps("edit_scroll", scroll_steps);
}
#endif

}  // namespace
