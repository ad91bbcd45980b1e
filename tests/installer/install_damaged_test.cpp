// The installation with a bad carried image: one whose stream is damaged, or one that
// unpacks to the right length but other bytes (the test program carries one of them).
#include <gtest/gtest.h>

#include <windows.h>

#include "install.h"
#include "install_helpers.h"
#include "test_files.h"

// Over an installed client, which stays as it was: nothing of the bad image is
// written, no partial file stays behind and no shortcut is made.
TEST(InstallBadImage, CannotWriteAndWritesNothingOfIt)
{
    const std::string nickname = "t-bad";
    const std::string dir = install_directory(nickname);
    const std::string link = shortcut_path("desktop", nickname);
    const std::string program_link = shortcut_path("programs", nickname);
    ASSERT_FALSE(link.empty());
    ASSERT_FALSE(program_link.empty());
    remove_installation(nickname);
    CreateDirectoryA(dir.c_str(), nullptr);
    const Bytes old_client = {'M', 'Z', 'o', 'l', 'd'};
    ASSERT_TRUE(write_file(dir + "\\chat.exe", old_client));

    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_CANNOT_WRITE);
    Bytes data;
    EXPECT_TRUE(read_file(dir + "\\chat.exe", &data) && data == old_client);
    EXPECT_FALSE(path_exists(dir + "\\chat.exe.part"));
    EXPECT_FALSE(path_exists(link));
    EXPECT_FALSE(path_exists(program_link));
    remove_installation(nickname);
}
