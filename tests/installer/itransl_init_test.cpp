// The catalogue's start-up check on Windows: a null cell is logged and ends the
// process with exit status -1.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include <windows.h>

#include "itransl.h"
#include "log.h"

namespace {

// The log's name, chosen by the test process and handed to its child through the
// environment so that both agree on it.
std::string log_path(void)
{
    char path[MAX_PATH];
    if (GetEnvironmentVariableA("ITRANSL_TEST_LOG", path, sizeof path) == 0) {
        char dir[MAX_PATH];
        GetTempPathA(sizeof dir, dir);
        snprintf(path, sizeof path, "%sitransl_test_%lu.log", dir, GetCurrentProcessId());
        SetEnvironmentVariableA("ITRANSL_TEST_LOG", path);
        remove(path);
    }
    return path;
}

TEST(ItranslInit, NullCellIsLoggedAndExitsWithMinusOne)
{
    std::string path = log_path();
    std::string backup = path + ".old";
    EXPECT_EXIT(
        {
            static const char *cells[ITRANSL_SENTENCES][ITRANSL_LANGUAGES];
            memcpy(cells, itransl_catalogue, sizeof cells);
            cells[7][3] = nullptr;
            cells[9][0] = nullptr;
            log_open(path.c_str(), backup.c_str(), 1 << 20, 0, 0, 0);
            itransl_check_table((const itransl_table *)&cells);
            _exit(0);
        },
        ::testing::ExitedWithCode(-1), "");
    FILE *f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[128] = {};
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    EXPECT_EQ(std::string(line, n), "error: itransl : sentence 7 is null\n");
    remove(path.c_str());
}

TEST(ItranslInit, CompleteCatalogueChoosesTheUserLanguage)
{
    int32_t language = itransl_init();
    EXPECT_EQ(language, itransl_use_language_id(GetUserDefaultLangID()));
    EXPECT_GE(language, 0);
    EXPECT_LE(language, 3);
}

}  // namespace
