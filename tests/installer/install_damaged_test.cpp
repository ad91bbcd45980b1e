// The installation with a bad carried image: one whose stream is damaged, or one that
// unpacks to the right length but other bytes (the test program carries one of them).
// The image is checked while it is unpacked into the client's partial file, so damage
// may show only after the client was written (the altered image: its CRC-32 tells at
// the end); the run then takes back what it made, and the disk is as it was.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <map>
#include <string>

#include "install.h"
#include "install_helpers.h"
#include "test_files.h"

namespace {

// The files of a directory (none when it does not exist) by name, with their bytes.
typedef std::map<std::string, Bytes> Files;
Files files_in(const std::string &dir)
{
    Files files;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            read_file(dir + "\\" + found.cFileName, &files[found.cFileName]);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return files;
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

}  // namespace

// Whatever was there before the run stays as it was, and nothing of the run stays: over
// an installed client (chat.exe and the starter files kept), in a folder that is there
// but empty (the folder kept, the starter files that the run wrote gone), and where
// there was no folder (the folder gone too). No shortcut is made.
TEST(InstallBadImage, CannotWriteAndLeavesTheDiskAsItWas)
{
    struct Case {
        const char *what;
        bool folder;
        Files files;
    } cases[] = {
        {"over an installed client", true,
         {{"chat.exe", text("MZold")}, {"chat.ini", text("[mine]")}, {"first", text("12345")}}},
        {"in an empty folder", true, {}},
        {"with no folder", false, {}},
    };
    const std::string nickname = "t-bad";
    const std::string dir = install_directory(nickname);
    const std::string link = shortcut_path("desktop", nickname);
    const std::string program_link = shortcut_path("programs", nickname);
    ASSERT_FALSE(link.empty());
    ASSERT_FALSE(program_link.empty());
    for (const Case &c : cases) {
        remove_installation(nickname);
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr)) << c.what;
        }
        for (const auto &file : c.files)
            ASSERT_TRUE(write_file(dir + "\\" + file.first, file.second)) << c.what;

        open_test_log();
        EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_CANNOT_WRITE) << c.what;
        std::string log = log_text();
        close_test_log();
        EXPECT_EQ(path_exists(dir), c.folder) << c.what;
        EXPECT_TRUE(files_in(dir) == c.files) << c.what;
        EXPECT_FALSE(path_exists(link)) << c.what;
        EXPECT_FALSE(path_exists(program_link)) << c.what;
        // How much of the client had been written when the damage showed.
        size_t at = log.find("the carried client is damaged");
        ASSERT_NE(at, std::string::npos) << c.what << "\n" << log;
        long written = -1, length = -1;
        int result = 0;
        EXPECT_EQ(sscanf(log.c_str() + at, "the carried client is damaged (result %d, %ld of %ld",
                         &result, &written, &length), 3) << log;
        if (WRITTEN_BEFORE_FOUND) {
            EXPECT_EQ(written, length) << c.what;
        }
    }
    remove_installation(nickname);
}
