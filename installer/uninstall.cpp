// The uninstallation: what an installation made goes, what the user made stays.
#include "uninstall.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "applist.h"
#include "atomic_file.h"
#include "carrier.h"
#include "install.h"
#include "log.h"
#include "private_folder.h"

namespace {

enum {
    PATH_BUFFER = MAX_PATH,
    // An uninstaller is the stub, signed or not: far below this.
    MOVED_UNINSTALLER_MAX = 4 << 20,
};

// The paths of one installation; a shortcut's path is empty when its folder is unknown.
struct installation {
    char directory[DIRECTORY_BUFFER];
    char desktop_link[PATH_BUFFER];
    char programs_link[PATH_BUFFER];
};

void find_installation(const char *windows_dir, const char *nickname, installation *found)
{
    installation_directory(windows_dir, nickname, found->directory);
    if (shortcut_file(DESKTOP_FOLDER, nickname, found->desktop_link, PATH_BUFFER) != 0)
        found->desktop_link[0] = 0;
    if (shortcut_file(PROGRAMS_FOLDER, nickname, found->programs_link, PATH_BUFFER) != 0)
        found->programs_link[0] = 0;
}

bool exists(const char *path)
{
    return path[0] != 0 && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool anything_installed(const installation &found, const char *nickname)
{
    return is_directory(found.directory) || exists(found.desktop_link) ||
           exists(found.programs_link) || app_entry_exists(nickname);
}

// Deletes path if it is there. True when it is gone; false with the system's error code
// (GetLastError) when it stays. A link stays: what it leads to is not the
// installation's, and deleting a link deletes its target on some systems.
bool delete_if_present(const char *path)
{
    if (!exists(path))
        return true;
    if (is_link(path)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    if (!DeleteFileA(path))
        return false;
    log_printf("info: uninstall : removed %s\n", path);
    return true;
}

// After delete_if_present failed: true when path went meanwhile, else logs that it
// stays and answers false.
bool gone_or_kept(const char *path)
{
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return true;
    log_printf("error: uninstall : cannot remove %s (error %lu)\n", path, error);
    return false;
}

// Deletes path if it is there, logging a file that stays.
bool remove_file(const char *path)
{
    return delete_if_present(path) || gone_or_kept(path);
}

bool delete_client(void *path)
{
    return delete_if_present((const char *)path);
}

// Removes chat.exe; when a running client holds it, asks the clients that run this very
// file to close (another nickname's client goes on), waits and tries once more, as the
// installation does.
bool remove_client_file(const char *path)
{
    return retry_after_closing_clients(delete_client, (void *)path, path) || gone_or_kept(path);
}

// Whether the file holds exactly the starter configuration: a changed one holds the
// user's settings.
bool is_starter_chat_ini(const char *path)
{
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    char content[STARTER_CHAT_INI_LENGTH + 1];
    size_t n = fread(content, 1, sizeof content, file);
    fclose(file);
    return n == STARTER_CHAT_INI_LENGTH && memcmp(content, starter_chat_ini, n) == 0;
}

// The file name in the temporary folder (the folder itself for ""), in PATH_BUFFER
// bytes. False when there is no temporary folder or the path does not fit.
bool temporary_path(const char *name, char path[PATH_BUFFER])
{
    DWORD n = GetTempPathA(PATH_BUFFER, path);
    if (n == 0 || n >= PATH_BUFFER)
        return false;
    return snprintf(path + n, PATH_BUFFER - n, "%s", name) < (int)(PATH_BUFFER - n);
}

// Whether the file found in the temporary folder under a moved uninstaller's name is
// one: a plain file of a setup program's size that holds the setup programs' mark. A
// file of the user's that happens to have such a name is not touched.
bool is_moved_uninstaller(const char *path, const WIN32_FIND_DATAA &found)
{
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || is_link(path) ||
        found.nFileSizeHigh != 0 || found.nFileSizeLow > MOVED_UNINSTALLER_MAX)
        return false;
    FILE *file = fopen(path, "rb");
    if (!file)
        return false;
    uint32_t length = found.nFileSizeLow;
    uint8_t *data = (uint8_t *)malloc(length ? length : 1);
    bool mine = data && fread(data, 1, length, file) == length &&
                is_windows_image(data, length) && has_setup_mark(data, length);
    free(data);
    fclose(file);
    return mine;
}

// A running program's file cannot be deleted, but it can be renamed on its volume: the
// uninstaller that runs from the installation directory moves itself into the temporary
// folder, to be deleted at the next restart, or else by the next run of the program
// (remove_moved_uninstallers). Where that folder is on another drive, the file and the
// directory are both left for deletion at the restart.
bool remove_running_uninstaller(const char *path, const char *directory)
{
    char name[64], moved[PATH_BUFFER];
    snprintf(name, sizeof name, MOVED_UNINSTALLER_PREFIX "%lu.exe", GetCurrentProcessId());
    if (temporary_path(name, moved) && MoveFileExA(path, moved, MOVEFILE_REPLACE_EXISTING)) {
        log_printf("info: uninstall : moved %s to %s\n", path, moved);
        // Without administrator rights the system refuses, and the next run removes it.
        MoveFileExA(moved, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return true;
    }
    if (MoveFileExA(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) &&
        MoveFileExA(directory, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
        log_printf("info: uninstall : %s goes at the next restart\n", path);
        return true;
    }
    log_printf("error: uninstall : cannot remove %s (error %lu)\n", path, GetLastError());
    return false;
}

bool remove_uninstaller(const char *directory)
{
    char path[PATH_BUFFER], self[PATH_BUFFER];
    snprintf(path, sizeof path, "%s%s", directory, UNINSTALLER_FILE);
    int32_t n = module_file_name(self, sizeof self);
    if (n > 0 && n < (int32_t)sizeof self - 1 && same_file(self, path))
        return remove_running_uninstaller(path, directory);
    return remove_file(path);
}

// Whether path is directory or lies inside it.
bool within(const char *path, const char *directory)
{
    size_t n = strlen(directory);
    return _strnicmp(path, directory, n) == 0 && (path[n] == 0 || path[n] == '\\');
}

// Removes the directory when nothing is left in it; files the client or the user made
// keep it.
void remove_directory_if_empty(const char *directory)
{
    // A directory that is a process's current directory cannot be removed: this
    // process steps out of it (started from the app list, it may stand there).
    char current[PATH_BUFFER], temporary_folder[PATH_BUFFER];
    DWORD n = GetCurrentDirectoryA(sizeof current, current);
    if (n > 0 && n < sizeof current && within(current, directory) &&
        temporary_path("", temporary_folder))
        SetCurrentDirectoryA(temporary_folder);
    if (RemoveDirectoryA(directory))
        log_printf("info: uninstall : removed %s\n", directory);
    else
        log_printf("info: uninstall : kept %s (error %lu)\n", directory, GetLastError());
}

// Everything after chat.exe; each part is tried even when an earlier one failed.
bool remove_the_rest(const installation &found, const char *nickname)
{
    char path[PATH_BUFFER];
    bool removed = true;
    // What an interrupted installation was writing goes too.
    for (const char *file : installed_files) {
        snprintf(path, sizeof path, "%s%s", found.directory, file);
        remove_leftover(path);
    }
    snprintf(path, sizeof path, "%s%s", found.directory, FIRST_RUN_FILE);
    removed &= remove_file(path);
    snprintf(path, sizeof path, "%s%s", found.directory, CHAT_INI_FILE);
    if (is_starter_chat_ini(path))
        removed &= remove_file(path);
    else if (exists(path))
        log_printf("info: uninstall : kept %s\n", path);
    removed &= remove_file(found.desktop_link);
    removed &= remove_file(found.programs_link);
    removed &= remove_app_entry(nickname) == 0;
    removed &= remove_uninstaller(found.directory);
    return removed;
}

}  // namespace

void remove_moved_uninstallers(void)
{
    char pattern[PATH_BUFFER], path[PATH_BUFFER];
    if (!temporary_path(MOVED_UNINSTALLER_PREFIX "*.exe", pattern))
        return;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        // Only what an uninstaller moved there: a setup program's file, no link, no
        // folder. One that still runs cannot be deleted yet, and stays for a later run.
        if (temporary_path(found.cFileName, path) && is_moved_uninstaller(path, found) &&
            DeleteFileA(path))
            log_printf("info: uninstall : removed %s\n", path);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

run_end uninstall_client(const char *nickname)
{
    char drive[3];
    windows_drive(drive);
    return uninstall_client_for(drive, nickname);
}

run_end uninstall_client_for(const char *windows_dir, const char *nickname)
{
    installation found;
    find_installation(windows_dir, nickname, &found);
    if (!anything_installed(found, nickname)) {
        log_printf("info: uninstall : nothing installed for %s\n", nickname);
        return UNINSTALL_NOTHING_INSTALLED;
    }
    // A folder that is a link, or another user's, is not this installation: nothing is
    // removed, not even the shortcuts and the entry that lead to it.
    if (exists(found.directory) && !folder_trusted(found.directory))
        return UNINSTALL_FOLDER_REFUSED;
    // The client first: while it runs, the installation stays whole and usable.
    char client[PATH_BUFFER];
    snprintf(client, sizeof client, "%s%s", found.directory, CHAT_EXE_FILE);
    if (!remove_client_file(client))
        return UNINSTALL_IN_USE;
    bool removed = remove_the_rest(found, nickname);
    remove_directory_if_empty(found.directory);
    return removed ? UNINSTALL_REMOVED : UNINSTALL_CANNOT_REMOVE;
}
