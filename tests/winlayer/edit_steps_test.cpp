// The editing steps of an edit field and its copy and paste, applied to a field record
// key by key through edit_key, with the real clipboard of the test display.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "events.h"

// The win layer's start-up calls the application; this program never starts it.
int app_main(int, char **)
{
    return 0;
}

namespace {

// An edit field record together with the storage its text lives in. The record's buffer pointer
// points into the same struct, so a copied field would still edit the text of the one it was
// copied from; the tests build each one in place.
struct field {
    object o = {};
    // Not cleared and not terminated: only the first text_length bytes have a meaning.
    char buffer[EDIT_LENGTH_MAX];

    // The text must fit in the buffer, as nothing is checked before the copy. The caret may lie
    // beyond the text, as in "abc" with caret 6, because a field lets it travel over its empty
    // columns.
    field(int32_t length, const std::string &text, int32_t caret, bool insert)
    {
        o.kind = OBJ_EDIT;
        o.length = length;
        o.buffer = buffer;
        memcpy(buffer, text.data(), text.size());
        o.text_length = (int32_t)text.size();
        o.cursor_col = caret;
        o.insert_mode = insert ? 1 : 0;
    }

    // Cut by text_length and not by a terminator, so blanks dropped from or kept at the end of the
    // text show in a comparison.
    std::string text() const { return std::string(o.buffer, (size_t)o.text_length); }
};

const bool INS = true, OVR = false;

// One row: a starting field, the keys given to it in order, and the state after the last of them.
// For "abc" with caret 6 in a field of 8, typing x fills columns 3 to 5 with blanks, puts x in
// column 6 and leaves the caret at 7.
struct edit_case {
    const char *name;
    int32_t length;
    const char *text;
    int32_t caret;
    bool insert;
    // Characters are given as positive codes, so 0x82 is 130 and not a negative char; negative
    // numbers are keys without a character, such as -75 for Left and -77 for Right.
    std::vector<int32_t> keys;
    const char *expected;
    // Ranges from 0 to the field's length; the length itself is the place after the last cell.
    int32_t expected_caret;
    // Whether any key of the row set the flag, not just the last one.
    bool changed;
};

const int32_t CL = KEY_CONTROL_LEFT, CR = KEY_CONTROL_RIGHT, CT = KEY_CONTROL_T;

// "\x82" is é in the OEM code page, a word character like every byte from 0x80 up.
const edit_case edit_cases[] = {
    // Typing.
    {"typing past the end pads with blanks", 8, "abc", 6, INS, {'x'}, "abc   x", 7, true},
    {"overwrite past the end pads too", 8, "ab", 4, OVR, {'x'}, "ab  x", 5, true},
    {"a blank past the end only moves the caret", 8, "abc", 5, INS, {' '}, "abc", 6, false},
    {"a blank at the end only moves the caret", 8, "abc", 3, OVR, {' '}, "abc", 4, false},
    {"insert pushes the rest right", 8, "abc", 1, INS, {'x'}, "axbc", 2, true},
    {"a blank inserted inside the text", 8, "abc", 1, INS, {' '}, "a bc", 2, true},
    {"insert into a full field is ignored", 8, "abcdefgh", 3, INS, {'x'}, "abcdefgh", 3, false},
    {"overwrite replaces in a full field", 8, "abcdefgh", 3, OVR, {'x'}, "abcxefgh", 4, true},
    {"a blank over the last letter drops it", 8, "abc", 2, OVR, {' '}, "ab", 3, true},
    {"a blank over the middle stays", 8, "abc", 1, OVR, {' '}, "a c", 2, true},
    {"typing after the last cell is ignored", 3, "ab", 3, INS, {'x'}, "ab", 3, false},
    {"typing into the last cell", 3, "ab", 2, INS, {'x', 'y'}, "abx", 3, true},
    {"Insert switches to overwrite", 8, "abc", 0, INS, {KEY_INSERT, 'x'}, "xbc", 1, true},
    {"Insert twice inserts again", 8, "abc", 0, INS, {KEY_INSERT, KEY_INSERT, 'x'}, "xabc", 1,
     true},
    {"DEL is not typed", 8, "abc", 1, INS, {127}, "abc", 1,
     false},
    {"an accented letter is typed like any other", 8, "caf", 3, INS, {0x82}, "caf\x82", 4, true},

    // Caret moves.
    {"Right travels over the empty columns", 5, "ab", 2, INS, {-77, -77, -77}, "ab", 5, false},
    {"Right stops after the last cell", 5, "ab", 5, INS, {-77}, "ab", 5, false},
    {"Left from after the last cell", 5, "ab", 5, INS, {-75}, "ab", 4, false},
    {"Left stops at the first column", 5, "ab", 0, INS, {-75}, "ab", 0, false},
    {"Home", 8, "abc", 5, INS, {KEY_HOME}, "abc", 0, false},
    {"End goes to the end of the text", 8, "abc", 6, INS, {KEY_END}, "abc", 3, false},

    // Deleting.
    {"Backspace at the first column", 8, "abc", 0, INS, {8}, "abc", 0, false},
    {"Backspace two past the end only moves", 8, "abc", 5, INS, {8}, "abc", 4, false},
    {"Backspace pulls the text left", 8, "abcd", 2, INS, {8}, "acd", 1, true},
    {"Backspace pulls left in overwrite too", 8, "abcd", 2, OVR, {8}, "acd", 1, true},
    {"Backspace drops the blanks it leaves last", 8, "ab  c", 5, INS, {8}, "ab", 4, true},
    {"Delete under the caret", 8, "abc", 1, INS, {KEY_DELETE}, "ac", 1, true},
    {"Delete at the end", 8, "abc", 3, INS, {KEY_DELETE}, "abc", 3, false},
    {"Delete drops the blanks it leaves last", 8, "ab  c", 4, INS, {KEY_DELETE}, "ab", 4, true},

    // Control+T.
    {"Control+T on blanks", 8, "ab   cd", 2, INS, {CT}, "abcd", 2, true},
    {"Control+T on a word keeps the blanks before the next", 8, "ab   cd", 0, INS, {CT},
     "   cd", 0, true},
    {"Control+T on other characters deletes one", 8, "a,,b", 1, INS, {CT}, "a,b", 1, true},
    {"Control+T at the end", 8, "abc", 3, INS, {CT}, "abc", 3, false},
    {"Control+T past the end", 8, "abc", 5, INS, {CT}, "abc", 5, false},
    {"Control+T takes an accented word whole", 10, "\x82t\x82 x", 0, INS, {CT}, " x", 0, true},
    {"Control+T up to the end of the text", 8, "ab cd", 3, INS, {CT}, "ab", 3, true},

    // Word moves.
    {"Control+Left to the word before", 10, "foo bar", 7, INS, {CL}, "foo bar", 4, false},
    {"Control+Left twice", 10, "foo bar", 7, INS, {CL, CL}, "foo bar", 0, false},
    {"Control+Left at the first word stays", 10, "foo bar", 7, INS, {CL, CL, CL}, "foo bar", 0,
     false},
    {"Control+Left past the end goes to the end", 10, "foo bar", 9, INS, {CL}, "foo bar", 7,
     false},
    {"Control+Left in an empty field", 10, "", 4, INS, {CL}, "", 4, false},
    {"Control+Left with no word before the caret", 10, "  ab", 2, INS, {CL}, "  ab", 2, false},
    {"Control+Right to the next word", 10, "foo bar", 0, INS, {CR}, "foo bar", 4, false},
    {"Control+Right twice goes to the end", 10, "foo bar", 0, INS, {CR, CR}, "foo bar", 7,
     false},
    {"Control+Right at the end", 10, "foo bar", 7, INS, {CR}, "foo bar", 7, false},
    {"Control+Right in a full field stays", 7, "foo bar", 4, INS, {CR}, "foo bar", 4, false},
    {"Control+Right over an accented word", 10, "\x82t\x82 x", 0, INS, {CR}, "\x82t\x82 x", 4,
     false},
    {"Control+Left over an accented word", 10, "\x82t\x82 x", 4, INS, {CL}, "\x82t\x82 x", 0,
     false},
};

// Every row gets a fresh field, so no text, caret or insert mode carries over from the row before.
TEST(EditSteps, EveryCaseOfTheTable)
{
    for (const edit_case &c : edit_cases) {
        SCOPED_TRACE(c.name);
        field f(c.length, c.text, c.caret, c.insert);
        // Cleared once before the first key, so the check below covers the whole sequence.
        f.o.changed = 0;
        // A key counts as handled even when it has nothing to do, such as Backspace at the first
        // column.
        for (int32_t key : c.keys)
            EXPECT_TRUE(edit_key(&f.o, key)) << key;
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_EQ(f.o.cursor_col, c.expected_caret);
        EXPECT_EQ(f.o.changed != 0, c.changed);
    }
}

// A false return is how edit_key says that a key is not its own; text, caret and change flag must
// then be as they were.
TEST(EditSteps, KeysTheFieldHandsBack)
{
    // Enter, Tab, Escape, the arrows up and down, the pages, the function keys, Alt
    // with a letter, Control+Enter and Shift+Tab go back to get_event untouched.
    const int32_t keys[] = {13, 9, 27, -72, -80, -73, -81, -59, -133, -321, 10, -15, -148, 0};
    for (int32_t key : keys) {
        SCOPED_TRACE(key);
        // The caret starts inside the text, so a move either way or a typed character would show.
        field f(8, "abc", 1, INS);
        f.o.changed = 0;
        EXPECT_FALSE(edit_key(&f.o, key));
        EXPECT_EQ(f.text(), "abc");
        EXPECT_EQ(f.o.cursor_col, 1);
        EXPECT_EQ(f.o.changed, 0);
    }
}

TEST(EditSteps, WordCharacters)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
    // loop.
    for (int c = 0; c < 256; c++) {
        // Spelled out as ranges so that the expected answer does not depend on the C locale.
        bool expected = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
        EXPECT_EQ(is_word_char((unsigned char)c), expected) << c;
    }
}

// The clipboard of the display, put or emptied for one case.
void put_clipboard(const char *text)
{
    // Stored as OEM text, the code page of the field, so a byte such as 0x82 needs no conversion.
    // A failure here ends only this helper, not the test that called it.
    ASSERT_EQ(clipboard_put(text, CF_OEMTEXT), 0);
}

// Returns void because a fatal ASSERT can only be used in a function that does.
void empty_clipboard(void)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    // Not fatal, so that the clipboard is still closed after a failure; left open, it would block
    // later openings.
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
}

// One paste into a starting field. An empty clipboard string differs from a null one: the first is
// a paste of no characters and sets the change flag, the second leaves the flag alone.
struct paste_case {
    const char *name;
    int32_t length;
    const char *text;
    int32_t caret;
    bool insert;
    const char *clipboard;  // null: the clipboard holds nothing
    const char *expected;
    // The column where the pasted text begins: the starting caret, or the end of the text if the
    // caret was beyond it, so 6 in "abc" becomes 3.
    int32_t expected_caret;
    bool changed;
};

// The room left decides how much is taken: "abcde" in a field of 8 leaves three cells, so
// "0123456789" gives only "012".
const paste_case paste_cases[] = {
    {"into the text, the caret stays before it", 10, "abcd", 2, INS, "XY", "abXYcd", 2, true},
    {"inserts in overwrite mode too", 10, "abcd", 2, OVR, "XY", "abXYcd", 2, true},
    {"a tab becomes a question mark", 10, "", 0, INS, "a\tb", "a?b", 0, true},
    {"control characters and DEL become question marks", 10, "", 0, INS, "\x01x\x7f\x1f",
     "?x??", 0, true},
    {"accented letters arrive as they are", 10, "", 0, INS, "caf\x82", "caf\x82", 0, true},
    {"only what fits, cut at the end", 8, "abcde", 5, INS, "0123456789", "abcde012", 5, true},
    {"a full field takes nothing but changes", 8, "abcdefgh", 3, INS, "xy", "abcdefgh", 3,
     true},
    {"a caret past the end pastes at the end", 10, "abc", 6, INS, "xy", "abcxy", 3, true},
    {"blanks at the end of the pasted text stay", 10, "ab", 2, INS, "x  ", "abx  ", 2, true},
    {"an empty text changes nothing but counts as a paste", 10, "ab", 1, INS, "", "ab", 1, true},
    {"an empty clipboard does nothing", 10, "ab", 1, INS, nullptr, "ab", 1, false},
};

TEST(EditClipboard, PasteCases)
{
    for (const paste_case &c : paste_cases) {
        SCOPED_TRACE(c.name);
        // Set for every row, since the clipboard outlives the field and would still hold the text
        // of the row before.
        if (c.clipboard)
            put_clipboard(c.clipboard);
        else
            empty_clipboard();
        field f(c.length, c.text, c.caret, c.insert);
        f.o.changed = 0;
        // Control+V is handled by the field even when there is nothing to paste.
        EXPECT_TRUE(edit_key(&f.o, KEY_CONTROL_V));
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_EQ(f.o.cursor_col, c.expected_caret);
        EXPECT_EQ(f.o.changed != 0, c.changed);
    }
}

// The caret stands inside the text to show that its position does not limit what is copied.
TEST(EditClipboard, CopyTakesTheWholeTextAndLeavesTheField)
{
    field f(8, "ab c", 1, INS);
    f.o.changed = 0;
    EXPECT_TRUE(edit_key(&f.o, KEY_CONTROL_C));
    EXPECT_EQ(f.o.changed, 0);
    EXPECT_EQ(f.text(), "ab c");
    char got[16];
    ASSERT_EQ(clipboard_get(got, sizeof got, CF_OEMTEXT), 0);
    EXPECT_STREQ(got, "ab c");

    // Copying an empty field replaces the "ab c" from above with an empty text, which still reads
    // back with 0, unlike an emptied clipboard.
    field empty(8, "", 0, INS);
    EXPECT_TRUE(edit_key(&empty.o, KEY_CONTROL_C));
    ASSERT_EQ(clipboard_get(got, sizeof got, CF_OEMTEXT), 0);
    EXPECT_STREQ(got, "");
}

// The first paste turns "abc" into "abcabc", the second finds two cells left of the 8 and takes
// "ab".
TEST(EditClipboard, CopyThenPasteAtTheEndDoublesTheTextAsFarAsItFits)
{
    field f(8, "abc", 0, INS);
    EXPECT_TRUE(edit_key(&f.o, KEY_CONTROL_C));
    EXPECT_TRUE(edit_key(&f.o, KEY_END));
    EXPECT_TRUE(edit_key(&f.o, KEY_CONTROL_V));
    EXPECT_EQ(f.text(), "abcabc");
    // The paste left the caret at 3, before the pasted text. Without End the next one would go in
    // there and give "abcababc".
    EXPECT_TRUE(edit_key(&f.o, KEY_END));
    EXPECT_TRUE(edit_key(&f.o, KEY_CONTROL_V));
    EXPECT_EQ(f.text(), "abcabcab");
}

TEST(EditClipboard, GetStopsOneShortOfTheBufferSize)
{
    put_clipboard("abcdef");
    char got[8];
    // A filler that is in neither text, so each byte written can be told from one left alone.
    memset(got, 'z', sizeof got);
    ASSERT_EQ(clipboard_get(got, 4, CF_OEMTEXT), 0);
    // Both strings are built with a length of 4 so that the terminator is compared too: a size of
    // 4 means three characters and the zero.
    EXPECT_EQ(std::string(got, 4), std::string("abc\0", 4));
    EXPECT_EQ(got[4], 'z');  // nothing beyond the size given

    empty_clipboard();
    memset(got, 'z', sizeof got);
    // With no text to fetch the result is -1 and the buffer keeps its filler, so a caller can't
    // count on an empty string there.
    EXPECT_EQ(clipboard_get(got, sizeof got, CF_OEMTEXT), -1);
    EXPECT_EQ(got[0], 'z');
}

}  // namespace
