// Accepted geometry: screens and objects that every check lets through, reported field
// by field from the layer's own records by the probe and compared here.
#ifdef WINLAYER_PROBE
#include <string.h>

#include "probe.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

void report_objects(const screen *s)
{
    const object *o = s->first_object;
    for (int32_t i = 0; i < s->object_count; i++, o = o->next)
        probe_report("object %d kind %d at %d %d size %d %d text '%s' hotkey %d length %d", o->id,
                     o->kind, o->x, o->y, o->x_size, o->y_size, o->text ? o->text : "",
                     o->hotkey, o->length);
}

void report_screen(const char *name, const screen *s)
{
    probe_report("%s at %d %d size %d %d title %d origin %d %d resolution %d %d", name, s->x,
                 s->y, s->x_size, s->y_size, s->title_height, s->origin_x, s->origin_y,
                 s->x_resolution, s->y_resolution);
}

void report_window(const char *name)
{
    RECT outer, client;
    GetWindowRect(main_window, &outer);
    GetClientRect(main_window, &client);
    probe_report("%s window %ld %ld %ld %ld client %ld %ld", name, outer.left, outer.top,
                 outer.right - outer.left, outer.bottom - outer.top, client.right, client.bottom);
}

void report_font(const char *name, const font_spec &f)
{
    probe_report("%s font '%s' %d", name, f.face, f.height);
}

void report_field(int32_t id, int32_t buffer_size)
{
    char buffer[600];
    memset(buffer, 'x', sizeof buffer);
    edit_get(buffer, buffer_size, id);
    bool zeroed = true;
    for (int32_t i = 0; i < buffer_size; i++)
        zeroed = zeroed && buffer[i] == 0;
    probe_report("edit_get %d '%s' zeroed %d", id, buffer, zeroed ? 1 : 0);
}

}  // namespace

// A bottom screen in Tahoma 24, then a nested 300 x 200 screen filled to its edges, a
// font change inside it, and close_screen; then the bottom screen closed and made anew.
PROBE_SCENARIO(geometry)
{
    set_font("Tahoma", 24);
    create_screen(137, 109, 750, 550, "G\x82om\x8Atre");  // OEM: é, è
    report_window("bottom");
    report_screen("bottom", screen_top);
    char caption[64];
    GetWindowTextA(main_window, caption, sizeof caption);
    probe_report("caption %02x %02x", (unsigned char)caption[1], (unsigned char)caption[4]);
    create_text(20, 20, 300, 24, 1);
    create_button(20, 60, 100, 28, "&OK", 4);

    // The same ids again on a screen of their own; objects meet edge to edge and reach
    // the right and bottom edges of the client area (296 x 168).
    create_screen(100, 100, 300, 200, "nested");
    report_screen("nested", screen_top);
    create_text(0, 0, 100, 24, 1);
    create_text(100, 0, 196, 24, 2);
    create_edit(0, 24, 296, 28, 512, 3);
    create_edit(0, 52, 50, 28, 1, 7);
    create_button(0, 140, 100, 28, "&OK", 4);
    create_button(100, 140, 100, 28, "A&&B", 5);
    create_button(200, 140, 96, 28, "Save &as", 6);
    set_font("Courier New", 10);
    create_text(60, 60, 50, 10, 8);
    report_objects(screen_top);
    probe_report("focus %d", screen_top->focus->id);
    report_font("object 8", find_object(8)->font);
    report_font("title", screen_top->title_font);
    int32_t w, h;
    get_screen_resolution(&w, &h);
    probe_report("resolution %d %d", w, h);
    report_field(3, 513);
    report_field(7, 2);

    close_screen();
    report_font("after close", current_font);
    get_screen_resolution(&w, &h);
    probe_report("resolution %d %d", w, h);
    text_put("again", 1);
    report_objects(screen_top);
    probe_report("focus %d", screen_top->focus->id);

    // Faces are cut at 32 characters; only a height of 0 is refused.
    set_font("A face name that runs on past thirty-two characters", -1);
    report_font("long", current_font);

    close_screen();
    set_font("Tahoma", 12);
    create_screen(50, 60, 400, 300, "second");
    report_window("second");
    report_screen("second", screen_top);
}

// The first screen without a size fills the desktop's work area.
PROBE_SCENARIO(work_area)
{
    create_screen(10, 10, 0, 300, "work area");
    int32_t left, top, width, height;
    get_work_area(&left, &top, &width, &height);
    probe_report("work area %d %d %d %d", left, top, width, height);
    RECT r;
    GetWindowRect(main_window, &r);
    probe_report("window %ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
}
#else
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"

namespace {

std::string joined(const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

// The client size that the window system gave the window, from a "NAME window ..." line.
bool client_size(const std::string &line, int *w, int *h)
{
    int left, top, width, height;
    char name[32];
    return sscanf(line.c_str(), "%31s window %d %d %d %d client %d %d", name, &left, &top,
                  &width, &height, w, h) == 7;
}

TEST(Geometry, ScreensAndObjectsThatEveryCheckAccepts)
{
    int status = -1;
    std::vector<std::string> report = run_probe("geometry", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_GE(report.size(), 2u);
    // The bottom screen's client size is computed from the system's frame metrics; it
    // must be the client area that the window really has.
    int w = 0, h = 0;
    ASSERT_TRUE(client_size(report[0], &w, &h)) << report[0];
    char line[160];
    snprintf(line, sizeof line, "bottom window 137 109 750 550 client %d %d", w, h);
    std::string bottom_window = line;
    snprintf(line, sizeof line, "bottom at 0 0 size %d %d title 0 origin 0 0 resolution %d %d", w,
             h, w, h);
    std::string bottom_screen = line;
    snprintf(line, sizeof line, "resolution %d %d", w, h);
    std::string bottom_resolution = line;

    const std::vector<std::string> expected = {
        bottom_window,
        bottom_screen,
        "caption e9 e8",  // the title's OEM é and è, in the ANSI code page
        // 300 x 200 with font 24: a title bar of 28, a client area of 296 x 168.
        "nested at 100 100 size 300 200 title 28 origin 102 130 resolution 296 168",
        "object 1 kind 3 at 0 0 size 100 24 text '' hotkey 0 length 0",
        "object 2 kind 3 at 100 0 size 196 24 text '' hotkey 0 length 0",
        "object 3 kind 4 at 0 24 size 296 28 text '' hotkey 0 length 512",
        "object 7 kind 4 at 0 52 size 50 28 text '' hotkey 0 length 1",
        "object 4 kind 8 at 0 140 size 100 28 text 'OK' hotkey 79 length 0",
        "object 5 kind 8 at 100 140 size 100 28 text 'A&B' hotkey 0 length 0",
        "object 6 kind 8 at 200 140 size 96 28 text 'Save as' hotkey 97 length 0",
        "object 8 kind 3 at 60 60 size 50 10 text '' hotkey 0 length 0",
        "focus 3",
        "object 8 font 'Courier New' 10",
        "title font 'Tahoma' 24",
        "resolution 296 168",
        "edit_get 3 '' zeroed 1",
        "edit_get 7 '' zeroed 1",
        // close_screen brings back the font of the nested screen's creation, and the
        // screen below as it was, its focus included.
        "after close font 'Tahoma' 24",
        bottom_resolution,
        "object 1 kind 3 at 20 20 size 300 24 text 'again' hotkey 0 length 0",
        "object 4 kind 8 at 20 60 size 100 28 text 'OK' hotkey 79 length 0",
        "focus 4",
        "long font 'A face name that runs on past th' -1",
    };
    std::vector<std::string> first(report.begin(),
                                   report.begin() + std::min(report.size(), expected.size()));
    EXPECT_EQ(joined(first), joined(expected));

    // With the bottom screen closed, a new one places the window again.
    ASSERT_EQ(report.size(), expected.size() + 3);
    int w2 = 0, h2 = 0;
    ASSERT_TRUE(client_size(report[expected.size()], &w2, &h2));
    snprintf(line, sizeof line, "second window 50 60 400 300 client %d %d", w2, h2);
    EXPECT_EQ(report[expected.size()], line);
    snprintf(line, sizeof line, "second at 0 0 size %d %d title 0 origin 0 0 resolution %d %d", w2,
             h2, w2, h2);
    EXPECT_EQ(report[expected.size() + 1], line);
    EXPECT_EQ(report.back(), "done");
}

TEST(Geometry, FirstScreenWithoutASizeFillsTheWorkArea)
{
    int status = -1;
    std::vector<std::string> report = run_probe("work_area", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(report.size(), 3u);
    int left, top, width, height;
    ASSERT_EQ(sscanf(report[0].c_str(), "work area %d %d %d %d", &left, &top, &width, &height), 4);
    EXPECT_GT(width, 0);
    char line[96];
    snprintf(line, sizeof line, "window %d %d %d %d", left, top, width, height);
    EXPECT_EQ(report[1], line);
}

}  // namespace
#endif
