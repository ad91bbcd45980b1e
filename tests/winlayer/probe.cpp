// The probe's start-up, report file, driver thread and input helpers.
#include "probe.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "event_text.h"
#include "events.h"
#include "log.h"
#include "termw32.h"
#include "win_internal.h"
#include "winlayer.h"

namespace {

// Runs one scenario, chosen by name on the command line, while a second thread plays the user.
// Scenarios enter the table during static initialisation, before app_main looks one up and calls
// it on the application's own thread. A scenario that wants input starts the driver thread, which
// waits for the window, hooks its message queue and then calls the scenario's drive function.
// Input helpers send through SendInput, and keyboard events are counted on sending and again on
// removal from the queue, so a driver can wait until the two counts meet.
enum { MAX_SCENARIOS = 128 };

struct entry {
    const char *name;
    probe_scenario run;
};

entry scenarios[MAX_SCENARIOS];
int scenario_count;

CRITICAL_SECTION report_lock;
bool report_lock_ready;

struct drive_start {
    void (*drive)(void *);
    void *user;
};

bool window_ready(void *)
{
    return main_window && IsWindowVisible(main_window) && painted;
}

// Keyboard events sent with SendInput, and keyboard messages the window thread has taken
// from its queue: once the two agree, every key sent has been through the pump.
volatile LONG keyboard_sent, keyboard_taken;
HHOOK taken_hook;

LRESULT CALLBACK count_taken(int code, WPARAM removed, LPARAM message)
{
    const MSG *m = (const MSG *)message;
    // The hook also runs for messages that are only peeked at and left in the queue, so counting
    // just PM_REMOVE keeps one key from counting twice. The WM_SYS forms arrive while Alt is held.
    if (code == HC_ACTION && removed == PM_REMOVE &&
        (m->message == WM_KEYDOWN || m->message == WM_KEYUP || m->message == WM_SYSKEYDOWN ||
         m->message == WM_SYSKEYUP))
        InterlockedIncrement(&keyboard_taken);
    return CallNextHookEx(taken_hook, code, removed, message);
}

bool keyboard_all_taken(void *)
{
    return keyboard_taken >= keyboard_sent;
}

DWORD WINAPI driver_thread(void *p)
{
    // The driver owns the heap block that probe_drive made: it copies the contents and frees the
    // block before the long wait.
    drive_start start = *(drive_start *)p;
    free(p);
    probe_wait_until(window_ready, nullptr, 10000);
    // The hook needs the window's thread id, so it can only be set once main_window exists. No
    // module handle is given because the procedure and the hooked thread are both in this process.
    taken_hook = SetWindowsHookExA(WH_GETMESSAGE, count_taken, nullptr,
                                   GetWindowThreadProcessId(main_window, nullptr));
    probe_settle();
    start.drive(start.user);
    return 0;
}

void send(INPUT *in)
{
    probe_send_inputs(in, 1);
    Sleep(5);
}

POINT to_screen(int32_t x, int32_t y)
{
    POINT p = {x, y};
    ClientToScreen(main_window, &p);
    return p;
}

}  // namespace

int probe_argc;
char **probe_argv;

int probe_register(const char *name, probe_scenario run)
{
    // The table and its count are zeroed before any dynamic initialiser runs, so registrations
    // from other source files may come in any order. Once 128 are held, further ones are dropped
    // and the count stays at 128.
    if (scenario_count < MAX_SCENARIOS)
        scenarios[scenario_count++] = {name, run};
    return scenario_count;
}

void probe_report(const char *format, ...)
{
    const char *path = getenv("PROBE_REPORT");
    if (!path)
        return;
    if (!report_lock_ready) {
        InitializeCriticalSection(&report_lock);
        report_lock_ready = true;
    }
    EnterCriticalSection(&report_lock);
    // Opening and closing the file for each line hands the text to the system at once, so it
    // outlasts a sudden end of the process. Binary mode keeps the line end a single newline
    // character.
    FILE *f = fopen(path, "ab");
    if (f) {
        va_list args;
        va_start(args, format);
        vfprintf(f, format, args);
        va_end(args);
        fputc('\n', f);
        fclose(f);
    }
    LeaveCriticalSection(&report_lock);
}

void probe_report_event(const event *ev)
{
    char text[EVENT_TEXT_MAX];
    event_text(ev, text, sizeof text);
    // The text goes in as an argument, so a percent sign within it is not read as a format.
    probe_report("%s", text);
}

void probe_drive(void (*drive)(void *), void *user)
{
    drive_start *start = (drive_start *)malloc(sizeof *start);
    *start = {drive, user};
    HANDLE t = CreateThread(nullptr, 0, driver_thread, start, 0, nullptr);
    if (t)
        CloseHandle(t);
}

bool probe_wait_until(bool (*ready)(void *), void *user, int timeout_ms)
{
    DWORD start = GetTickCount();
    while (!ready(user)) {
        // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives 32
        // ms. The condition is tested before the time, so even a timeout of 0 tests it once.
        if ((int)(GetTickCount() - start) > timeout_ms)
            return false;
        Sleep(5);
    }
    return true;
}

void probe_settle(void)
{
    // Whatever the window thread still has to do (paint, pass keys on) comes first.
    DWORD_PTR result;
    SendMessageTimeoutA(main_window, WM_NULL, 0, 0, SMTO_BLOCK, 2000, &result);
    Sleep(50);
}

void probe_send_inputs(INPUT *inputs, UINT count)
{
    LONG keys = 0;
    for (UINT i = 0; i < count; i++)
        keys += inputs[i].type == INPUT_KEYBOARD;
    // Counted before sending, since the window thread may take a key before SendInput returns.
    // Counting afterwards would let a waiter see equal totals with keys still on their way.
    InterlockedExchangeAdd(&keyboard_sent, keys);
    SendInput(count, inputs, sizeof *inputs);
}

bool probe_wait_keys_taken(int timeout_ms)
{
    // Without the hook nothing is counted: then only the caller's own wait stands.
    return !taken_hook || probe_wait_until(keyboard_all_taken, nullptr, timeout_ms);
}

void probe_key(WORD virtual_key, bool up)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = virtual_key;
    in.ki.wScan = (WORD)MapVirtualKeyA(virtual_key, MAPVK_VK_TO_VSC);
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    // These keys share scan codes with the numeric keypad, and the extended flag tells them apart.
    // VK_LEFT to VK_DOWN are four consecutive codes: left, up, right, down.
    if (virtual_key == VK_INSERT || virtual_key == VK_DELETE || virtual_key == VK_HOME ||
        virtual_key == VK_END || virtual_key == VK_PRIOR || virtual_key == VK_NEXT ||
        (virtual_key >= VK_LEFT && virtual_key <= VK_DOWN))
        in.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
    send(&in);
}

void probe_tap(WORD virtual_key)
{
    probe_key(virtual_key, false);
    probe_key(virtual_key, true);
}

void probe_chord(const WORD *modifiers, WORD virtual_key)
{
    // With {VK_CONTROL, 0} and 'V' the order is Control down, V down, V up, Control up. The count
    // n left by the first loop drives the release loop backwards.
    int n = 0;
    while (modifiers[n])
        probe_key(modifiers[n++], false);
    probe_tap(virtual_key);
    while (n > 0)
        probe_key(modifiers[--n], true);
}

void probe_char(wchar_t c)
{
    INPUT in = {};
    in.type = INPUT_KEYBOARD;
    // For KEYEVENTF_UNICODE the virtual key stays 0 and the scan field carries one UTF-16 unit.
    in.ki.wScan = c;
    in.ki.dwFlags = KEYEVENTF_UNICODE;
    send(&in);
    in.ki.dwFlags = KEYEVENTF_UNICODE | KEYEVENTF_KEYUP;
    send(&in);
}

void probe_text(const char *ascii)
{
    // Without the unsigned step a byte such as 0xE9 would be sign-extended to 0xFFE9.
    for (const char *p = ascii; *p; p++)
        probe_char((wchar_t)(unsigned char)*p);
}

void probe_mouse_move(int32_t x, int32_t y)
{
    POINT p = to_screen(x, y);
    SetCursorPos(p.x, p.y);
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute mouse input spans 0 to 65535 across the primary screen, whatever its size. On a
    // screen 1920 wide, x 1919 becomes 65535 and x 960 becomes 32784.
    in.mi.dx = (LONG)((p.x * 65535) / (GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = (LONG)((p.y * 65535) / (GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    send(&in);
}

void probe_mouse_button(DWORD flags)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    send(&in);
}

void probe_click(int32_t x, int32_t y)
{
    probe_mouse_move(x, y);
    Sleep(50);
    probe_mouse_button(MOUSEEVENTF_LEFTDOWN);
    // Buttons are looked at, not queued: a person holds the button for a moment.
    Sleep(150);
    probe_mouse_button(MOUSEEVENTF_LEFTUP);
}

void probe_wheel(int notches)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // WHEEL_DELTA is 120, so -2 notches give -240, kept in the unsigned field as its two's
    // complement. Negative values turn the wheel towards the user.
    in.mi.mouseData = (DWORD)(notches * WHEEL_DELTA);
    in.mi.dwFlags = MOUSEEVENTF_WHEEL;
    send(&in);
}

COLORREF probe_pixel(int32_t x, int32_t y)
{
    HDC dc = GetDC(main_window);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(main_window, dc);
    return c;
}

SIZE probe_text_extent(const char *ansi, int32_t n, int32_t font_height)
{
    HDC dc = GetDC(main_window);
    HFONT font = create_font("Tahoma", font_height, 0);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size = {0, 0};
    GetTextExtentPoint32A(dc, ansi, n, &size);
    // A font must not be deleted while selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(main_window, dc);
    return size;
}

int app_main(int argc, char **argv)
{
    const char *log = getenv("PROBE_LOG");
    if (log) {
        char backup[MAX_PATH];
        snprintf(backup, sizeof backup, "%s.old", log);
        log_open(log, backup, 1 << 20, 0, 0, 0);
    }
    probe_argc = argc;
    probe_argv = argv;
    if (argc < 2) {
        probe_report("no scenario given: argc %d", argc);
        return 1;
    }
    for (int i = 0; i < scenario_count; i++) {
        if (strcmp(scenarios[i].name, argv[1]) == 0) {
            // Shifting by one makes the scenario's name its argv[0]: for "fatal x_negative" the
            // scenario sees argc 2 and argv[1] "x_negative". The "done" line appears only if the
            // scenario returns, which one that loops for ever does not.
            scenarios[i].run(argc - 1, argv + 1);
            probe_report("done");
            return 0;
        }
    }
    probe_report("unknown scenario %s", argv[1]);
    return 1;
}
