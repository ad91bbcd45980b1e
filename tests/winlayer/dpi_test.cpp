// Scaling under the display's density (96 DPI in the test tree's prefix; 120, 144 and
// 192 where a test sets the prefix's, see tests/winlayer/CMakeLists.txt): objects, texts,
// the caret and clicks, then a change of density told to the window.
#ifdef WINLAYER_PROBE
#include <stdlib.h>
#include <string.h>

#include <string>

#include "probe.h"
#include "probe_steps.h"
#include "screen_check.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

enum { TEXT = 1, FIELD = 2, BUTTON = 3, CHECK = 4, LIST = 5, AREA = 6 };

const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
const COLORREF light_grey = RGB(192, 192, 192), dark_grey = RGB(128, 128, 128);
const COLORREF red = RGB(255, 0, 0);

// The screen: 360 x 300 at 40, 30 on the desktop, font 24; the list has 4 rows of 24
// with a bar 20 wide; the area shows a red square of 10 at 5, 5.
const int32_t SCREEN_X = 40, SCREEN_Y = 30, SCREEN_W = 360, SCREEN_H = 300;
const char *const list_lines[] = {"one", "two", "three", "four", "five"};

int32_t look_dpi;    // the window's density as the driver knows it
int32_t other_dpi;   // the density the driver tells the window of

int32_t sc(int32_t v)
{
    return check_scaled(v, look_dpi);
}

RECT box(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return RECT{sc(left), sc(top), sc(right), sc(bottom)};
}

SIZE extent(const char *text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(sc(24), 0, 0, 0, 0, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text, (int)strlen(text), &size);
    SelectObject(dc, old);
    DeleteObject(font);
    DeleteDC(dc);
    return size;
}

// What the screen shows at the driver's density: each text, and pixels of each frame
// (the outer top left, one pixel in, the outer bottom right and the screen right past
// it), and of the red square and the area around it.
Layout screen_layout(void)
{
    Layout layout = {};
    layout.font_height = sc(24);
    int32_t a = extent("A").cy;
    SIZE ok = extent("OK");
    layout.spots = {
        {"Scaled", sc(10), sc(10), box(10, 10, 210, 34), black, light_grey},
        {"ab", sc(14), sc(44 + 14) - a / 2, box(12, 46, 168, 70), black, white},
        {"OK", sc(10 + 60) - ok.cx / 2, sc(84 + 16) - ok.cy / 2, box(11, 85, 128, 114), black,
         light_grey},
        {"Box", sc(10 + 30 + 4), sc(128 + 15) - a / 2, box(40, 128, 170, 158), black,
         light_grey},
    };
    for (int32_t r = 0; r < 4; r++) {
        std::string line = list_lines[r];
        line.resize(10, ' ');  // a row shows line_width characters, blanks after the text
        int32_t top = 46 + r * 24;
        layout.spots.push_back({line, sc(192), sc(top), box(192, top, 192 + 150 - 24, top + 24),
                                black, white});
    }
    layout.marks = {
        {"field's top left", sc(10), sc(44), dark_grey},
        {"field's inner top left", sc(11), sc(45), black},
        {"field's bottom right", sc(170) - 1, sc(72) - 1, white},
        {"screen past the field", sc(170), sc(72), light_grey},
        {"button's top left", sc(10), sc(84), white},
        {"button's inner bottom right", sc(129) - 1, sc(115) - 1, dark_grey},
        {"button's bottom right", sc(130) - 1, sc(116) - 1, black},
        {"screen past the button", sc(130), sc(116), light_grey},
        {"square's top left", sc(10), sc(128), dark_grey},
        {"square's bottom right", sc(40) - 1, sc(158) - 1, white},
        {"list's top left", sc(190), sc(44), dark_grey},
        {"list's bottom right", sc(340) - 1, sc(144) - 1, white},
        {"screen past the list", sc(340), sc(144), light_grey},
        // The area's picture is stretched, whose edges may fall a pixel either way.
        {"red square's middle", sc(200), sc(170), red},
        {"area before the red square", sc(193), sc(163), light_grey},
        {"area past the red square", sc(207), sc(177), light_grey},
    };
    return layout;
}

void report_window(const char *when)
{
    RECT r;
    GetWindowRect(main_window, &r);
    probe_report("%s: window %ld %ld %ld %ld", when, r.left, r.top, r.right - r.left,
                 r.bottom - r.top);
}

void report_picture(const char *when, const Layout &layout)
{
    probe_wait_painted();
    Picture picture;
    std::string difference = "no picture";
    // A paint pass may still be on its way: the picture is taken again for a moment.
    for (int tries = 0; tries < 50; tries++, Sleep(20)) {
        if (!capture_client(main_window, &picture))
            continue;
        difference = compare_layout(picture, layout);
        if (difference.empty())
            break;
    }
    probe_report("%s: %s", when,
                 difference.empty() ? "as drawn at that density" : difference.c_str());
}

// The caret at the end of "ab": 4 pixels into the field, then the text's extent, its
// height that of "A", centred in the field's height, 2 pixels wide.
void report_caret(const char *when)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(main_window, nullptr), &info);
    const RECT &c = info.rcCaret;
    int32_t a = extent("A").cy;
    bool placed = c.left == sc(14) + extent("ab").cx && c.top == sc(58) - a / 2 &&
                  c.bottom - c.top == a && c.right - c.left == sc(2);
    probe_report("%s: caret %s", when, placed ? "after the text" : "elsewhere");
    if (!placed)
        probe_report("caret %ld %ld %ld %ld", c.left, c.top, c.right, c.bottom);
}

// Clicks on the window's pixels: just past the button's bottom right corner (nothing),
// on its last pixel (pressed), then back into the field after its text.
void click_edges(const char *when)
{
    probe_report("%s: clicks", when);
    probe_click(sc(130), sc(116));
    probe_wait_idle();
    probe_click(sc(130) - 1, sc(116) - 1);
    probe_wait_idle();
    probe_click(sc(14) + extent("ab").cx + 2, sc(58));
    probe_wait_idle();
}

void look(const char *when)
{
    report_window(when);
    report_picture(when, screen_layout());
    report_caret(when);
    click_edges(when);
}

void tell_density(int32_t new_dpi, LPARAM rectangle)
{
    SendMessageA(main_window, WM_DPICHANGED, MAKEWPARAM(new_dpi, new_dpi), rectangle);
}

// Asks the application for its message box (F9), reports where the box's parts are
// drawn against where a box of that line should be, and dismisses it.
void look_at_box(const char *line)
{
    probe_tap(VK_F9);
    probe_wait_idle();
    Picture picture;
    capture_client(main_window, &picture);
    report_picture("box", box_layout("Box", line, " OK ", picture.width, picture.height,
                                     look_dpi));
    probe_tap(VK_RETURN);
    probe_wait_idle();
}

// The application's side of the scenarios: F9 shows the message box of one line, F12
// ends; other events are reported when asked.
void serve_until_f12(const char *line, bool report)
{
    for (;;) {
        event ev;
        get_event(&ev);
        if (ev.type == EV_COMMAND && ev.code == CMD_F12)
            return;
        if (ev.type == EV_COMMAND && ev.code == CMD_F1 + 8)
            message_box("Box", line, " OK ");
        else if (report)
            probe_report_event(&ev);
    }
}

void drive(void *)
{
    probe_wait_idle();
    look("start");
    // The message box's width comes from its texts measured in the program's pixels.
    look_at_box("A line of the box");

    // As Windows tells a window that has come onto a display of another density: the
    // rectangle at the new size, the top left corner where it was.
    RECT r;
    GetWindowRect(main_window, &r);
    RECT suggested = {r.left, r.top, r.left + check_scaled(SCREEN_W, other_dpi),
                      r.top + check_scaled(SCREEN_H, other_dpi)};
    tell_density(other_dpi, (LPARAM)&suggested);
    look_dpi = other_dpi;
    probe_wait_idle();
    look("changed");

    // Nonsense: a rectangle at an address that cannot be read, and an empty one; the
    // window stays where it is and goes on.
    tell_density(other_dpi, 1);
    RECT empty = {r.left, r.top, r.left, r.top};
    tell_density(other_dpi, (LPARAM)&empty);
    report_window("after nonsense");
    probe_tap(VK_F12);
}

}  // namespace

// argv[1]: the density the driver tells the window of after the first look.
PROBE_SCENARIO(dpi)
{
    HDC screen = GetDC(nullptr);
    look_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    other_dpi = argc > 1 ? atoi(argv[1]) : 144;
    int32_t w, h;
    get_display_size(&w, &h);
    probe_report("display %d %d", w, h);
    set_font("Tahoma", 24);
    create_screen(SCREEN_X, SCREEN_Y, SCREEN_W, SCREEN_H, "dpi");
    create_text(10, 10, 200, 24, TEXT);
    text_put("Scaled", TEXT);
    create_edit(10, 44, 160, 28, 20, FIELD);
    object *field = find_object(FIELD);
    field->text_length = field->cursor_col = 2;
    memcpy(field->buffer, "ab", 2);
    create_button(10, 84, 120, 32, "OK", BUTTON);
    create_checkbox(10, 128, 160, 30, "Box", CHECK);
    checkbox_set(1, CHECK);
    create_list(190, 44, 150, 4, 10, 24, 20, 20, 0, LIST);
    for (const char *line : list_lines)
        list_append(line, LIST);
    create_bitmap(190, 160, 40, 40, nullptr, AREA);
    uint32_t square[10 * 10];
    for (uint32_t &p : square)
        p = 0x0000FF;  // 0x00BBGGRR: red
    bitmap_put(square, 10, 10, 5, 5, AREA);
    probe_drive(drive, nullptr);
    serve_until_f12("A line of the box", true);
}

// A first screen larger than the display at any density, from a place off its top left:
// the window takes the work area, the objects of the whole screen are accepted, and a
// message box stands in the middle of what the window shows.
PROBE_SCENARIO(dpi_fit)
{
    set_font("Tahoma", 24);
    create_screen(-100, -100, 3000, 2000, "fit");
    create_button(2800, 1800, 100, 32, "Far", 1);
    RECT r, area;
    GetWindowRect(main_window, &r);
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    probe_report("window %ld %ld %ld %ld work area %ld %ld %ld %ld", r.left, r.top, r.right,
                 r.bottom, area.left, area.top, area.right, area.bottom);
    HDC screen = GetDC(nullptr);
    look_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    probe_drive(
        [](void *) {
            probe_wait_idle();
            look_at_box("In the middle");
            probe_tap(VK_F12);
        },
        nullptr);
    serve_until_f12("In the middle", false);
}
#else
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "probe_runner.h"

namespace {

// The density that the prefix was set to, and that the display must have.
int prefix_dpi(void)
{
    const char *set = getenv("WINE_RUN_DPI");
    return set ? atoi(set) : 96;
}

int display_dpi(void)
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi;
}

int scaled(int v, int dpi)
{
    return MulDiv(v, dpi, 96);
}

// The program's pixel that a window pixel belongs to.
int unscaled(int p, int dpi)
{
    int v = 0;
    while (scaled(v + 1, dpi) <= p)
        v++;
    return v;
}

std::string line(const char *format, int a, int b, int c = 0, int d = 0)
{
    char text[160];
    snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

TEST(Dpi, ObjectsTextsCaretAndClicksScaleAndFollowAChangeOfDensity)
{
    int dpi = display_dpi();
    ASSERT_EQ(dpi, prefix_dpi());
    int other = dpi == 96 ? 144 : 96;
    int status = -1;
    std::vector<std::string> report = run_probe("dpi", std::to_string(other), &status);
    EXPECT_EQ(status, 0);

    // The window is told of its new size: one resize, in the program's pixels of the new
    // density, whenever the application comes to it.
    int left = scaled(40, dpi), top = scaled(30, dpi);
    std::string resized =
        line("EV_WINDOW_RESIZED x=%d y=%d", unscaled(left, other), unscaled(top, other)) +
        line(" x_size=%d y_size=%d", unscaled(scaled(360, other), other),
             unscaled(scaled(300, other), other));
    EXPECT_EQ(std::count(report.begin(), report.end(), resized), 1) << resized;
    report.erase(std::remove(report.begin(), report.end(), resized), report.end());

    // A click just past the button's corner does nothing, one on its last pixel presses
    // it, one in the field after its text gives the field the focus back.
    const std::vector<std::string> clicks = {"EV_BUTTON_PRESSED id=3", "EV_OBJECT_FOCUSED id=2"};
    std::vector<std::string> expected = {
        line("display %d %d", unscaled(GetSystemMetrics(SM_CXSCREEN), dpi),
             unscaled(GetSystemMetrics(SM_CYSCREEN), dpi)),
        line("start: window %d %d %d %d", left, top, scaled(360, dpi), scaled(300, dpi)),
        "start: as drawn at that density",
        "start: caret after the text",
        "start: clicks",
    };
    expected.insert(expected.end(), clicks.begin(), clicks.end());
    for (const std::string &next : std::vector<std::string>{
             "box: as drawn at that density",
             line("changed: window %d %d %d %d", left, top, scaled(360, other), scaled(300, other)),
             "changed: as drawn at that density",
             "changed: caret after the text",
             "changed: clicks",
         })
        expected.push_back(next);
    expected.insert(expected.end(), clicks.begin(), clicks.end());
    expected.push_back(line("after nonsense: window %d %d %d %d", left, top, scaled(360, other),
                            scaled(300, other)));
    expected.push_back("done");
    EXPECT_EQ(report, expected);
}

TEST(Dpi, AScreenLargerThanTheDisplayGetsTheWorkAreaAndItsBoxesStandInWhatItShows)
{
    ASSERT_EQ(display_dpi(), prefix_dpi());
    int status = -1;
    std::vector<std::string> report = run_probe("dpi_fit", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(report.size(), 3u);
    long window[4], area[4];
    ASSERT_EQ(sscanf(report[0].c_str(), "window %ld %ld %ld %ld work area %ld %ld %ld %ld",
                     &window[0], &window[1], &window[2], &window[3], &area[0], &area[1], &area[2],
                     &area[3]),
              8)
        << report[0];
    EXPECT_TRUE(std::equal(window, window + 4, area)) << report[0];
    EXPECT_EQ(report[1], "box: as drawn at that density");
    EXPECT_EQ(report[2], "done");
}

}  // namespace
#endif
