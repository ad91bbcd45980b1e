// List boxes under real keys, clicks and drags: cursor moves, choosing and marking,
// searching by typed letters, the scroll bar's arrows, page areas and thumb, and the
// repeat of a held click. Each step reports the lists' state after its events.
#ifdef WINLAYER_PROBE
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "events.h"
#include "probe_steps.h"
#include "termw32.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include "probe_runner.h"
#endif

namespace {

#ifdef WINLAYER_PROBE
// Every list here: 300 pixels wide at 20, 20 (or lower by LOWER), rows of 22 pixels, a
// scroll bar 18 wide with arrows 18 high. The first screen's client origin is the
// window's, so these are also the client coordinates that the driver uses.
enum {
    LIST_X = 20,
    LIST_Y = 20,
    LIST_W = 300,
    ROW_H = 22,
    BAR_W = 18,
    ARROW_H = 18,
    LOWER = 200,  // a second list below the first
};

const COLORREF black = RGB(0, 0, 0);
const COLORREF white = RGB(255, 255, 255);
const COLORREF light_grey = RGB(192, 192, 192);
const COLORREF pale_grey = RGB(224, 224, 224);

void numbered_list(int32_t id, int32_t y, int32_t rows, int32_t lines, uint32_t flags)
{
    create_list(LIST_X, y, LIST_W, rows, 20, ROW_H, BAR_W, ARROW_H, flags, id);
    for (int32_t i = 1; i <= lines; i++) {
        char text[16];
        snprintf(text, sizeof text, "Line %d", i);
        list_append(text, id);
    }
}

// Client coordinates of row r (from 0) of a list at y, on the text's right, where no
// letter stands, and of its scroll bar's parts.
int32_t row_y(int32_t list_y, int32_t r)
{
    return list_y + 2 + r * ROW_H + ROW_H / 2;
}
const int32_t LINE_X = LIST_X + 120;
const int32_t EMPTY_X = LIST_X + 270;
const int32_t BAR_X = LIST_X + LIST_W - 2 - BAR_W / 2;
int32_t up_arrow_y(int32_t list_y)
{
    return list_y + 2 + ARROW_H / 2;
}
int32_t down_arrow_y(int32_t list_y, int32_t rows)
{
    return list_y + rows * ROW_H + 4 - 2 - ARROW_H / 2;
}
// A point of the track, pixels from its top.
int32_t track_y(int32_t list_y, int32_t from_top)
{
    return list_y + ARROW_H + 2 + from_top;
}

void report_list(int32_t id)
{
    object *o = find_object(id);
    char marks[64] = "";
    if (o->multi_mark) {
        int32_t count = vm_list_count(&o->records);
        for (int32_t i = 1; i <= count && i < (int32_t)sizeof marks; i++)
            marks[i - 1] = list_marked(i, id) ? '1' : '0';
        marks[count < (int32_t)sizeof marks ? count : (int32_t)sizeof marks - 1] = 0;
        probe_report("list %d top %d cursor %d marks %s", id, o->top_line, o->cursor_line,
                     marks);
    } else {
        probe_report("list %d top %d cursor %d chosen %d", id, o->top_line, o->cursor_line,
                     list_chosen(id));
    }
}

int32_t focus_id(void)
{
    object *f = screen_top->focus;
    return f ? f->id : 0;
}

void tap(WORD key)
{
    probe_tap(key);
}

const WORD control[] = {VK_CONTROL, 0};
#endif

// --- Keys, choosing and the scroll bar of a single-choice list ----------------------

enum { KEYS_LIST = 30, KEYS_BUTTON = 40, KEYS_ROWS = 5 };

#ifdef WINLAYER_PROBE

void keys_state(void)
{
    report_list(KEYS_LIST);
    probe_report("focus %d", focus_id());
}

void page_down(void) { tap(VK_NEXT); }
void page_up(void) { tap(VK_PRIOR); }
void end(void) { tap(VK_END); }
void home(void) { tap(VK_HOME); }
void down(void) { tap(VK_DOWN); }
void down_twice(void) { down(); down(); }
void up(void) { tap(VK_UP); }
void enter(void) { tap(VK_RETURN); }
void insert(void) { tap(VK_INSERT); }
void del(void) { tap(VK_DELETE); }
void left(void) { tap(VK_LEFT); }
void right(void) { tap(VK_RIGHT); }
void tab(void) { tap(VK_TAB); }
void space(void) { probe_char(L' '); }
void control_end(void) { probe_chord(control, VK_END); }
void control_page_up(void) { probe_chord(control, VK_PRIOR); }
void control_page_down(void) { probe_chord(control, VK_NEXT); }
void control_home(void) { probe_chord(control, VK_HOME); }

void click_line_5(void) { probe_click(LINE_X, row_y(LIST_Y, 4)); }
void click_down_arrow(void) { probe_click(BAR_X, down_arrow_y(LIST_Y, KEYS_ROWS)); }
void click_up_arrow(void) { probe_click(BAR_X, up_arrow_y(LIST_Y)); }
// With 20 lines in 5 rows the track is 74 pixels and the thumb 18: at the top with
// top_line 1, from 38 down to 56 with top_line 6.
void click_below_thumb(void) { probe_click(BAR_X, track_y(LIST_Y, 60)); }
void click_above_thumb(void) { probe_click(BAR_X, track_y(LIST_Y, 5)); }

void row_3_chosen(void) { report_pixel("row 3", EMPTY_X, row_y(LIST_Y, 2), black); }
void row_3_plain(void) { report_pixel("row 3", EMPTY_X, row_y(LIST_Y, 2), white); }
void track_beside_thumb(void)
{
    report_pixel("row 2", EMPTY_X, row_y(LIST_Y, 1), white);
    report_pixel("track below the thumb", BAR_X, track_y(LIST_Y, 60), pale_grey);
    report_pixel("thumb", BAR_X, track_y(LIST_Y, 9), light_grey);
}
#endif

// A list of 20 lines in 5 rows, choosable, and a button before it in the focus ring.
const char keys_focus[] = "focus 30";
constexpr probe_step keys_steps[] = {
    // The thumb, 18 of the track's 74 pixels, stands at the top.
    user_step("start", nullptr,
              expect("list 30 top 1 cursor 1 chosen 0", keys_focus, "pixel row 2 FFFFFF",
                     "pixel track below the thumb E0E0E0", "pixel thumb C0C0C0"),
              PROBE_ONLY(track_beside_thumb)),
    user_step("page down", PROBE_ONLY(page_down),
              expect("list 30 top 2 cursor 6 chosen 0", keys_focus)),
    user_step("end", PROBE_ONLY(end), expect("list 30 top 16 cursor 20 chosen 0", keys_focus)),
    user_step("home", PROBE_ONLY(home), expect("list 30 top 1 cursor 1 chosen 0", keys_focus)),
    user_step("control end", PROBE_ONLY(control_end),
              expect("list 30 top 16 cursor 20 chosen 0", keys_focus)),
    user_step("control page up", PROBE_ONLY(control_page_up),
              expect("list 30 top 1 cursor 1 chosen 0", keys_focus)),
    user_step("control page down", PROBE_ONLY(control_page_down),
              expect("list 30 top 16 cursor 20 chosen 0", keys_focus)),
    user_step("control home", PROBE_ONLY(control_home),
              expect("list 30 top 1 cursor 1 chosen 0", keys_focus)),
    user_step("down twice", PROBE_ONLY(down_twice),
              expect("list 30 top 1 cursor 3 chosen 0", keys_focus)),
    user_step("enter", PROBE_ONLY(enter),
              expect("EV_LIST_SELECTED id=30", "list 30 top 1 cursor 3 chosen 3", keys_focus,
                     "pixel row 3 000000"),
              PROBE_ONLY(row_3_chosen)),
    user_step("enter again", PROBE_ONLY(enter),
              expect("EV_LIST_DESELECTED id=30", "list 30 top 1 cursor 3 chosen 0", keys_focus,
                     "pixel row 3 FFFFFF"),
              PROBE_ONLY(row_3_plain)),
    user_step("click line 5", PROBE_ONLY(click_line_5),
              expect("EV_LIST_SELECTED id=30", "list 30 top 1 cursor 5 chosen 5", keys_focus)),
    user_step("click line 5 again", PROBE_ONLY(click_line_5),
              expect("EV_LIST_DESELECTED id=30", "list 30 top 1 cursor 5 chosen 0", keys_focus)),
    user_step("page up", PROBE_ONLY(page_up),
              expect("list 30 top 1 cursor 1 chosen 0", keys_focus)),
    // The cursor on the top row moves down with the window.
    user_step("click the down arrow", PROBE_ONLY(click_down_arrow),
              expect("EV_OBJECT_FOCUSED id=30", "list 30 top 2 cursor 2 chosen 0", keys_focus)),
    user_step("click the up arrow", PROBE_ONLY(click_up_arrow),
              expect("EV_OBJECT_FOCUSED id=30", "list 30 top 1 cursor 2 chosen 0", keys_focus)),
    user_step("click below the thumb", PROBE_ONLY(click_below_thumb),
              expect("EV_OBJECT_FOCUSED id=30", "list 30 top 6 cursor 6 chosen 0", keys_focus)),
    // The cursor below the window moves up to its last row.
    user_step("click above the thumb", PROBE_ONLY(click_above_thumb),
              expect("EV_OBJECT_FOCUSED id=30", "list 30 top 1 cursor 5 chosen 0", keys_focus)),
    user_step("up", PROBE_ONLY(up), expect("list 30 top 1 cursor 4 chosen 0", keys_focus)),
    user_step("space without type-ahead", PROBE_ONLY(space),
              expect("list 30 top 1 cursor 4 chosen 0", keys_focus)),
    user_step("insert in a single-choice list", PROBE_ONLY(insert),
              expect("list 30 top 1 cursor 4 chosen 0", keys_focus)),
    // A list keeps Up and Down and hands Left and Right back to move the focus.
    user_step("left", PROBE_ONLY(left),
              expect("EV_OBJECT_FOCUSED id=40 code=-75", "list 30 top 1 cursor 4 chosen 0",
                     "focus 40")),
    user_step("right", PROBE_ONLY(right),
              expect("EV_OBJECT_FOCUSED id=30 code=-77", "list 30 top 1 cursor 4 chosen 0",
                     keys_focus)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(list_keys)
{
    open_test_window("list keys", 18);
    numbered_list(KEYS_LIST, LIST_Y, KEYS_ROWS, 20, LIST_CHOOSABLE);
    create_button(LIST_X, 300, 150, 32, "&OK", KEYS_BUTTON);
    run_steps(keys_steps, keys_state);
}
#else
TEST(List, KeysChoosingAndTheScrollBar)
{
    expect_steps("list_keys", keys_steps);
}
#endif

// --- Marking in multi-mark lists ---------------------------------------------------

enum { MARKS_LIST = 31, FIXED_LIST = 32 };

#ifdef WINLAYER_PROBE

void marks_state(void)
{
    report_list(MARKS_LIST);
    report_list(FIXED_LIST);
    probe_report("focus %d", focus_id());
}

void click_line_4(void) { probe_click(LINE_X, row_y(LIST_Y, 3)); }
void click_fixed_line_2(void) { probe_click(LINE_X, row_y(LOWER, 1)); }
void down_enter(void) { down(); enter(); }
void all_rows_marked(void)
{
    report_pixel("row 1", EMPTY_X, row_y(LIST_Y, 0), black);
    report_pixel("row 5", EMPTY_X, row_y(LIST_Y, 4), black);
}
void row_1_plain(void) { report_pixel("row 1", EMPTY_X, row_y(LIST_Y, 0), white); }
#endif

// Two lists of 10 lines: 31 choosable, 32 below it not. Each step reports both and the
// focus.
const char untouched[] = "list 32 top 1 cursor 1 marks 0000000000";
const char marks_focus[] = "focus 31";
const char fixed_focus[] = "focus 32";
const char marked_4[] = "list 31 top 1 cursor 4 marks 1001000000";
constexpr probe_step marks_steps[] = {
    user_step("start", nullptr,
              expect("list 31 top 1 cursor 1 marks 0000000000", untouched, marks_focus)),
    user_step("insert", PROBE_ONLY(insert),
              expect("EV_LIST_SELECTED id=31", "list 31 top 1 cursor 1 marks 1111111111",
                     untouched, marks_focus, "pixel row 1 000000", "pixel row 5 000000"),
              PROBE_ONLY(all_rows_marked)),
    user_step("delete", PROBE_ONLY(del),
              expect("EV_LIST_DESELECTED id=31", "list 31 top 1 cursor 1 marks 0000000000",
                     untouched, marks_focus, "pixel row 1 FFFFFF"),
              PROBE_ONLY(row_1_plain)),
    user_step("enter", PROBE_ONLY(enter),
              expect("EV_LIST_SELECTED id=31", "list 31 top 1 cursor 1 marks 1000000000",
                     untouched, marks_focus)),
    user_step("down and enter", PROBE_ONLY(down_enter),
              expect("EV_LIST_SELECTED id=31", "list 31 top 1 cursor 2 marks 1100000000",
                     untouched, marks_focus)),
    user_step("enter again", PROBE_ONLY(enter),
              expect("EV_LIST_DESELECTED id=31", "list 31 top 1 cursor 2 marks 1000000000",
                     untouched, marks_focus)),
    user_step("click line 4", PROBE_ONLY(click_line_4),
              expect("EV_LIST_SELECTED id=31", marked_4, untouched, marks_focus)),
    user_step("tab", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=32 code=9", marked_4, untouched, fixed_focus)),
    user_step("insert when not choosable", PROBE_ONLY(insert),
              expect(marked_4, untouched, fixed_focus)),
    user_step("delete when not choosable", PROBE_ONLY(del),
              expect(marked_4, untouched, fixed_focus)),
    user_step("enter when not choosable", PROBE_ONLY(enter),
              expect(marked_4, untouched, fixed_focus)),
    // A click that neither chooses nor unchooses gives the focus event.
    user_step("click line 2 when not choosable", PROBE_ONLY(click_fixed_line_2),
              expect("EV_OBJECT_FOCUSED id=32", marked_4,
                     "list 32 top 1 cursor 2 marks 0000000000", fixed_focus)),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(list_marks)
{
    open_test_window("list marks", 18);
    numbered_list(MARKS_LIST, LIST_Y, 5, 10, LIST_MULTI_MARK | LIST_CHOOSABLE);
    numbered_list(FIXED_LIST, LOWER, 5, 10, LIST_MULTI_MARK);
    run_steps(marks_steps, marks_state);
}
#else
TEST(List, MarkingAllAndOneInMultiMarkLists)
{
    expect_steps("list_marks", marks_steps);
}
#endif

// --- Searching by typed letters ----------------------------------------------------

enum { NAMES_LIST = 33, ACCENT_LIST = 34, NARROW_LIST = 35 };

#ifdef WINLAYER_PROBE

// The list with the focus, and which one it is.
void search_state(void)
{
    report_list(focus_id());
    probe_report("focus %d", focus_id());
}

// The search position lives for one run of the list's loop, and the marker that ends
// a step ends that run too: the letters of one search are typed in one step.
void type_b(void) { probe_text("b"); }
void type_bert(void) { probe_text("bert"); }
void type_berta(void) { probe_text("berta"); }
void type_z(void) { probe_text("z"); }
void type_capital_c(void) { probe_text("C"); }
void type_e_acute(void) { probe_char(L'\u00e9'); }
void type_ev(void) { probe_text("ev"); }
void type_zoe(void) { probe_text("zoe"); }
void type_zoo(void) { probe_text("zoo"); }
void type_bertx(void) { probe_text("bertx"); }
void type_bert_blank_c(void) { probe_text("bert c"); }
#endif

// Typing gives no events; only the two Tabs do.
constexpr probe_step search_steps[] = {
    // Anna, Bert, Berta, Carl in 3 rows.
    user_step("start", nullptr, expect("list 33 top 1 cursor 1 chosen 0", "focus 33")),
    user_step("b", PROBE_ONLY(type_b), expect("list 33 top 1 cursor 2 chosen 0", "focus 33")),
    user_step("b e r t", PROBE_ONLY(type_bert),
              expect("list 33 top 1 cursor 2 chosen 0", "focus 33")),
    user_step("b e r t a", PROBE_ONLY(type_berta),
              expect("list 33 top 1 cursor 3 chosen 0", "focus 33")),
    user_step("home", PROBE_ONLY(home), expect("list 33 top 1 cursor 1 chosen 0", "focus 33")),
    // No line starts with z: the last line before where z would sort, scrolled into view
    // as far as the lines go.
    user_step("z", PROBE_ONLY(type_z), expect("list 33 top 2 cursor 4 chosen 0", "focus 33")),
    user_step("b after a search without a match", PROBE_ONLY(type_b),
              expect("list 33 top 2 cursor 2 chosen 0", "focus 33")),
    user_step("capital C", PROBE_ONLY(type_capital_c),
              expect("list 33 top 2 cursor 4 chosen 0", "focus 33")),
    // Anna, Emile (E acute), Eva, Zoe (e acute), Zoo: compared without accents.
    user_step("tab", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=34 code=9", "list 34 top 1 cursor 1 chosen 0",
                     "focus 34")),
    user_step("e acute", PROBE_ONLY(type_e_acute),
              expect("list 34 top 1 cursor 2 chosen 0", "focus 34")),
    user_step("home", PROBE_ONLY(home), expect("list 34 top 1 cursor 1 chosen 0", "focus 34")),
    user_step("e v", PROBE_ONLY(type_ev), expect("list 34 top 1 cursor 3 chosen 0", "focus 34")),
    user_step("z o e", PROBE_ONLY(type_zoe), expect("list 34 top 1 cursor 4 chosen 0", "focus 34")),
    user_step("z o o", PROBE_ONLY(type_zoo), expect("list 34 top 1 cursor 5 chosen 0", "focus 34")),
    // Abel, Bert, Carl cut to 4 characters: the position after the fourth is blank.
    user_step("tab again", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=35 code=9", "list 35 top 1 cursor 1 chosen 0",
                     "focus 35")),
    user_step("b e r t x, one letter past the line width", PROBE_ONLY(type_bertx),
              expect("list 35 top 1 cursor 2 chosen 0", "focus 35")),
    user_step("b e r t, a blank past the line width, c", PROBE_ONLY(type_bert_blank_c),
              expect("list 35 top 1 cursor 3 chosen 0", "focus 35")),
};

#ifdef WINLAYER_PROBE
// Three lists that search by typed letters: Anna, Bert, Berta, Carl in 3 rows; names
// with accents, where Zoe (e acute) sorts before Zoo; and lines of 4 characters.
PROBE_SCENARIO(list_search)
{
    open_test_window("list search", 18);
    create_list(LIST_X, LIST_Y, LIST_W, 3, 20, ROW_H, BAR_W, ARROW_H, LIST_TYPE_AHEAD,
                NAMES_LIST);
    static const char *const names[] = {"Anna", "Bert", "Berta", "Carl"};
    for (const char *name : names)
        list_append(name, NAMES_LIST);
    create_list(LIST_X, 120, LIST_W, 5, 20, ROW_H, BAR_W, ARROW_H, LIST_TYPE_AHEAD, ACCENT_LIST);
    // Emile with E acute and Zoe with e acute, in code page 850.
    static const char *const accented[] = {"Anna", "\x90mile", "Eva", "Zo\x82", "Zoo"};
    for (const char *name : accented)
        list_append(name, ACCENT_LIST);
    create_list(LIST_X, 260, LIST_W, 3, 4, ROW_H, BAR_W, ARROW_H, LIST_TYPE_AHEAD, NARROW_LIST);
    static const char *const narrow[] = {"Abel", "Bert", "Carl"};
    for (const char *name : narrow)
        list_append(name, NARROW_LIST);
    run_steps(search_steps, search_state);
}
#else
TEST(List, TypedLettersSearchTheSortedLines)
{
    expect_steps("list_search", search_steps);
}
#endif

// --- Dragging the thumb ------------------------------------------------------------

enum { DRAG_LIST = 36 };

#ifdef WINLAYER_PROBE

void drag_state(void)
{
    report_list(DRAG_LIST);
}

// Moves the pointer in steps of 6 pixels, each seen by the window before the next.
void glide(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int32_t steps = (abs(x1 - x0) > abs(y1 - y0) ? abs(x1 - x0) : abs(y1 - y0)) / 6 + 1;
    for (int32_t i = 1; i <= steps; i++)
        probe_move_seen(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
}

// With top_line 1 the thumb covers the track's pixels 0 to 17; with top_line 16 the
// pixels 56 to 73.
void drag_to_bottom(void)
{
    probe_press_at(BAR_X, track_y(LIST_Y, 9));
    glide(BAR_X, track_y(LIST_Y, 9), BAR_X, 250);
    probe_release();
}

void drag_to_top(void)
{
    probe_press_at(BAR_X, track_y(LIST_Y, 64));
    glide(BAR_X, track_y(LIST_Y, 64), BAR_X, 2);
    probe_release();
}

// Far to the right of the list the drag pauses; released there, the list stays.
void drag_astray(void)
{
    probe_press_at(BAR_X, track_y(LIST_Y, 9));
    glide(BAR_X, track_y(LIST_Y, 9), LIST_X + LIST_W + 3 * BAR_W, track_y(LIST_Y, 9));
    glide(LIST_X + LIST_W + 3 * BAR_W, track_y(LIST_Y, 9), LIST_X + LIST_W + 3 * BAR_W, 250);
    probe_release();
}

// Back beside the track the drag goes on from where it was grabbed.
void drag_astray_and_back(void)
{
    probe_press_at(BAR_X, track_y(LIST_Y, 9));
    glide(BAR_X, track_y(LIST_Y, 9), LIST_X + LIST_W + 3 * BAR_W, track_y(LIST_Y, 9));
    glide(LIST_X + LIST_W + 3 * BAR_W, track_y(LIST_Y, 9), LIST_X + LIST_W + 3 * BAR_W,
          track_y(LIST_Y, 37));
    glide(LIST_X + LIST_W + 3 * BAR_W, track_y(LIST_Y, 37), BAR_X, track_y(LIST_Y, 37));
    probe_release();
}
#endif

// A list of 20 lines in 5 rows: the press on the thumb gives the focus event, the drag
// nothing.
const char pressed_36[] = "EV_OBJECT_FOCUSED id=36";
constexpr probe_step drag_steps[] = {
    user_step("start", nullptr, expect("list 36 top 1 cursor 1 chosen 0")),
    user_step("drag the thumb to the bottom", PROBE_ONLY(drag_to_bottom),
              expect(pressed_36, "list 36 top 16 cursor 16 chosen 0")),
    user_step("drag the thumb to the top", PROBE_ONLY(drag_to_top),
              expect(pressed_36, "list 36 top 1 cursor 5 chosen 0")),
    user_step("a drag that strays sideways", PROBE_ONLY(drag_astray),
              expect(pressed_36, "list 36 top 1 cursor 5 chosen 0")),
    // Grabbed 9 pixels into the track, let go 37 pixels into it: 15 * 28 / 56 lines on.
    user_step("a drag that strays and comes back", PROBE_ONLY(drag_astray_and_back),
              expect(pressed_36, "list 36 top 8 cursor 8 chosen 0")),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(list_drag)
{
    open_test_window("list drag", 18);
    numbered_list(DRAG_LIST, LIST_Y, 5, 20, LIST_CHOOSABLE);
    run_steps(drag_steps, drag_state);
}
#else
TEST(List, DraggingTheThumb)
{
    expect_steps("list_drag", drag_steps);
}
#endif

// --- Fewer lines than rows -----------------------------------------------------------

enum { FEW_LIST = 39, FEW_ROWS = 5 };

#ifdef WINLAYER_PROBE

void few_state(void)
{
    report_list(FEW_LIST);
}

void few_look(void)
{
    report_pixel("row 4", EMPTY_X, row_y(LIST_Y, 3), white);
    // The thumb fills the track: no pale track shows beside it.
    report_pixel("track middle", BAR_X, track_y(LIST_Y, 37), light_grey);
    report_pixel("track end", BAR_X, track_y(LIST_Y, 70), light_grey);
}

void few_click_below_lines(void) { probe_click(LINE_X, row_y(LIST_Y, 3)); }
void few_drag(void)
{
    probe_press_at(BAR_X, track_y(LIST_Y, 9));
    glide(BAR_X, track_y(LIST_Y, 9), BAR_X, 250);
    probe_release();
}
#endif

// A choosable list of 3 lines in 5 rows: nothing scrolls, the rows below the last are
// blank and the thumb fills the whole track.
const char few_end[] = "list 39 top 1 cursor 3 chosen 0";
const char pressed_39[] = "EV_OBJECT_FOCUSED id=39";
constexpr probe_step few_steps[] = {
    user_step("start", nullptr,
              expect("list 39 top 1 cursor 1 chosen 0", "pixel row 4 FFFFFF",
                     "pixel track middle C0C0C0", "pixel track end C0C0C0"),
              PROBE_ONLY(few_look)),
    user_step("page down", PROBE_ONLY(page_down), expect(few_end)),
    user_step("end", PROBE_ONLY(end), expect(few_end)),
    user_step("click the down arrow", PROBE_ONLY(click_down_arrow), expect(pressed_39, few_end)),
    user_step("click the track", PROBE_ONLY(click_below_thumb), expect(pressed_39, few_end)),
    user_step("drag the thumb", PROBE_ONLY(few_drag), expect(pressed_39, few_end)),
    user_step("click below the last line", PROBE_ONLY(few_click_below_lines),
              expect(pressed_39, few_end)),
    user_step("page up", PROBE_ONLY(page_up), expect("list 39 top 1 cursor 1 chosen 0")),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(list_few)
{
    open_test_window("list few", 18);
    numbered_list(FEW_LIST, LIST_Y, FEW_ROWS, 3, LIST_CHOOSABLE);
    run_steps(few_steps, few_state);
}
#else
TEST(List, FewerLinesThanRows)
{
    expect_steps("list_few", few_steps);
}
#endif

// --- The repeat of a held click ----------------------------------------------------

enum { REPEAT_LIST = 37, REPEAT_BOX = 38, REPEAT_ROWS = 5 };

#ifdef WINLAYER_PROBE

volatile LONG list_clicks;  // EV_OBJECT_FOCUSED of the list with code 0, so far
DWORD first_click_tick;
const int32_t BOX_X = LIST_X + LIST_W + 40, BOX_Y = LIST_Y + 80;

void repeat_state(void)
{
    report_list(REPEAT_LIST);
    probe_report("box %d repeat %d", checkbox_get(REPEAT_BOX), repeat_count);
}

// The list's clicks with the milliseconds since the first one of the step and the
// top line then; everything else as usual.
void repeat_event(const event *ev)
{
    if (ev->type == EV_OBJECT_FOCUSED && ev->id == REPEAT_LIST && ev->code == 0) {
        DWORD now = GetTickCount();
        if (list_clicks == 0)
            first_click_tick = now;
        probe_report("click at %lu top %d", (unsigned long)(now - first_click_tick),
                     find_object(REPEAT_LIST)->top_line);
        InterlockedIncrement(&list_clicks);
        return;
    }
    probe_report_event(ev);
}

void new_step(void)
{
    InterlockedExchange(&list_clicks, 0);
}

struct click_count {
    LONG at_least;
};

bool clicks_reached(void *p)
{
    return list_clicks >= ((click_count *)p)->at_least;
}

bool top_at_end(void *)
{
    return find_object(REPEAT_LIST)->top_line == 16;
}

bool repeat_stopped(void *)
{
    return repeat_count == 0;
}

void wait_clicks(LONG n)
{
    click_count c = {n};
    if (!probe_wait_until(clicks_reached, &c, 5000))
        probe_report("only %ld clicks", (long)list_clicks);
}

// Held until the list has come to its last top line and three more repeats came.
void hold_down_arrow(void)
{
    probe_press_at(BAR_X, down_arrow_y(LIST_Y, REPEAT_ROWS));
    if (!probe_wait_until(top_at_end, nullptr, 5000))
        probe_report("the list did not reach its end");
    wait_clicks(list_clicks + 3);
    probe_release();
}

// Held on the down arrow for two clicks (the second after the first delay), then moved
// away with the button still down, and let go once the repeat has stopped.
void hold_and_slide_to(int32_t x, int32_t y)
{
    probe_press_at(BAR_X, down_arrow_y(LIST_Y, REPEAT_ROWS));
    wait_clicks(2);
    probe_move_seen(x, y);
    if (!probe_wait_until(repeat_stopped, nullptr, 3000))
        probe_report("the repeat did not stop");
    probe_release();
}

void slide_onto_lines(void) { hold_and_slide_to(LINE_X, row_y(LIST_Y, 1)); }
void slide_onto_box(void) { hold_and_slide_to(BOX_X + 10, BOX_Y + 15); }
#endif

// A choosable list of 20 lines in 5 rows, and a check box to the right of its scroll
// bar. The list's clicks come with the milliseconds they took, so the test below reads
// these steps' lines itself rather than from the table.
constexpr probe_step repeat_steps[] = {
    app_step("start", PROBE_ONLY(new_step), nullptr, expect()),
    app_step("hold the down arrow", PROBE_ONLY(new_step), PROBE_ONLY(hold_down_arrow), expect()),
    app_step("home", PROBE_ONLY(new_step), PROBE_ONLY(home), expect()),
    app_step("hold the down arrow and slide onto the lines", PROBE_ONLY(new_step),
             PROBE_ONLY(slide_onto_lines), expect()),
    app_step("home again", PROBE_ONLY(new_step), PROBE_ONLY(home), expect()),
    app_step("hold the down arrow and slide onto the check box", PROBE_ONLY(new_step),
             PROBE_ONLY(slide_onto_box), expect()),
};

#ifdef WINLAYER_PROBE
PROBE_SCENARIO(list_repeat)
{
    open_test_window("list repeat", 18);
    numbered_list(REPEAT_LIST, LIST_Y, REPEAT_ROWS, 20, LIST_CHOOSABLE);
    create_checkbox(BOX_X, BOX_Y, 200, 30, "Box", REPEAT_BOX);
    run_steps(repeat_steps, repeat_state, repeat_event);
}
#else
typedef std::vector<std::string> lines;

// The lines of one step, from its "step" line up to the next one.
lines step_lines(const lines &report, const std::string &step)
{
    lines out;
    bool in = false;
    for (const std::string &l : report) {
        if (l.rfind("step ", 0) == 0 || l == "done")
            in = l == "step " + step;
        else if (in)
            out.push_back(l);
    }
    return out;
}

struct click {
    long at_ms;
    int top;
};

std::vector<click> clicks_of(const lines &step)
{
    std::vector<click> out;
    for (const std::string &l : step) {
        click c;
        if (sscanf(l.c_str(), "click at %ld top %d", &c.at_ms, &c.top) == 2)
            out.push_back(c);
    }
    return out;
}

lines other_lines(const lines &step)
{
    lines out;
    for (const std::string &l : step)
        if (l.rfind("click at ", 0) != 0)
            out.push_back(l);
    return out;
}

TEST(List, AHeldArrowRepeatsAfter500MsThenEvery50Ms)
{
    int status = 0;
    lines report = run_probe("list_repeat", "", &status);
    EXPECT_EQ(status, 0);

    // 20 lines in 5 rows: one line at once, the next after 500 ms, then one every 50 ms
    // up to the last top line, 16, where the repeat goes on without scrolling until the
    // button goes up.
    lines held = step_lines(report, "hold the down arrow");
    std::vector<click> c = clicks_of(held);
    ASSERT_GE(c.size(), 17u);
    EXPECT_EQ(c[0].top, 2);
    EXPECT_EQ(c[1].top, 3);
    EXPECT_GE(c[1].at_ms, 490);
    EXPECT_LE(c[1].at_ms, 800);
    std::vector<long> gaps;
    for (size_t i = 2; i < c.size(); i++) {
        EXPECT_EQ(c[i].top, std::min<int>(16, (int)i + 2)) << "click " << i;
        gaps.push_back(c[i].at_ms - c[i - 1].at_ms);
        EXPECT_GE(gaps.back(), 45) << "click " << i;
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], 100);
    EXPECT_EQ(other_lines(held), (lines{"list 37 top 16 cursor 16 chosen 0", "box 0 repeat 0"}));

    // Slid off the arrow with the button down, the repeat stops: it neither chooses the
    // line now under the pointer nor toggles the check box.
    lines onto_lines = step_lines(report, "hold the down arrow and slide onto the lines");
    c = clicks_of(onto_lines);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[1].top, 3);
    char state[64];
    snprintf(state, sizeof state, "list 37 top %d cursor %d chosen 0", c.back().top,
             c.back().top);
    EXPECT_EQ(other_lines(onto_lines), (lines{state, "box 0 repeat 0"}));

    lines onto_box = step_lines(report, "hold the down arrow and slide onto the check box");
    c = clicks_of(onto_box);
    ASSERT_GE(c.size(), 2u);
    snprintf(state, sizeof state, "list 37 top %d cursor %d chosen 0", c.back().top,
             c.back().top);
    EXPECT_EQ(other_lines(onto_box), (lines{state, "box 0 repeat 0"}));
}
#endif

}  // namespace
