// The entry in the list of installed apps and the uninstaller it starts.
#include "applist.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "atomic_file.h"
#include "log.h"
#include "version.h"

namespace {

enum {
    PATH_BUFFER = MAX_PATH,
    COMMAND_BUFFER = 2 * MAX_PATH,
    VERSION_BUFFER = 24,  // "65535.65535.65535.65535"
};

// The installation's size in KiB, rounded up: what the app list shows.
DWORD installed_kib(const char *directory)
{
    unsigned long long bytes = 0;
    for (const char *file : installed_files) {
        char path[PATH_BUFFER];
        snprintf(path, sizeof path, "%s%s", directory, file);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (GetFileAttributesExA(path, GetFileExInfoStandard, &data))
            bytes += ((unsigned long long)data.nFileSizeHigh << 32) | data.nFileSizeLow;
    }
    return (DWORD)((bytes + 1023) / 1024);
}

LONG set_text(HKEY key, const char *name, const char *text)
{
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)strlen(text) + 1);
}

LONG set_number(HKEY key, const char *name, DWORD number)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number);
}

// The file version of the program file at path, as "a.b.c.d", from its version
// resource; the setup program's own version when it has none.
void program_version(const char *path, char version[VERSION_BUFFER])
{
    snprintf(version, VERSION_BUFFER, "%s", SETUP_VERSION_TEXT);
    DWORD ignored = 0, size = GetFileVersionInfoSizeA(path, &ignored);
    void *data = size ? malloc(size) : nullptr;
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (data && GetFileVersionInfoA(path, 0, size, data) &&
        VerQueryValueA(data, "\\", (void **)&fixed, &length) && length >= sizeof *fixed &&
        fixed->dwSignature == VS_FFI_SIGNATURE)
        snprintf(version, VERSION_BUFFER, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16,
                 fixed->dwFileVersionMS & 0xffff, fixed->dwFileVersionLS >> 16,
                 fixed->dwFileVersionLS & 0xffff);
    free(data);
}

// Every value of the entry; the first failure's code, or ERROR_SUCCESS.
LONG set_entry_values(HKEY key, const char *directory, const char *nickname)
{
    char name[64], icon[PATH_BUFFER], command[COMMAND_BUFFER], quiet[COMMAND_BUFFER];
    char version[VERSION_BUFFER], date[16];
    snprintf(name, sizeof name, ENTRY_DISPLAY_NAME, nickname);
    snprintf(icon, sizeof icon, "%s%s", directory, CHAT_EXE_FILE);
    program_version(icon, version);
    SYSTEMTIME now;
    GetLocalTime(&now);
    snprintf(date, sizeof date, "%04u%02u%02u", now.wYear, now.wMonth, now.wDay);
    // Quoted, so that a Windows drive path with blanks would still be one word. A person
    // who starts the uninstaller from the app list is asked first; a script gets the
    // silent form.
    snprintf(command, sizeof command, "\"%s%s\"", directory, UNINSTALLER_FILE);
    snprintf(quiet, sizeof quiet, "%s /uninstall=%s", command, nickname);
    LONG results[] = {
        set_text(key, "DisplayName", name),
        set_text(key, "DisplayVersion", version),
        set_text(key, "Publisher", SETUP_PUBLISHER),
        set_text(key, "InstallDate", date),
        set_text(key, "DisplayIcon", icon),
        set_text(key, "InstallLocation", directory),
        set_text(key, "UninstallString", command),
        set_text(key, "QuietUninstallString", quiet),
        set_number(key, "NoModify", 1),
        set_number(key, "NoRepair", 1),
        set_number(key, "EstimatedSize", installed_kib(directory)),
    };
    for (LONG result : results) {
        if (result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

// The file's volume and index, which tell whether two paths name one file.
bool file_identity(const char *path, BY_HANDLE_FILE_INFORMATION *info)
{
    HANDLE file = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    bool ok = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return ok;
}

}  // namespace

bool same_file(const char *a, const char *b)
{
    BY_HANDLE_FILE_INFORMATION x, y;
    return file_identity(a, &x) && file_identity(b, &y) &&
           x.dwVolumeSerialNumber == y.dwVolumeSerialNumber &&
           x.nFileIndexHigh == y.nFileIndexHigh && x.nFileIndexLow == y.nFileIndexLow;
}

int write_uninstaller(const char *directory, const uint8_t *stub, uint32_t length)
{
    char path[PATH_BUFFER];
    snprintf(path, sizeof path, "%s%s", directory, UNINSTALLER_FILE);
    // Written beside its final name and moved over the old uninstaller when complete,
    // so that a failed write leaves the old one whole.
    if (write_whole_file(path, stub, length, PLACE_REPLACING) != FILE_DONE) {
        log_printf("error: install : cannot write %s\n", path);
        return -1;
    }
    log_printf("info: install : wrote %s\n", path);
    return 0;
}

int register_app_entry(const char *directory, const char *nickname)
{
    char name[APP_KEY_BUFFER];
    app_entry_key(nickname, name);
    // A fresh key, so that no value of an earlier entry stays.
    RegDeleteKeyA(HKEY_CURRENT_USER, name);
    HKEY key;
    LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, name, 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &key, nullptr);
    if (result == ERROR_SUCCESS) {
        result = set_entry_values(key, directory, nickname);
        RegCloseKey(key);
    }
    if (result != ERROR_SUCCESS) {
        log_printf("error: applist : cannot register HKCU\\%s (error %ld)\n", name, result);
        return -1;
    }
    log_printf("info: applist : registered HKCU\\%s\n", name);
    return 0;
}

bool app_entry_exists(const char *nickname)
{
    char name[APP_KEY_BUFFER];
    app_entry_key(nickname, name);
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, name, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

int remove_app_entry(const char *nickname)
{
    char name[APP_KEY_BUFFER];
    app_entry_key(nickname, name);
    LONG result = RegDeleteKeyA(HKEY_CURRENT_USER, name);
    if (result == ERROR_SUCCESS) {
        log_printf("info: applist : removed HKCU\\%s\n", name);
        return 0;
    }
    if (result == ERROR_FILE_NOT_FOUND)
        return 0;
    log_printf("error: applist : cannot remove HKCU\\%s (error %ld)\n", name, result);
    return -1;
}

void register_installation(const char *directory, const char *nickname, const uint8_t *stub,
                           uint32_t stub_length)
{
    if (write_uninstaller(directory, stub, stub_length) == 0)
        register_app_entry(directory, nickname);
}
