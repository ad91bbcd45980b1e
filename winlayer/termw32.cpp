// Start-up, the window thread with its message pump and key translation, and the
// window procedure.
#include "termw32.h"

#include <commctrl.h>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>
#include <string.h>

#include "accessible.h"
#include "command_line.h"
#include "events.h"
#include "log.h"
#include "scale.h"
#include "win_internal.h"

HINSTANCE app_instance;
int app_show_command;
DWORD app_thread_id;
CRITICAL_SECTION screen_lock, key_lock, input_lock;
HCURSOR arrow_cursor, wait_cursor;
input_record input_state;
HANDLE paint_signal;
volatile uint8_t mouse_wakes_posted, mouse_wakes_acked;

namespace {

enum {
    ICON_ID = 1000,
    WINDOW_SIZE_MAX = 32767,  // the largest window the system makes
};

const char window_class[] = "C";

HANDLE startup_semaphore;
int32_t fixed_width, fixed_height;  // under input_lock

// The window thread's own: whether a leave notice is asked for.
bool tracking_leave;

void startup_error(const char *text)
{
    MessageBoxA(nullptr, text, "termw32", MB_ICONWARNING | MB_OK);
}

// Posts a mouse wake unless one is already on its way.
void post_mouse_wake(void)
{
    if (mouse_wakes_posted != mouse_wakes_acked)
        return;
    mouse_wakes_posted = (uint8_t)(mouse_wakes_posted + 1);
    post_thread_retrying(app_thread_id, WAKE_MOUSE);
}

void store_mouse(UINT message, WPARAM keys, LPARAM position)
{
    // Kept as the application's pixels, which every hit test compares with.
    int32_t x = unscaled((int16_t)LOWORD(position)), y = unscaled((int16_t)HIWORD(position));
    EnterCriticalSection(&input_lock);
    input_state.pointer_x = (int16_t)x;
    input_state.pointer_y = (int16_t)y;
    input_state.left = (keys & MK_LBUTTON) ? 1 : 0;
    input_state.right = (keys & MK_RBUTTON) ? 1 : 0;
    input_state.middle = (keys & MK_MBUTTON) ? 1 : 0;
    // A tap's release can follow its press before the application looks at the
    // buttons: the press is counted, so that it is not lost.
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        input_state.presses++;
        input_state.press_x = input_state.pointer_x;
        input_state.press_y = input_state.pointer_y;
        input_state.press_left = input_state.left;
    }
    LeaveCriticalSection(&input_lock);
    if (!tracking_leave) {
        tracking_leave = true;
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = main_window;
        track.dwHoverTime = 0;
        _TrackMouseEvent(&track);
    }
    post_mouse_wake();
}

void store_wheel(WPARAM wparam)
{
    if (LOWORD(wparam) & (MK_SHIFT | MK_CONTROL))
        return;
    // A high-resolution step below one notch truncates to 0 and is lost.
    int notches = (int16_t)HIWORD(wparam) / 120;
    EnterCriticalSection(&input_lock);
    input_state.wheel_notches = (int16_t)(input_state.wheel_notches + notches);
    LeaveCriticalSection(&input_lock);
    post_mouse_wake();
}

// The pointer left the window, or the window was minimised: no mouse message comes
// until the pointer is back, so the buttons count as up. The application may be
// waiting for a held button to go up (a pressed button, a drag): then it is woken.
void mouse_gone(void)
{
    EnterCriticalSection(&input_lock);
    bool was_held = input_state.left || input_state.middle || input_state.right;
    input_state.pointer_x = input_state.pointer_y = -1;
    input_state.left = input_state.middle = input_state.right = 0;
    LeaveCriticalSection(&input_lock);
    tracking_leave = false;
    if (was_held)
        post_mouse_wake();
}

// Whether a modifier was held when the key being handled went down. The system keeps
// that state along with the input queue, so it is right whatever took the modifier's
// own release: the window's menu loop takes Alt's, another window those made while it
// has the focus. Flags kept from the key messages that reach the pump would go stale on
// every such path.
bool held(int key)
{
    return GetKeyState(key) < 0;
}

bool is_modifier(UINT key)
{
    return key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU;
}

// Handles what the pump itself looks at. Returns true for a key that was queued and
// must go no further.
bool pump_handles(const MSG *msg)
{
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        UINT key = (UINT)msg->wParam;
        if (is_modifier(key))
            return false;
        bool alt = held(VK_MENU);
        // Alt+F4 goes to the system, which closes the window.
        if (key == VK_F4 && alt)
            return false;
        int32_t code = translate_key(key, held(VK_SHIFT), held(VK_CONTROL), alt);
        if (code == 0)
            return false;
        queue_key(code);
        return true;
    }
    case WM_CHAR: {
        char c = (char)(msg->wParam & 0xFF);
        CharToOemBuffA(&c, &c, 1);
        queue_key((unsigned char)c);
        return false;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        store_mouse(msg->message, msg->wParam, msg->lParam);
        return false;
    case WM_MOUSEWHEEL:
        store_wheel(msg->wParam);
        return false;
    case WM_MOUSELEAVE:
        mouse_gone();
        return false;
    }
    return false;
}

int message_pump(void)
{
    MSG msg;
    for (;;) {
        BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0)
            return (int)msg.wParam;
        if (got == -1)
            return 0;
        if (pump_handles(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void store_window_rect(HWND window, bool sized)
{
    // The rectangle kept is that of the window on view. Minimised, it takes no input
    // and is not painted: whoever waits for either is let go.
    if (IsIconic(window)) {
        if (sized) {
            mouse_gone();
            SetEvent(paint_signal);
        }
        return;
    }
    RECT r;
    GetWindowRect(window, &r);
    EnterCriticalSection(&input_lock);
    input_state.window_left = unscaled(r.left);
    input_state.window_top = unscaled(r.top);
    input_state.window_width = unscaled(r.right - r.left);
    input_state.window_height = unscaled(r.bottom - r.top);
    input_state.resized = sized ? 1 : 0;
    LeaveCriticalSection(&input_lock);
    if (sized)
        post_mouse_wake();
}

// The window came onto a display of another density, or the display's was changed:
// the window takes the rectangle that the system suggests, its caret is made again, and
// the next paint pass draws everything at the new scale, its fonts made at the new
// height. The screens' places and sizes are the application's pixels and stay as they
// are. The system passes the rectangle by address; another program can send the
// message with any value there, so it is read with a call that fails rather than
// faults, and without a readable, sensible rectangle the window stays as it is.
void change_dpi(HWND window, UINT dpi, LPARAM suggested)
{
    EnterCriticalSection(&screen_lock);
    window_dpi = usable_dpi(dpi);
    if (caret_height != 0) {
        DestroyCaret();
        caret_height = 0;
        caret_shown = 0;
    }
    LeaveCriticalSection(&screen_lock);
    RECT r;
    SIZE_T read = 0;
    if (ReadProcessMemory(GetCurrentProcess(), (const void *)suggested, &r, sizeof r, &read) &&
        read == sizeof r && r.right > r.left && r.bottom > r.top &&
        r.right - r.left <= WINDOW_SIZE_MAX && r.bottom - r.top <= WINDOW_SIZE_MAX) {
        set_window_size(r.right - r.left, r.bottom - r.top);
        SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(window, nullptr, FALSE);
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CREATE:
        EnterCriticalSection(&screen_lock);
        create_inks();
        LeaveCriticalSection(&screen_lock);
        return 0;
    case WM_DESTROY:
        EnterCriticalSection(&screen_lock);
        hide_caret();
        delete_inks();
        LeaveCriticalSection(&screen_lock);
        PostQuitMessage(0);
        return 0;
    case WM_MOVE:
    case WM_SIZE:
        store_window_rect(window, message == WM_SIZE);
        return 0;
    case WM_SETFOCUS: {
        EnterCriticalSection(&screen_lock);
        window_focused = 1;
        sync_caret();
        object *focus = screen_top && screen_top->focus && takes_focus(screen_top->focus)
                            ? screen_top->focus
                            : nullptr;
        LeaveCriticalSection(&screen_lock);
        notify_object(EVENT_OBJECT_FOCUS, focus);
        break;
    }
    case WM_GETOBJECT: {
        LRESULT answer = answer_get_object(window, wparam, lparam);
        if (answer)
            return answer;
        break;
    }
    case WM_KILLFOCUS:
        EnterCriticalSection(&screen_lock);
        window_focused = 0;
        caret_shown = 0;
        if (caret_height != 0) {
            DestroyCaret();
            caret_height = 0;
        }
        LeaveCriticalSection(&screen_lock);
        break;
    case WM_PAINT: {
        EnterCriticalSection(&screen_lock);
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        paint_screen(dc, &ps.rcPaint);
        EndPaint(window, &ps);
        LeaveCriticalSection(&screen_lock);
        SetEvent(paint_signal);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the paint pass covers the whole client area
    case WM_DPICHANGED:
        change_dpi(window, LOWORD(wparam), lparam);
        return 0;
    case WM_GETMINMAXINFO: {
        MINMAXINFO *info = (MINMAXINFO *)lparam;
        EnterCriticalSection(&input_lock);
        info->ptMinTrackSize.x = info->ptMaxTrackSize.x = fixed_width;
        info->ptMinTrackSize.y = info->ptMaxTrackSize.y = fixed_height;
        LeaveCriticalSection(&input_lock);
        return 0;
    }
    case WM_SYSCOMMAND:
        // Compared whole: only the plain menu commands are refused.
        if (wparam == SC_SIZE || wparam == SC_MAXIMIZE)
            return 0;
        break;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

bool create_window(void)
{
    arrow_cursor = LoadCursorA(nullptr, (LPCSTR)IDC_ARROW);
    wait_cursor = LoadCursorA(nullptr, (LPCSTR)IDC_WAIT);

    WNDCLASSA wc = {};
    wc.style = 0;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = app_instance;
    wc.hIcon = LoadIconA(app_instance, MAKEINTRESOURCEA(ICON_ID));
    if (!wc.hIcon)
        wc.hIcon = LoadIconA(nullptr, (LPCSTR)IDI_APPLICATION);
    wc.hCursor = arrow_cursor;
    wc.hbrBackground = nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = window_class;
    if (!RegisterClassA(&wc))
        return false;

    char path[MODULE_PATH_MAX];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n >= sizeof path)
        n = sizeof path - 1;
    path[n] = 0;
    char title[MODULE_PATH_MAX];
    first_title_from_path(path, title, sizeof title);

    HWND window = CreateWindowExA(0, window_class, title, WINDOW_STYLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, nullptr, nullptr,
                                  app_instance, nullptr);
    if (!window)
        return false;
    main_window = window;
    // Before the application starts, which reads it from then on.
    window_dpi = dpi_of_window(window);
    ShowWindow(window, SW_HIDE);
    return true;
}

DWORD WINAPI window_thread(void *)
{
    if (!create_window()) {
        startup_error("ERROR: CANNOT INIT APPLICATION");
        ExitProcess(STARTUP_EXIT_STATUS);
    }
    ReleaseSemaphore(startup_semaphore, 1, nullptr);
    ExitProcess((UINT)message_pump());
}

// Takes descriptors 0, 1 and 2, which a windowed program does not get from the system,
// so that no file the application opens ever gets one of them.
void reserve_low_descriptors(void)
{
    char path[MODULE_PATH_MAX];
    module_file_name(path, sizeof path);
    int fd;
    do
        fd = _open(path, _O_RDONLY | _O_BINARY);
    while (fd == 0 || fd == 1);
    if (fd > 2)
        _close(fd);
}

void build_arguments(const char *line, int *argc, char ***argv)
{
    int32_t words = split_command_line(line, nullptr, 0);
    *argc = words + 1;
    *argv = (char **)calloc((size_t)*argc, sizeof(char *));
    if (!*argv)
        return;
    split_command_line(line, *argv + 1, words);
    char path[MODULE_PATH_MAX];
    module_file_name(path, sizeof path);
    (*argv)[0] = _strdup(path);
}

}  // namespace

void set_window_size(int32_t width, int32_t height)
{
    EnterCriticalSection(&input_lock);
    fixed_width = width;
    fixed_height = height;
    LeaveCriticalSection(&input_lock);
}

void post_thread_retrying(DWORD thread, UINT message)
{
    while (!PostThreadMessageA(thread, message, 0, 0))
        Sleep(0);
}

void post_window_retrying(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    while (!PostMessageA(window, message, wparam, lparam))
        Sleep(0);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show_command)
{
    app_instance = instance;
    app_show_command = show_command;

    startup_semaphore = CreateSemaphoreA(nullptr, 0, 1, nullptr);
    paint_signal = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!startup_semaphore || !paint_signal) {
        startup_error("ERROR: CANNOT CREATE SEMAPHORE");
        return STARTUP_EXIT_STATUS;
    }
    InitializeCriticalSection(&screen_lock);
    InitializeCriticalSection(&key_lock);
    InitializeCriticalSection(&input_lock);
    input_state.pointer_x = input_state.pointer_y = -1;
    app_thread_id = GetCurrentThreadId();
    // The window thread posts wakes to this thread from its very first messages (a
    // size change while the window is made), and a post to a thread that has no
    // message queue yet fails every time: give it one now.
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);

    DWORD thread_id;
    HANDLE thread = CreateThread(nullptr, 0, window_thread, nullptr, 0, &thread_id);
    if (!thread) {
        startup_error("ERROR: CANNOT CREATE THREAD");
        return STARTUP_EXIT_STATUS;
    }
    WaitForSingleObject(startup_semaphore, INFINITE);
    CloseHandle(startup_semaphore);

    reserve_low_descriptors();
    int argc;
    char **argv;
    build_arguments(command_line, &argc, &argv);
    app_main(argc, argv);

    post_window_retrying(main_window, WM_DESTROY, 0, 0);
    for (;;)
        Sleep(INFINITE);
}
