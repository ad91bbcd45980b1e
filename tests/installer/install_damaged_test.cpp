// The installation with a bad carried image: one whose stream is damaged, or one that
// unpacks to the right length but other bytes (the test program carries one of them).
#include <gtest/gtest.h>

#include <windows.h>

#include "install.h"
#include "install_helpers.h"
#include "shell.h"

TEST(InstallBadImage, CannotWriteAndWritesNothingOfIt)
{
    const std::string nickname = "t-bad";
    char desktop[SHELL_FOLDER_BUFFER], programs[SHELL_FOLDER_BUFFER];
    ASSERT_EQ(read_shell_folder("desktop", desktop), 0);
    ASSERT_EQ(read_shell_folder("programs", programs), 0);
    const std::string dir = "C:\\chat." + nickname;  // Wine's Windows directory is on C:
    const std::string link = std::string(desktop) + "\\CHAT  " + nickname + ".lnk";
    const std::string program_link = std::string(programs) + "\\CHAT  " + nickname + ".lnk";
    DeleteFileA(link.c_str());
    DeleteFileA(program_link.c_str());

    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_CANNOT_WRITE);
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA((dir + "\\chat.exe").c_str(), GetFileExInfoStandard, &a));
    EXPECT_EQ(a.nFileSizeLow, 0u);
    EXPECT_FALSE(path_exists(link));
    EXPECT_FALSE(path_exists(program_link));

    for (const char *file : {"\\chat.ini", "\\first", "\\chat.exe"})
        DeleteFileA((dir + file).c_str());
    RemoveDirectoryA(dir.c_str());
    DeleteFileA(link.c_str());
    DeleteFileA(program_link.c_str());
}
