// Refused calls: each ends the probe through the real "FATAL ERROR" box, with the window
// shown behind it, the log line written and a non-zero exit status.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

struct fatal_case {
    const char *call;
    const char *message;
};

const fatal_case cases[] = {
    {"edit_length_0", "function create_edit() :\n'length' must be in 1 .. 512"},
    {"text_too_low", "function create_text() :\ny_size is too small"},
    {"duplicate_id", "function create_text() :\nobject id 7 is not unique"},
};

TEST(Fatal, RefusedCallsShowTheirMessageAndEndTheProgram)
{
    for (const fatal_case &c : cases) {
        SCOPED_TRACE(c.call);
        probe_run run = start_probe("fatal", c.call);
        HWND box = probe_window_titled(run, "FATAL ERROR");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(message_box_text(box), c.message);
        HWND window = probe_main_window(run, 0);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(IsWindowVisible(window));
        dismiss_message_box(box);
        EXPECT_EQ(wait_probe(run), 3);
        EXPECT_EQ(probe_log(run), std::string("fatal error in win layer : ") + c.message + "\n");
        std::vector<std::string> report = probe_report_lines(run);
        EXPECT_EQ(report, (std::vector<std::string>{std::string("calling ") + c.call}));
    }
}

}  // namespace
