// Check boxes, bitmap areas and hidden objects under real input, and the refused calls
// of those kinds and of lists, read from the real FATAL ERROR box.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

TEST(Objects, CheckBoxesToggleBySpaceAndByClick)
{
    // Boxes 10 and 11, then button 12; "pixel tick" is the tick's lowest point in box 10.
    expect_run("checkbox", {
        "step start", "boxes 0 0 focus 10", "pixel tick FFFFFF",
        "step space", "event 2 10 1 0 0 0 0", "boxes 1 0 focus 10", "pixel tick 000000",
        "step space again", "event 2 10 0 0 0 0 0", "boxes 0 0 focus 10", "pixel tick FFFFFF",
        "step click the second label", "event 2 11 1 0 0 0 0", "boxes 0 1 focus 11",
        "step click the second square", "event 2 11 0 0 0 0 0", "boxes 0 0 focus 11",
        "step enter on a check box", "event 11 12 13 0 0 0 0", "boxes 0 0 focus 12",
        "step space on a button", "boxes 0 0 focus 12",
        "step up from the button", "event 11 11 -72 0 0 0 0", "boxes 0 0 focus 11",
        "step down from the check box", "event 11 12 -80 0 0 0 0", "boxes 0 0 focus 12",
        // Set by the application: no event, and drawn ticked.
        "step set by the application", "boxes 1 0 focus 12", "pixel tick 000000",
    });
}

TEST(Objects, BitmapAreasReportPointsInsideTheirImage)
{
    // Area 20 with a 100 x 60 image at 30, 40 (blue top left, green bottom right, red);
    // area 21 with a 16 x 8 image from a file, centred (magenta top left, yellow); the
    // button 22 keeps the focus throughout.
    const char *arrow = "pointer arrow", *focus = "focus 22";
    expect_run("bitmap", {
        "step start", focus, "pixel image top left 0000FF", "pixel image bottom right 00FF00",
        "pixel image inside FF0000", "pixel area outside the image C0C0C0",
        "pixel file image top left FF00FF", "pixel file image next FFFF00",
        "pixel file image bottom right FFFF00", "pixel file area outside the image C0C0C0",
        "step click inside the image", "event 7 20 1 10 5 0 0", arrow, "event 9 20 0 10 5 0 0",
        arrow, focus,
        "step press, drag and release", "event 7 20 1 5 5 0 0", arrow, "event 8 20 0 50 30 0 0",
        arrow, "event 9 20 0 50 30 0 0", arrow, focus,
        "step right click inside the image", "event 7 20 2 20 20 0 0", arrow,
        "event 9 20 0 20 20 0 0", arrow, focus,
        "step click in the area beside the image", focus,
        // Moves and the release outside the image give nothing.
        "step drag out of the image", "event 7 20 1 90 50 0 0", arrow, focus,
        // The area under the pointer gets the drag and the release.
        "step drag into the other area", "event 7 20 1 10 5 0 0", arrow,
        "event 8 21 0 3 2 0 0", arrow, "event 9 21 0 3 2 0 0", arrow, focus,
        "step enter", "event 5 22 0 0 0 0 0", focus,
        // A 2 x 2 white image at 0, 0 replaces the first one.
        "step a new image", focus, "pixel new image FFFFFF", "pixel old image place C0C0C0",
        "step click where the old image was", focus,
        "step click the new image", "event 7 20 1 1 1 0 0", arrow, "event 9 20 0 1 1 0 0",
        arrow, focus,
        "step a nested screen with a list and bitmap areas, closed", "event 5 22 0 0 0 0 0",
        focus,
    });
}

TEST(Objects, HiddenObjectsAreSkippedByPaintingClicksAndFocus)
{
    // Button 51 "&Alpha", field 52, button 53 "&Beta", check box 55, in that order.
    expect_run("hidden", {
        "step start", "focus 51", "pixel alpha frame FFFFFF",
        "step hide the focused button", "focus 52", "pixel alpha frame C0C0C0",
        "step click where it stood", "focus 52",
        "step its hotkey", "focus 52",
        "step tab", "event 11 53 9 0 0 0 0", "focus 53",
        "step tab to the check box", "event 11 55 9 0 0 0 0", "focus 55",
        "step tab past the hidden button", "event 11 52 9 0 0 0 0", "focus 52",
        "step shift tab past the hidden button", "event 11 55 -15 0 0 0 0", "focus 55",
        // Nothing can take the focus: keys that move it or act on it give nothing, and
        // get_event still answers the rest.
        "step hide every other focusable object", "focus 0", "pixel box square C0C0C0",
        "step tab with nothing to focus", "focus 0",
        "step enter with nothing to focus", "focus 0",
        "step a hotkey with nothing to focus", "focus 0",
        "step click where the check box stood", "focus 0",
        "step escape", "event 6 0 100 0 0 0 0", "focus 0",
        "step show the check box", "focus 55", "pixel box square FFFFFF",
        "step space", "event 2 55 1 0 0 0 0", "focus 55",
        // A hidden object does not stand in the way of a new one.
        "step a button over the hidden one", "focus 55",
        "step the new button's hotkey", "event 11 56 -327 0 0 0 0", "focus 56",
        "step click it", "event 5 56 0 0 0 0 0", "focus 56",
    });
}

struct fatal_case {
    const char *call;
    const char *message;
};

const fatal_case cases[] = {
    // The default font is 12 high: a check box needs 16, and a square as wide as high.
    {"checkbox_low", "function create_checkbox() :\ny_size is too small"},
    {"checkbox_narrow", "function create_checkbox() :\nx_size is too small"},
    {"list_no_rows", "function create_list() :\n'rows' must be at least 1"},
    {"list_row_height_0", "function create_list() :\n'row_height' must be at least 1"},
    {"list_line_width_513", "function create_list() :\n'line_width' must be in 1 .. 512"},
    {"list_bar_3", "function create_list() :\n'scrollbar_width' must be 0 or in 4 .. 95"},
    {"list_arrow_high", "function create_list() :\n'arrow_height' must be in 4 .. 14"},
    {"list_flags", "function create_list() :\nunknown list flags 0x8"},
    // Two rows of 14 make a list 32 high.
    {"list_overlap",
     "function create_list() :\nobject 1 (x=10,y=10,dx=100,dy=32) collides with object 2 "
     "(x=10,y=40,dx=100,dy=12)"},
    {"append_to_text", "function list_append() :\nobject id 1 does not denote a list"},
    {"list_get_small", "function list_get() :\nbuffer_size is too small"},
    {"list_marked_3", "function list_marked() :\nline 3 is not in 1 .. 2"},
    {"list_chosen_multi", "function list_chosen() :\nobject id 1 is a multi-mark list"},
    {"checkbox_get_button", "function checkbox_get() :\nobject id 1 does not denote a check box"},
    {"bitmap_missing", "function create_bitmap() :\ncannot load bitmap C:\\no\\such.bmp"},
    {"bitmap_file_too_large",
     "function create_bitmap() :\nimage of 16 x 8 does not fit in the area (10 x 10)"},
    {"bitmap_put_too_wide",
     "function bitmap_put() :\nimage of 60 x 10 at 0,0 does not fit in the area (50 x 50)"},
    {"bitmap_put_before_left",
     "function bitmap_put() :\nimage of 2 x 2 at -1,0 does not fit in the area (50 x 50)"},
    {"bitmap_put_list", "function bitmap_put() :\nobject id 1 does not denote a bitmap area"},
    // Hidden, it was passed over when the second button was placed; shown, it collides.
    {"show_colliding",
     "function show_object() :\nobject 1 (x=10,y=10,dx=100,dy=20) collides with object 2 "
     "(x=50,y=20,dx=100,dy=20)"},
    {"hide_unknown", "function hide_object() :\nobject id 9 was not found"},
};

TEST(Objects, RefusedCallsShowTheirMessageAndEndTheProgram)
{
    for (const fatal_case &c : cases) {
        SCOPED_TRACE(c.call);
        probe_run run = start_probe("objects_fatal", c.call);
        HWND box = probe_window_titled(run, "FATAL ERROR");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(message_box_text(box), c.message);
        dismiss_message_box(box);
        EXPECT_EQ(wait_probe(run), 3);
        EXPECT_EQ(probe_report_lines(run), (lines{std::string("calling ") + c.call}));
    }
}

}  // namespace
