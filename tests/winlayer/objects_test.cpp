// Check boxes, bitmap areas and hidden objects under real input, and the refused calls
// of those kinds and of lists, read from the real FATAL ERROR box.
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

#include "probe_runner.h"
#endif

namespace {

#ifdef WINLAYER_PROBE
const COLORREF black = RGB(0, 0, 0);
const COLORREF white = RGB(255, 255, 255);
const COLORREF light_grey = RGB(192, 192, 192);

// The object with the focus as get_event will find it: 0 when it cannot take it.
int32_t focus_id(void)
{
    object *f = screen_top->focus;
    if (!f || f->hidden || f->kind == OBJ_TEXT || f->kind == OBJ_BITMAP)
        return 0;
    return f->id;
}

void tap(WORD key)
{
    probe_tap(key);
}

const WORD alt[] = {VK_MENU, 0};
const WORD shift[] = {VK_SHIFT, 0};

void enter(void) { tap(VK_RETURN); }
void tab(void) { tap(VK_TAB); }
void shift_tab(void) { probe_chord(shift, VK_TAB); }
void escape(void) { tap(VK_ESCAPE); }
void up(void) { tap(VK_UP); }
void down(void) { tap(VK_DOWN); }
void space(void) { probe_char(L' '); }

// A 16 x 8 image in a 24-bit .bmp file: yellow, with a magenta top left pixel.
enum { FILE_IMAGE_W = 16, FILE_IMAGE_H = 8 };

void put_le(unsigned char *p, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        p[i] = (unsigned char)(v >> (8 * i));
}

bool write_bmp(const char *path)
{
    enum { HEADERS = 54, ROW = FILE_IMAGE_W * 3, SIZE = HEADERS + ROW * FILE_IMAGE_H };
    static unsigned char file[SIZE];
    memset(file, 0, sizeof file);
    file[0] = 'B';
    file[1] = 'M';
    put_le(file + 2, SIZE, 4);
    put_le(file + 10, HEADERS, 4);
    put_le(file + 14, 40, 4);
    put_le(file + 18, FILE_IMAGE_W, 4);
    put_le(file + 22, FILE_IMAGE_H, 4);  // rows from the bottom up
    put_le(file + 26, 1, 2);
    put_le(file + 28, 24, 2);
    for (int y = 0; y < FILE_IMAGE_H; y++) {
        for (int x = 0; x < FILE_IMAGE_W; x++) {
            unsigned char *p = file + HEADERS + (FILE_IMAGE_H - 1 - y) * ROW + 3 * x;
            bool corner = x == 0 && y == 0;
            p[0] = corner ? 255 : 0;  // blue
            p[1] = corner ? 0 : 255;  // green
            p[2] = 255;               // red
        }
    }
    FILE *f = fopen(path, "wb");
    if (!f)
        return false;
    bool written = fwrite(file, 1, sizeof file, f) == sizeof file;
    return fclose(f) == 0 && written;
}

char bmp_path[MAX_PATH];

const char *image_file(void)
{
    // One name for every run: the tests run one at a time, and a run that ends through
    // the fatal path leaves no further file behind.
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    snprintf(bmp_path, sizeof bmp_path, "%sprobe_image.bmp", dir);
    if (!write_bmp(bmp_path))
        probe_report("cannot write %s", bmp_path);
    return bmp_path;
}
#endif

// --- Check boxes ---------------------------------------------------------------------

enum { BOX_A = 10, BOX_B = 11, BOX_BUTTON = 12 };

#ifdef WINLAYER_PROBE

// The first box at 20, 20, 200 x 30: its square is 30 wide, and the tick's lowest point
// for a box 30 high lies at 12, 22 inside it.
const int32_t TICK_X = 20 + 12, TICK_Y = 20 + 22;

void boxes_state(void)
{
    probe_report("boxes %d %d focus %d", checkbox_get(BOX_A), checkbox_get(BOX_B), focus_id());
}

void ticked(void) { report_pixel("tick", TICK_X, TICK_Y, black); }
void unticked(void) { report_pixel("tick", TICK_X, TICK_Y, white); }
void click_b_label(void) { probe_click(120, 85); }
void click_b_square(void) { probe_click(35, 85); }
void set_a(void) { checkbox_set(1, BOX_A); }
#endif

// Boxes 10 and 11, then button 12; "pixel tick" is the tick's lowest point in box 10.
constexpr probe_step box_steps[] = {
    user_step("start", nullptr, expect("boxes 0 0 focus 10", "pixel tick FFFFFF"),
              PROBE_ONLY(unticked)),
    user_step("space", PROBE_ONLY(space),
              expect("EV_CHECK_TOGGLED id=10 code=1", "boxes 1 0 focus 10", "pixel tick 000000"),
              PROBE_ONLY(ticked)),
    user_step("space again", PROBE_ONLY(space),
              expect("EV_CHECK_TOGGLED id=10", "boxes 0 0 focus 10", "pixel tick FFFFFF"),
              PROBE_ONLY(unticked)),
    user_step("click the second label", PROBE_ONLY(click_b_label),
              expect("EV_CHECK_TOGGLED id=11 code=1", "boxes 0 1 focus 11")),
    user_step("click the second square", PROBE_ONLY(click_b_square),
              expect("EV_CHECK_TOGGLED id=11", "boxes 0 0 focus 11")),
    user_step("enter on a check box", PROBE_ONLY(enter),
              expect("EV_OBJECT_FOCUSED id=12 code=13", "boxes 0 0 focus 12")),
    user_step("space on a button", PROBE_ONLY(space), expect("boxes 0 0 focus 12")),
    user_step("up from the button", PROBE_ONLY(up),
              expect("EV_OBJECT_FOCUSED id=11 code=-72", "boxes 0 0 focus 11")),
    user_step("down from the check box", PROBE_ONLY(down),
              expect("EV_OBJECT_FOCUSED id=12 code=-80", "boxes 0 0 focus 12")),
    // Set by the application: no event, and drawn ticked.
    app_step("set by the application", PROBE_ONLY(set_a), nullptr,
             expect("boxes 1 0 focus 12", "pixel tick 000000"), PROBE_ONLY(ticked)),
};

#ifdef WINLAYER_PROBE
// Two check boxes and a button.
PROBE_SCENARIO(checkbox)
{
    open_test_window("check boxes", 18);
    create_checkbox(20, 20, 200, 30, "Remember me", BOX_A);
    create_checkbox(20, 70, 200, 30, "Stay signed in", BOX_B);
    create_button(20, 120, 150, 32, "&OK", BOX_BUTTON);
    run_steps(box_steps, boxes_state);
}
#else
TEST(Objects, CheckBoxesToggleBySpaceAndByClick)
{
    expect_steps("checkbox", box_steps);
}
#endif

// --- Bitmap areas --------------------------------------------------------------------

#ifdef WINLAYER_PROBE
// Area 20 at 20, 20, 200 x 150, with a 100 x 60 image at 30, 40 inside it; area 21 at
// 300, 20, 100 x 100 with the file's image centred, at 42, 46.
enum { AREA = 20, FILE_AREA = 21, AREA_BUTTON = 22 };
enum { IMAGE_W = 100, IMAGE_H = 60, IMAGE_X = 20 + 30, IMAGE_Y = 20 + 40 };
const int32_t FILE_IMAGE_X = 300 + 42, FILE_IMAGE_Y = 20 + 46;

uint32_t image[IMAGE_W * IMAGE_H];

// Red, with a blue top left and a green bottom right pixel, in 0x00BBGGRR.
void put_image(void)
{
    for (uint32_t &p : image)
        p = 0x0000FF;
    image[0] = 0xFF0000;
    image[IMAGE_W * IMAGE_H - 1] = 0x00FF00;
    bitmap_put(image, IMAGE_W, IMAGE_H, 30, 40, AREA);
}

void bitmap_event(const event *ev)
{
    probe_report_event(ev);
    if (ev->type >= EV_BITMAP_DOWN && ev->type <= EV_BITMAP_UP) {
        HCURSOR shown = (HCURSOR)GetClassLongPtrA(main_window, GCLP_HCURSOR);
        probe_report("pointer %s", shown == arrow_cursor ? "arrow" : "busy");
    }
}

void bitmap_look(void)
{
    report_pixel("image top left", IMAGE_X, IMAGE_Y, RGB(0, 0, 255));
    report_pixel("image bottom right", IMAGE_X + IMAGE_W - 1, IMAGE_Y + IMAGE_H - 1,
                 RGB(0, 255, 0));
    report_pixel("image inside", IMAGE_X + 10, IMAGE_Y + 10, RGB(255, 0, 0));
    report_pixel("area outside the image", 25, 25, light_grey);
    report_pixel("file image top left", FILE_IMAGE_X, FILE_IMAGE_Y, RGB(255, 0, 255));
    report_pixel("file image next", FILE_IMAGE_X + 1, FILE_IMAGE_Y, RGB(255, 255, 0));
    report_pixel("file image bottom right", FILE_IMAGE_X + FILE_IMAGE_W - 1,
                 FILE_IMAGE_Y + FILE_IMAGE_H - 1, RGB(255, 255, 0));
    report_pixel("file area outside the image", FILE_IMAGE_X - 1, FILE_IMAGE_Y, light_grey);
}

void click_image(void) { probe_click(IMAGE_X + 10, IMAGE_Y + 5); }

void press_drag_release(void)
{
    probe_press_at(IMAGE_X + 5, IMAGE_Y + 5);
    probe_move_seen(IMAGE_X + 50, IMAGE_Y + 30);
    probe_release();
}

void right_click_image(void)
{
    probe_move_seen(IMAGE_X + 20, IMAGE_Y + 20);
    probe_mouse_button(MOUSEEVENTF_RIGHTDOWN);
    Sleep(150);  // held for a moment, as a person does: buttons are looked at
    probe_mouse_button(MOUSEEVENTF_RIGHTUP);
}

void click_beside_image(void) { probe_click(25, 25); }

void drag_out_of_image(void)
{
    probe_press_at(IMAGE_X + 90, IMAGE_Y + 50);
    probe_move_seen(200, 160);
    probe_release();
}

void drag_into_other_area(void)
{
    probe_press_at(IMAGE_X + 10, IMAGE_Y + 5);
    probe_move_seen(FILE_IMAGE_X + 3, FILE_IMAGE_Y + 2);
    probe_release();
}

uint32_t small_image[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
void replace_image(void) { bitmap_put(small_image, 2, 2, 0, 0, AREA); }
void replaced_look(void)
{
    report_pixel("new image", 20, 20, white);
    report_pixel("old image place", IMAGE_X + 10, IMAGE_Y + 10, light_grey);
}
void click_new_image(void) { probe_click(21, 21); }

// A panel with a list, a bitmap area and a check box, closed again: their lines, picture
// and drawing context are released, and the screen below goes on as it was.
void nested_and_closed(void)
{
    create_screen(100, 100, 400, 300, "panel");
    create_list(10, 10, 200, 3, 10, 20, 16, 16, LIST_MULTI_MARK, 1);
    list_append("one", 1);
    list_append("two", 1);
    create_bitmap(220, 10, 100, 100, image_file(), 2);
    bitmap_put(small_image, 2, 2, 5, 5, 2);
    create_checkbox(10, 100, 200, 30, "Box", 3);
    close_screen();
}

void bitmap_state(void)
{
    probe_report("focus %d", focus_id());
}
#endif

// Area 20 with a 100 x 60 image at 30, 40 (blue top left, green bottom right, red);
// area 21 with a 16 x 8 image from a file, centred (magenta top left, yellow); the
// button 22 keeps the focus throughout. Each bitmap event is followed by the pointer's
// shape, each step by the focus.
const char arrow[] = "pointer arrow";
const char area_focus[] = "focus 22";
constexpr probe_step bitmap_steps[] = {
    user_step("start", nullptr,
              expect(area_focus, "pixel image top left 0000FF", "pixel image bottom right 00FF00",
                     "pixel image inside FF0000", "pixel area outside the image C0C0C0",
                     "pixel file image top left FF00FF", "pixel file image next FFFF00",
                     "pixel file image bottom right FFFF00",
                     "pixel file area outside the image C0C0C0"),
              PROBE_ONLY(bitmap_look)),
    user_step("click inside the image", PROBE_ONLY(click_image),
              expect("EV_BITMAP_DOWN id=20 code=1 x=10 y=5", arrow, "EV_BITMAP_UP id=20 x=10 y=5",
                     arrow, area_focus)),
    user_step("press, drag and release", PROBE_ONLY(press_drag_release),
              expect("EV_BITMAP_DOWN id=20 code=1 x=5 y=5", arrow,
                     "EV_BITMAP_DRAG id=20 x=50 y=30", arrow, "EV_BITMAP_UP id=20 x=50 y=30",
                     arrow, area_focus)),
    user_step("right click inside the image", PROBE_ONLY(right_click_image),
              expect("EV_BITMAP_DOWN id=20 code=2 x=20 y=20", arrow,
                     "EV_BITMAP_UP id=20 x=20 y=20", arrow, area_focus)),
    user_step("click in the area beside the image", PROBE_ONLY(click_beside_image),
              expect(area_focus)),
    // Moves and the release outside the image give nothing.
    user_step("drag out of the image", PROBE_ONLY(drag_out_of_image),
              expect("EV_BITMAP_DOWN id=20 code=1 x=90 y=50", arrow, area_focus)),
    // The area under the pointer gets the drag and the release.
    user_step("drag into the other area", PROBE_ONLY(drag_into_other_area),
              expect("EV_BITMAP_DOWN id=20 code=1 x=10 y=5", arrow, "EV_BITMAP_DRAG id=21 x=3 y=2",
                     arrow, "EV_BITMAP_UP id=21 x=3 y=2", arrow, area_focus)),
    user_step("enter", PROBE_ONLY(enter), expect("EV_BUTTON_PRESSED id=22", area_focus)),
    // A 2 x 2 white image at 0, 0 replaces the first one.
    app_step("a new image", PROBE_ONLY(replace_image), nullptr,
             expect(area_focus, "pixel new image FFFFFF", "pixel old image place C0C0C0"),
             PROBE_ONLY(replaced_look)),
    user_step("click where the old image was", PROBE_ONLY(click_image), expect(area_focus)),
    user_step("click the new image", PROBE_ONLY(click_new_image),
              expect("EV_BITMAP_DOWN id=20 code=1 x=1 y=1", arrow, "EV_BITMAP_UP id=20 x=1 y=1",
                     arrow, area_focus)),
    app_step("a nested screen with a list and bitmap areas, closed",
             PROBE_ONLY(nested_and_closed), PROBE_ONLY(enter),
             expect("EV_BUTTON_PRESSED id=22", area_focus)),
};

#ifdef WINLAYER_PROBE
// Two bitmap areas, one from pixels and one from a file, and a button.
PROBE_SCENARIO(bitmap)
{
    open_test_window("bitmaps", 18);
    create_bitmap(20, 20, 200, 150, nullptr, AREA);
    put_image();
    create_bitmap(300, 20, 100, 100, image_file(), FILE_AREA);
    DeleteFileA(bmp_path);
    create_button(20, 300, 150, 32, "&OK", AREA_BUTTON);
    run_steps(bitmap_steps, bitmap_state, bitmap_event);
}
#else
TEST(Objects, BitmapAreasReportPointsInsideTheirImage)
{
    expect_steps("bitmap", bitmap_steps);
}
#endif

// --- Hidden objects ------------------------------------------------------------------

enum { H_TEXT = 50, H_ALPHA = 51, H_FIELD = 52, H_BETA = 53, H_BOX = 55, H_GAMMA = 56 };

#ifdef WINLAYER_PROBE

void hidden_state(void)
{
    probe_report("focus %d", focus_id());
}

// The raised frame's white top edge of the button at 20, 60, and the white inside of the
// check box's square at 20, 160.
void alpha_gone(void) { report_pixel("alpha frame", 30, 60, light_grey); }
void alpha_there(void) { report_pixel("alpha frame", 30, 60, white); }
void box_gone(void) { report_pixel("box square", 35, 175, light_grey); }
void box_there(void) { report_pixel("box square", 35, 175, white); }

void hide_alpha(void) { hide_object(H_ALPHA); }
void hide_the_rest(void)
{
    hide_object(H_FIELD);
    hide_object(H_BETA);
    hide_object(H_BOX);
}
void show_box(void) { show_object(H_BOX); }
void gamma_over_alpha(void) { create_button(20, 60, 150, 32, "&Gamma", H_GAMMA); }

void click_alpha(void) { probe_click(95, 76); }
void click_box(void) { probe_click(35, 175); }
void alt_a(void) { probe_chord(alt, 'A'); }
void alt_b(void) { probe_chord(alt, 'B'); }
void alt_g(void) { probe_chord(alt, 'G'); }
#endif

// Button 51 "&Alpha", field 52, button 53 "&Beta", check box 55, in that order; each
// step reports the focus.
const char no_focus[] = "focus 0";
constexpr probe_step hidden_steps[] = {
    user_step("start", nullptr, expect("focus 51", "pixel alpha frame FFFFFF"),
              PROBE_ONLY(alpha_there)),
    app_step("hide the focused button", PROBE_ONLY(hide_alpha), nullptr,
             expect("focus 52", "pixel alpha frame C0C0C0"), PROBE_ONLY(alpha_gone)),
    user_step("click where it stood", PROBE_ONLY(click_alpha), expect("focus 52")),
    user_step("its hotkey", PROBE_ONLY(alt_a), expect("focus 52")),
    user_step("tab", PROBE_ONLY(tab), expect("EV_OBJECT_FOCUSED id=53 code=9", "focus 53")),
    user_step("tab to the check box", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=55 code=9", "focus 55")),
    user_step("tab past the hidden button", PROBE_ONLY(tab),
              expect("EV_OBJECT_FOCUSED id=52 code=9", "focus 52")),
    user_step("shift tab past the hidden button", PROBE_ONLY(shift_tab),
              expect("EV_OBJECT_FOCUSED id=55 code=-15", "focus 55")),
    // Nothing can take the focus: keys that move it or act on it give nothing, and
    // get_event still answers the rest.
    app_step("hide every other focusable object", PROBE_ONLY(hide_the_rest), nullptr,
             expect(no_focus, "pixel box square C0C0C0"), PROBE_ONLY(box_gone)),
    user_step("tab with nothing to focus", PROBE_ONLY(tab), expect(no_focus)),
    user_step("enter with nothing to focus", PROBE_ONLY(enter), expect(no_focus)),
    user_step("a hotkey with nothing to focus", PROBE_ONLY(alt_b), expect(no_focus)),
    user_step("click where the check box stood", PROBE_ONLY(click_box), expect(no_focus)),
    user_step("escape", PROBE_ONLY(escape), expect("EV_COMMAND code=100", no_focus)),
    app_step("show the check box", PROBE_ONLY(show_box), nullptr,
             expect("focus 55", "pixel box square FFFFFF"), PROBE_ONLY(box_there)),
    user_step("space", PROBE_ONLY(space), expect("EV_CHECK_TOGGLED id=55 code=1", "focus 55")),
    // A hidden object does not stand in the way of a new one.
    app_step("a button over the hidden one", PROBE_ONLY(gamma_over_alpha), nullptr,
             expect("focus 55")),
    user_step("the new button's hotkey", PROBE_ONLY(alt_g),
              expect("EV_OBJECT_FOCUSED id=56 code=-327", "focus 56")),
    user_step("click it", PROBE_ONLY(click_alpha), expect("EV_BUTTON_PRESSED id=56", "focus 56")),
};

#ifdef WINLAYER_PROBE
// A title, two buttons, an edit field and a check box.
PROBE_SCENARIO(hidden)
{
    open_test_window("hidden objects", 18);
    create_text(400, 20, 300, 24, H_TEXT);
    text_put("Hidden objects", H_TEXT);
    create_button(20, 60, 150, 32, "&Alpha", H_ALPHA);
    create_edit(200, 60, 150, 32, 10, H_FIELD);
    create_button(20, 110, 150, 32, "&Beta", H_BETA);
    create_checkbox(20, 160, 200, 30, "Box", H_BOX);
    run_steps(hidden_steps, hidden_state);
}
#else
TEST(Objects, HiddenObjectsAreSkippedByPaintingClicksAndFocus)
{
    expect_steps("hidden", hidden_steps);
}
#endif

// --- Refused calls -------------------------------------------------------------------

#ifdef WINLAYER_PROBE
void a_list(uint32_t flags)
{
    create_list(10, 10, 100, 2, 10, 14, 16, 12, flags, 1);
    list_append("one", 1);
    list_append("two", 1);
}
#endif

// Each call, made on a screen of 400 x 300 at 10, 10 in the default font, and the
// message of the FATAL ERROR box that it ends the program with.
struct refused_call {
    const char *name;
    void (*call)(void);
    const char *message;
};

const refused_call calls[] = {
    // The default font is 12 high: a check box needs 16, and a square as wide as high.
    {"checkbox_low", PROBE_ONLY([] { create_checkbox(10, 10, 100, 15, "x", 1); }),
     "function create_checkbox() :\ny_size is too small"},
    {"checkbox_narrow", PROBE_ONLY([] { create_checkbox(10, 10, 19, 20, "x", 1); }),
     "function create_checkbox() :\nx_size is too small"},
    {"list_no_rows", PROBE_ONLY([] { create_list(10, 10, 100, 0, 10, 14, 16, 12, 0, 1); }),
     "function create_list() :\n'rows' must be at least 1"},
    {"list_row_height_0", PROBE_ONLY([] { create_list(10, 10, 100, 2, 10, 0, 16, 12, 0, 1); }),
     "function create_list() :\n'row_height' must be at least 1"},
    {"list_line_width_513",
     PROBE_ONLY([] { create_list(10, 10, 100, 2, 513, 14, 16, 12, 0, 1); }),
     "function create_list() :\n'line_width' must be in 1 .. 512"},
    {"list_bar_3", PROBE_ONLY([] { create_list(10, 10, 100, 2, 10, 14, 3, 12, 0, 1); }),
     "function create_list() :\n'scrollbar_width' must be 0 or in 4 .. 95"},
    {"list_arrow_high", PROBE_ONLY([] { create_list(10, 10, 100, 2, 10, 14, 16, 15, 0, 1); }),
     "function create_list() :\n'arrow_height' must be in 4 .. 14"},
    {"list_flags", PROBE_ONLY([] { create_list(10, 10, 100, 2, 10, 14, 16, 12, 8, 1); }),
     "function create_list() :\nunknown list flags 0x8"},
    // Two rows of 14 make a list 32 high.
    {"list_overlap", PROBE_ONLY([] {
         create_text(10, 40, 100, 12, 2);
         create_list(10, 10, 100, 2, 10, 14, 16, 12, 0, 1);
     }),
     "function create_list() :\nobject 1 (x=10,y=10,dx=100,dy=32) collides with object 2 "
     "(x=10,y=40,dx=100,dy=12)"},
    {"append_to_text", PROBE_ONLY([] {
         create_text(10, 10, 100, 12, 1);
         list_append("x", 1);
     }),
     "function list_append() :\nobject id 1 does not denote a list"},
    {"list_get_small", PROBE_ONLY([] {
         char buffer[10];
         a_list(0);
         list_get(buffer, sizeof buffer, 1, 1);
     }),
     "function list_get() :\nbuffer_size is too small"},
    {"list_marked_3", PROBE_ONLY([] {
         a_list(LIST_MULTI_MARK);
         list_marked(3, 1);
     }),
     "function list_marked() :\nline 3 is not in 1 .. 2"},
    {"list_chosen_multi", PROBE_ONLY([] {
         a_list(LIST_MULTI_MARK);
         list_chosen(1);
     }),
     "function list_chosen() :\nobject id 1 is a multi-mark list"},
    {"checkbox_get_button", PROBE_ONLY([] {
         create_button(10, 10, 100, 20, "OK", 1);
         checkbox_get(1);
     }),
     "function checkbox_get() :\nobject id 1 does not denote a check box"},
    {"bitmap_missing", PROBE_ONLY([] { create_bitmap(10, 10, 50, 50, "C:\\no\\such.bmp", 1); }),
     "function create_bitmap() :\ncannot load bitmap C:\\no\\such.bmp"},
    {"bitmap_file_too_large", PROBE_ONLY([] { create_bitmap(10, 10, 10, 10, image_file(), 1); }),
     "function create_bitmap() :\nimage of 16 x 8 does not fit in the area (10 x 10)"},
    {"bitmap_put_too_wide", PROBE_ONLY([] {
         static const uint32_t pixels[60 * 10] = {};
         create_bitmap(10, 10, 50, 50, nullptr, 1);
         bitmap_put(pixels, 60, 10, 0, 0, 1);
     }),
     "function bitmap_put() :\nimage of 60 x 10 at 0,0 does not fit in the area (50 x 50)"},
    {"bitmap_put_before_left", PROBE_ONLY([] {
         static const uint32_t pixels[4] = {};
         create_bitmap(10, 10, 50, 50, nullptr, 1);
         bitmap_put(pixels, 2, 2, -1, 0, 1);
     }),
     "function bitmap_put() :\nimage of 2 x 2 at -1,0 does not fit in the area (50 x 50)"},
    {"bitmap_put_list", PROBE_ONLY([] {
         static const uint32_t pixels[4] = {};
         a_list(0);
         bitmap_put(pixels, 2, 2, 0, 0, 1);
     }),
     "function bitmap_put() :\nobject id 1 does not denote a bitmap area"},
    // Hidden, it was passed over when the second button was placed; shown, it collides.
    {"show_colliding", PROBE_ONLY([] {
         create_button(10, 10, 100, 20, "A", 1);
         hide_object(1);
         create_button(50, 20, 100, 20, "B", 2);
         show_object(1);
     }),
     "function show_object() :\nobject 1 (x=10,y=10,dx=100,dy=20) collides with object 2 "
     "(x=50,y=20,dx=100,dy=20)"},
    {"hide_unknown", PROBE_ONLY([] { hide_object(9); }),
     "function hide_object() :\nobject id 9 was not found"},
};

#ifdef WINLAYER_PROBE
// argv[1] names the refused call.
PROBE_SCENARIO(objects_fatal)
{
    create_screen(10, 10, 400, 300, "objects fatal");
    for (const refused_call &c : calls) {
        if (argc > 1 && strcmp(c.name, argv[1]) == 0) {
            probe_report("calling %s", c.name);
            c.call();
            probe_report("returned");
            DeleteFileA(bmp_path);
            return;
        }
    }
    probe_report("no such call");
}
#else
TEST(Objects, RefusedCallsShowTheirMessageAndEndTheProgram)
{
    for (const refused_call &c : calls) {
        SCOPED_TRACE(c.name);
        probe_run run = start_probe("objects_fatal", c.name);
        HWND box = probe_window_titled(run, "FATAL ERROR");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(message_box_text(box), c.message);
        dismiss_message_box(box);
        EXPECT_EQ(wait_probe(run), 3);
        EXPECT_EQ(probe_report_lines(run),
                  (std::vector<std::string>{std::string("calling ") + c.name}));
    }
}
#endif

}  // namespace
