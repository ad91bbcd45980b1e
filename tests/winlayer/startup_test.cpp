// Start-up: app_main's arguments split from the command line, the window's first title
// taken from the program's file name, the low descriptors taken before the application
// opens a file (probe_start.cpp).
#include <gtest/gtest.h>

#include "probe_runner.h"

namespace {

std::vector<std::string> run_start(probe_run run)
{
    EXPECT_EQ(wait_probe(run), 0);
    std::vector<std::string> lines = probe_report_lines(run);
    DeleteFileA(run.report_path.c_str());
    DeleteFileA(run.log_path.c_str());
    return lines;
}

// The report's lines without the one that names the program's own path.
std::vector<std::string> without_path(const std::vector<std::string> &lines, std::string *path)
{
    std::vector<std::string> rest;
    for (const std::string &line : lines) {
        if (line.rfind("argv 0 '", 0) == 0 && line.size() > 9)
            *path = line.substr(8, line.size() - 9);
        else
            rest.push_back(line);
    }
    return rest;
}

TEST(Startup, CommandLineWordsBecomeTheArguments)
{
    // Blanks and tabs separate words; a quoted word keeps its blank and loses its quotes,
    // a quote inside a word is an ordinary character, and a closing quote ends a word.
    std::string path;
    std::vector<std::string> report =
        without_path(run_start(start_probe("start", " one  \"t w\"\tthree\"x \"a\"b")), &path);
    const std::vector<std::string> expected = {
        "title 'winlayer_probe' visible 0",
        "argc 7",
        "argv 1 'start'",
        "argv 2 'one'",
        "argv 3 't w'",
        "argv 4 'three\"x'",
        "argv 5 'a'",
        "argv 6 'b'",
        "class icon is resource 1000: 1",
        "manifest asks for asInvoker: 1",
        "first file's descriptor above 2 1",
        "done",
    };
    EXPECT_EQ(report, expected);
    // argv[0] is the program's full path.
    ASSERT_GT(path.size(), 3u);
    EXPECT_EQ(path.substr(1, 2), ":\\");
    EXPECT_EQ(path.substr(path.size() - 19), "\\winlayer_probe.exe");
}

TEST(Startup, AnEmptyCommandLineGivesOneArgument)
{
    std::vector<std::string> report = run_start(start_probe_as(probe_exe(), "", ""));
    EXPECT_EQ(report, (std::vector<std::string>{"no scenario given: argc 1"}));
}

TEST(Startup, TheFirstTitleIsTheFileNameUpToItsFirstDot)
{
    struct copy_case {
        const char *file;
        const char *title;
    };
    const copy_case copies[] = {
        {"probe.copy.exe", "probe"},
        {"probecopy", "probecopy"},  // no dot: the whole name
    };
    char temp[MAX_PATH];
    ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
    for (const copy_case &c : copies) {
        SCOPED_TRACE(c.file);
        std::string copy = std::string(temp) + c.file;
        ASSERT_TRUE(CopyFileA(probe_exe().c_str(), copy.c_str(), FALSE));
        std::string path;
        std::vector<std::string> report =
            without_path(run_start(start_probe_as(copy, "start")), &path);
        DeleteFileA(copy.c_str());
        ASSERT_FALSE(report.empty());
        EXPECT_EQ(report[0], std::string("title '") + c.title + "' visible 0");
        char full[MAX_PATH];
        GetFullPathNameA(copy.c_str(), sizeof full, full, nullptr);
        EXPECT_EQ(path, full);
    }
}

}  // namespace
