// An edit field under real keys and clicks: one EV_EDIT_CHANGED per key that changes
// the text, none for a key that only moves the caret, and the caret where a click put it.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

const char changed[] = "event 1 200 0 0 0 0 0";
const char clicked[] = "event 11 200 0 0 0 0 0";

void expect_run(const char *scenario, lines expected)
{
    int status = 0;
    lines report = run_probe(scenario, "", &status);
    expected.push_back("done");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(report, expected);
}

TEST(Edit, OneChangeEventPerChangingKeyAndNoneForACaretMove)
{
    // A field of 8 characters, alone on its screen.
    expect_run("edit_typing", {
        "step start", "field [] caret 0",
        "step a letter", changed, "field [a] caret 1",
        "step three letters", changed, changed, changed, "field [axyz] caret 4",
        "step Left", "field [axyz] caret 3",
        "step Right three times", "field [axyz] caret 6",
        "step a blank past the end", "field [axyz] caret 7",
        "step Home", "field [axyz] caret 0",
        "step End", "field [axyz] caret 4",
        "step Insert", "field [axyz] caret 4",
        "step Left and a letter over the last", changed, "field [axyQ] caret 4",
        "step Insert again", "field [axyQ] caret 4",
        "step Backspace", changed, "field [axy] caret 3",
        "step Delete at the end", "field [axy] caret 3",
        "step Control+Left", "field [axy] caret 0",
        "step Control+Right", "field [axy] caret 3",
        "step Home and Control+T", changed, "field [] caret 0",
        "step Backspace at the first column", "field [] caret 0",
        // Typed in the ANSI code page, kept in the OEM one.
        "step an accented letter", changed, "field [\\x82] caret 1",
    });
}

TEST(Edit, AClickPutsTheCaretBeforeOrAfterTheLetterByItsHalf)
{
    expect_run("edit_clicks", {
        "step start", "field [] caret 0",
        "step typing", changed, changed, changed, "field [WiW] caret 3",
        "step left half of the third letter", clicked, "field [WiW] caret 2",
        "step right half of the third letter", clicked, "field [WiW] caret 3",
        "step beyond the text", clicked, "field [WiW] caret 3",
        "step before the first letter", clicked, "field [WiW] caret 0",
    });
}

}  // namespace
