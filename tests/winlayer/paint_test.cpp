// Painting, read back from the probe's window: the grey dialog look pixel by pixel at
// the coordinates the frames are drawn with, a pressed button, the focus dots, a
// password field and a nested screen over the one below (probe_paint.cpp).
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
