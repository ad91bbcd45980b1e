// The window keeps the size of the first screen: the system menu's Size and Maximize, a
// drag on the frame's corner and a double click on the caption change nothing
// (probe_window.cpp).
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

TEST(Window, KeepsTheSizeOfTheFirstScreen)
{
    int status = -1;
    std::vector<std::string> report = run_probe("fixed_size", "", &status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> expected = {
        "after start: 137 109 750 550 zoomed 0",
        "after drag: 137 109 750 550 zoomed 0",
        "after double click: 137 109 750 550 zoomed 0",
        "after maximize: 137 109 750 550 zoomed 0",
        "after size: 137 109 750 550 zoomed 0",
        "done",
    };
    EXPECT_EQ(report, expected);
}

}  // namespace
