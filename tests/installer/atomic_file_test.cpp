// Files written under their partial name and moved into place, against Wine's real file
// system: what each mode does with an existing file, a held file, and what stays behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "atomic_file.h"
#include "test_files.h"

namespace {

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

std::string contents(const std::string &path)
{
    Bytes data;
    if (!read_file(path, &data))
        return "(none)";
    return std::string(data.begin(), data.end());
}

// A scratch final name with neither it nor its partial file present.
std::string fresh(const char *name)
{
    std::string path = scratch_path(name);
    DeleteFileA(path.c_str());
    DeleteFileA((path + PARTIAL_SUFFIX).c_str());
    return path;
}

void remove_both(const std::string &path)
{
    DeleteFileA(path.c_str());
    DeleteFileA((path + PARTIAL_SUFFIX).c_str());
}

// Holds a file open as another program would: reading, sharing reading only.
HANDLE hold(const std::string &path)
{
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

}  // namespace

TEST(AtomicFile, EachModeWithAndWithoutAFileInPlace)
{
    struct Case {
        const char *before;  // null: no file in place
        place_mode mode;
        int result;
        const char *after;
    } cases[] = {
        {nullptr, PLACE_REPLACING, FILE_DONE, "new"},
        {"old", PLACE_REPLACING, FILE_DONE, "new"},
        {nullptr, PLACE_IF_ABSENT, FILE_DONE, "new"},
        {"old", PLACE_IF_ABSENT, FILE_EXISTS, "old"},
        {"", PLACE_IF_ABSENT, FILE_EXISTS, ""},  // even an empty file is kept
    };
    for (const Case &c : cases) {
        std::string path = fresh("modes");
        if (c.before) {
            ASSERT_TRUE(write_file(path, text(c.before)));
        }
        EXPECT_EQ(write_whole_file(path.c_str(), "new", 3, c.mode), c.result) << c.before;
        EXPECT_EQ(contents(path), c.after) << c.before;
        EXPECT_FALSE(file_exists(path + PARTIAL_SUFFIX)) << c.before;
        remove_both(path);
    }
}

// Until it is placed, the new file is only under its partial name.
TEST(AtomicFile, TheFinalNameChangesOnlyWhenPlaced)
{
    std::string path = fresh("steps");
    ASSERT_TRUE(write_file(path, text("old")));
    partial_file f;
    ASSERT_EQ(partial_create(&f, path.c_str()), FILE_DONE);
    EXPECT_STREQ(f.path, (path + PARTIAL_SUFFIX).c_str());
    ASSERT_EQ(partial_write(&f, "new ", 4), FILE_DONE);
    ASSERT_EQ(partial_write(&f, "file", 4), FILE_DONE);
    EXPECT_EQ(contents(path), "old");
    EXPECT_EQ(partial_place(&f, PLACE_REPLACING), FILE_DONE);
    EXPECT_EQ(contents(path), "new file");
    EXPECT_FALSE(file_exists(path + PARTIAL_SUFFIX));
    remove_both(path);
}

// A file that another handle holds is not replaced; the partial file waits for another
// try, which succeeds once the file is let go.
TEST(AtomicFile, AHeldFileIsReplacedOnlyOnceLetGo)
{
    std::string path = fresh("held");
    ASSERT_TRUE(write_file(path, text("old")));
    EXPECT_TRUE(file_replaceable(path.c_str()));
    HANDLE held = hold(path);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file_replaceable(path.c_str()));

    partial_file f;
    ASSERT_EQ(partial_create(&f, path.c_str()), FILE_DONE);
    ASSERT_EQ(partial_write(&f, "new", 3), FILE_DONE);
    EXPECT_EQ(partial_place(&f, PLACE_REPLACING), FILE_HELD);
    EXPECT_EQ(contents(path + PARTIAL_SUFFIX), "new");
    CloseHandle(held);
    EXPECT_TRUE(file_replaceable(path.c_str()));
    EXPECT_EQ(partial_place(&f, PLACE_REPLACING), FILE_DONE);
    EXPECT_EQ(contents(path), "new");

    // The whole-file call leaves nothing behind when the file is held.
    held = hold(path);
    EXPECT_EQ(write_whole_file(path.c_str(), "newer", 5, PLACE_REPLACING), FILE_HELD);
    CloseHandle(held);
    EXPECT_EQ(contents(path), "new");
    EXPECT_FALSE(file_exists(path + PARTIAL_SUFFIX));
    remove_both(path);
}

TEST(AtomicFile, NamesThatCannotTakeAFile)
{
    std::string folder = fresh("no-folder");
    std::string in_missing = folder + "\\x";
    EXPECT_FALSE(file_replaceable(in_missing.c_str()));
    EXPECT_EQ(write_whole_file(in_missing.c_str(), "x", 1, PLACE_REPLACING), FILE_CANNOT_CREATE);
    EXPECT_FALSE(file_exists(folder));
    // A name whose partial name is longer than a path can be.
    std::string longest = "C:\\" + std::string(PARTIAL_PATH_MAX - 5, 'n');
    EXPECT_EQ(write_whole_file(longest.c_str(), "x", 1, PLACE_REPLACING), FILE_CANNOT_CREATE);
    // A folder in place of the file.
    std::string dir = fresh("a-folder");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    EXPECT_FALSE(file_replaceable(dir.c_str()));
    EXPECT_EQ(write_whole_file(dir.c_str(), "x", 1, PLACE_IF_ABSENT), FILE_EXISTS);
    EXPECT_FALSE(file_exists(dir + PARTIAL_SUFFIX));
    RemoveDirectoryA(dir.c_str());
}

TEST(AtomicFile, DiscardAndLeftoversTouchOnlyThePartialName)
{
    std::string path = fresh("leftover");
    ASSERT_TRUE(write_file(path, text("kept")));
    ASSERT_TRUE(write_file(path + PARTIAL_SUFFIX, text("left by a run")));
    ASSERT_TRUE(write_file(path + ".bak", text("someone else's")));
    remove_leftover(path.c_str());
    EXPECT_FALSE(file_exists(path + PARTIAL_SUFFIX));
    EXPECT_EQ(contents(path), "kept");
    EXPECT_EQ(contents(path + ".bak"), "someone else's");
    remove_leftover(path.c_str());  // none left: nothing happens

    partial_file f;
    ASSERT_EQ(partial_create(&f, path.c_str()), FILE_DONE);
    ASSERT_EQ(partial_write(&f, "abandoned", 9), FILE_DONE);
    partial_discard(&f);
    EXPECT_FALSE(file_exists(path + PARTIAL_SUFFIX));
    EXPECT_EQ(contents(path), "kept");
    remove_both(path);
    DeleteFileA((path + ".bak").c_str());
}

// A flush that fails (here the system refuses it: the partial file's handle was opened
// for reading only) is a failed write: the final name keeps what it held, no partial
// file stays, and the result says so, in either mode.
TEST(AtomicFile, AFailedFlushPlacesNothing)
{
    for (place_mode mode : {PLACE_REPLACING, PLACE_IF_ABSENT}) {
        std::string path = fresh("atomic_flush");
        ASSERT_TRUE(write_file(path, text("old")));
        partial_file f;
        ASSERT_EQ(partial_create(&f, path.c_str()), FILE_DONE);
        ASSERT_EQ(partial_write(&f, "new", 3), FILE_DONE);
        CloseHandle((HANDLE)f.handle);
        f.handle = CreateFileA(f.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(f.handle, INVALID_HANDLE_VALUE);
        ASSERT_FALSE(FlushFileBuffers((HANDLE)f.handle));  // what the test relies on
        EXPECT_EQ(partial_place(&f, mode), FILE_CANNOT_WRITE) << mode;
        EXPECT_EQ(contents(path), "old") << mode;
        EXPECT_EQ(contents(path + PARTIAL_SUFFIX), "(none)") << mode;
        remove_both(path);
    }
}
