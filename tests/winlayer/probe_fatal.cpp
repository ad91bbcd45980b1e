// Scenarios that end the program through the fatal path: a set-up, then one refused call.
//
// Most calls are refused on a nested screen of 300 x 200 in the default font (height
// 12): its client area is 296 x 180 whatever the system's frame sizes, so the ranges in
// the messages are fixed. The screen below it holds a text of id 1.
#include <string.h>

#include "probe.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

enum setup { NO_SCREEN, NESTED_SCREEN };

struct refused_call {
    const char *name;
    setup before;
    void (*call)(void);
};

char buffer[600];

const refused_call calls[] = {
    // Geometry, against the nested screen's 296 x 180.
    {"x_negative", NESTED_SCREEN, [] { create_text(-1, 0, 10, 12, 5); }},
    {"x_at_width", NESTED_SCREEN, [] { create_text(296, 0, 10, 12, 5); }},
    {"y_negative", NESTED_SCREEN, [] { create_edit(0, -1, 10, 16, 4, 5); }},
    {"y_at_height", NESTED_SCREEN, [] { create_button(0, 180, 10, 16, "b", 5); }},
    {"x_size_zero", NESTED_SCREEN, [] { create_text(0, 0, 0, 12, 5); }},
    {"x_size_past_edge", NESTED_SCREEN, [] { create_text(290, 0, 7, 12, 5); }},
    {"edit_x_size_4", NESTED_SCREEN, [] { create_edit(0, 0, 4, 16, 4, 5); }},
    {"button_y_size_4", NESTED_SCREEN, [] { create_button(0, 0, 40, 4, "b", 5); }},
    {"y_size_past_edge", NESTED_SCREEN, [] { create_button(0, 170, 40, 16, "b", 5); }},
    // Sizes so large that the far edge does not fit in 32 bits.
    {"x_size_huge", NESTED_SCREEN, [] { create_text(10, 0, 0x7FFFFFFF, 12, 5); }},
    {"y_size_huge", NESTED_SCREEN, [] { create_edit(0, 10, 50, 0x7FFFFFF8, 4, 5); }},
    // Heights the font needs, and the edit field's capacity.
    {"text_too_low", NESTED_SCREEN, [] { create_text(0, 0, 100, 11, 1); }},
    {"edit_too_low", NESTED_SCREEN, [] { create_edit(0, 0, 100, 15, 10, 1); }},
    {"button_too_low", NESTED_SCREEN, [] { create_button(0, 0, 100, 15, "OK", 1); }},
    {"edit_length_0", NESTED_SCREEN, [] { create_edit(0, 0, 100, 20, 0, 1); }},
    {"edit_length_513", NESTED_SCREEN, [] { create_edit(0, 0, 100, 20, 513, 1); }},
    // Ids and overlaps.
    {"id_zero", NESTED_SCREEN, [] { create_text(0, 0, 100, 12, 0); }},
    {"id_negative", NESTED_SCREEN, [] { create_button(0, 0, 100, 16, "OK", -3); }},
    {"duplicate_id",
     NESTED_SCREEN,
     [] {
         create_text(0, 0, 100, 12, 7);
         create_edit(0, 40, 100, 16, 5, 7);
     }},
    {"overlap_one_pixel",
     NESTED_SCREEN,
     [] {
         create_text(0, 0, 100, 12, 1);
         create_edit(99, 11, 50, 20, 10, 2);
     }},
    // Lookups.
    {"lookup_id_zero", NESTED_SCREEN, [] { text_put("x", 0); }},
    {"lookup_missing", NESTED_SCREEN, [] { text_put("x", 9); }},
    {"lookup_screen_below", NESTED_SCREEN, [] { text_put("x", 1); }},
    {"text_put_on_edit",
     NESTED_SCREEN,
     [] {
         create_edit(0, 0, 100, 16, 10, 3);
         text_put("x", 3);
     }},
    {"edit_get_on_text",
     NESTED_SCREEN,
     [] {
         create_text(0, 0, 100, 12, 1);
         edit_get(buffer, sizeof buffer, 1);
     }},
    {"focus_on_text",
     NESTED_SCREEN,
     [] {
         create_text(0, 0, 100, 12, 4);
         focus_object(4);
     }},
    {"focus_missing", NESTED_SCREEN, [] { focus_object(8); }},
    {"edit_get_buffer_is_length",
     NESTED_SCREEN,
     [] {
         create_edit(0, 0, 100, 16, 10, 2);
         edit_get(buffer, 10, 2);
     }},
    {"edit_get_lookup_id_negative", NESTED_SCREEN, [] { edit_get(buffer, sizeof buffer, -1); }},
    // Fonts and screens.
    {"font_height_0", NO_SCREEN, [] { set_font("Tahoma", 0); }},
    {"nested_too_wide", NESTED_SCREEN, [] { create_screen(0, 0, 5000, 10, "wide"); }},
    {"nested_x_negative", NESTED_SCREEN, [] { create_screen(-1, 0, 10, 10, "left"); }},
    {"nested_width_huge", NESTED_SCREEN, [] { create_screen(10, 0, 0x7FFFFFFF, 10, "huge"); }},
    {"nested_height_huge", NESTED_SCREEN, [] { create_screen(0, 10, 10, 0x7FFFFFF8, "huge"); }},
    // Calls that need a screen, when there is none.
    {"no_screen_resolution",
     NO_SCREEN,
     [] {
         int32_t w, h;
         get_screen_resolution(&w, &h);
     }},
    {"no_screen_text", NO_SCREEN, [] { create_text(0, 0, 10, 12, 1); }},
    {"no_screen_text_put", NO_SCREEN, [] { text_put("x", 1); }},
    {"no_screen_edit", NO_SCREEN, [] { create_edit(0, 0, 10, 16, 4, 1); }},
    {"no_screen_edit_get", NO_SCREEN, [] { edit_get(buffer, sizeof buffer, 1); }},
    {"no_screen_button", NO_SCREEN, [] { create_button(0, 0, 10, 16, "b", 1); }},
    {"no_screen_close", NO_SCREEN, [] { close_screen(); }},
    {"no_screen_event",
     NO_SCREEN,
     [] {
         event ev;
         get_event(&ev);
     }},
    // The bottom screen closed: set_font still works, screen calls do not.
    {"closed_then_text",
     NO_SCREEN,
     [] {
         create_screen(10, 10, 400, 300, "closed");
         close_screen();
         set_font("Tahoma", 14);
         create_text(0, 0, 10, 14, 1);
     }},
    {"closed_then_event",
     NO_SCREEN,
     [] {
         create_screen(10, 10, 400, 300, "closed");
         close_screen();
         event ev;
         get_event(&ev);
     }},
    // A fault raised inside the layer before any public call named itself.
    {"before_any_call", NO_SCREEN, [] { require_screen(); }},
    // An object of a kind that close_screen cannot release.
    {"unknown_kind",
     NESTED_SCREEN,
     [] {
         object o = {};
         o.id = 1;
         o.kind = 6;
         o.x_size = o.y_size = 10;
         allocate_and_append_new_object(&o);
         close_screen();
     }},
};

}  // namespace

// argv[1] names the refused call.
PROBE_SCENARIO(fatal)
{
    for (const refused_call &c : calls) {
        if (argc < 2 || strcmp(c.name, argv[1]) != 0)
            continue;
        if (c.before == NESTED_SCREEN) {
            create_screen(10, 10, 400, 300, "fatal");
            create_text(10, 10, 100, 12, 1);
            create_screen(10, 10, 300, 200, "nested");
        }
        probe_report("calling %s", c.name);
        c.call();
        probe_report("returned");
        return;
    }
    probe_report("no such call");
}
