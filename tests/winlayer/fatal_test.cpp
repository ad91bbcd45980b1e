// Refused calls: each ends the probe through the real "FATAL ERROR" box, with the window
// shown behind it, the log line written and the exit status 3.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

// One refused call and the text it must produce. The rows are independent of each other, so a new
// refusal needs just a row here and a call of the same name in the probe.
struct fatal_case {
    // Also expected back in the probe's report, after "calling ".
    const char *call;  // the probe's name for the refused call (probe_fatal.cpp)
    // The whole text of the box, compared exactly: the function's name on the first line, the
    // reason on the second. Ranges in it are inclusive, so 296 is refused where 0 .. 295 is
    // printed. In overlap_one_pixel, object 1 covers x 0 to 99 and y 0 to 11, and object 2 starts
    // at 99, 11: they share exactly one pixel, the smallest overlap there is.
    const char *message;
};

// Geometry ranges are those of a nested 300 x 200 screen in a 12-pixel font: a client
// area of 296 x 180.
const fatal_case cases[] = {
    {"x_negative", "function create_text() :\nobject 5 : illegal x coordinate -1  (0 .. 295)"},
    {"x_at_width", "function create_text() :\nobject 5 : illegal x coordinate 296  (0 .. 295)"},
    {"y_negative", "function create_edit() :\nobject 5 : illegal y coordinate -1  (0 .. 179)"},
    {"y_at_height",
     "function create_button() :\nobject 5 : illegal y coordinate 180  (0 .. 179)"},
    {"x_size_zero", "function create_text() :\nobject 5 : illegal x_size parameter 0  (1 .. 296)"},
    {"x_size_past_edge",
     "function create_text() :\nobject 5 : illegal x_size parameter 7  (1 .. 6)"},
    {"edit_x_size_4", "function create_edit() :\nobject 5 : illegal x_size parameter 4  (5 .. 296)"},
    {"button_y_size_4",
     "function create_button() :\nobject 5 : illegal y_size parameter 4  (5 .. 180)"},
    {"y_size_past_edge",
     "function create_button() :\nobject 5 : illegal y_size parameter 16  (5 .. 10)"},
    {"x_size_huge",
     "function create_text() :\nobject 5 : illegal x_size parameter 2147483647  (1 .. 286)"},
    {"y_size_huge",
     "function create_edit() :\nobject 5 : illegal y_size parameter 2147483640  (5 .. 170)"},
    {"text_too_low", "function create_text() :\ny_size is too small"},
    {"edit_too_low", "function create_edit() :\ny_size is too small"},
    {"button_too_low", "function create_button() :\ny_size is too small"},
    {"edit_length_0", "function create_edit() :\n'length' must be in 1 .. 512"},
    {"edit_length_513", "function create_edit() :\n'length' must be in 1 .. 512"},
    {"id_zero", "function create_text() :\nobject id must be >= 1"},
    {"id_negative", "function create_button() :\nobject id must be >= 1"},
    {"duplicate_id", "function create_edit() :\nobject id 7 is not unique"},
    {"overlap_one_pixel",
     "function create_edit() :\nobject 2 (x=99,y=11,dx=50,dy=20) collides with object 1 "
     "(x=0,y=0,dx=100,dy=12)"},
    {"lookup_id_zero", "function text_put() :\nobject id 0 must be >= 1"},
    {"lookup_missing", "function text_put() :\nobject id 9 was not found"},
    {"lookup_screen_below", "function text_put() :\nobject id 1 was not found"},
    {"text_put_on_edit", "function text_put() :\nobject id 3 does not denote a text"},
    {"edit_get_on_text",
     "function edit_get() / edit_get2() :\nobject id 1 does not denote an edit field"},
    {"focus_on_text", "function focus_object() :\nobject id 4 cannot take the focus"},
    {"focus_missing", "function focus_object() :\nobject id 8 was not found"},
    {"edit_get_buffer_is_length", "function edit_get() / edit_get2() :\nbuffer_size is too small"},
    {"edit_get_lookup_id_negative",
     "function edit_get() / edit_get2() :\nobject id -1 must be >= 1"},
    {"font_height_0", "function set_font() :\nfont_height 0 must be >= 1"},
    {"nested_too_wide", "function create_screen() :\nbad coordinates"},
    {"nested_x_negative", "function create_screen() :\nbad coordinates"},
    {"nested_width_huge", "function create_screen() :\nbad coordinates"},
    {"nested_height_huge", "function create_screen() :\nbad coordinates"},
    {"no_screen_resolution",
     "function get_screen_resolution() :\nno previous create_screen() call"},
    {"no_screen_text", "function create_text() :\nno previous create_screen() call"},
    {"no_screen_text_put", "function text_put() :\nno previous create_screen() call"},
    {"no_screen_edit", "function create_edit() :\nno previous create_screen() call"},
    {"no_screen_edit_get", "function edit_get() / edit_get2() :\nno previous create_screen() call"},
    {"no_screen_button", "function create_button() :\nno previous create_screen() call"},
    {"no_screen_close", "function close_screen() :\nno previous create_screen() call"},
    {"no_screen_event", "function get_event() :\nno previous create_screen() call"},
    {"closed_then_text", "function create_text() :\nno previous create_screen() call"},
    {"closed_then_event", "function get_event() :\nno previous create_screen() call"},
    // No call has named itself yet: two blanks between "function" and the colon.
    {"before_any_call", "function  :\nno previous create_screen() call"},
    {"unknown_kind", "function close_screen() :\ncannot deallocate object"},
};

// Runs one probe process per row, since a refused call ends its process. The order within a row
// matters: the box and its owner can be examined only while the box is open, the log and report
// are read once the process has ended, and the files are deleted last.
TEST(Fatal, RefusedCallsShowTheirMessageAndEndTheProgram)
{
    for (const fatal_case &c : cases) {
        // All rows share the same checks, so a failure needs the row's name to tell which call it
        // belongs to.
        SCOPED_TRACE(c.call);
        probe_run run = start_probe("fatal", c.call);
        HWND box = probe_window_titled(run, "FATAL ERROR");
        if (box == nullptr) {
            // A non-fatal failure: this row is given up, because every later check needs the box,
            // and the remaining rows still run.
            ADD_FAILURE() << "no FATAL ERROR box";
            wait_probe(run, 0);
            continue;
        }
        EXPECT_EQ(message_box_text(box), c.message);
        // The box is owned by the window, which was shown before it.
        HWND window = probe_main_window(run, 0);
        // Stops the whole test rather than just this row. With a null window the owner check below
        // would pass for a box without an owner, as GetWindow returns null for that too.
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(GetWindow(box, GW_OWNER), window);
        // The box is modal and holds the probe until it is closed, so this has to come before the
        // wait for the exit status.
        dismiss_message_box(box);
        EXPECT_EQ(wait_probe(run), 3);
        // The whole log is compared, so a second entry would fail too. The message keeps its inner
        // line break: one entry takes two lines of the file.
        EXPECT_EQ(probe_log(run), std::string("fatal error in win layer : ") + c.message + "\n");
        std::vector<std::string> report = probe_report_lines(run);
        // Exactly one line, written before the call. Had the call returned and the probe reported
        // anything more, the list would be longer.
        EXPECT_EQ(report, (std::vector<std::string>{std::string("calling ") + c.call}));
        // Both files have been read by now, and their names come from this run, so each row
        // removes its own.
        DeleteFileA(run.report_path.c_str());
        DeleteFileA(run.log_path.c_str());
    }
}

}  // namespace
