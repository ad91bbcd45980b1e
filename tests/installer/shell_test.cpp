// Shell folders, shortcuts and path expansion, against Wine's real registry and shell.
#include <gtest/gtest.h>
#include <direct.h>
#include <windows.h>
#include <objbase.h>

#include "install_helpers.h"
#include "shell.h"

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

// The letter, the colon and the separator must all be there: "C:" lacks the separator and "1:\x"
// the letter. A server prefix takes either slash, but two separators alone, or a third one after
// them, name no host.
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

TEST(ReadShellFolder, PerUserAndAllUsersValues)
{
    char desktop[SHELL_FOLDER_BUFFER], common[SHELL_FOLDER_BUFFER];
    ASSERT_EQ(read_shell_folder("desktop", desktop), 0);
    EXPECT_TRUE(path_exists(desktop)) << desktop;
    ASSERT_EQ(read_shell_folder("programs", desktop), 0);

    // The all-users value lives under the local machine, whatever case the prefix has.
    ASSERT_EQ(read_shell_folder("Common Desktop", common), 0);
    char other[SHELL_FOLDER_BUFFER];
    ASSERT_EQ(read_shell_folder("COMMON desktop", other), 0);
    EXPECT_STREQ(common, other);
    // The buffer last held the programs folder, so the desktop is read again before it is compared
    // with the all-users one.
    ASSERT_EQ(read_shell_folder("desktop", desktop), 0);
    EXPECT_STRNE(common, desktop);

    EXPECT_EQ(read_shell_folder("no such folder", other), -1);
}

namespace {
// The path is absolute, so it keeps naming the same file after a test changes directory. The
// process id keeps apart test programs that run at once in one directory.
std::string scratch_link(const char *name)
{
    char cwd[MAX_PATH];
    _getcwd(cwd, sizeof cwd);
    return std::string(cwd) + "\\" + name + "." + std::to_string(GetCurrentProcessId()) + ".lnk";
}
}  // namespace

TEST(CreateShortcut, TargetAndWorkingDirectoryReadBack)
{
    struct Case {
        const char *target, *expected_target, *expected_directory;
    } cases[] = {
        {"C:\\chat.bob\\chat.exe", "C:\\CHAT.BOB\\CHAT.EXE", "C:\\CHAT.BOB"},
        {"d:/x.exe", "D:\\X.EXE", "D:\\"},
        {"C:\\Program Files\\a\\..\\b\\c.exe", "C:\\PROGRAM FILES\\B\\C.EXE", "C:\\PROGRAM FILES\\B"},
    };
    const std::string link = scratch_link("shortcut");
    // All the cases save to one link file, so each after the first also has to replace an existing
    // file.
    for (const Case &c : cases) {
        ASSERT_EQ(create_shortcut(link.c_str(), c.target), 0) << c.target;
        LinkInfo info = read_link(link);
        ASSERT_TRUE(info.loaded) << c.target;
        EXPECT_EQ(info.target, c.expected_target);
        EXPECT_EQ(info.working_directory, c.expected_directory);
    }
    // The last one overwrote the others.
    EXPECT_EQ(read_link(link).target, "C:\\PROGRAM FILES\\B\\C.EXE");
    DeleteFileA(link.c_str());
}

// A relative target is taken against the current directory.
TEST(CreateShortcut, RelativeTargetsFollowTheCurrentDirectory)
{
    char saved[MAX_PATH];
    ASSERT_TRUE(_getcwd(saved, sizeof saved));
    // Built before the first change of directory, so the link stays in the test's own directory
    // while the target is resolved elsewhere.
    const std::string link = scratch_link("relative");
    struct Case {
        const char *cwd, *target, *expected_target, *expected_directory;
    } cases[] = {
        {"C:\\windows", "sub\\x.exe", "C:\\WINDOWS\\SUB\\X.EXE", "C:\\WINDOWS\\SUB"},
        {"C:\\windows\\system32", "..\\chat.exe", "C:\\WINDOWS\\CHAT.EXE", "C:\\WINDOWS"},
        {"C:\\windows", "..\\x.exe", "C:\\X.EXE", "C:\\"},
        {"C:\\windows", "\\top\\x.exe", "C:\\TOP\\X.EXE", "C:\\TOP"},  // the drive only
    };
    for (const Case &c : cases) {
        ASSERT_EQ(_chdir(c.cwd), 0) << c.cwd;
        int result = create_shortcut(link.c_str(), c.target);
        // Going back comes before the result is checked: a failing ASSERT leaves the test at once,
        // and later tests would then run in the case's directory.
        ASSERT_EQ(_chdir(saved), 0);
        ASSERT_EQ(result, 0) << c.target;
        LinkInfo info = read_link(link);
        ASSERT_TRUE(info.loaded) << c.target;
        EXPECT_EQ(info.target, c.expected_target) << c.cwd << " + " << c.target;
        EXPECT_EQ(info.working_directory, c.expected_directory) << c.cwd << " + " << c.target;
    }
    DeleteFileA(link.c_str());
}

// Each CoInitialize that succeeds, S_FALSE included, is paired with one CoUninitialize;
// one that fails is not.
TEST(CreateShortcut, PairsCoInitializeWithCoUninitialize)
{
    const std::string link = scratch_link("pairing");
    ASSERT_EQ(CoInitialize(nullptr), S_OK);  // create_shortcut's own call answers S_FALSE
    EXPECT_EQ(create_shortcut(link.c_str(), "C:\\a.exe"), 0);
    // This balances the test's own call. The next CoInitialize answers S_OK only if the count is
    // then zero; one left over by create_shortcut would make it S_FALSE.
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK) << "the thread should be uninitialised again";
    CoUninitialize();

    open_test_log();
    // CoInitialize asks for a single-threaded apartment, which a thread already in the
    // multithreaded one cannot enter, so create_shortcut's own call fails here.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(create_shortcut(link.c_str(), "C:\\a.exe"), -1);  // RPC_E_CHANGED_MODE
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
    std::string log = log_text();
    close_test_log();
    // The whole log is compared, so the refused call has to write this one line and nothing else.
    EXPECT_EQ(log, "info: create_shortcut() : CoInitialize() failed\n");
    DeleteFileA(link.c_str());
}

TEST(CreateShortcut, LinkPathsUpTo259Characters)
{
    char cwd[MAX_PATH];
    _getcwd(cwd, sizeof cwd);
    std::string dir = std::string(cwd) + "\\";
    // The name fills what the directory and the 4 characters of ".lnk" leave of 259, the most that
    // MAX_PATH allows beside the terminator. A directory of 30 characters, backslash included,
    // gives 259 - 30 - 4 = 225. One of more than 255 would make the subtraction wrap around.
    std::string link = dir + std::string(259 - dir.size() - 4, 'n') + ".lnk";
    ASSERT_EQ(link.size(), 259u);
    EXPECT_EQ(create_shortcut(link.c_str(), "C:\\a.exe"), 0);
    EXPECT_EQ(read_link(link).target, "C:\\A.EXE");
    DeleteFileA(link.c_str());
}

// Each call breaks a different step: converting the link path, saving the file, expanding the
// target. The other path is a usable one each time, so the message can be traced to its cause.
TEST(CreateShortcut, FailuresAreLogged)
{
    open_test_log();
    // A link path of 260 characters does not fit the shell's path.
    std::string long_link = "C:\\" + std::string(253, 'x') + ".lnk";
    ASSERT_EQ(long_link.size(), 260u);
    EXPECT_EQ(create_shortcut(long_link.c_str(), "C:\\a.exe"), -1);
    // A folder that does not exist cannot take the file.
    EXPECT_EQ(create_shortcut("C:\\no\\such\\folder\\x.lnk", "C:\\a.exe"), -1);
    // A target too long for a path.
    EXPECT_EQ(create_shortcut(scratch_link("long").c_str(), ("C:\\" + std::string(300, 'y')).c_str()), -1);
    std::string log = log_text();
    close_test_log();
    EXPECT_NE(log.find("info: create_shortcut() : MultiByteToWideChar() failed\n"), std::string::npos)
        << log;
    // The match stops after the first digit, so the rest of the error code may vary.
    EXPECT_NE(log.find("info: create_shortcut() : Save() returned error 8"), std::string::npos) << log;
    EXPECT_NE(log.find("info: create_shortcut() : expand_pathname() failed\n"), std::string::npos)
        << log;
}
