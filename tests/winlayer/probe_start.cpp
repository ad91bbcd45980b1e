// Start-up as the application sees it: its arguments, the window's first title, its
// icon, the program's manifest and the low file descriptors, before any screen exists.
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
