// The installation's layout in one place: the folder at the root of the Windows drive,
// the files in it, the two shortcuts and the app-list entry, by name.
//
// Used by: the installation (install.cpp), the uninstallation (uninstall.cpp,
// uninstall_box.cpp), the app-list entry (applist.cpp), and the tests that look for
// what an installation made.
#pragma once

#include <stddef.h>

enum {
    DIRECTORY_BUFFER = 128,  // room for the installation directory's path
    APP_KEY_BUFFER = 128,    // room for the entry's registry key path
    INSTALLED_FILES = 4,
};

// The installation directory's name, before the nickname.
#define FOLDER_PREFIX "chat."

// The files of an installation, inside its directory.
#define CHAT_EXE_FILE "\\chat.exe"
#define CHAT_INI_FILE "\\chat.ini"
#define FIRST_RUN_FILE "\\first"
#define UNINSTALLER_FILE "\\uninstall.exe"

// All of them, in the order the uninstallation removes them (the client first, so that
// while it runs the installation stays whole; the uninstaller last).
extern const char *const installed_files[INSTALLED_FILES];

// The shell folders that hold the shortcuts (shell.h), and the entry's name in the list.
#define DESKTOP_FOLDER "desktop"
#define PROGRAMS_FOLDER "programs"
#define ENTRY_DISPLAY_NAME "Quelmora Chat (%s)"

// The installation directory for nickname: the drive of the Windows directory (its first
// two characters) and "\chat.<nickname>", in DIRECTORY_BUFFER bytes.
void installation_directory(const char *windows_dir, const char *nickname,
                            char directory[DIRECTORY_BUFFER]);

// The path of the shortcut "CHAT  <nickname>.lnk" in a shell folder (DESKTOP_FOLDER,
// PROGRAMS_FOLDER) into link (size bytes). Returns 0, or -1 when the folder is unknown.
int shortcut_file(const char *folder_name, const char *nickname, char *link, size_t size);

// The registry key of nickname's entry under HKEY_CURRENT_USER, in APP_KEY_BUFFER bytes.
void app_entry_key(const char *nickname, char key[APP_KEY_BUFFER]);
