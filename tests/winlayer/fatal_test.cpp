// Refused calls: each ends the probe through the real "FATAL ERROR" box, with the window
// shown behind it, the log line written and the exit status 3.
//
// Most calls are refused on a nested screen of 300 x 200 in the default font (height
// 12): its client area is 296 x 180 whatever the system's frame sizes, so the ranges in
// the messages are fixed. The screen below it holds a text of id 1.
#ifdef WINLAYER_PROBE
#include <string.h>

#include "probe.h"
#include "win_internal.h"
#include "winlayer.h"
#else
#include <gtest/gtest.h>

#include "probe_runner.h"
#endif
#include "scenario.h"

namespace {

enum setup { NO_SCREEN, NESTED_SCREEN };

// A refused call: what is set up before it, the call, and the message of the FATAL
// ERROR box that it ends the program with.
struct refused_call {
    const char *name;
    setup before;
    void (*call)(void);
    const char *message;
};

#ifdef WINLAYER_PROBE
char buffer[600];
#endif

const refused_call calls[] = {
    // Geometry, against the nested screen's 296 x 180.
    {"x_negative", NESTED_SCREEN, PROBE_ONLY([] { create_text(-1, 0, 10, 12, 5); }),
     "function create_text() :\nobject 5 : illegal x coordinate -1  (0 .. 295)"},
    {"x_at_width", NESTED_SCREEN, PROBE_ONLY([] { create_text(296, 0, 10, 12, 5); }),
     "function create_text() :\nobject 5 : illegal x coordinate 296  (0 .. 295)"},
    {"y_negative", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, -1, 10, 16, 4, 5); }),
     "function create_edit() :\nobject 5 : illegal y coordinate -1  (0 .. 179)"},
    {"y_at_height", NESTED_SCREEN, PROBE_ONLY([] { create_button(0, 180, 10, 16, "b", 5); }),
     "function create_button() :\nobject 5 : illegal y coordinate 180  (0 .. 179)"},
    {"x_size_zero", NESTED_SCREEN, PROBE_ONLY([] { create_text(0, 0, 0, 12, 5); }),
     "function create_text() :\nobject 5 : illegal x_size parameter 0  (1 .. 296)"},
    {"x_size_past_edge", NESTED_SCREEN, PROBE_ONLY([] { create_text(290, 0, 7, 12, 5); }),
     "function create_text() :\nobject 5 : illegal x_size parameter 7  (1 .. 6)"},
    {"edit_x_size_4", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, 0, 4, 16, 4, 5); }),
     "function create_edit() :\nobject 5 : illegal x_size parameter 4  (5 .. 296)"},
    {"button_y_size_4", NESTED_SCREEN, PROBE_ONLY([] { create_button(0, 0, 40, 4, "b", 5); }),
     "function create_button() :\nobject 5 : illegal y_size parameter 4  (5 .. 180)"},
    {"y_size_past_edge", NESTED_SCREEN, PROBE_ONLY([] { create_button(0, 170, 40, 16, "b", 5); }),
     "function create_button() :\nobject 5 : illegal y_size parameter 16  (5 .. 10)"},
    // Sizes so large that the far edge does not fit in 32 bits.
    {"x_size_huge", NESTED_SCREEN, PROBE_ONLY([] { create_text(10, 0, 0x7FFFFFFF, 12, 5); }),
     "function create_text() :\nobject 5 : illegal x_size parameter 2147483647  (1 .. 286)"},
    {"y_size_huge", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, 10, 50, 0x7FFFFFF8, 4, 5); }),
     "function create_edit() :\nobject 5 : illegal y_size parameter 2147483640  (5 .. 170)"},
    // Heights the font needs, and the edit field's capacity.
    {"text_too_low", NESTED_SCREEN, PROBE_ONLY([] { create_text(0, 0, 100, 11, 1); }),
     "function create_text() :\ny_size is too small"},
    {"edit_too_low", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, 0, 100, 15, 10, 1); }),
     "function create_edit() :\ny_size is too small"},
    {"button_too_low", NESTED_SCREEN, PROBE_ONLY([] { create_button(0, 0, 100, 15, "OK", 1); }),
     "function create_button() :\ny_size is too small"},
    {"edit_length_0", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, 0, 100, 20, 0, 1); }),
     "function create_edit() :\n'length' must be in 1 .. 512"},
    {"edit_length_513", NESTED_SCREEN, PROBE_ONLY([] { create_edit(0, 0, 100, 20, 513, 1); }),
     "function create_edit() :\n'length' must be in 1 .. 512"},
    // Ids and overlaps.
    {"id_zero", NESTED_SCREEN, PROBE_ONLY([] { create_text(0, 0, 100, 12, 0); }),
     "function create_text() :\nobject id must be >= 1"},
    {"id_negative", NESTED_SCREEN, PROBE_ONLY([] { create_button(0, 0, 100, 16, "OK", -3); }),
     "function create_button() :\nobject id must be >= 1"},
    {"duplicate_id", NESTED_SCREEN, PROBE_ONLY([] {
         create_text(0, 0, 100, 12, 7);
         create_edit(0, 40, 100, 16, 5, 7);
     }),
     "function create_edit() :\nobject id 7 is not unique"},
    {"overlap_one_pixel", NESTED_SCREEN, PROBE_ONLY([] {
         create_text(0, 0, 100, 12, 1);
         create_edit(99, 11, 50, 20, 10, 2);
     }),
     "function create_edit() :\nobject 2 (x=99,y=11,dx=50,dy=20) collides with object 1 "
     "(x=0,y=0,dx=100,dy=12)"},
    // Lookups.
    {"lookup_id_zero", NESTED_SCREEN, PROBE_ONLY([] { text_put("x", 0); }),
     "function text_put() :\nobject id 0 must be >= 1"},
    {"lookup_missing", NESTED_SCREEN, PROBE_ONLY([] { text_put("x", 9); }),
     "function text_put() :\nobject id 9 was not found"},
    {"lookup_screen_below", NESTED_SCREEN, PROBE_ONLY([] { text_put("x", 1); }),
     "function text_put() :\nobject id 1 was not found"},
    {"text_put_on_edit", NESTED_SCREEN, PROBE_ONLY([] {
         create_edit(0, 0, 100, 16, 10, 3);
         text_put("x", 3);
     }),
     "function text_put() :\nobject id 3 does not denote a text"},
    {"edit_get_on_text", NESTED_SCREEN, PROBE_ONLY([] {
         create_text(0, 0, 100, 12, 1);
         edit_get(buffer, sizeof buffer, 1);
     }),
     "function edit_get() / edit_get2() :\nobject id 1 does not denote an edit field"},
    {"focus_on_text", NESTED_SCREEN, PROBE_ONLY([] {
         create_text(0, 0, 100, 12, 4);
         focus_object(4);
     }),
     "function focus_object() :\nobject id 4 cannot take the focus"},
    {"focus_missing", NESTED_SCREEN, PROBE_ONLY([] { focus_object(8); }),
     "function focus_object() :\nobject id 8 was not found"},
    {"edit_get_buffer_is_length", NESTED_SCREEN, PROBE_ONLY([] {
         create_edit(0, 0, 100, 16, 10, 2);
         edit_get(buffer, 10, 2);
     }),
     "function edit_get() / edit_get2() :\nbuffer_size is too small"},
    {"edit_get_lookup_id_negative", NESTED_SCREEN,
     PROBE_ONLY([] { edit_get(buffer, sizeof buffer, -1); }),
     "function edit_get() / edit_get2() :\nobject id -1 must be >= 1"},
    // Fonts and screens.
    {"font_height_0", NO_SCREEN, PROBE_ONLY([] { set_font("Tahoma", 0); }),
     "function set_font() :\nfont_height 0 must be >= 1"},
    {"nested_too_wide", NESTED_SCREEN, PROBE_ONLY([] { create_screen(0, 0, 5000, 10, "wide"); }),
     "function create_screen() :\nbad coordinates"},
    {"nested_x_negative", NESTED_SCREEN, PROBE_ONLY([] { create_screen(-1, 0, 10, 10, "left"); }),
     "function create_screen() :\nbad coordinates"},
    {"nested_width_huge", NESTED_SCREEN,
     PROBE_ONLY([] { create_screen(10, 0, 0x7FFFFFFF, 10, "huge"); }),
     "function create_screen() :\nbad coordinates"},
    {"nested_height_huge", NESTED_SCREEN,
     PROBE_ONLY([] { create_screen(0, 10, 10, 0x7FFFFFF8, "huge"); }),
     "function create_screen() :\nbad coordinates"},
    // Calls that need a screen, when there is none.
    {"no_screen_resolution", NO_SCREEN, PROBE_ONLY([] {
         int32_t w, h;
         get_screen_resolution(&w, &h);
     }),
     "function get_screen_resolution() :\nno previous create_screen() call"},
    {"no_screen_text", NO_SCREEN, PROBE_ONLY([] { create_text(0, 0, 10, 12, 1); }),
     "function create_text() :\nno previous create_screen() call"},
    {"no_screen_text_put", NO_SCREEN, PROBE_ONLY([] { text_put("x", 1); }),
     "function text_put() :\nno previous create_screen() call"},
    {"no_screen_edit", NO_SCREEN, PROBE_ONLY([] { create_edit(0, 0, 10, 16, 4, 1); }),
     "function create_edit() :\nno previous create_screen() call"},
    {"no_screen_edit_get", NO_SCREEN, PROBE_ONLY([] { edit_get(buffer, sizeof buffer, 1); }),
     "function edit_get() / edit_get2() :\nno previous create_screen() call"},
    {"no_screen_button", NO_SCREEN, PROBE_ONLY([] { create_button(0, 0, 10, 16, "b", 1); }),
     "function create_button() :\nno previous create_screen() call"},
    {"no_screen_close", NO_SCREEN, PROBE_ONLY([] { close_screen(); }),
     "function close_screen() :\nno previous create_screen() call"},
    {"no_screen_event", NO_SCREEN, PROBE_ONLY([] {
         event ev;
         get_event(&ev);
     }),
     "function get_event() :\nno previous create_screen() call"},
    // The bottom screen closed: set_font still works, screen calls do not.
    {"closed_then_text", NO_SCREEN, PROBE_ONLY([] {
         create_screen(10, 10, 400, 300, "closed");
         close_screen();
         set_font("Tahoma", 14);
         create_text(0, 0, 10, 14, 1);
     }),
     "function create_text() :\nno previous create_screen() call"},
    {"closed_then_event", NO_SCREEN, PROBE_ONLY([] {
         create_screen(10, 10, 400, 300, "closed");
         close_screen();
         event ev;
         get_event(&ev);
     }),
     "function get_event() :\nno previous create_screen() call"},
    // A fault raised inside the layer before any public call named itself: two blanks
    // between "function" and the colon.
    {"before_any_call", NO_SCREEN, PROBE_ONLY([] { require_screen(); }),
     "function  :\nno previous create_screen() call"},
    // An object of a kind that close_screen cannot release.
    {"unknown_kind", NESTED_SCREEN, PROBE_ONLY([] {
         object o = {};
         o.id = 1;
         o.kind = 6;
         o.x_size = o.y_size = 10;
         allocate_and_append_new_object(&o);
         close_screen();
     }),
     "function close_screen() :\ncannot deallocate object"},
};

}  // namespace

#ifdef WINLAYER_PROBE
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
#else
namespace {

TEST(Fatal, RefusedCallsShowTheirMessageAndEndTheProgram)
{
    for (const refused_call &c : calls) {
        SCOPED_TRACE(c.name);
        probe_run run = start_probe("fatal", c.name);
        HWND box = probe_window_titled(run, "FATAL ERROR");
        if (box == nullptr) {
            ADD_FAILURE() << "no FATAL ERROR box";
            wait_probe(run, 0);
            continue;
        }
        EXPECT_EQ(message_box_text(box), c.message);
        // The box is owned by the window, which was shown before it.
        HWND window = probe_main_window(run, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetWindow(box, GW_OWNER), window);
        dismiss_message_box(box);
        EXPECT_EQ(wait_probe(run), 3);
        EXPECT_EQ(probe_log(run), std::string("fatal error in win layer : ") + c.message + "\n");
        std::vector<std::string> report = probe_report_lines(run);
        EXPECT_EQ(report, (std::vector<std::string>{std::string("calling ") + c.name}));
        DeleteFileA(run.report_path.c_str());
        DeleteFileA(run.log_path.c_str());
    }
}

}  // namespace
#endif
