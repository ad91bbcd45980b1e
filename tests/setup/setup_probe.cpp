// The Windows side of the setup program's end-to-end tests, run under Wine beside the
// setup.exe that xdotool drives: where its window stands, whether the message box that
// a situation calls for is on the screen (found by its navy title bar, placed and sized
// as the message's texts in Tahoma 24 demand), what the installation's shortcuts point
// to, running clients, and the resources of the exe.
//
//   setup_probe window                   the setup window: "window L T W H client X Y W H"
//   setup_probe box KIND [ARG]           waits until the box of KIND is shown: empty,
//                                        character, failure N, success NICKNAME
//   setup_probe no-box                   waits until no box is shown
//   setup_probe settled                  waits until the window stops changing
//   setup_probe close                    asks the setup window to close, as its close box does
//   setup_probe links NICKNAME           both shortcuts read back, one line each:
//                                        FOLDER, LINK, TARGET and WORKING DIRECTORY, tab-separated
//   setup_probe remove NICKNAME          removes an installation and its shortcuts
//   setup_probe start-client NICKNAME [--ignore-close]
//                                        starts the installed chat.exe: "client PID"
//   setup_probe end-client PID           ends a client that start-client started
//   setup_probe resources EXE            the version strings, icon and manifest of EXE
//
// Texts and the window title come from the catalogue in the language that this process
// chooses, which is the setup program's when both run with the same LC_ALL. Exit status
// 0 when the answer is there, 1 otherwise, 2 for a bad command line.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "install_helpers.h"
#include "itransl.h"
#include "shell.h"

namespace {

enum {
    FONT_HEIGHT = 24,     // the setup program's font, Tahoma 24
    WAIT_MS = 30000,      // bound of every wait
    POLL_MS = 20,
    SETTLE_MS = 150,
    NAVY = 0x000080,      // title bars of message boxes, as 0xRRGGBB
};

struct Box {
    int32_t x, y, width, height;  // in the window's client area
};

bool operator==(const Box &a, const Box &b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

std::string ansi(const char *oem)
{
    std::string s(oem);
    if (!s.empty())
        OemToCharBuffA(oem, &s[0], (DWORD)s.size());
    return s;
}

HWND setup_window()
{
    return FindWindowA("C", ansi(itransl_sentence(0)).c_str());
}

// ---- The message box that a situation shows, and the one on the screen ----

int32_t text_width(HDC dc, const std::string &text)
{
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), (int)text.size(), &size);
    return size.cx;
}

// The rectangle of the box's navy title bar for a message in a client area of
// client_width x client_height: the box is as wide as its widest text line, its title
// or its button label (each of the last two with 12 pixels to spare), plus 12; it is
// (lines + 5) font heights + 17 high and centred; its title bar lies 2 pixels inside
// its frame and is the font height + 4 high.
Box title_bar(const std::string &title, const std::string &text, const std::string &label,
              int32_t client_width, int32_t client_height)
{
    HDC dc = GetDC(nullptr);
    HFONT font = CreateFontA(FONT_HEIGHT, 0, 0, 0, 0, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DRAFT_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
    HGDIOBJ old = SelectObject(dc, font);
    int32_t widest = 0, lines = 0;
    for (size_t start = 0;; lines++) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        widest = std::max(widest, text_width(dc, line));
        if (end == std::string::npos) {
            lines++;
            break;
        }
        start = end + 1;
    }
    int32_t width = std::max(widest, std::max(text_width(dc, title) + 12,
                                              text_width(dc, label) + 12)) + 12;
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    int32_t height = (lines + 5) * FONT_HEIGHT + 17;
    width = std::min(width, client_width);
    height = std::min(height, client_height);
    int32_t x = client_width / 2 - width / 2, y = client_height / 2 - height / 2;
    return Box{x + 2, y + 2, width - 4, FONT_HEIGHT + 4};
}

// The window's client area as the screen shows it, 0xRRGGBB by rows; false when the
// window is gone.
bool capture_client(HWND window, std::vector<uint32_t> *pixels, int32_t *width)
{
    RECT client;
    POINT origin = {0, 0};
    if (!GetClientRect(window, &client) || !ClientToScreen(window, &origin))
        return false;
    int32_t w = client.right, h = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
        const uint32_t *p = (const uint32_t *)bits;
        pixels->assign(p, p + (size_t)w * h);
        for (uint32_t &pixel : *pixels)
            pixel &= 0xFFFFFF;
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    *width = w;
    return bitmap != nullptr;
}

// The bounding box of the navy pixels in the window's client area; false when there
// are none.
bool navy_on_screen(HWND window, Box *found)
{
    std::vector<uint32_t> pixels;
    int32_t w = 0;
    if (!capture_client(window, &pixels, &w) || w == 0)
        return false;
    int32_t h = (int32_t)(pixels.size() / w);
    int32_t left = w, top = h, right = -1, bottom = -1;
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            if (pixels[(size_t)y * w + x] != NAVY)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return false;
    *found = Box{left, top, right - left + 1, bottom - top + 1};
    return true;
}

void print_box(const char *what, const Box &b)
{
    printf("%s %dx%d+%d+%d\n", what, (int)b.width, (int)b.height, (int)b.x, (int)b.y);
}

// The texts of the box for a situation, as the setup dialog shows them.
bool box_texts(const char *kind, const char *arg, std::string *title, std::string *text,
               std::string *label)
{
    *title = ansi(itransl_sentence(5));
    *label = " OK ";
    if (strcmp(kind, "empty") == 0) {
        *text = ansi(itransl_sentence(6));
    } else if (strcmp(kind, "character") == 0) {
        *text = ansi(itransl_sentence(7));
    } else if (strcmp(kind, "failure") == 0 && arg) {
        *text = ansi(itransl_sentence(atoi(arg)));
        *label = ansi(itransl_sentence(9));
    } else if (strcmp(kind, "success") == 0 && arg) {
        char message[512];
        snprintf(message, sizeof message, itransl_sentence(14), arg);
        *title = " INFO ";
        *text = ansi(message);
    } else {
        return false;
    }
    return true;
}

int wait_box(const char *kind, const char *arg)
{
    std::string title, text, label;
    if (!box_texts(kind, arg, &title, &text, &label))
        return 2;
    Box expected = {0, 0, 0, 0}, seen = {0, 0, 0, 0};
    bool any = false;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        HWND window = setup_window();
        RECT client;
        if (!window || !GetClientRect(window, &client))
            continue;
        expected = title_bar(title, text, label, client.right, client.bottom);
        any = navy_on_screen(window, &seen);
        if (any && seen == expected) {
            print_box("box", seen);
            return 0;
        }
    }
    print_box("expected", expected);
    if (any)
        print_box("seen", seen);
    else
        printf("seen no box\n");
    return 1;
}

int wait_no_box()
{
    Box seen;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(POLL_MS)) {
        HWND window = setup_window();
        if (window && !navy_on_screen(window, &seen)) {
            printf("no box\n");
            return 0;
        }
    }
    printf("a box stays\n");
    return 1;
}

// Waits until the client area has stayed the same for SETTLE_MS, so that what was
// typed has been drawn (the caret blinks more slowly than that).
int wait_settled()
{
    std::vector<uint32_t> last, now;
    int32_t w = 0;
    for (DWORD start = GetTickCount(); GetTickCount() - start < WAIT_MS; Sleep(SETTLE_MS)) {
        HWND window = setup_window();
        if (!window || !capture_client(window, &now, &w))
            continue;
        if (!last.empty() && now == last) {
            printf("settled\n");
            return 0;
        }
        last.swap(now);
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

int close_window()
{
    HWND window = setup_window();
    if (!window)
        return 1;
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// ---- The installation ----

std::string install_directory(const std::string &nickname)
{
    char windows[MAX_PATH];
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows, 2) + "\\chat." + nickname;
}

std::string shortcut_path(const char *folder, const std::string &nickname)
{
    char path[SHELL_FOLDER_BUFFER];
    if (read_shell_folder(folder, path) != 0)
        return std::string();
    return std::string(path) + "\\CHAT  " + nickname + ".lnk";
}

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

int remove_installation(const std::string &nickname)
{
    std::string dir = install_directory(nickname);
    for (const char *file : {"\\chat.ini", "\\first", "\\chat.exe"})
        DeleteFileA((dir + file).c_str());
    RemoveDirectoryA(dir.c_str());
    DeleteFileA(dir.c_str());
    for (const char *folder : {"desktop", "programs"})
        DeleteFileA(shortcut_path(folder, nickname).c_str());
    return path_exists(dir) ? 1 : 0;
}

// ---- Running clients ----

int start_client(const std::string &nickname, bool ignore_close)
{
    std::string dir = install_directory(nickname);
    std::string exe = dir + "\\chat.exe";
    std::string command = "\"" + exe + "\"" + (ignore_close ? " --ignore-close" : "");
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
        if (FindWindowA("C", title.c_str())) {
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
    std::string command = argc > 1 ? argv[1] : "";
    const char *arg = argc > 2 ? argv[2] : nullptr;
    int status = 2;
    if (command == "window")
        status = print_window();
    else if (command == "box" && arg)
        status = wait_box(arg, argc > 3 ? argv[3] : nullptr);
    else if (command == "no-box")
        status = wait_no_box();
    else if (command == "settled")
        status = wait_settled();
    else if (command == "close")
        status = close_window();
    else if (command == "links" && arg)
        status = print_links(arg);
    else if (command == "remove" && arg)
        status = remove_installation(arg);
    else if (command == "start-client" && arg)
        status = start_client(arg, argc > 3 && strcmp(argv[3], "--ignore-close") == 0);
    else if (command == "end-client" && arg)
        status = end_client(strtoul(arg, nullptr, 10));
    else if (command == "resources" && arg)
        status = print_resources(arg);
    if (status == 2)
        fprintf(stderr, "usage: see the top of setup_probe.cpp\n");
    fflush(stdout);
    return status;
}
