// List boxes under real input: each step of a scenario is followed by the lists' state,
// so a step's events are the lines between its "step" line and that state.
#include <gtest/gtest.h>

#include <stdio.h>

#include <algorithm>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

// The lines of one step, from its "step" line up to the next one.
lines step_lines(const lines &report, const std::string &step)
{
    lines out;
    bool in = false;
    for (const std::string &l : report) {
        if (l.rfind("step ", 0) == 0 || l == "done")
            in = l == "step " + step;
        else if (in)
            out.push_back(l);
    }
    return out;
}

TEST(List, KeysChoosingAndTheScrollBar)
{
    // 20 lines in 5 rows, choosable; a button before the list in the focus ring.
    expect_run("list_keys", {
        "step start", "list 30 top 1 cursor 1 chosen 0", "focus 30",
        // The thumb, 18 of the track's 74 pixels, stands at the top.
        "pixel row 2 FFFFFF", "pixel track below the thumb E0E0E0", "pixel thumb C0C0C0",
        "step page down", "list 30 top 2 cursor 6 chosen 0", "focus 30",
        "step end", "list 30 top 16 cursor 20 chosen 0", "focus 30",
        "step home", "list 30 top 1 cursor 1 chosen 0", "focus 30",
        "step control end", "list 30 top 16 cursor 20 chosen 0", "focus 30",
        "step control page up", "list 30 top 1 cursor 1 chosen 0", "focus 30",
        "step control page down", "list 30 top 16 cursor 20 chosen 0", "focus 30",
        "step control home", "list 30 top 1 cursor 1 chosen 0", "focus 30",
        "step down twice", "list 30 top 1 cursor 3 chosen 0", "focus 30",
        "step enter", "event 3 30 0 0 0 0 0", "list 30 top 1 cursor 3 chosen 3", "focus 30",
        "pixel row 3 000000",
        "step enter again", "event 4 30 0 0 0 0 0", "list 30 top 1 cursor 3 chosen 0",
        "focus 30", "pixel row 3 FFFFFF",
        "step click line 5", "event 3 30 0 0 0 0 0", "list 30 top 1 cursor 5 chosen 5",
        "focus 30",
        "step click line 5 again", "event 4 30 0 0 0 0 0", "list 30 top 1 cursor 5 chosen 0",
        "focus 30",
        "step page up", "list 30 top 1 cursor 1 chosen 0", "focus 30",
        // The cursor on the top row moves down with the window.
        "step click the down arrow", "event 11 30 0 0 0 0 0",
        "list 30 top 2 cursor 2 chosen 0", "focus 30",
        "step click the up arrow", "event 11 30 0 0 0 0 0", "list 30 top 1 cursor 2 chosen 0",
        "focus 30",
        "step click below the thumb", "event 11 30 0 0 0 0 0",
        "list 30 top 6 cursor 6 chosen 0", "focus 30",
        // The cursor below the window moves up to its last row.
        "step click above the thumb", "event 11 30 0 0 0 0 0",
        "list 30 top 1 cursor 5 chosen 0", "focus 30",
        "step up", "list 30 top 1 cursor 4 chosen 0", "focus 30",
        "step space without type-ahead", "list 30 top 1 cursor 4 chosen 0", "focus 30",
        "step insert in a single-choice list", "list 30 top 1 cursor 4 chosen 0", "focus 30",
        // A list keeps Up and Down and hands Left and Right back to move the focus.
        "step left", "event 11 40 -75 0 0 0 0", "list 30 top 1 cursor 4 chosen 0", "focus 40",
        "step right", "event 11 30 -77 0 0 0 0", "list 30 top 1 cursor 4 chosen 0", "focus 30",
    });
}

TEST(List, MarkingAllAndOneInMultiMarkLists)
{
    // Two lists of 10 lines: 31 choosable, 32 below it not.
    const char *other = "list 32 top 1 cursor 1 marks 0000000000";
    expect_run("list_marks", {
        "step start", "list 31 top 1 cursor 1 marks 0000000000", other, "focus 31",
        "step insert", "event 3 31 0 0 0 0 0", "list 31 top 1 cursor 1 marks 1111111111",
        other, "focus 31", "pixel row 1 000000", "pixel row 5 000000",
        "step delete", "event 4 31 0 0 0 0 0", "list 31 top 1 cursor 1 marks 0000000000",
        other, "focus 31", "pixel row 1 FFFFFF",
        "step enter", "event 3 31 0 0 0 0 0", "list 31 top 1 cursor 1 marks 1000000000",
        other, "focus 31",
        "step down and enter", "event 3 31 0 0 0 0 0",
        "list 31 top 1 cursor 2 marks 1100000000", other, "focus 31",
        "step enter again", "event 4 31 0 0 0 0 0", "list 31 top 1 cursor 2 marks 1000000000",
        other, "focus 31",
        "step click line 4", "event 3 31 0 0 0 0 0", "list 31 top 1 cursor 4 marks 1001000000",
        other, "focus 31",
        "step tab", "event 11 32 9 0 0 0 0", "list 31 top 1 cursor 4 marks 1001000000", other,
        "focus 32",
        "step insert when not choosable", "list 31 top 1 cursor 4 marks 1001000000", other,
        "focus 32",
        "step delete when not choosable", "list 31 top 1 cursor 4 marks 1001000000", other,
        "focus 32",
        "step enter when not choosable", "list 31 top 1 cursor 4 marks 1001000000", other,
        "focus 32",
        // A click that neither chooses nor unchooses gives the focus event.
        "step click line 2 when not choosable", "event 11 32 0 0 0 0 0",
        "list 31 top 1 cursor 4 marks 1001000000", "list 32 top 1 cursor 2 marks 0000000000",
        "focus 32",
    });
}

TEST(List, TypedLettersSearchTheSortedLines)
{
    int status = 0;
    lines report = run_probe("list_search", "", &status);
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(report.back(), "done");
    // Each step's state line of one list.
    auto state = [&](const char *step, int list) {
        std::string prefix = "list " + std::to_string(list) + " ";
        for (const std::string &l : step_lines(report, step))
            if (l.rfind(prefix, 0) == 0)
                return l.substr(prefix.size());
        return std::string("(no state)");
    };
    struct row {
        const char *step;
        int list;
        const char *state;
    };
    const row rows[] = {
        // Anna, Bert, Berta, Carl in 3 rows.
        {"b", 33, "top 1 cursor 2 chosen 0"},
        {"b e r t", 33, "top 1 cursor 2 chosen 0"},
        {"b e r t a", 33, "top 1 cursor 3 chosen 0"},
        {"home", 33, "top 1 cursor 1 chosen 0"},
        // No line starts with z: the last line before where z would sort, scrolled into
        // view as far as the lines go.
        {"z", 33, "top 2 cursor 4 chosen 0"},
        {"b after a search without a match", 33, "top 2 cursor 2 chosen 0"},
        {"capital C", 33, "top 2 cursor 4 chosen 0"},
        // Anna, Emile (E acute), Eva, Zoe (e acute), Zoo: compared without accents.
        {"e acute", 34, "top 1 cursor 2 chosen 0"},
        {"e v", 34, "top 1 cursor 3 chosen 0"},
        {"z o e", 34, "top 1 cursor 4 chosen 0"},
        {"z o o", 34, "top 1 cursor 5 chosen 0"},
        // Abel, Bert, Carl cut to 4 characters: the position after the fourth is blank.
        {"b e r t x, one letter past the line width", 35, "top 1 cursor 2 chosen 0"},
        {"b e r t, a blank past the line width, c", 35, "top 1 cursor 3 chosen 0"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.step);
        EXPECT_EQ(state(r.step, r.list), r.state);
    }
    // Typing gives no events; only the two Tabs do.
    lines events;
    for (const std::string &l : report)
        if (l.rfind("event ", 0) == 0)
            events.push_back(l);
    EXPECT_EQ(events, (lines{"event 11 34 9 0 0 0 0", "event 11 35 9 0 0 0 0"}));
}

TEST(List, DraggingTheThumb)
{
    // 20 lines in 5 rows; the press on the thumb gives the focus event, the drag nothing.
    expect_run("list_drag", {
        "step start", "list 36 top 1 cursor 1 chosen 0",
        "step drag the thumb to the bottom", "event 11 36 0 0 0 0 0",
        "list 36 top 16 cursor 16 chosen 0",
        "step drag the thumb to the top", "event 11 36 0 0 0 0 0",
        "list 36 top 1 cursor 5 chosen 0",
        "step a drag that strays sideways", "event 11 36 0 0 0 0 0",
        "list 36 top 1 cursor 5 chosen 0",
        // Grabbed 9 pixels into the track, let go 37 pixels into it: 15 * 28 / 56 lines on.
        "step a drag that strays and comes back", "event 11 36 0 0 0 0 0",
        "list 36 top 8 cursor 8 chosen 0",
    });
}

TEST(List, FewerLinesThanRows)
{
    // 3 lines in 5 rows: nothing scrolls, the rows below the last are blank and the
    // thumb fills the whole track.
    const char *state = "list 39 top 1 cursor 3 chosen 0";
    expect_run("list_few", {
        "step start", "list 39 top 1 cursor 1 chosen 0", "pixel row 4 FFFFFF",
        "pixel track middle C0C0C0", "pixel track end C0C0C0",
        "step page down", state,
        "step end", state,
        "step click the down arrow", "event 11 39 0 0 0 0 0", state,
        "step click the track", "event 11 39 0 0 0 0 0", state,
        "step drag the thumb", "event 11 39 0 0 0 0 0", state,
        "step click below the last line", "event 11 39 0 0 0 0 0", state,
        "step page up", "list 39 top 1 cursor 1 chosen 0",
    });
}

struct click {
    long at_ms;
    int top;
};

std::vector<click> clicks_of(const lines &step)
{
    std::vector<click> out;
    for (const std::string &l : step) {
        click c;
        if (sscanf(l.c_str(), "click at %ld top %d", &c.at_ms, &c.top) == 2)
            out.push_back(c);
    }
    return out;
}

lines other_lines(const lines &step)
{
    lines out;
    for (const std::string &l : step)
        if (l.rfind("click at ", 0) != 0)
            out.push_back(l);
    return out;
}

TEST(List, AHeldArrowRepeatsAfter500MsThenEvery50Ms)
{
    int status = 0;
    lines report = run_probe("list_repeat", "", &status);
    EXPECT_EQ(status, 0);

    // 20 lines in 5 rows: one line at once, the next after 500 ms, then one every 50 ms
    // up to the last top line, 16, where the repeat goes on without scrolling until the
    // button goes up.
    lines held = step_lines(report, "hold the down arrow");
    std::vector<click> c = clicks_of(held);
    ASSERT_GE(c.size(), 17u);
    EXPECT_EQ(c[0].top, 2);
    EXPECT_EQ(c[1].top, 3);
    EXPECT_GE(c[1].at_ms, 490);
    EXPECT_LE(c[1].at_ms, 800);
    std::vector<long> gaps;
    for (size_t i = 2; i < c.size(); i++) {
        EXPECT_EQ(c[i].top, std::min<int>(16, (int)i + 2)) << "click " << i;
        gaps.push_back(c[i].at_ms - c[i - 1].at_ms);
        EXPECT_GE(gaps.back(), 45) << "click " << i;
    }
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LE(gaps[gaps.size() / 2], 100);
    EXPECT_EQ(other_lines(held), (lines{"list 37 top 16 cursor 16 chosen 0", "box 0 repeat 0"}));

    // Slid off the arrow with the button down, the repeat stops: it neither chooses the
    // line now under the pointer nor toggles the check box.
    lines onto_lines = step_lines(report, "hold the down arrow and slide onto the lines");
    c = clicks_of(onto_lines);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[1].top, 3);
    char state[64];
    snprintf(state, sizeof state, "list 37 top %d cursor %d chosen 0", c.back().top,
             c.back().top);
    EXPECT_EQ(other_lines(onto_lines), (lines{state, "box 0 repeat 0"}));

    lines onto_box = step_lines(report, "hold the down arrow and slide onto the check box");
    c = clicks_of(onto_box);
    ASSERT_GE(c.size(), 2u);
    snprintf(state, sizeof state, "list 37 top %d cursor %d chosen 0", c.back().top,
             c.back().top);
    EXPECT_EQ(other_lines(onto_box), (lines{state, "box 0 repeat 0"}));
}

}  // namespace
