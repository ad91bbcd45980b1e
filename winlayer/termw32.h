// The Win32 side of the win layer: the process entry, the window thread and its
// message pump. For now only the state that other parts read.
#pragma once

#include <windows.h>

// The program's one window. Written once by the window thread before the application
// starts, and only read afterwards, so reading it needs no lock. Null until then.
extern HWND main_window;
