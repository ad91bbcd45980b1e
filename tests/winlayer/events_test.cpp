// get_event under real input: every step of a scenario is followed by a marker, so a
// step's events are exactly the lines between its "step" line and the next one.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

TEST(Events, FocusMovesHotkeysCommandsAndClicks)
{
    // Field 200, buttons 400 "&OK" and 401 "Sa&ve", in that order, after a label.
    expect_run("events", {
        "step start",
        "step enter in the field", "event 11 400 13 0 0 0 0",
        "step tab", "event 11 401 9 0 0 0 0",
        "step tab from the last", "event 11 200 9 0 0 0 0",
        "step shift tab from the first", "event 11 401 -15 0 0 0 0",
        "step down on a button", "event 11 200 -80 0 0 0 0",
        "step up in the field", "event 11 401 -72 0 0 0 0",
        "step right on a button", "event 11 200 -77 0 0 0 0",
        "step left in the field",
        "step control tab in the field", "event 11 400 -148 0 0 0 0",
        "step enter on a button", "event 5 400 0 0 0 0 0",
        "step space on a button",
        "step hotkey in lower case", "event 11 401 -342 0 0 0 0",
        "step hotkey of the focused button", "event 11 401 -342 0 0 0 0",
        "step hotkey without a match",
        "step escape", "event 6 0 100 0 0 0 0",
        "step F5", "event 6 0 105 0 0 0 0",
        "step F11", "event 6 0 111 0 0 0 0",
        "step shift F1",
        "step control enter", "event 6 0 256 0 0 0 0",
        "step click on the label",
        "step click outside every object",
        "step tab after the ignored clicks", "event 11 200 9 0 0 0 0",
        "step middle click on a button",
        "step click on the field", "event 11 200 0 0 0 0 0",
        "step click on a button", "event 5 400 0 0 0 0 0",
        "step click on the field again", "event 11 200 0 0 0 0 0",
        // Buttons are looked at, not queued: a click made while the application was
        // busy is gone, the key typed meanwhile is not.
        "step click and typing while busy", "event 1 200 0 0 0 0 0",
        "step wheel while busy", "event 10 0 0 0 3 0 0",
        "step wheel towards the user", "event 10 0 0 0 -2 0 0",
    });
}

TEST(Events, HiddenUntilTheFirstGetEventThenResizedByANewFirstScreen)
{
    // The window is placed before it is first shown, and showing it sizes and moves it
    // once more: the first get_event reports nothing. A first screen made again at
    // 100, 50 with 640 x 480 changes the size of the visible window; a move alone
    // does not count.
    expect_run("events_resize", {
        "visible before get_event: no",
        "step start", "visible at the first event: yes",
        "step a new first screen", "event 12 0 0 100 50 640 480",
        "step window moved",
    });
}

TEST(Events, TheFocusMarkFollowsTheFocus)
{
    expect_run("focus_marks", {
        "step start", "marked: OK no, Save no",
        "step tab", "event 11 400 9 0 0 0 0", "marked: OK yes, Save no",
        "step hotkey", "event 11 401 -342 0 0 0 0", "marked: OK no, Save yes",
        "step click on the field", "event 11 200 0 0 0 0 0", "marked: OK no, Save no",
        "step enter in the field", "event 11 400 13 0 0 0 0", "marked: OK yes, Save no",
        "step shift tab", "event 11 200 -15 0 0 0 0", "marked: OK no, Save no",
        "step click on a button", "event 5 401 0 0 0 0 0", "marked: OK no, Save yes",
        "step focus_object on OK", "marked: OK yes, Save no",
        "step focus_object on the field", "marked: OK no, Save no",
    });
}

TEST(Events, TheOnlyFocusableObjectKeepsTheFocus)
{
    expect_run("events_single", {
        "step start",
        "step tab", "event 11 200 9 0 0 0 0",
        "step shift tab", "event 11 200 -15 0 0 0 0",
        "step enter", "event 11 200 13 0 0 0 0",
        "step hotkey without a match",
    });
}

TEST(Events, AScreenWithoutFocusableObjectsStillGivesCommandsAndTheWheel)
{
    expect_run("events_no_focus", {
        "step start",
        "step hotkey",
        "step tab",
        "step enter",
        "step click on the label",
        "step escape", "event 6 0 100 0 0 0 0",
        "step F1", "event 6 0 101 0 0 0 0",
        "step F10", "event 6 0 110 0 0 0 0",
        "step wheel", "event 10 0 0 0 1 0 0",
    });
}

}  // namespace
