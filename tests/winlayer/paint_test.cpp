// Painting, read back from the probe's window: the grey dialog look pixel by pixel at
// the coordinates the frames are drawn with, a pressed button, the focus dots, a
// password field, check boxes, lists, titles and a nested screen over the one below.
// The probe reports the colour of named pixels, the ink of button labels and
// comparisons of edit fields; the test holds the colours each must have.
#ifdef WINLAYER_PROBE
#include <stdio.h>
#include <string.h>

#include <string>

#include "probe.h"
#include "probe_steps.h"
#include "screen_check.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

// The layout, in client coordinates of the window (the bottom screen's origin is 0, 0).
struct box {
    int32_t x, y, w, h;
};
const box FOCUSED_BUTTON = {20, 120, 160, 36};   // id 10, created first: the focus
const box PRESSED_BUTTON = {200, 120, 160, 36};  // id 11, pressed by the driver
const box PLAIN_FIELD = {20, 60, 200, 32};       // id 2, "ab c"
const box PASSWORD_FIELD = {240, 60, 200, 32};   // id 3, "ab c" as a password
const box STARS_FIELD = {460, 60, 200, 32};      // id 4, "** *"
const box LOW_FIELD = {250, 340, 450, 40};       // id 5, partly under the nested screen
const box NESTED = {300, 200, 300, 200};         // font 24: a title bar of 28

const COLORREF light_grey = RGB(192, 192, 192);
const COLORREF black = RGB(0, 0, 0);
const COLORREF navy = RGB(0, 0, 128);

bool nested_open;  // application thread only

// A copy of the client area, for looking at many pixels at once: copied from the
// window's device context, as COLORREF values.
const int32_t SHOT_W = 1024, SHOT_H = 768;
COLORREF shot[SHOT_H][SHOT_W];

void take_shot(void)
{
    RECT r;
    GetClientRect(main_window, &r);
    int32_t w = r.right < SHOT_W ? r.right : SHOT_W, h = r.bottom < SHOT_H ? r.bottom : SHOT_H;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = GetDC(main_window);
    HDC memory = CreateCompatibleDC(dc);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t *p = (const uint32_t *)bits;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            uint32_t v = p[y * w + x];  // 0x00RRGGBB
            shot[y][x] = RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        }
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(main_window, dc);
}

// Reports the colour as RRGGBB.
void pixel(const char *name, int32_t x, int32_t y)
{
    COLORREF c = probe_pixel(x, y);
    probe_report("pixel %s %02x%02x%02x", name, GetRValue(c), GetGValue(c), GetBValue(c));
}

// The bounding box of what is not light grey well inside a button: its label's ink,
// clear of the frame and of the focus dots.
void label_ink(const char *name, const box &b)
{
    take_shot();
    int32_t left = SHOT_W, top = SHOT_H, right = -1, bottom = -1;
    for (int32_t y = b.y + 5; y <= b.y + b.h - 6; y++)
        for (int32_t x = b.x + 5; x <= b.x + b.w - 6; x++)
            if (shot[y][x] != light_grey) {
                left = x < left ? x : left;
                top = y < top ? y : top;
                right = x > right ? x : right;
                bottom = y > bottom ? y : bottom;
            }
    probe_report("ink %s %d %d %d %d", name, left, top, right, bottom);
}

// Whether two edit fields show the same pixels inside their frames.
bool same_inside(const box &a, const box &b)
{
    for (int32_t y = 2; y < a.h - 2; y++)
        for (int32_t x = 2; x < a.w - 2; x++)
            if (shot[a.y + y][a.x + x] != shot[b.y + y][b.x + x])
                return false;
    return true;
}

int32_t ink_inside(const box &a)
{
    int32_t n = 0;
    for (int32_t y = 2; y < a.h - 2; y++)
        for (int32_t x = 2; x < a.w - 2; x++)
            n += shot[a.y + y][a.x + x] != RGB(255, 255, 255);
    return n;
}

struct colour_wait {
    int32_t x, y;
    COLORREF want;
};

bool has_colour(void *p)
{
    colour_wait *w = (colour_wait *)p;
    return probe_pixel(w->x, w->y) == w->want;
}

bool wait_colour(int32_t x, int32_t y, COLORREF want)
{
    colour_wait w = {x, y, want};
    return probe_wait_until(has_colour, &w, 5000);
}

void report_at_rest(void)
{
    const box &b = FOCUSED_BUTTON, &e = PLAIN_FIELD;
    pixel("background", 700, 500);
    pixel("background_last", client_x_size - 1, client_y_size - 1);
    pixel("text_background", 315, 40);
    // Sunken edit frame: dark grey and black outside-in at top and left, pale grey and
    // white at bottom and right; white inside.
    pixel("edit_outer_top_left", e.x, e.y);
    pixel("edit_inner_top_left", e.x + 1, e.y + 1);
    pixel("edit_outer_left_low", e.x, e.y + e.h - 2);
    pixel("edit_inner_left_low", e.x + 1, e.y + e.h - 3);
    pixel("edit_inner_bottom_left", e.x + 1, e.y + e.h - 2);
    pixel("edit_inner_bottom_right", e.x + e.w - 2, e.y + e.h - 2);
    pixel("edit_outer_bottom_left", e.x, e.y + e.h - 1);
    pixel("edit_outer_bottom_right", e.x + e.w - 1, e.y + e.h - 1);
    pixel("edit_inside_first", e.x + 2, e.y + 2);
    pixel("edit_inside_last", e.x + e.w - 3, e.y + e.h - 3);
    // Raised button frame.
    pixel("button_outer_top_left", b.x, b.y);
    pixel("button_outer_left_low", b.x, b.y + b.h - 2);
    pixel("button_face_corner", b.x + 1, b.y + 1);
    pixel("button_inner_bottom_left", b.x + 1, b.y + b.h - 2);
    pixel("button_inner_bottom_right", b.x + b.w - 2, b.y + b.h - 2);
    pixel("button_outer_bottom_left", b.x, b.y + b.h - 1);
    pixel("button_outer_bottom_right", b.x + b.w - 1, b.y + b.h - 1);
    pixel("button_outer_top_right", b.x + b.w - 1, b.y);
    // Focus dots from (x+2, y+2) to (x+w-4, y+h-4), every other pixel around.
    pixel("dot_top_left", b.x + 2, b.y + 2);
    pixel("dot_top_gap", b.x + 3, b.y + 2);
    pixel("dot_top_right", b.x + b.w - 4, b.y + 2);
    pixel("dot_right_gap", b.x + b.w - 4, b.y + 3);
    pixel("dot_bottom_right", b.x + b.w - 4, b.y + b.h - 4);
    pixel("dot_bottom_gap", b.x + b.w - 5, b.y + b.h - 4);
    pixel("dot_bottom_left", b.x + 2, b.y + b.h - 4);
    pixel("dot_left_gap", b.x + 2, b.y + b.h - 5);
    pixel("dot_left_top", b.x + 2, b.y + 4);
    pixel("dot_left_last_gap", b.x + 2, b.y + 3);
    const box &p = PRESSED_BUTTON;
    pixel("unfocused_top_left", p.x + 2, p.y + 2);
    pixel("unfocused_bottom_right", p.x + p.w - 4, p.y + p.h - 4);
    label_ink("rest", p);
    take_shot();
    probe_report("password_like_stars %d", same_inside(PASSWORD_FIELD, STARS_FIELD));
    probe_report("password_like_plain %d", same_inside(PASSWORD_FIELD, PLAIN_FIELD));
    probe_report("stars_have_ink %d", ink_inside(STARS_FIELD) > 0);
}

void report_pressed(void)
{
    const box &p = PRESSED_BUTTON, &b = FOCUSED_BUTTON;
    pixel("pressed_outer_top_left", p.x, p.y);
    pixel("pressed_inner_top_left", p.x + 1, p.y + 1);
    pixel("pressed_inner_top_right", p.x + p.w - 2, p.y + 1);
    pixel("pressed_face_corner", p.x + p.w - 2, p.y + p.h - 2);
    pixel("pressed_outer_bottom_right", p.x + p.w - 1, p.y + p.h - 1);
    pixel("pressed_outer_top_right", p.x + p.w - 1, p.y);
    // The press moved the focus: the dots follow the label, one pixel further in.
    pixel("pressed_dot_top_left", p.x + 3, p.y + 3);
    pixel("pressed_dot_top_gap", p.x + 4, p.y + 3);
    pixel("pressed_dot_bottom_right", p.x + p.w - 3, p.y + p.h - 3);
    pixel("old_focus_top_left", b.x + 2, b.y + 2);
    label_ink("pressed", p);
}

void report_nested(void)
{
    const box &n = NESTED, &e = LOW_FIELD;
    int32_t mid = e.y + e.h / 2;
    pixel("title_bar_left", n.x + 4, n.y + 4);
    pixel("title_bar_last", n.x + n.w - 3, n.y + 2 + 28 - 1);
    pixel("panel_outer_top_left", n.x, n.y);
    pixel("panel_inner_top_left", n.x + 1, n.y + 1);
    pixel("panel_inner_bottom_right", n.x + n.w - 2, n.y + n.h - 2);
    pixel("panel_outer_bottom_right", n.x + n.w - 1, n.y + n.h - 1);
    // Over the edit field below: the panel's frame and body, not the field's white.
    pixel("panel_left_over_field", n.x, mid);
    pixel("panel_right_over_field", n.x + n.w - 1, mid);
    pixel("panel_body_over_field", n.x + 150, mid);
    pixel("field_left_of_panel", e.x + 10, mid);
    pixel("field_right_of_panel", e.x + e.w - 50, mid);
}

void drive(void *)
{
    report_at_rest();
    const box &p = PRESSED_BUTTON;
    probe_mouse_move(p.x + p.w / 2, p.y + p.h / 2);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
    if (wait_colour(p.x, p.y, black))
        report_pressed();
    else
        probe_report("never pressed");
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
    if (wait_colour(NESTED.x + 4, NESTED.y + 4, navy))
        report_nested();
    else
        probe_report("no nested screen");
    probe_tap(VK_ESCAPE);
}

void fill_field(int32_t id, const char *text, bool password)
{
    object *o = find_object(id);
    o->text_length = (int32_t)strlen(text);
    memcpy(o->buffer, text, (size_t)o->text_length);
    o->password = password ? 1 : 0;
}

void make_field(const box &b, int32_t id)
{
    create_edit(b.x, b.y, b.w, b.h, 20, id);
}

// The application side of the scenarios below: what F9 and F8 open (null: nothing),
// until F12.
void answer_commands(void (*f9)(void), void (*f8)(void))
{
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type != EV_COMMAND)
            continue;
        if (ev.code == CMD_F12)
            return;
        if (ev.code == CMD_F1 + 8 && f9)
            f9();
        if (ev.code == CMD_F1 + 7 && f8)
            f8();
    }
}

// A nested screen with a text, until Escape.
void show_panel(int32_t x, int32_t y, int32_t w, int32_t h, const char *title)
{
    create_screen(x, y, w, h, title);
    create_text(10, 10, 200, 24, 1);
    text_put("Inside", 1);
    event ev;
    do
        get_event(&ev);
    while (ev.type != EV_COMMAND || ev.code != CMD_CANCEL);
    close_screen();
}

// The uncovered scenario: what a message box and a nested screen covered is painted
// again as it was once they close. F9 opens the box, F8 the panel (Escape closes it),
// F12 ends.
COLORREF before[SHOT_H][SHOT_W];

void keep_shot(void)
{
    take_shot();
    memcpy(before, shot, sizeof before);
}

bool same_as_kept(void)
{
    take_shot();
    return memcmp(before, shot, sizeof before) == 0;
}

// title_x, title_y: a point of the title bar of what open_key opens.
void show_and_close(const char *what, WORD open_key, WORD close_key, int32_t title_x,
                    int32_t title_y)
{
    probe_tap(open_key);
    if (!wait_colour(title_x, title_y, navy))
        probe_report("no %s", what);
    probe_tap(close_key);
    probe_wait_idle();
    probe_wait_painted();
    probe_report("after the %s: %s", what, same_as_kept() ? "as before" : "changed");
}

void drive_uncovered(void *)
{
    probe_wait_idle();
    keep_shot();
    // The box is centred, 161 pixels high (one line in Tahoma 24); the panel stands at
    // 200, 150.
    show_and_close("box", VK_F9, VK_RETURN, client_x_size / 2, client_y_size / 2 - 70);
    show_and_close("panel", VK_F8, VK_ESCAPE, 210, 160);
    probe_tap(VK_F12);
}

}  // namespace

PROBE_SCENARIO(paint)
{
    set_font("Tahoma", 24);
    create_screen(137, 109, 750, 550, "paint");
    create_button(FOCUSED_BUTTON.x, FOCUSED_BUTTON.y, FOCUSED_BUTTON.w, FOCUSED_BUTTON.h, "&OK",
                  10);
    create_button(PRESSED_BUTTON.x, PRESSED_BUTTON.y, PRESSED_BUTTON.w, PRESSED_BUTTON.h, "OK",
                  11);
    create_text(20, 20, 300, 24, 1);
    text_put("Paint", 1);
    make_field(PLAIN_FIELD, 2);
    make_field(PASSWORD_FIELD, 3);
    make_field(STARS_FIELD, 4);
    make_field(LOW_FIELD, 5);
    fill_field(2, "ab c", false);
    fill_field(3, "ab c", true);
    fill_field(4, "** *", false);
    probe_drive(drive, nullptr);
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == CMD_CANCEL)
            return;
        if (ev.type == EV_BUTTON_PRESSED && ev.id == 11 && !nested_open) {
            nested_open = true;
            create_screen(NESTED.x, NESTED.y, NESTED.w, NESTED.h, "Nested");
            create_text(10, 10, 200, 24, 1);
            text_put("Inside", 1);
        }
    }
}

PROBE_SCENARIO(paint_uncovered)
{
    open_test_window("uncovered");
    // The button has the focus: no caret blinks in the field.
    create_button(20, 20, 160, 36, "OK", 10);
    create_text(250, 200, 300, 24, 1);
    text_put("Under the box", 1);
    create_edit(250, 250, 250, 32, 20, 2);
    fill_field(2, "ab cd", false);
    probe_drive(drive_uncovered, nullptr);
    answer_commands([] { message_box("Box", "Over the field", " OK "); },
                    [] { show_panel(200, 150, 350, 250, "Panel"); });
}

namespace {

// The objects scenario: a check box (the focus at first) and a list with a scroll bar,
// then a nested screen with an accented title.
const box CHECK = {20, 60, 200, 30};  // id 20; its square is 30 wide
const box LIST = {20, 120, 300, 124};  // id 21: 5 rows of 24, a bar 20 wide, arrows 20 high
const int32_t BAR = 20, ARROW = 20, ROW = 24;
const box PANEL = {300, 260, 350, 200};
const char panel_title[] = "Titre \x82t\x82";  // OEM: é

void report_checkbox(const char *prefix)
{
    const box &c = CHECK;
    char name[64];
    // The sunken square, white inside.
    const struct {
        const char *what;
        int32_t x, y;
    } points[] = {
        {"square_outer_top_left", c.x, c.y},
        {"square_inner_top_left", c.x + 1, c.y + 1},
        {"square_inner_bottom_right", c.x + c.h - 2, c.y + c.h - 2},
        {"square_outer_bottom_right", c.x + c.h - 1, c.y + c.h - 1},
        {"square_inside", c.x + 2, c.y + 2},
        // The dotted outline around the label starts one pixel inside the box's top,
        // just right of the square, and goes on every other pixel.
        {"outline_first", c.x + c.h + 1, c.y + 1},
        {"outline_gap", c.x + c.h + 2, c.y + 1},
        {"outline_next", c.x + c.h + 3, c.y + 1},
    };
    for (const auto &p : points) {
        snprintf(name, sizeof name, "%s%s", prefix, p.what);
        pixel(name, p.x, p.y);
    }
}

void report_list(void)
{
    const box &l = LIST;
    int32_t sx = l.x + l.w - BAR;
    // The up arrow's button, its face and its triangle: 7, 5, 3 and 1 pixels from the
    // row below the face's middle up to the tip.
    int32_t face_x = sx, face_y = l.y + 4, face_w = BAR - 4, face_h = ARROW - 4;
    int32_t cx = face_x + face_w / 2, base = face_y + face_h / 2 + 1;
    pixel("up_button_outer", sx - 2, l.y + 2);
    pixel("up_button_inner", sx - 1, l.y + 3);
    pixel("up_face", face_x, face_y);
    pixel("up_base_left", cx - 3, base);
    pixel("up_base_beyond", cx - 4, base);
    pixel("up_tip", cx, base - 3);
    pixel("up_beside_tip", cx - 1, base - 3);
    // The down arrow: its widest row above the face's middle, the tip below.
    int32_t down_y = l.y + l.h - ARROW;
    int32_t top = down_y + face_h / 2 - 1;
    pixel("down_face", face_x, down_y);
    pixel("down_base_right", cx + 3, top);
    pixel("down_base_beyond", cx + 4, top);
    pixel("down_tip", cx, top + 3);
    pixel("down_beside_tip", cx + 1, top + 3);
    // The cursor line (the first) framed with dots from the row's corner.
    pixel("cursor_first", l.x + 2, l.y + 2);
    pixel("cursor_gap", l.x + 3, l.y + 2);
    pixel("cursor_next", l.x + 4, l.y + 2);
    pixel("row_2_corner", l.x + 2, l.y + 2 + ROW);
}

void report_title(void)
{
    std::string title(panel_title);
    OemToCharBuffA(panel_title, &title[0], (DWORD)title.size());
    SIZE size = probe_text_extent(title.c_str(), (int32_t)title.size());
    RECT bar = {PANEL.x + 2, PANEL.y + 2, PANEL.x + PANEL.w - 2, PANEL.y + 2 + 28};
    Layout layout = {};
    layout.title_bar = Area{bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top};
    layout.spots.push_back(Spot{title, bar.left + (bar.right - bar.left) / 2 - size.cx / 2,
                                bar.top + (bar.bottom - bar.top) / 2 - size.cy / 2, bar,
                                RGB(255, 255, 255), navy});
    Picture picture;
    std::string difference = capture_client(main_window, &picture)
                                 ? compare_layout(picture, layout)
                                 : std::string("no picture");
    probe_report("title %s", difference.empty() ? "centred in the bar" : difference.c_str());
}

void drive_objects(void *)
{
    probe_wait_idle();
    report_checkbox("");
    probe_tap(VK_TAB);
    probe_wait_idle();
    probe_wait_painted();
    report_checkbox("unfocused_");
    report_list();
    probe_tap(VK_F9);
    if (wait_colour(PANEL.x + 4, PANEL.y + 4, navy))
        report_title();
    else
        probe_report("no panel");
    probe_tap(VK_ESCAPE);
    probe_wait_idle();
    probe_tap(VK_F12);
}

}  // namespace

PROBE_SCENARIO(paint_objects)
{
    open_test_window("objects");
    create_checkbox(CHECK.x, CHECK.y, CHECK.w, CHECK.h, "Check", 20);
    create_list(LIST.x, LIST.y, LIST.w, 5, 20, ROW, BAR, ARROW, 0, 21);
    for (const char *line : {"Anna", "Bert", "Carl", "Dora", "Emil", "Fritz", "Gina"})
        list_append(line, 21);
    probe_drive(drive_objects, nullptr);
    answer_commands([] { show_panel(PANEL.x, PANEL.y, PANEL.w, PANEL.h, panel_title); }, nullptr);
}
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include <map>

#include "probe_runner.h"

namespace {

const char *const LIGHT_GREY = "c0c0c0", *const DARK_GREY = "808080",
                  *const PALE_GREY = "e0e0e0", *const WHITE = "ffffff", *const BLACK = "000000",
                  *const NAVY = "000080";

struct pixel_case {
    const char *name;
    const char *colour;
};

const pixel_case pixels[] = {
    {"background", LIGHT_GREY},
    {"background_last", LIGHT_GREY},
    {"text_background", LIGHT_GREY},
    // The sunken frame of an edit field, and its white inside.
    {"edit_outer_top_left", DARK_GREY},
    {"edit_inner_top_left", BLACK},
    {"edit_outer_left_low", DARK_GREY},
    {"edit_inner_left_low", BLACK},
    {"edit_inner_bottom_left", PALE_GREY},
    {"edit_inner_bottom_right", PALE_GREY},
    {"edit_outer_bottom_left", WHITE},
    {"edit_outer_bottom_right", WHITE},
    {"edit_inside_first", WHITE},
    {"edit_inside_last", WHITE},
    // A raised button.
    {"button_outer_top_left", WHITE},
    {"button_outer_left_low", WHITE},
    {"button_face_corner", LIGHT_GREY},
    {"button_inner_bottom_left", DARK_GREY},
    {"button_inner_bottom_right", DARK_GREY},
    {"button_outer_bottom_left", BLACK},
    {"button_outer_bottom_right", BLACK},
    {"button_outer_top_right", BLACK},
    // The focused button's dots, every other pixel once around; none on the other.
    {"dot_top_left", BLACK},
    {"dot_top_gap", LIGHT_GREY},
    {"dot_top_right", BLACK},
    {"dot_right_gap", LIGHT_GREY},
    {"dot_bottom_right", BLACK},
    {"dot_bottom_gap", LIGHT_GREY},
    {"dot_bottom_left", BLACK},
    {"dot_left_gap", LIGHT_GREY},
    {"dot_left_top", BLACK},
    {"dot_left_last_gap", LIGHT_GREY},
    {"unfocused_top_left", LIGHT_GREY},
    {"unfocused_bottom_right", LIGHT_GREY},
    // The same button held down by the mouse: pressed frame, dots one pixel further in.
    {"pressed_outer_top_left", BLACK},
    {"pressed_inner_top_left", DARK_GREY},
    {"pressed_inner_top_right", DARK_GREY},
    {"pressed_face_corner", LIGHT_GREY},
    {"pressed_outer_bottom_right", WHITE},
    {"pressed_outer_top_right", WHITE},
    {"pressed_dot_top_left", BLACK},
    {"pressed_dot_top_gap", LIGHT_GREY},
    {"pressed_dot_bottom_right", BLACK},
    {"old_focus_top_left", LIGHT_GREY},
    // A nested screen: navy title bar, raised panel frame, grey body, drawn over the
    // edit field of the screen below, whose white shows only outside the panel.
    {"title_bar_left", NAVY},
    {"title_bar_last", NAVY},
    {"panel_outer_top_left", PALE_GREY},
    {"panel_inner_top_left", WHITE},
    {"panel_inner_bottom_right", DARK_GREY},
    {"panel_outer_bottom_right", BLACK},
    {"panel_left_over_field", PALE_GREY},
    {"panel_right_over_field", BLACK},
    {"panel_body_over_field", LIGHT_GREY},
    {"field_left_of_panel", WHITE},
    {"field_right_of_panel", WHITE},
};

struct ink {
    int left = -1, top = -1, right = -1, bottom = -1;
};

TEST(Paint, TheWindowShowsWhatThePaintPassDraws)
{
    int status = -1;
    std::vector<std::string> report = run_probe("paint", "", &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, std::string> colour;
    std::map<std::string, std::string> values;
    std::map<std::string, ink> inks;
    for (const std::string &line : report) {
        char name[64], value[16];
        ink k;
        if (sscanf(line.c_str(), "pixel %63s %15s", name, value) == 2)
            colour[name] = value;
        else if (sscanf(line.c_str(), "ink %63s %d %d %d %d", name, &k.left, &k.top, &k.right,
                        &k.bottom) == 5)
            inks[name] = k;
        else if (sscanf(line.c_str(), "%63s %15s", name, value) == 2)
            values[name] = value;
    }
    for (const pixel_case &p : pixels) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(colour.count(p.name), 1u);
        EXPECT_EQ(colour[p.name], p.colour);
    }

    // "ab c" as a password shows exactly what "** *" shows, and not what "ab c" shows.
    EXPECT_EQ(values["password_like_stars"], "1");
    EXPECT_EQ(values["password_like_plain"], "0");
    EXPECT_EQ(values["stars_have_ink"], "1");

    // A pressed label stands one pixel lower and one further right.
    ASSERT_EQ(inks.count("rest"), 1u);
    ASSERT_EQ(inks.count("pressed"), 1u);
    const ink &rest = inks["rest"], &pressed = inks["pressed"];
    EXPECT_GE(rest.right - rest.left, 5);
    EXPECT_EQ(pressed.left, rest.left + 1);
    EXPECT_EQ(pressed.top, rest.top + 1);
    EXPECT_EQ(pressed.right, rest.right + 1);
    EXPECT_EQ(pressed.bottom, rest.bottom + 1);

    // Escape from the nested screen ended the scenario.
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "done");
}

TEST(Paint, CheckBoxesListsAndTitlesShowTheirFramesMarksAndTexts)
{
    int status = -1;
    std::vector<std::string> report = run_probe("paint_objects", "", &status);
    EXPECT_EQ(status, 0);
    std::map<std::string, std::string> colour;
    for (const std::string &line : report) {
        char name[64], value[16];
        if (sscanf(line.c_str(), "pixel %63s %15s", name, value) == 2)
            colour[name] = value;
    }
    const pixel_case expected[] = {
        // The check box with the focus: its sunken square, white inside, and the dotted
        // outline around its label; without the focus, no outline.
        {"square_outer_top_left", DARK_GREY},
        {"square_inner_top_left", BLACK},
        {"square_inner_bottom_right", PALE_GREY},
        {"square_outer_bottom_right", WHITE},
        {"square_inside", WHITE},
        {"outline_first", BLACK},
        {"outline_gap", LIGHT_GREY},
        {"outline_next", BLACK},
        {"unfocused_square_outer_top_left", DARK_GREY},
        {"unfocused_outline_first", LIGHT_GREY},
        {"unfocused_outline_next", LIGHT_GREY},
        // The list's arrow buttons, raised, with their triangles, and the dotted frame
        // of its cursor line once it has the focus.
        {"up_button_outer", PALE_GREY},
        {"up_button_inner", WHITE},
        {"up_face", LIGHT_GREY},
        {"up_base_left", BLACK},
        {"up_base_beyond", LIGHT_GREY},
        {"up_tip", BLACK},
        {"up_beside_tip", LIGHT_GREY},
        {"down_face", LIGHT_GREY},
        {"down_base_right", BLACK},
        {"down_base_beyond", LIGHT_GREY},
        {"down_tip", BLACK},
        {"down_beside_tip", LIGHT_GREY},
        {"cursor_first", BLACK},
        {"cursor_gap", WHITE},
        {"cursor_next", BLACK},
        {"row_2_corner", WHITE},
    };
    for (const pixel_case &p : expected) {
        SCOPED_TRACE(p.name);
        ASSERT_EQ(colour.count(p.name), 1u);
        EXPECT_EQ(colour[p.name], p.colour);
    }
    // A nested screen's title, accented, white on navy and centred in its bar.
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report[report.size() - 2], "title centred in the bar");
    EXPECT_EQ(report.back(), "done");
}

TEST(Paint, WhatAClosedBoxOrPanelCoveredIsPaintedAgain)
{
    expect_run("paint_uncovered", {"after the box: as before", "after the panel: as before"});
}

}  // namespace
#endif
