// The Windows side of the setup program's end-to-end tests, run under Wine beside the
// setup.exe that xdotool drives: where its window stands, whether it shows the dialog
// or the message box that a situation calls for (every text and the box's title bar
// compared with the screen, see screen_check.h), what the installation's shortcuts
// point to, running clients, and the resources of the exe.
//
//   setup_probe [--dpi=N] COMMAND ...    the window's texts and frames are looked for as
//                                        drawn at N dots per inch (default: the display's)
//   setup_probe window                   the setup window: "window L T W H client X Y W H"
//   setup_probe dialog [NICKNAME [pressed]]
//                                        waits until the dialog shows, NICKNAME in its
//                                        field, its button pressed if asked
//   setup_probe box KIND [ARG]           waits until the box of KIND is shown: empty,
//                                        character, failure N, success NICKNAME
//   setup_probe no-box                   waits until no box is shown
//   setup_probe focus button|field       waits until the continue button shows its dotted
//                                        focus mark (button) or shows none (field)
//   setup_probe settled                  waits until the window stops changing
//   setup_probe close                    asks the setup window to close, as its close box does
//   setup_probe dpi-changed N            tells the window that its display has N dots per
//                                        inch now, as Windows does when the window moves
//                                        to another display or the display's scale
//                                        changes; the rectangle it suggests cannot be
//                                        passed from another process, so none is
//   setup_probe interrupt kill|close FILE SIZE READY
//                                        waits until FILE holds at least SIZE bytes, then
//                                        ends the setup program (TerminateProcess) or asks
//                                        its window to close: "interrupted at N bytes".
//                                        It creates the file READY once it watches.
//   setup_probe links NICKNAME           both shortcuts read back, one line each:
//                                        FOLDER, LINK, TARGET and WORKING DIRECTORY, tab-separated
//   setup_probe remove NICKNAME          removes an installation, its shortcuts and entry
//   setup_probe entry NICKNAME           the values of the installation's entry in the list
//                                        of installed apps, one "NAME=VALUE" a line, sorted
//   setup_probe start-client NICKNAME [ARG...]
//                                        starts the installed chat.exe with ARGs (see
//                                        sample-client): "client PID"
//   setup_probe folder NAME [VALUE]      prints the Shell Folders value NAME, or sets it
//   setup_probe end-client PID           ends a client that start-client started
//   setup_probe resources EXE            the version strings, icon and manifest of EXE
//   setup_probe hold-lock NICKNAME MS READY
//                                        holds the nickname's run lock for MS
//                                        milliseconds, as a run for it would; creates
//                                        the file READY once it holds it
//
// Texts and the window title come from the catalogue in the language that this process
// chooses, which is the setup program's when both run with the same LC_ALL. Exit status
// 0 when the answer is there, 1 otherwise, 2 for a bad command line.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "applist.h"
#include "install_helpers.h"
#include "itransl.h"
#include "run_lock.h"
#include "screen_check.h"
#include "shell.h"

namespace {

enum {
    WAIT_MS = 30000,  // bound of every wait
    POLL_MS = 20,
    SETTLE_MS = 150,
};

std::string ansi(const char *oem)
{
    std::string s(oem);
    if (!s.empty())
        OemToCharBuffA(oem, &s[0], (DWORD)s.size());
    return s;
}

HWND setup_window()
{
    return FindWindowA("C", ansi(itransl_sentence(SENTENCE_TITLE)).c_str());
}

// The density that the window is looked at for (--dpi=, else the display's).
int32_t layout_dpi = CHECK_BASE_DPI;

int32_t sc(int32_t v)
{
    return check_scaled(v, layout_dpi);
}

// ---- What the window shows ----

// The texts of the box for a situation, as the setup dialog shows them.
bool box_texts(const char *kind, const char *arg, std::string *title, std::string *text,
               std::string *label)
{
    *title = ansi(itransl_sentence(SENTENCE_ERROR_TITLE));
    *label = " OK ";
    if (strcmp(kind, "empty") == 0) {
        *text = ansi(itransl_sentence(SENTENCE_NICKNAME_EMPTY));
    } else if (strcmp(kind, "character") == 0) {
        *text = ansi(itransl_sentence(SENTENCE_NICKNAME_CHARACTERS));
    } else if (strcmp(kind, "failure") == 0 && arg) {
        *text = ansi(itransl_sentence(atoi(arg)));
        *label = ansi(itransl_sentence(SENTENCE_FAILURE_BUTTON));
    } else if (strcmp(kind, "success") == 0 && arg) {
        char message[512];
        snprintf(message, sizeof message, itransl_sentence(SENTENCE_SUCCESS), arg);
        *title = " INFO ";
        *text = ansi(message);
    } else {
        return false;
    }
    return true;
}

// Waits until the window shows the layout that make_layout gives for its client size.
template <typename MakeLayout> int wait_for_layout(const char *what, MakeLayout make_layout)
{
    std::string difference = "no setup window";
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        HWND window = setup_window();
        Picture picture;
        if (!window || !capture_client(window, &picture))
            continue;
        difference = compare_layout(picture, make_layout(picture.width, picture.height));
        if (difference.empty()) {
            printf("%s shown\n", what);
            return 0;
        }
    }
    printf("%s not shown: %s\n", what, difference.c_str());
    return 1;
}

int wait_dialog(const char *nickname, bool pressed)
{
    std::string prompt = ansi(itransl_sentence(SENTENCE_PROMPT)),
                label = ansi(itransl_sentence(SENTENCE_CONTINUE));
    return wait_for_layout("dialog", [&](int32_t, int32_t) {
        return dialog_layout(prompt, label, nickname, pressed, layout_dpi);
    });
}

int wait_box(const char *kind, const char *arg)
{
    std::string title, text, label;
    if (!box_texts(kind, arg, &title, &text, &label))
        return 2;
    return wait_for_layout("box", [&](int32_t width, int32_t height) {
        return box_layout(title, text, label, width, height, layout_dpi);
    });
}

int wait_no_box()
{
    Area seen;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        HWND window = setup_window();
        Picture picture;
        if (window && capture_client(window, &picture) && !find_navy(picture, &seen)) {
            printf("no box\n");
            return 0;
        }
    }
    printf("a box stays\n");
    return 1;
}

// The continue button (280, 236 in the client area) draws its dotted focus mark from
// two pixels inside its corner, every other pixel black; its face is grey there
// without the mark.
bool button_marked(const Picture &picture)
{
    auto at = [&](int32_t x, int32_t y) {
        return picture.pixels[(size_t)sc(y) * picture.width + sc(x)];
    };
    return picture.width > sc(300) && picture.height > sc(250) && at(282, 238) == 0 &&
           at(284, 238) == 0;
}

int wait_focus(const char *where)
{
    bool on_button = strcmp(where, "button") == 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        HWND window = setup_window();
        Picture picture;
        if (window && capture_client(window, &picture) && button_marked(picture) == on_button) {
            printf("focus on the %s\n", where);
            return 0;
        }
    }
    printf("focus not on the %s\n", where);
    return 1;
}

// Waits until the client area has stayed the same for SETTLE_MS, so that what was
// typed has been drawn (the caret blinks more slowly than that).
int wait_settled()
{
    Picture last, now;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(SETTLE_MS)) {
        HWND window = setup_window();
        if (!window || !capture_client(window, &now))
            continue;
        if (!last.pixels.empty() && now.pixels == last.pixels) {
            printf("settled\n");
            return 0;
        }
        std::swap(last, now);
    }
    printf("the window keeps changing\n");
    return 1;
}

// ---- The window ----

int print_window()
{
    HWND window = setup_window();
    RECT outer, client;
    POINT origin = {0, 0};
    if (!window || !GetWindowRect(window, &outer) || !GetClientRect(window, &client) ||
        !ClientToScreen(window, &origin)) {
        printf("no window\n");
        return 1;
    }
    printf("window %ld %ld %ld %ld client %ld %ld %ld %ld\n", outer.left, outer.top,
           outer.right - outer.left, outer.bottom - outer.top, origin.x, origin.y, client.right,
           client.bottom);
    return 0;
}

int change_dpi(int32_t dpi)
{
    HWND window = setup_window();
    DWORD_PTR result;
    if (!window || !SendMessageTimeoutA(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0,
                                        SMTO_BLOCK, WAIT_MS, &result)) {
        printf("no answer\n");
        return 1;
    }
    return 0;
}

int close_window()
{
    HWND window = setup_window();
    if (!window)
        return 1;
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// The size of a file, or -1 while it does not exist.
long long file_size(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA a;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &a))
        return -1;
    return ((long long)a.nFileSizeHigh << 32) | a.nFileSizeLow;
}

// Interrupts the setup program at a moment of its installation: once FILE holds SIZE
// bytes. The file is watched without pause, so the moment is caught within a few
// hundred microseconds of its coming.
int interrupt(const char *how, const char *path, long long size, const char *ready)
{
    bool kill = strcmp(how, "kill") == 0;
    HWND window = nullptr;
    long long seen = -1;
    bool watching = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS;) {
        if (!window)
            window = setup_window();
        if (window && !watching) {
            CloseHandle(CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            watching = true;
        }
        seen = file_size(path);
        if (window && seen >= size)
            break;
        Sleep(0);
    }
    if (!window || seen < size) {
        printf("%s never reached %lld bytes\n", path, size);
        return 1;
    }
    if (!kill) {
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!process || !TerminateProcess(process, 9)) {
            printf("cannot end the setup program (error %lu)\n", GetLastError());
            return 1;
        }
        WaitForSingleObject(process, WAIT_MS);
        CloseHandle(process);
    }
    printf("interrupted at %lld bytes\n", seen);
    return 0;
}

// ---- The installation ----

int print_links(const std::string &nickname)
{
    int status = 0;
    for (const char *folder : {"desktop", "programs"}) {
        std::string path = shortcut_path(folder, nickname);
        LinkInfo link = read_link(path);
        if (link.loaded) {
            printf("%s\t%s\t%s\t%s\n", folder, path.c_str(), link.target.c_str(),
                   link.working_directory.c_str());
        } else {
            printf("%s none\n", folder);
            status = 1;
        }
    }
    return status;
}

int hold_lock(const char *nickname, DWORD ms, const char *ready)
{
    if (!take_run_lock(nickname, 0)) {
        printf("the lock of %s is held\n", nickname);
        return 1;
    }
    CloseHandle(CreateFileA(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    Sleep(ms);
    printf("held\n");
    return 0;
}

int uninstall(const std::string &nickname)
{
    remove_installation(nickname);
    return path_exists(install_directory(nickname)) ? 1 : 0;
}

int print_entry(const std::string &nickname)
{
    char name[APP_KEY_BUFFER];
    app_entry_key(nickname.c_str(), name);
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        printf("no entry\n");
        return 1;
    }
    std::map<std::string, std::string> values;
    for (DWORD i = 0;; i++) {
        char value_name[256];
        BYTE data[1024];
        DWORD name_length = sizeof value_name, length = sizeof data - 1, type = 0;
        if (RegEnumValueA(key, i, value_name, &name_length, nullptr, &type, data, &length) !=
            ERROR_SUCCESS)
            break;
        if (type == REG_SZ) {
            data[length] = 0;
            values[value_name] = "\"" + std::string((const char *)data) + "\"";
        } else if (type == REG_DWORD && length == 4) {
            values[value_name] = std::to_string(*(const DWORD *)data);
        } else {
            values[value_name] = "(type " + std::to_string(type) + ")";
        }
    }
    RegCloseKey(key);
    for (const auto &value : values)
        printf("%s=%s\n", value.first.c_str(), value.second.c_str());
    return 0;
}

// ---- Running clients ----

int start_client(const std::string &nickname, int argc, char **argv)
{
    std::string dir = install_directory(nickname);
    std::string exe = dir + "\\chat.exe";
    std::string command = "\"" + exe + "\"";
    for (int i = 0; i < argc; i++)
        command += std::string(" ") + argv[i];
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(exe.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr,
                        dir.c_str(), &si, &process)) {
        printf("cannot start %s (error %lu)\n", exe.c_str(), GetLastError());
        return 1;
    }
    CloseHandle(process.hThread);
    // The client holds its file open from the start; its window shows it is up.
    std::string title = "CHAT " + nickname;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        if (FindWindowA(nullptr, title.c_str())) {
            printf("client %lu\n", process.dwProcessId);
            CloseHandle(process.hProcess);
            return 0;
        }
    }
    TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hProcess);
    printf("the client's window did not appear\n");
    return 1;
}

int shell_folder(const char *name, const char *value)
{
    if (value)
        return set_shell_folder(name, value) ? 0 : 1;
    char path[SHELL_FOLDER_BUFFER];
    if (read_shell_folder(name, path) != 0)
        return 1;
    printf("%s\n", path);
    return 0;
}

int end_client(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process)
        return 0;  // already gone
    TerminateProcess(process, 1);
    bool ended = WaitForSingleObject(process, WAIT_MS) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended ? 0 : 1;
}

// ---- Resources ----

std::string version_string(const std::vector<char> &info, const char *translation,
                           const char *name)
{
    char path[128];
    snprintf(path, sizeof path, "\\StringFileInfo\\%s\\%s", translation, name);
    void *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path, &value, &length) || length == 0)
        return "(none)";
    return (const char *)value;
}

int print_resources(const char *exe)
{
    int status = 0;
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(exe, &handle);
    std::vector<char> info(size ? size : 1);
    WORD *translation = nullptr;
    UINT length = 0;
    if (size && GetFileVersionInfoA(exe, 0, size, info.data()) &&
        VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", (void **)&translation,
                       &length) &&
        length >= 4) {
        char block[16];
        snprintf(block, sizeof block, "%04X%04X", translation[0], translation[1]);
        VS_FIXEDFILEINFO *fixed = nullptr;
        if (VerQueryValueA(info.data(), "\\", (void **)&fixed, &length) && fixed)
            printf("version %u.%u.%u.%u\n", (unsigned)HIWORD(fixed->dwFileVersionMS),
                   (unsigned)LOWORD(fixed->dwFileVersionMS),
                   (unsigned)HIWORD(fixed->dwFileVersionLS),
                   (unsigned)LOWORD(fixed->dwFileVersionLS));
        for (const char *name : {"ProductName", "ProductVersion", "FileDescription",
                                 "FileVersion", "OriginalFilename"})
            printf("%s: %s\n", name, version_string(info, block, name).c_str());
    } else {
        printf("no version information\n");
        status = 1;
    }
    HMODULE module = LoadLibraryExA(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        printf("cannot load %s\n", exe);
        return 1;
    }
    HRSRC icon = FindResourceA(module, MAKEINTRESOURCEA(1000), (LPCSTR)RT_GROUP_ICON);
    printf("icon 1000: %s\n", icon ? "yes" : "no");
    HRSRC manifest = FindResourceA(module, MAKEINTRESOURCEA(1), (LPCSTR)RT_MANIFEST);
    std::string text;
    if (manifest) {
        HGLOBAL data = LoadResource(module, manifest);
        if (data)
            text.assign((const char *)LockResource(data), SizeofResource(module, manifest));
    }
    printf("manifest asInvoker: %s\n",
           text.find("level=\"asInvoker\"") != std::string::npos ? "yes" : "no");
    FreeLibrary(module);
    return status;
}

}  // namespace

int main(int argc, char **argv)
{
    itransl_init();
    HDC screen = GetDC(nullptr);
    layout_dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    if (argc > 1 && strncmp(argv[1], "--dpi=", 6) == 0) {
        layout_dpi = atoi(argv[1] + 6);
        argc--;
        argv++;
    }
    if (layout_dpi < CHECK_BASE_DPI || layout_dpi > 10 * CHECK_BASE_DPI) {
        fprintf(stderr, "setup_probe: %d dots per inch is no density to look for\n",
                (int)layout_dpi);
        return 2;
    }
    std::string command = argc > 1 ? argv[1] : "";
    const char *arg = argc > 2 ? argv[2] : nullptr;
    int status = 2;
    if (command == "window")
        status = print_window();
    else if (command == "dialog")
        status = wait_dialog(arg ? arg : "", argc > 3 && strcmp(argv[3], "pressed") == 0);
    else if (command == "box" && arg)
        status = wait_box(arg, argc > 3 ? argv[3] : nullptr);
    else if (command == "no-box")
        status = wait_no_box();
    else if (command == "focus" && arg && (!strcmp(arg, "button") || !strcmp(arg, "field")))
        status = wait_focus(arg);
    else if (command == "settled")
        status = wait_settled();
    else if (command == "close")
        status = close_window();
    else if (command == "dpi-changed" && arg)
        status = change_dpi(atoi(arg));
    else if (command == "links" && arg)
        status = print_links(arg);
    else if (command == "remove" && arg)
        status = uninstall(arg);
    else if (command == "entry" && arg)
        status = print_entry(arg);
    else if (command == "interrupt" && argc == 6)
        status = interrupt(argv[2], argv[3], atoll(argv[4]), argv[5]);
    else if (command == "start-client" && arg)
        status = start_client(arg, argc - 3, argv + 3);
    else if (command == "folder" && arg)
        status = shell_folder(arg, argc > 3 ? argv[3] : nullptr);
    else if (command == "end-client" && arg)
        status = end_client(strtoul(arg, nullptr, 10));
    else if (command == "resources" && arg)
        status = print_resources(arg);
    else if (command == "hold-lock" && argc == 5)
        status = hold_lock(arg, strtoul(argv[3], nullptr, 10), argv[4]);
    if (status == 2)
        fprintf(stderr, "usage: see the top of setup_probe.cpp\n");
    fflush(stdout);
    return status;
}
