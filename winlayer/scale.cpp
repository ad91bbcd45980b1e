// The window's scale and the conversions between the application's 96-DPI pixels and
// the window's, with the density calls that only newer Windows versions have looked up
// by name, so that the program starts on every version as before.
#include "scale.h"

int32_t window_dpi = BASE_DPI;

namespace {

// Windows 8.1's effective density of a monitor (MDT_EFFECTIVE_DPI).
const int MONITOR_EFFECTIVE_DPI = 0;
// LoadLibraryEx's "system folder only" flag, newer than the headers' Windows 7.
const DWORD SEARCH_SYSTEM32 = 0x800;

typedef UINT(WINAPI *dpi_for_window_call)(HWND);
typedef HRESULT(WINAPI *dpi_for_monitor_call)(HMONITOR, int, UINT *, UINT *);
typedef BOOL(WINAPI *adjust_for_dpi_call)(RECT *, DWORD, BOOL, DWORD, UINT);

// A call of user32 by name, null where this Windows has none. The cast goes through the
// one function type that converts to any other.
template <typename Call> Call user32_call(const char *name)
{
    return (Call)(void (*)(void))GetProcAddress(GetModuleHandleA("user32.dll"), name);
}

}  // namespace

int32_t scaled(int32_t v)
{
    return MulDiv(v, window_dpi, BASE_DPI);
}

int32_t unscaled(int32_t p)
{
    // The rounded quotient is the answer or one off (scaled() rises by at least 1 a
    // step): a walk of two steps at most settles it, and ends even where scaled()
    // overflows at the far end of the range (MulDiv then gives -1).
    int32_t v = MulDiv(p, BASE_DPI, window_dpi);
    for (int i = 0; i < 2 && scaled(v) > p; i++)
        v--;
    for (int i = 0; i < 2 && v < INT32_MAX && scaled(v + 1) <= p; i++)
        v++;
    return v;
}

RECT device_rect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return {scaled(left), scaled(top), scaled(right), scaled(bottom)};
}

int32_t usable_dpi(uint32_t dpi)
{
    // Below 96 a one-pixel line or repaint column could come out zero pixels wide.
    if (dpi < BASE_DPI)
        return BASE_DPI;
    return dpi > DPI_MAX ? DPI_MAX : (int32_t)dpi;
}

int32_t dpi_of_window(HWND window)
{
    UINT dpi = 0;
    if (dpi_for_window_call for_window = user32_call<dpi_for_window_call>("GetDpiForWindow"))
        dpi = for_window(window);
    // shcore.dll exists from Windows 8.1 on; it is taken from the system folder only, never
    // from the folder of the program (a setup program's is often a downloads folder).
    HMODULE shcore = dpi ? nullptr : LoadLibraryExA("shcore.dll", nullptr, SEARCH_SYSTEM32);
    if (shcore) {
        auto for_monitor = (dpi_for_monitor_call)(void (*)(void))GetProcAddress(
            shcore, "GetDpiForMonitor");
        UINT y;
        if (!for_monitor ||
            for_monitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST),
                        MONITOR_EFFECTIVE_DPI, &dpi, &y) != S_OK)
            dpi = 0;
    }
    if (!dpi) {
        HDC screen = GetDC(nullptr);
        if (screen) {
            dpi = (UINT)GetDeviceCaps(screen, LOGPIXELSX);
            ReleaseDC(nullptr, screen);
        }
    }
    return usable_dpi(dpi);
}

RECT window_frame(void)
{
    RECT frame = {0, 0, 0, 0};
    // Before Windows 10 (1607) the frame is the system's, whose density the window has.
    adjust_for_dpi_call adjust = user32_call<adjust_for_dpi_call>("AdjustWindowRectExForDpi");
    if (adjust && adjust(&frame, WINDOW_STYLE, FALSE, 0, (UINT)window_dpi))
        return frame;
    frame = {0, 0, 0, 0};
    AdjustWindowRectEx(&frame, WINDOW_STYLE, FALSE, 0);
    return frame;
}
