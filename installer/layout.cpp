// The names and paths of an installation.
#include "layout.h"

#include <stdio.h>

#include "pathname.h"
#include "shell.h"

const char *const installed_files[INSTALLED_FILES] = {CHAT_EXE_FILE, FIRST_RUN_FILE, CHAT_INI_FILE,
                                                      UNINSTALLER_FILE};

void installation_directory(const char *windows_dir, const char *nickname,
                            char directory[DIRECTORY_BUFFER])
{
    // Only the drive of the Windows directory is kept: C:\WINDOWS gives C:\chat.<nickname>.
    snprintf(directory, DIRECTORY_BUFFER, "%.2s\\" FOLDER_PREFIX "%s", windows_dir, nickname);
}

int shortcut_file(const char *folder_name, const char *nickname, char *link, size_t size)
{
    // A value that is not an absolute path (empty, relative, a drive letter alone) names
    // no folder: the link would be whatever folder or drive is current.
    char folder[SHELL_FOLDER_BUFFER];
    if (read_shell_folder(folder_name, folder) != 0 || !is_absolute_path(folder))
        return -1;
    snprintf(link, size, "%s\\CHAT  %s.lnk", folder, nickname);
    return 0;
}

void app_entry_key(const char *nickname, char key[APP_KEY_BUFFER])
{
    snprintf(key, APP_KEY_BUFFER, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"
                                  "QuelmoraChat.%s",
             nickname);
}
