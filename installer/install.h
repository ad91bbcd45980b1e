// The installation: the client's directory and starter files, the client executable
// unpacked from the carried image, and its two shortcuts.
#pragma once

#include <stdint.h>

#include <windows.h>

// Installs the client for an accepted nickname (1 to 8 letters, digits, "-" or "_")
// and the language index chosen at start-up. Returns the outcome's sentence number:
//   8  chat.exe cannot be opened for writing, even after asking running clients to close
//  10  no memory for the unpacked client
//  11  chat.exe cannot be written, or the carried image does not unpack to the client
//  12  the desktop folder is unknown
//  13  the desktop shortcut cannot be made
//  14  success (the programs shortcut is best-effort)
int install_client(const char *nickname, int32_t language);

// Posts a close request to every top-level window of class "C" (any case) whose title
// holds "CHAT ", except the program's own window.
void close_running_client(void);
BOOL CALLBACK close_client_enum_proc(HWND window, LPARAM unused);
