// The uninstallation in the test's Wine prefix: what goes, what stays, and its outcomes.
// Running clients and the uninstaller that removes itself are tested end to end with
// setup.exe (tests/setup).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "applist.h"
#include "atomic_file.h"
#include "install.h"
#include "install_helpers.h"
#include "test_files.h"
#include "uninstall.h"

namespace {

class Uninstall : public ::testing::Test {
protected:
    std::string nickname, dir;
    void use(const char *name)
    {
        nickname = name;
        dir = install_directory(nickname);
        remove_installation(nickname);
        ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    }
    void TearDown() override
    {
        for (const char *file : {"\\notes.txt", "\\chat.ini"})
            DeleteFileA((dir + file).c_str());
        remove_installation(nickname);
    }
    void expect_removed(bool directory_gone)
    {
        for (const char *file : {"\\chat.exe", "\\first", UNINSTALLER_FILE})
            EXPECT_FALSE(path_exists(dir + file)) << file;
        for (const char *folder : {"desktop", "programs"})
            EXPECT_FALSE(path_exists(shortcut_path(folder, nickname))) << folder;
        EXPECT_FALSE(app_entry_exists(nickname.c_str()));
        EXPECT_EQ(path_exists(dir), !directory_gone);
    }
};

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

}  // namespace

// Partial files that an interrupted installation left go too.
TEST_F(Uninstall, RemovesEverythingOfAnUntouchedInstallation)
{
    use("u-all");
    for (const char *file : {"\\chat.exe" PARTIAL_SUFFIX, UNINSTALLER_FILE PARTIAL_SUFFIX})
        ASSERT_TRUE(write_file(dir + file, text("cut short"))) << file;
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_REMOVED);
    expect_removed(true);
}

// A changed chat.ini holds the user's settings, and the client's own files are the
// user's too: both stay, and so does the directory.
TEST_F(Uninstall, KeepsAChangedChatIniAndOtherFiles)
{
    use("u-keep");
    ASSERT_TRUE(write_file(dir + "\\chat.ini", text("\r\n# chat.ini\r\n\r\n[icons]\r\n\r\n[settings]\r\n\r\nx")));
    ASSERT_TRUE(write_file(dir + "\\notes.txt", text("mine")));
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_REMOVED);
    expect_removed(false);
    EXPECT_TRUE(path_exists(dir + "\\chat.ini"));
    EXPECT_TRUE(path_exists(dir + "\\notes.txt"));
}

// What is left of an installation goes: shortcuts alone, or an entry alone.
TEST_F(Uninstall, RemovesWhatIsLeftOfAnInstallation)
{
    use("u-part");
    for (const char *file : {"\\chat.exe", "\\chat.ini", "\\first", UNINSTALLER_FILE})
        ASSERT_TRUE(DeleteFileA((dir + file).c_str())) << file;
    ASSERT_TRUE(RemoveDirectoryA(dir.c_str()));
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_REMOVED);
    expect_removed(true);

    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    remove_installation(nickname);
    ASSERT_EQ(register_app_entry(dir.c_str(), nickname.c_str()), 0);
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_REMOVED);
    expect_removed(true);
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_NOTHING_INSTALLED);
}

// A part that cannot be removed (here a folder in place of the desktop shortcut) gives
// its outcome, and everything else still goes.
TEST_F(Uninstall, APartThatStaysIsReportedAndTheRestGoes)
{
    use("u-stay");
    std::string link = shortcut_path("desktop", nickname);
    ASSERT_TRUE(DeleteFileA(link.c_str()));
    ASSERT_TRUE(CreateDirectoryA(link.c_str(), nullptr));
    open_test_log();
    int outcome = uninstall_client(nickname.c_str());
    std::string log = log_text();
    close_test_log();
    RemoveDirectoryA(link.c_str());
    EXPECT_EQ(outcome, UNINSTALL_CANNOT_REMOVE);
    EXPECT_NE(log.find("error: uninstall : cannot remove " + link + " (error "),
              std::string::npos)
        << log;
    expect_removed(true);
}

// Nothing, or a file in place of the directory, which no installation made.
TEST_F(Uninstall, NothingInstalled)
{
    nickname = "u-none";
    dir = install_directory(nickname);
    remove_installation(nickname);
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_NOTHING_INSTALLED);
    EXPECT_FALSE(path_exists(dir));
    ASSERT_TRUE(write_file(dir, text("not a directory")));
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_NOTHING_INSTALLED);
    EXPECT_TRUE(path_exists(dir));
    DeleteFileA(dir.c_str());
}
