// Scenarios of accepted geometry: screens and objects that every check lets through,
// reported field by field from the layer's own records.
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
