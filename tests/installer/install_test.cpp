// The installation in the test's Wine prefix: files, shortcuts, running clients and the
// registry cases. Each test uses nicknames of its own.
#include <gtest/gtest.h>

#include <direct.h>
#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "atomic_file.h"
#include "test_files.h"
#include "applist.h"
#include "own_image.h"
#include "install.h"
#include "uninstall.h"
#include "install_helpers.h"
#include "shell.h"
#include "main_window.h"

namespace {

// The client executable that the test program carries.
Bytes client_bytes()
{
    Bytes data;
    read_file(CLIENT_FILE, &data);
    return data;
}

Bytes text(const char *s) { return Bytes(s, s + strlen(s)); }

// The shortcut's target and working directory, upper case as create_shortcut makes them.
void expect_shortcut(const char *folder, const std::string &nickname, const char *drive = "C:")
{
    LinkInfo link = read_link(shortcut_path(folder, nickname));
    ASSERT_TRUE(link.loaded) << folder;
    std::string dir = install_directory(nickname, drive);
    CharUpperA(&dir[0]);
    EXPECT_EQ(link.target, dir + "\\CHAT.EXE") << folder;
    EXPECT_EQ(link.working_directory, dir) << folder;
}

// A client running from the installation directory, ended by the test.
struct RunningClient {
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

// Puts the sample client in place of chat.exe (the carried client may be another
// program) and starts it; c->window is its window once it is up.
void start_client(const std::string &nickname, bool ignore_close, RunningClient *c)
{
    std::string exe = install_directory(nickname) + "\\chat.exe";
    if (!CopyFileA(SAMPLE_CLIENT_FILE, exe.c_str(), FALSE))
        return;
    std::string command = "\"" + exe + "\"" + (ignore_close ? " --ignore-close" : "");
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        install_directory(nickname).c_str(), &si, &c->process))
        return;
    std::string title = "CHAT " + nickname;
    for (int i = 0; i < 200 && !c->window; i++) {
        c->window = FindWindowA("C", title.c_str());
        if (!c->window)
            Sleep(50);
    }
}

// Waits for the client to end by itself; ends it otherwise. True if it ended by itself.
bool end_client(RunningClient *c, DWORD wait_ms)
{
    if (!c->process.hProcess)
        return false;
    bool ended = WaitForSingleObject(c->process.hProcess, wait_ms) == WAIT_OBJECT_0;
    if (!ended) {
        TerminateProcess(c->process.hProcess, 1);
        WaitForSingleObject(c->process.hProcess, 5000);
    }
    CloseHandle(c->process.hProcess);
    CloseHandle(c->process.hThread);
    c->process = PROCESS_INFORMATION();
    return ended;
}

class Install : public ::testing::Test {
protected:
    std::string nickname;
    RunningClient client;
    void use(const char *name)
    {
        nickname = name;
        remove_installation(nickname);
    }
    void TearDown() override
    {
        end_client(&client, 0);
        if (!nickname.empty())
            remove_installation(nickname);
    }
};

}  // namespace

TEST_F(Install, WritesTheFilesAndBothShortcuts)
{
    for (int32_t language = 0; language < 4; language++) {
        use(("t-files" + std::to_string(language)).c_str());
        ASSERT_EQ(install_client(nickname.c_str(), language), OUTCOME_SUCCESS) << language;
        std::string dir = install_directory(nickname);
        Bytes data;
        ASSERT_TRUE(read_file(dir + "\\chat.ini", &data));
        EXPECT_EQ(data, text("\r\n# chat.ini\r\n\r\n[icons]\r\n\r\n[settings]\r\n\r\n"));
        ASSERT_TRUE(read_file(dir + "\\first", &data));
        EXPECT_EQ(data, (Bytes{1, 0, 0, 0, 4, 0, 0, 0, (uint8_t)language, 0, 0, 0})) << language;
        ASSERT_TRUE(read_file(dir + "\\chat.exe", &data));
        EXPECT_TRUE(data == client_bytes());
        expect_shortcut("desktop", nickname);
        expect_shortcut("programs", nickname);
        remove_installation(nickname);
    }
}

// Reinstalling keeps the starter files, and rewrites the client and both shortcuts
// even when they were damaged meanwhile.
TEST_F(Install, ReinstallKeepsTheStarterFilesAndRewritesTheRest)
{
    use("t_again");
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    std::string dir = install_directory(nickname);
    ASSERT_TRUE(write_file(dir + "\\chat.ini", text("[mine]\r\n")));
    ASSERT_TRUE(write_file(dir + "\\first", Bytes()));
    ASSERT_TRUE(write_file(dir + "\\chat.exe", text("old client")));
    for (const char *folder : {"desktop", "programs"}) {
        ASSERT_TRUE(write_file(shortcut_path(folder, nickname), text("not a shell link")));
        ASSERT_FALSE(read_link(shortcut_path(folder, nickname)).loaded) << folder;
    }
    ASSERT_EQ(install_client(nickname.c_str(), 2), OUTCOME_SUCCESS);
    Bytes data;
    ASSERT_TRUE(read_file(dir + "\\chat.ini", &data));
    EXPECT_EQ(data, text("[mine]\r\n"));
    ASSERT_TRUE(read_file(dir + "\\first", &data));
    EXPECT_TRUE(data.empty());
    ASSERT_TRUE(read_file(dir + "\\chat.exe", &data));
    EXPECT_TRUE(data == client_bytes());
    expect_shortcut("desktop", nickname);
    expect_shortcut("programs", nickname);
}

// What an interrupted run was writing is removed, and nothing else; after the run the
// directory holds the four files and what was there before.
TEST_F(Install, PartialFilesOfAnInterruptedRunAreRemoved)
{
    use("t-left");
    std::string dir = install_directory(nickname);
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    ASSERT_TRUE(write_file(dir + "\\chat.ini", text("[mine]\r\n")));
    const char *leftovers[] = {"\\chat.ini" PARTIAL_SUFFIX, "\\first" PARTIAL_SUFFIX,
                               "\\chat.exe" PARTIAL_SUFFIX, UNINSTALLER_FILE PARTIAL_SUFFIX};
    for (const char *name : leftovers)
        ASSERT_TRUE(write_file(dir + name, text("MZ cut short")));
    const char *others[] = {"\\notes" PARTIAL_SUFFIX, "\\chat.exe.bak", "\\chat.exe~"};
    for (const char *name : others)
        ASSERT_TRUE(write_file(dir + name, text("not ours")));

    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"chat.exe", "chat.exe.bak", "chat.exe~", "chat.ini",
                                               "first", "notes" PARTIAL_SUFFIX, "uninstall.exe"}));
    Bytes data;
    ASSERT_TRUE(read_file(dir + "\\chat.ini", &data));
    EXPECT_EQ(data, text("[mine]\r\n"));
    ASSERT_TRUE(read_file(dir + "\\chat.exe", &data));
    EXPECT_TRUE(data == client_bytes());
    for (const char *name : others)
        DeleteFileA((dir + name).c_str());
}

TEST_F(Install, ARunningClientIsAskedToClose)
{
    use("t-run");
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    start_client(nickname, false, &client);
    ASSERT_TRUE(client.window != nullptr);
    open_test_log();
    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    std::string log = log_text();
    close_test_log();
    // One request, and then the client is replaced.
    std::string dir = install_directory(nickname);
    std::string request = "found CHAT window : close it\n";
    size_t at = log.find(request);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(request, at + 1), std::string::npos) << log;
    EXPECT_NE(log.find(request + "info: install : replaced " + dir + "\\chat.exe\n"),
              std::string::npos)
        << log;
    EXPECT_TRUE(end_client(&client, 5000));
}

// The uninstallation gives a client of its own installation the same chance: one close
// request, the wait, and the retry that then removes everything. A client of another
// nickname gets no request.
TEST_F(Install, TheUninstallationClosesItsOwnClientAndRemovesEverything)
{
    use("t-unrun");
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    start_client(nickname, false, &client);
    ASSERT_TRUE(client.window != nullptr);
    remove_installation("t-other");
    ASSERT_EQ(install_client("t-other", 1), OUTCOME_SUCCESS);
    RunningClient other;
    start_client("t-other", false, &other);
    ASSERT_TRUE(other.window != nullptr);
    open_test_log();
    EXPECT_EQ(uninstall_client(nickname.c_str()), UNINSTALL_REMOVED);
    std::string log = log_text();
    close_test_log();
    std::string request = "found CHAT window : close it\n";
    size_t at = log.find(request);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(request, at + 1), std::string::npos) << log;
    EXPECT_NE(log.find(request + "info: uninstall : removed " + install_directory(nickname) +
                       "\\chat.exe\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(path_exists(install_directory(nickname)));
    EXPECT_TRUE(end_client(&client, 5000));
    EXPECT_FALSE(end_client(&other, 0));  // still running until ended here
    remove_installation("t-other");
}

TEST_F(Install, AClientThatStaysCannotBeReplaced)
{
    use("t-stay");
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    start_client(nickname, true, &client);
    ASSERT_TRUE(client.window != nullptr);
    open_test_log();
    DWORD start = GetTickCount();
    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_CANNOT_CREATE);
    EXPECT_GE(GetTickCount() - start, 2900u);  // the one retry after the wait
    std::string log = log_text();
    close_test_log();
    std::string dir = install_directory(nickname);
    EXPECT_EQ(log, "info: install : kept " + dir + "\\chat.ini\n"
                   "info: install : kept " + dir + "\\first\n"
                   "found CHAT window : close it\n"
                   "error: install : cannot replace " + dir + "\\chat.exe\n");
    EXPECT_FALSE(end_client(&client, 0));
}

// A Windows directory on another drive puts the installation on that drive; nothing
// else of its path matters, however long it is.
TEST_F(Install, TheWindowsDirectorysDriveHoldsTheInstallation)
{
    use("t-drive");
    ASSERT_EQ(GetFileAttributesA("D:\\") & FILE_ATTRIBUTE_DIRECTORY, (DWORD)FILE_ATTRIBUTE_DIRECTORY)
        << "the test prefix has no drive D:";
    struct Case {
        std::string windows_directory;
        const char *drive;
    } cases[] = {{"D:\\WINDOWS", "D:"}, {"D:\\" + std::string(200, 'w') + "\\windows", "D:"}};
    for (const Case &c : cases) {
        remove_installation(nickname, c.drive);
        EXPECT_EQ(install_client_for(c.windows_directory.c_str(), nickname.c_str(), 1),
                  OUTCOME_SUCCESS);
        Bytes data;
        EXPECT_TRUE(read_file(install_directory(nickname, c.drive) + "\\chat.exe", &data) &&
                    data == client_bytes());
        EXPECT_TRUE(path_exists(install_directory(nickname, c.drive) + "\\chat.ini"));
        EXPECT_FALSE(path_exists(install_directory(nickname)));
        expect_shortcut("desktop", nickname, c.drive);
        expect_shortcut("programs", nickname, c.drive);
        remove_installation(nickname, c.drive);
    }
}

// A directory longer than the first buffer is fetched again whole, not cut or lost.
TEST(WindowsDirectory, ALongerDirectoryIsFetchedAgain)
{
    char full[MAX_PATH];
    UINT n = GetWindowsDirectoryA(full, MAX_PATH);
    ASSERT_GT(n, 3u);
    ASSERT_LT(n, (UINT)MAX_PATH);
    EXPECT_STREQ(full, "C:\\windows");

    char room[MAX_PATH];
    EXPECT_EQ(windows_directory(room, MAX_PATH), room);
    EXPECT_STREQ(room, full);
    for (UINT capacity : {n, 4u, 1u}) {  // n leaves no room for the terminator
        char small[MAX_PATH];
        char *got = windows_directory(small, capacity);
        ASSERT_NE(got, nullptr) << capacity;
        EXPECT_NE(got, small) << capacity;
        EXPECT_STREQ(got, full) << capacity;
        if (got != small)
            free(got);
    }
}

// The uninstaller is the running program's stub form, byte for byte as the whole file
// gives it, though the installation reads only the bytes before the client; the entry
// that starts it is made anew (its values are read back end to end, tests/setup). When
// the uninstaller cannot be written the installation still succeeds, with no entry
// pointing at a missing file, and the log says why.
TEST_F(Install, WritesTheUninstallerAndItsEntryOrLogsWhyNot)
{
    use("t-entry");
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    std::string uninstaller = install_directory(nickname) + UNINSTALLER_FILE;
    // The stub form of the whole file, made here.
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof self);
    Bytes mine, written;
    ASSERT_TRUE(read_file(self, &mine));
    uint32_t stub_length = 0;
    ASSERT_EQ(make_stub_form(mine.data(), (uint32_t)mine.size(), &stub_length), CARRIER_OK);
    mine.resize(stub_length);
    ASSERT_TRUE(read_file(uninstaller, &written));
    EXPECT_TRUE(written == mine);
    CarriedClient client;
    EXPECT_EQ(find_carried_client(written.data(), (uint32_t)written.size(), CARRIER_FILE,
                                  &client),
              CARRIER_ERR_NO_CLIENT);
    EXPECT_TRUE(app_entry_exists(nickname.c_str()));
    EXPECT_FALSE(path_exists(uninstaller + PARTIAL_SUFFIX));

    // A reinstallation makes the entry anew: nothing of the old one stays.
    char name[APP_KEY_BUFFER];
    app_entry_key(nickname.c_str(), name);
    HKEY key;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    RegSetValueExA(key, "Stray", 0, REG_SZ, (const BYTE *)"x", 2);
    RegCloseKey(key);
    ASSERT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    EXPECT_NE(RegQueryValueExA(key, "Stray", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(key, "DisplayName", nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);

    remove_installation(nickname);
    ASSERT_EQ(_mkdir(install_directory(nickname).c_str()), 0);
    ASSERT_TRUE(CreateDirectoryA(uninstaller.c_str(), nullptr));
    open_test_log();
    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_SUCCESS);
    std::string log = log_text();
    close_test_log();
    RemoveDirectoryA(uninstaller.c_str());
    EXPECT_FALSE(app_entry_exists(nickname.c_str()));
    EXPECT_NE(log.find("error: install : cannot write " + uninstaller + "\n"),
              std::string::npos)
        << log;
    EXPECT_FALSE(path_exists(uninstaller + PARTIAL_SUFFIX));
    expect_shortcut("desktop", nickname);
}

TEST_F(Install, AFileInPlaceOfTheDirectoryCannotBeCreated)
{
    use("t-file");
    ASSERT_TRUE(write_file(install_directory(nickname), text("not a directory")));
    DWORD start = GetTickCount();
    EXPECT_EQ(install_client(nickname.c_str(), 1), OUTCOME_CANNOT_CREATE);
    EXPECT_GE(GetTickCount() - start, 2900u);  // after the close attempt and the retry
}

TEST_F(Install, MissingShellFolders)
{
    use("t-nofold");
    SavedShellFolder programs = save_shell_folder("programs");
    ASSERT_TRUE(programs.existed);
    ASSERT_TRUE(delete_shell_folder("programs"));
    int outcome = install_client(nickname.c_str(), 1);
    restore_shell_folder(programs);
    EXPECT_EQ(outcome, OUTCOME_SUCCESS);
    expect_shortcut("desktop", nickname);
    EXPECT_FALSE(path_exists(shortcut_path("programs", nickname)));

    SavedShellFolder desktop = save_shell_folder("desktop");
    ASSERT_TRUE(desktop.existed);
    remove_installation(nickname);
    ASSERT_TRUE(delete_shell_folder("desktop"));
    outcome = install_client(nickname.c_str(), 1);
    restore_shell_folder(desktop);
    EXPECT_EQ(outcome, OUTCOME_NO_DESKTOP);
    EXPECT_TRUE(path_exists(install_directory(nickname) + "\\chat.exe"));
}

TEST_F(Install, ADesktopFolderThatIsGoneFailsTheShortcut)
{
    use("t-nodesk");
    SavedShellFolder desktop = save_shell_folder("desktop");
    ASSERT_TRUE(set_shell_folder("desktop", "C:\\no-such-desktop-folder"));
    int outcome = install_client(nickname.c_str(), 1);
    restore_shell_folder(desktop);
    EXPECT_EQ(outcome, OUTCOME_DESKTOP_SHORTCUT);
}

// A Shell Folders value that is not an absolute path names no folder: a link there
// would land in the current folder or at the root of the current drive.
TEST_F(Install, ShellFolderValuesThatAreNotAbsolutePaths)
{
    use("t-rel");
    char current[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(MAX_PATH, current), 0u);
    const std::string link_name = "CHAT  " + nickname + ".lnk";
    const std::string stray[] = {std::string(current) + "\\" + link_name,
                                 std::string(current, 2) + "\\" + link_name,
                                 std::string(current) + "\\Desktop\\" + link_name,
                                 "C:\\" + link_name};
    CreateDirectoryA((std::string(current) + "\\Desktop").c_str(), nullptr);
    for (const char *value : {"", ".", "Desktop", "C:", "C:Desktop", "\\", "\\users"}) {
        for (const char *folder : {"desktop", "programs"}) {
            SavedShellFolder saved = save_shell_folder(folder);
            ASSERT_TRUE(saved.existed);
            ASSERT_TRUE(set_shell_folder(folder, value));
            int outcome = install_client(nickname.c_str(), 1);
            restore_shell_folder(saved);
            bool desktop = strcmp(folder, "desktop") == 0;
            EXPECT_EQ(outcome, desktop ? OUTCOME_NO_DESKTOP : OUTCOME_SUCCESS)
                << folder << " \"" << value << '"';
            EXPECT_EQ(path_exists(shortcut_path(desktop ? "programs" : "desktop", nickname)),
                      !desktop)
                << folder << " \"" << value << '"';
            for (const std::string &path : stray) {
                EXPECT_FALSE(path_exists(path)) << folder << " \"" << value << "\": " << path;
                DeleteFileA(path.c_str());
            }
            remove_installation(nickname);
        }
    }
    RemoveDirectoryA((std::string(current) + "\\Desktop").c_str());
}

namespace {
// Windows of class "C" made by the test, with the close requests each receives.
std::map<HWND, int> close_requests_of;
int close_requests;
LRESULT CALLBACK counting_proc(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_SYSCOMMAND && wp == SC_CLOSE) {
        close_requests++;
        close_requests_of[w]++;
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

// A window of class "c" (any case of the client's "C"), or of another class.
HWND make_window(const char *title, const char *class_name = "c")
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = counting_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = class_name;
    RegisterClassA(&wc);  // fails harmlessly once the class exists
    return CreateWindowA(class_name, title, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, GetModuleHandleA(nullptr), nullptr);
}

int pump_close_requests()
{
    close_requests = 0;
    close_requests_of.clear();
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return close_requests;
}
}  // namespace

TEST(CloseRunningClient, WhichWindowsAreAsked)
{
    struct Case {
        const char *title;
        bool own;
        int requests;
        const char *class_name;
    } cases[] = {
        {"CHAT bob", false, 1, "c"},
        {"my CHAT window", false, 1, "c"},  // anywhere in the title
        {"chat bob", false, 0, "c"},        // the test is case-sensitive
        {"CHATbob", false, 0, "c"},         // the space belongs to it
        {"", false, 0, "c"},
        {"CHAT self", true, 0, "c"},        // the program's own window
        {"CHAT bob", false, 0, "Editor"},   // another program's window
        {"CHAT bob", false, 0, "CC"},
    };
    for (const Case &c : cases) {
        HWND w = make_window(c.title, c.class_name);
        ASSERT_TRUE(w != nullptr);
        main_window = c.own ? w : nullptr;
        pump_close_requests();
        close_running_client();
        EXPECT_EQ(pump_close_requests(), c.requests) << '"' << c.title << "\" " << c.class_name;
        main_window = nullptr;
        DestroyWindow(w);
    }
}

// One enumeration asks every matching window, each once, and no other.
TEST(CloseRunningClient, EveryMatchingWindowIsAskedOnce)
{
    const char *titles[] = {"CHAT ann", "CHAT bob", "other", "a CHAT c", "CHAT ann"};
    const int expected[] = {1, 1, 0, 1, 1};
    HWND windows[5];
    for (int i = 0; i < 5; i++) {
        windows[i] = make_window(titles[i]);
        ASSERT_TRUE(windows[i] != nullptr);
    }
    main_window = nullptr;
    pump_close_requests();
    close_running_client();
    EXPECT_EQ(pump_close_requests(), 4);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(close_requests_of[windows[i]], expected[i]) << i << " \"" << titles[i] << '"';
        DestroyWindow(windows[i]);
    }
}
