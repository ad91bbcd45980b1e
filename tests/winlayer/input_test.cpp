// Input that must not be lost or stall the program, under real input: modifiers after
// the window's menu, taps and double clicks, buttons released outside the window or
// while it is minimised, and a button pressed while the window is minimised.
#include <gtest/gtest.h>

#include <stdio.h>

#include "probe_runner.h"

namespace {

// The form of every case: field 200, check box 300, button 400.

TEST(Input, TheWindowsMenuLeavesNoModifierHeld)
{
    // The menu took Alt's release: the letters typed next are still letters.
    expect_run("input_menu", {
        "step start", "field [] caret 0",
        "step typing after the window's menu",
        "event 1 200 0 0 0 0 0", "event 1 200 0 0 0 0 0", "event 1 200 0 0 0 0 0",
        "event 1 200 0 0 0 0 0", "field [sysm] caret 4",
    });
}

TEST(Input, TapsAndDoubleClicksAreEachAPress)
{
    // Each tap on the check box toggles it; a double click is two presses, and so are
    // two taps that the window counted before the application looked.
    std::vector<std::string> expected = {
        "step start", "field [] caret 0", "step ten taps on the check box"};
    for (int i = 0; i < 10; i++)
        expected.push_back(i % 2 ? "event 2 300 0 0 0 0 0" : "event 2 300 1 0 0 0 0");
    for (const char *line : {"field [] caret 0", "step a double click on the check box",
                             "event 2 300 1 0 0 0 0", "event 2 300 0 0 0 0 0",
                             "field [] caret 0", "step two taps counted together on the check box",
                             "event 2 300 1 0 0 0 0", "event 2 300 0 0 0 0 0",
                             "field [] caret 0"})
        expected.push_back(line);
    expect_run("input_taps", expected);
}

TEST(Input, AButtonLetGoOutsideOrWhileMinimisedStallsNothing)
{
    // The button is reported once let go, wherever; Tab then moves on from it.
    expect_run("input_release", {
        "step start", "field [] caret 0",
        "step button released outside the window, then tab",
        "event 5 400 0 0 0 0 0", "event 11 200 9 0 0 0 0", "field [] caret 0",
        "step button held while the window is minimised",
        "event 5 400 0 0 0 0 0", "idle while minimised: yes",
        "event 12 0 0 137 109 750 550", "field [] caret 0",
    });
}

TEST(Input, AButtonPressedWhileMinimisedDoesNotSpin)
{
    // No paint pass comes while the window is minimised: the application goes on
    // without showing the button pressed, and sleeps while it waits. Restoring the
    // window reports its rectangle.
    int status = 0;
    std::vector<std::string> report = run_probe("input_spin", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(report.size(), 12u);
    long long cpu = -1;
    unsigned long wall = 0;
    ASSERT_EQ(sscanf(report[7].c_str(), "processor %lld ms of %lu ms while minimised", &cpu, &wall),
              2)
        << report[7];
    printf("processor time while minimised: %lld ms of %lu ms\n", cpu, wall);
    // A property, not a benchmark: a thread that sleeps uses well under half the time.
    EXPECT_GE(wall, 950u);
    EXPECT_LT(cpu * 2, (long long)wall);
    report[7] = "processor";
    EXPECT_EQ(report, (std::vector<std::string>{
                          "step start", "field [] caret 0",
                          "step tab to the button", "event 11 400 -15 0 0 0 0", "field [] caret 0",
                          "step enter on the button while minimised",
                          "event 5 400 0 0 0 0 0", "processor", "idle while minimised: yes",
                          "event 12 0 0 137 109 750 550", "field [] caret 0", "done"}));
}

TEST(Input, TheWheelWithAModifierOrBelowANotchAndThePointerLeavingGiveNothing)
{
    // Nor does the window losing the focus, whose caret goes with it and comes back.
    expect_run("input_pointer", {
        "step start", "field [] caret 0",
        "step wheel with shift held", "field [] caret 0",
        "step wheel with control held", "field [] caret 0",
        "step half a notch", "field [] caret 0",
        "step one notch", "event 10 0 0 0 1 0 0", "field [] caret 0",
        "step pointer out of the window", "pointer known outside: yes", "field [] caret 0",
        "step focus elsewhere and back", "caret before: made, shown",
        "caret with the focus elsewhere: none", "caret with the focus back: made, shown",
        "field [] caret 0",
    });
}

TEST(Input, ClosingTheWindowEndsTheProgramInALongOperationOrAMessageBox)
{
    const char *const cases[][2] = {{"close_while_busy", "operation begins"},
                                    {"close_in_box", "box opens"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c[0]);
        int status = -1;
        DWORD start = GetTickCount();
        std::vector<std::string> report = run_probe(c[0], "", &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(report, std::vector<std::string>{c[1]});
        // Well before the ten seconds that the operation would take.
        EXPECT_LT(GetTickCount() - start, 8000u);
    }
}

}  // namespace
