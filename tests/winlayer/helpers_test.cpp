// The win layer's pure helpers, called directly: the first title, hotkey markers,
// accent folding and the scroll thumb's geometry.
#include <gtest/gtest.h>

#include <stdlib.h>

#include "termw32.h"
#include "win_internal.h"

// This executable links the layer for its helpers; its WinMain never runs.
int app_main(int, char **)
{
    return 0;
}

namespace {

TEST(Helpers, FirstTitleFromPath)
{
    const struct {
        const char *path, *title;
    } cases[] = {
        {"C:\\Program Files\\setup.exe", "setup"},
        {"C:setup.exe", "setup"},
        {"C:\\dir.d\\name", "name"},  // a dot in a folder's name does not count
        {"C:\\a\\b.c.exe", "b"},
        {"plain", "plain"},
        {"C:\\dir\\", ""},
    };
    for (const auto &c : cases) {
        char title[MODULE_PATH_MAX];
        first_title_from_path(c.path, title, sizeof title);
        EXPECT_STREQ(title, c.title) << c.path;
    }
    char small[4];
    first_title_from_path("C:\\longname.exe", small, sizeof small);
    EXPECT_STREQ(small, "lon");
}

TEST(Helpers, StripHotkey)
{
    const struct {
        const char *label, *text;
        char hotkey;
    } cases[] = {
        {"&OK", "OK", 'O'},
        {"A&&B", "A&B", 0},
        {"Save &as", "Save as", 'a'},
        {"&a&b", "ab", 'b'},  // the last marker wins
        {"&&&x", "&x", 'x'},
        {"Q&", "Q", 0},       // a marker at the end is dropped and marks nothing
        {"&x&", "x", 0},
        {"", "", 0},
    };
    for (const auto &c : cases) {
        char out[16];
        EXPECT_EQ(strip_hotkey(c.label, out), c.hotkey) << c.label;
        EXPECT_STREQ(out, c.text) << c.label;
    }
}

TEST(Helpers, FoldAccent)
{
    const struct {
        const char *codes, *plain;
    } folds[] = {
        {"\x80", "C"},           {"\x81\x96\x97\xA3", "uuuu"}, {"\x82\x88\x89\x8A", "eeee"},
        {"\x83\x84\x85\x86\xA0", "aaaaa"}, {"\x87", "c"},      {"\x8B\x8C\x8D\xA1", "iiii"},
        {"\x8E\x8F", "AA"},      {"\x90", "E"},                {"\x93\x94\x95\xA2", "oooo"},
        {"\x98", "y"},           {"\x99", "O"},                {"\x9A", "U"},
        {"\xA4", "n"},           {"\xA5", "N"},                {"\xE1", "s"},
    };
    bool folded[256] = {};
    for (const auto &f : folds) {
        for (size_t i = 0; f.codes[i]; i++) {
            unsigned char c = (unsigned char)f.codes[i];
            EXPECT_EQ(fold_accent(c), (unsigned char)f.plain[i]) << (int)c;
            folded[c] = true;
        }
    }
    // Everything else stays: ASCII, æ (0x91), Æ, ø, Ø, Á and the other capitals.
    for (int c = 0; c < 256; c++) {
        if (folded[c])
            continue;
        EXPECT_EQ(fold_accent((unsigned char)c), c) << c;
    }
}

TEST(Helpers, ScrollThumbGeometry)
{
    const struct {
        int32_t h, top_line, line_count, rows;
        int32_t length, offset;
    } cases[] = {
        // x 0, y 0, width 100, scroll bar 16 wide, arrows 16 high: track of h - 36.
        {200, 1, 0, 10, 164, 0},     // no lines: the whole track
        {200, 1, 5, 10, 164, 0},     // fewer lines than rows: the whole track
        {200, 1, 100, 10, 16, 0},
        {200, 91, 100, 10, 16, 148},  // the last page: the thumb at the bottom
        {200, 200, 100, 10, 16, 148}, // past it: held at the bottom
        {200, 500, 1000, 10, 4, 80},  // at least 4 long; 499 * 160 / 990
        {38, 1, 100, 10, 2, 0},       // a track of 2: the thumb is as long as the track
    };
    for (const auto &c : cases) {
        thumb_geometry t = scroll_thumb_geometry(0, 0, 100, c.h, 16, 16, c.top_line,
                                                 c.line_count, c.rows);
        SCOPED_TRACE(::testing::Message() << c.h << " " << c.top_line << " " << c.line_count);
        EXPECT_EQ(t.x, 82);
        EXPECT_EQ(t.track_top, 18);
        EXPECT_EQ(t.width, 16);
        EXPECT_EQ(t.track_length, c.h - 36);
        EXPECT_EQ(t.length, c.length);
        EXPECT_EQ(t.offset, c.offset);
    }
}

}  // namespace
