// The application thread's time: what piles up while it is busy, what a clicked button
// shows while it acts, and that it sleeps while it waits.
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

TEST(Busy, KeysDroppedWhileBusyNeverReachTheField)
{
    // The marker that ends the first wait, then only the key typed after the drop.
    expect_run("drop_keys", {"event 6 0 112 0 0 0 0", "event 1 200 0 0 0 0 0",
                             "field [x] caret 1"});
}

TEST(Busy, ThreeHundredKeysWhileBusyDeliverTheFirst255InOrder)
{
    int status = 0;
    lines report = run_probe("key_burst", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_GE(report.size(), 4u);
    ASSERT_EQ(report[3].compare(0, 5, "sent "), 0) << report[3];
    std::string sent = report[3].substr(5);
    ASSERT_EQ(sent.size(), 300u);

    lines expected = {"step start", "field [] caret 0", "step 300 keys while busy", report[3]};
    // One change per key taken, then the field holds what the queue held.
    for (int i = 0; i < 255; i++)
        expected.push_back("event 1 200 0 0 0 0 0");
    expected.push_back("field [" + sent.substr(0, 255) + "] caret 255");
    expected.push_back("done");
    EXPECT_EQ(report, expected);
}

TEST(Busy, AClickedButtonIsReportedOnlyWhenUpAndStaysPressedWhileTheApplicationActs)
{
    int status = 0;
    lines report = run_probe("button_press", "", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, (lines{
                          "drawn pressed while held: yes",
                          "event while held: no",
                          "event 5 400 0 0 0 0 0",
                          "at the event: released yes, mouse button up, drawn pressed",
                          "while the application acts: drawn pressed, pointer hourglass",
                          "at the next get_event: drawn up, pointer arrow",
                          "done",
                      }));
}

TEST(Busy, TheApplicationThreadSleepsWhileItWaits)
{
    int status = 0;
    lines report = run_probe("idle_wait", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(report.size(), 4u);
    EXPECT_EQ(report[0], "event 6 0 112 0 0 0 0");
    unsigned long wall = 0;
    long long waiting_cpu = -1, spinning_cpu = -1;
    ASSERT_EQ(sscanf(report[1].c_str(), "waited %lu ms, processor %lld ms", &wall, &waiting_cpu),
              2)
        << report[1];
    ASSERT_EQ(sscanf(report[2].c_str(), "spun 200 ms, processor %lld ms", &spinning_cpu), 1)
        << report[2];
    // A property, not a benchmark: a second of waiting costs a small fraction of what a
    // fifth of a second of spinning does.
    EXPECT_GE(wall, 950u);
    EXPECT_GE(spinning_cpu, 100);
    EXPECT_LE(waiting_cpu, 50);
    EXPECT_EQ(report[3], "done");
}

}  // namespace
