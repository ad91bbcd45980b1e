// Start-up as the application sees it: its arguments, the window's first title and
// the low file descriptors, all before any screen exists.
#include <fcntl.h>
#include <io.h>

#include "probe.h"
#include "termw32.h"

// Reports the window's title and whether it is shown, app_main's arguments, and the
// descriptor that the application's first file gets.
PROBE_SCENARIO(start)
{
    char title[MODULE_PATH_MAX];
    GetWindowTextA(main_window, title, sizeof title);
    probe_report("title '%s' visible %d", title, IsWindowVisible(main_window) ? 1 : 0);
    probe_report("argc %d", probe_argc);
    for (int i = 0; i < probe_argc; i++)
        probe_report("argv %d '%s'", i, probe_argv[i]);
    // Descriptors 0, 1 and 2 are never the application's (the layer takes whichever
    // of them the run-time has left free before app_main runs).
    int fd = _open(probe_argv[0], _O_RDONLY | _O_BINARY);
    probe_report("first file's descriptor above 2 %d", fd > 2 ? 1 : 0);
}
