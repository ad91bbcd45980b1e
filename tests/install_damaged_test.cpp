// The installation with a damaged carried image (one byte of it inverted).
#include <gtest/gtest.h>

#include <windows.h>

#include "install.h"

TEST(InstallDamagedImage, GivesOutcome11)
{
    const char *nickname = "t-damage";
    EXPECT_EQ(install_client(nickname, 1), 11);
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::string dir = std::string(windows, 2) + "\\chat." + nickname;
    // Nothing of the damaged data was written, and no shortcut made.
    WIN32_FILE_ATTRIBUTE_DATA a;
    ASSERT_TRUE(GetFileAttributesExA((dir + "\\chat.exe").c_str(), GetFileExInfoStandard, &a));
    EXPECT_EQ(a.nFileSizeLow, 0u);
    for (const char *file : {"\\chat.ini", "\\first", "\\chat.exe"})
        DeleteFileA((dir + file).c_str());
    RemoveDirectoryA(dir.c_str());
}
