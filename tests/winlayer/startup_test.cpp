// Start-up as the application sees it: app_main's arguments split from the command line,
// the window's first title taken from the program's file name, its icon, the program's
// manifest, and the low descriptors taken before the application opens a file.
#ifdef WINLAYER_PROBE
#include <fcntl.h>
#include <io.h>
#include <string.h>

#include "probe.h"
#include "termw32.h"

// Reports the window's title and whether it is shown, app_main's arguments, the icon
// and manifest found, and the descriptor that the application's first file gets.
PROBE_SCENARIO(start)
{
    char title[MODULE_PATH_MAX];
    GetWindowTextA(main_window, title, sizeof title);
    probe_report("title '%s' visible %d", title, IsWindowVisible(main_window) ? 1 : 0);
    probe_report("argc %d", probe_argc);
    for (int i = 0; i < probe_argc; i++)
        probe_report("argv %d '%s'", i, probe_argv[i]);
    HMODULE self = GetModuleHandleA(nullptr);
    HICON own = LoadIconA(self, MAKEINTRESOURCEA(1000));
    HICON shown = (HICON)GetClassLongPtrA(main_window, GCLP_HICON);
    probe_report("class icon is resource 1000: %d", own && shown == own ? 1 : 0);
    HRSRC found = FindResourceA(self, MAKEINTRESOURCEA(1), (LPCSTR)RT_MANIFEST);
    char manifest[2048] = "";
    if (found) {
        DWORD size = SizeofResource(self, found);
        if (size >= sizeof manifest)
            size = sizeof manifest - 1;
        memcpy(manifest, LockResource(LoadResource(self, found)), size);
        manifest[size] = 0;
    }
    probe_report("manifest asks for asInvoker: %d",
                 strstr(manifest, "level=\"asInvoker\"") ? 1 : 0);
    // Descriptors 0, 1 and 2 are never the application's (the layer takes whichever
    // of them the run-time has left free before app_main runs).
    int fd = _open(probe_argv[0], _O_RDONLY | _O_BINARY);
    probe_report("first file's descriptor above 2 %d", fd > 2 ? 1 : 0);
}
#else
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
#endif
