// Scaling under the display's density (96 DPI in the test tree's prefix; 120, 144 and
// 192 where a test sets the prefix's, see tests/winlayer/CMakeLists.txt): the probe's
// dpi scenarios (probe_dpi.cpp), then a change of density told to the window.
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
    std::string resized = line("event 12 0 0 %d %d ", unscaled(left, other), unscaled(top, other)) +
                          line("%d %d", unscaled(scaled(360, other), other),
                               unscaled(scaled(300, other), other));
    EXPECT_EQ(std::count(report.begin(), report.end(), resized), 1) << resized;
    report.erase(std::remove(report.begin(), report.end(), resized), report.end());

    // A click just past the button's corner does nothing, one on its last pixel presses
    // it, one in the field after its text gives the field the focus back.
    const std::vector<std::string> clicks = {"event 5 3 0 0 0 0 0", "event 11 2 0 0 0 0 0"};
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
