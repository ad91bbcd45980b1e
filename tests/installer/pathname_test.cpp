// Paths without the system: the absolute-path test and path expansion.
#include <gtest/gtest.h>

#include "pathname.h"

// Each case joins a path to a base and compares the whole result. Separators become "/", ".."
// drops one component and stops at the drive root (two of them from C:\WORK give C:/x), and "..."
// drops two. The base is left out when the path has its own drive or server prefix.
TEST(ExpandPathname, Cases)
{
    struct Case {
        const char *base, *path;
        size_t size;
        const char *expected;  // null: does not fit
    } cases[] = {
        {"C:\\WORK", "C:\\chat.bob\\chat.exe", 260, "C:/chat.bob/chat.exe"},
        {"C:\\WORK", "sub\\x.exe", 260, "C:/WORK/sub/x.exe"},
        {"C:\\WORK", "..\\..\\x", 260, "C:/x"},
        {"C:\\WORK\\A\\B", "...\\x", 260, "C:/WORK/x"},
        {"C:\\", "a/b/..", 260, "C:/a/."},
        {"C:\\", "a/./b", 260, "C:/a/b"},
        {"C:\\WORK", ".", 260, "C:/WORK/."},
        {"C:\\WORK", "a\\\\b//c\\", 260, "C:/WORK/a/b/c/"},
        {"C:\\WORK", "a/b/../", 260, "C:/WORK/a/"},
        {"C:\\WORK", "D:\\X.EXE", 260, "D:/X.EXE"},
        {"C:\\WORK", "\\\\host\\share\\dir\\..\\f", 260, "\\\\host\\share/f"},
        {"\\\\srv\\s\\dir", "f.exe", 260, "\\\\srv\\s/dir/f.exe"},
        {"", "rel\\x", 260, "rel/x"},
        {"\\work", "x", 260, "/work/x"},  // no drive: only a server prefix keeps a backslash
        {"C:\\WORK", "x.exe", 14, "C:/WORK/x.exe"},  // 13 bytes and the terminator
        {"C:\\WORK", "x.exe", 13, nullptr},
    };
    for (const Case &c : cases) {
        // The buffer is larger than each size passed in, so the limit under test is c.size. The
        // prefilled text makes a call that returns 0 without writing fail the comparison.
        char out[300] = "untouched";
        int result = expand_pathname(c.base, c.path, out, c.size);
        if (c.expected) {
            EXPECT_EQ(result, 0) << c.base << " + " << c.path;
            EXPECT_STREQ(out, c.expected) << c.base << " + " << c.path;
        } else {
            EXPECT_EQ(result, -1) << c.base << " + " << c.path;
        }
    }
}

// Absolute means a letter, a colon and a separator, or exactly two separators and then another
// character. "C:Desktop" and "\Desktop" still depend on a current directory or drive, so they are
// not.
TEST(IsAbsolutePath, Cases)
{
    struct Case {
        const char *path;
        bool absolute;
    } cases[] = {
        {"C:\\users\\me\\Desktop", true}, {"c:/users", true}, {"D:\\", true},
        {"\\\\host\\share", true},       {"//host/share", true},
        {"", false},          {"Desktop", false},  {".", false},      {"..\\x", false},
        {"C:", false},        {"C:Desktop", false}, {"\\Desktop", false}, {"/Desktop", false},
        {"\\\\", false},        {"\\\\\\x", false},    {"1:\\x", false},   {":\\x", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(is_absolute_path(c.path), c.absolute) << '"' << c.path << '"';
}
