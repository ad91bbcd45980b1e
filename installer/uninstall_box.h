// The uninstallation as a person meets it: the installed uninstaller started without
// options (a double click, or the list of installed apps) asks before it removes
// anything and then says what it did, in the user's language.
//
// Used by: the setup program's main procedure (setup.cpp).
#pragma once

#include "run_end.h"

enum { OWN_NICKNAME_BUFFER = 16 };  // a nickname, with room to spare

// Whether the running program is the uninstaller of an installation: its file lies
// in the installation folder of an acceptable nickname on the Windows drive
// (C:\chat.NAME\uninstall.exe, in any case). nickname then receives NAME.
bool runs_from_installation(char nickname[OWN_NICKNAME_BUFFER]);

// The removal for nickname once no other run for it works (waiting up to a minute):
// uninstall_client's end, or UNINSTALL_BUSY.
run_end uninstall_one_run(const char *nickname);

// Asks whether to remove the installation for nickname: OK (the default, Enter)
// removes it and a box says what was done; Cancel or Escape keeps everything
// (UNINSTALL_KEPT). Returns the run's end.
run_end uninstall_asking(const char *nickname);
