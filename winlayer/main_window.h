// The program's one window, for code outside the win layer that must tell it apart
// from other windows (the installer skips it when it asks running clients to close).
#pragma once

// The same type as <windows.h>'s HWND, without pulling in all of it.
struct HWND__;

// Written once by the window thread before the application starts and only read
// afterwards, so reading it needs no lock. Null until then.
extern HWND__ *main_window;
