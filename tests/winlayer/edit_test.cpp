// An edit field under real keys and clicks: one EV_EDIT_CHANGED per key that changes
// the text, none for a key that only moves the caret, the caret where a click put it,
// and the system caret with it.
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

typedef std::vector<std::string> lines;

const char changed[] = "event 1 200 0 0 0 0 0";
const char clicked[] = "event 11 200 0 0 0 0 0";
// After each step the system caret stands where the field's caret column is.
const char caret[] = "system caret at the caret column";

TEST(Edit, OneChangeEventPerChangingKeyAndNoneForACaretMove)
{
    // A field of 8 characters, alone on its screen.
    expect_run("edit_typing", {
        "step start", "field [] caret 0", caret,
        "step a letter", changed, "field [a] caret 1", caret,
        "step three letters", changed, changed, changed, "field [axyz] caret 4", caret,
        "step Left", "field [axyz] caret 3", caret,
        "step Right three times", "field [axyz] caret 6", caret,
        "step a blank past the end", "field [axyz] caret 7", caret,
        "step Home", "field [axyz] caret 0", caret,
        "step End", "field [axyz] caret 4", caret,
        "step Insert", "field [axyz] caret 4", caret,
        "step Left and a letter over the last", changed, "field [axyQ] caret 4", caret,
        "step Insert again", "field [axyQ] caret 4", caret,
        "step Backspace", changed, "field [axy] caret 3", caret,
        "step Delete at the end", "field [axy] caret 3", caret,
        "step Control+Left", "field [axy] caret 0", caret,
        "step Control+Right", "field [axy] caret 3", caret,
        "step Home and Control+T", changed, "field [] caret 0", caret,
        "step Backspace at the first column", "field [] caret 0", caret,
        // Typed in the ANSI code page, kept in the OEM one.
        "step an accented letter", changed, "field [\\x82] caret 1", caret,
    });
}

TEST(Edit, AClickPutsTheCaretBeforeOrAfterTheLetterByItsHalf)
{
    expect_run("edit_clicks", {
        "step start", "field [] caret 0", caret,
        "step typing", changed, changed, changed, "field [WiW] caret 3", caret,
        "step left half of the third letter", clicked, "field [WiW] caret 2", caret,
        "step right half of the third letter", clicked, "field [WiW] caret 3", caret,
        "step beyond the text", clicked, "field [WiW] caret 3", caret,
        "step before the first letter", clicked, "field [WiW] caret 0", caret,
    });
}

TEST(Edit, ALongTextScrollsANarrowFieldWithTheCaret)
{
    // 40 characters in a field 100 pixels wide.
    lines expected = {"step start", "field [] caret 0", "first column shown 0, shows it: yes",
                      caret, "step typing twenty letters"};
    expected.insert(expected.end(), 20, "event 1 201 0 0 0 0 0");
    const char *const rest[] = {
        "field [abcdefghijklmnopqrst] caret 20", "first column shown 11, shows it: yes", caret,
        "step Home", "field [abcdefghijklmnopqrst] caret 0",
        "first column shown 0, shows it: yes", caret,
        "step End", "field [abcdefghijklmnopqrst] caret 20",
        "first column shown 11, shows it: yes", caret,
        // The click lands on the first letter shown, not the first of the text.
        "step a click on the first letter shown", "event 11 201 0 0 0 0 0",
        "field [abcdefghijklmnopqrst] caret 11", "first column shown 11, shows it: yes", caret,
        "step Right", "field [abcdefghijklmnopqrst] caret 12",
        "first column shown 11, shows it: yes", caret,
    };
    expected.insert(expected.end(), std::begin(rest), std::end(rest));
    expect_run("edit_scroll", expected);
}

}  // namespace
