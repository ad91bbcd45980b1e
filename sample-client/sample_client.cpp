// A stand-in for the chat client: one window of class "C" titled "CHAT " and the
// nickname, taken from the name of the directory it runs from (chat.<nickname>).
// It closes on a close request; started with --ignore-close it refuses them, so
// that tests can keep it running and holding its own file open. --other-class gives
// its window the class "D", as another program's window with the same title has.
#include <windows.h>
#include <string.h>

static bool ignore_close;
static char title[MAX_PATH + 8];

static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_CLOSE:
        if (!ignore_close)
            DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        TextOutA(dc, 10, 10, title, (int)strlen(title));
        EndPaint(window, &ps);
        return 0;
    }
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// "CHAT " and the nickname: the directory name after "chat.", or the whole directory
// name when it has no such prefix.
static void make_title()
{
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        path[0] = 0;
    char *end = strrchr(path, '\\');
    if (end)
        *end = 0;
    char *dir = strrchr(path, '\\');
    dir = dir ? dir + 1 : path;
    if (_strnicmp(dir, "chat.", 5) == 0)
        dir += 5;
    strcpy(title, "CHAT ");
    strcat(title, dir);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    ignore_close = strstr(command_line, "--ignore-close") != nullptr;
    const char *class_name = strstr(command_line, "--other-class") ? "D" : "C";
    make_title();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = class_name;
    if (!RegisterClassA(&wc))
        return 1;
    HWND window = CreateWindowA(class_name, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                360, 160, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
