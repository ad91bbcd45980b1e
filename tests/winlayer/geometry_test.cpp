// Accepted geometry: what the creation calls let through and what they record, read
// from the layer's own records by the probe.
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
