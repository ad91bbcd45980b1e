// Installer test helpers: shell links read back, installations, Shell Folders values,
// the test log.
#include "install_helpers.h"

#include <windows.h>
#include <objidl.h>
#include <shlobj.h>
#include <stdio.h>

#include "applist.h"
#include "atomic_file.h"
#include "log.h"
#include "shell.h"
#include "text_file.h"

// The link counts as loaded once the shell has parsed the file. A target or directory that cannot
// be read afterwards stays empty while loaded remains true.
LinkInfo read_link(const std::string &path)
{
    LinkInfo info;
    // COM already initialized on this thread gives S_FALSE, which is a success and needs its own
    // CoUninitialize too.
    if (FAILED(CoInitialize(nullptr)))
        return info;
    IShellLinkA *link = nullptr;
    IPersistFile *file = nullptr;
    WCHAR wide[MAX_PATH];
    char buffer[MAX_PATH];
    // The chain stops at the first failure, leaving the pointers not yet obtained null. The path
    // is converted because IPersistFile::Load takes wide characters.
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                   (void **)&link)) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, (void **)&file)) &&
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH) > 0 &&
        SUCCEEDED(file->Load(wide, STGM_READ))) {
        info.loaded = true;
        // The raw path comes back as stored, with environment variables unexpanded.
        if (SUCCEEDED(link->GetPath(buffer, MAX_PATH, nullptr, SLGP_RAWPATH)))
            info.target = buffer;
        if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH)))
            info.working_directory = buffer;
    }
    // Both interfaces must be released before CoUninitialize, which may unload the code behind
    // them.
    if (file)
        file->Release();
    if (link)
        link->Release();
    CoUninitialize();
    return info;
}

bool path_exists(const std::string &path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string install_directory(const std::string &nickname, const char *drive)
{
    return std::string(drive) + "\\chat." + nickname;
}

std::string shortcut_path(const char *folder, const std::string &nickname)
{
    char path[SHELL_FOLDER_BUFFER];
    if (read_shell_folder(folder, path) != 0)
        return std::string();
    // Two spaces follow CHAT: the nickname bob gives "CHAT  bob.lnk".
    return std::string(path) + "\\CHAT  " + nickname + ".lnk";
}

void remove_installation(const std::string &nickname, const char *drive)
{
    std::string dir = install_directory(nickname, drive);
    for (const char *file : {"\\chat.ini", "\\first", "\\chat.exe", UNINSTALLER_FILE}) {
        DeleteFileA((dir + file).c_str());
        DeleteFileA((dir + file + PARTIAL_SUFFIX).c_str());
    }
    // Works only on an empty directory, so the files go first, and a file not listed above keeps
    // the directory in place.
    RemoveDirectoryA(dir.c_str());
    // For a plain file that a test put where the directory belongs; on a directory this call fails
    // without effect.
    DeleteFileA(dir.c_str());
    DeleteFileA(shortcut_path("desktop", nickname).c_str());
    DeleteFileA(shortcut_path("programs", nickname).c_str());
    char key[APP_KEY_BUFFER];
    app_entry_key(nickname.c_str(), key);
    RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

static const char shell_folders[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

SavedShellFolder save_shell_folder(const char *name)
{
    SavedShellFolder saved;
    saved.name = name;
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shell_folders, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return saved;
    char value[1024];
    // One byte is held back for the terminator added below, since registry strings may be stored
    // without one.
    DWORD length = sizeof value - 1;
    if (RegQueryValueExA(key, name, nullptr, nullptr, (BYTE *)value, &length) == ERROR_SUCCESS) {
        value[length] = 0;
        saved.existed = true;
        saved.value = value;
    }
    RegCloseKey(key);
    return saved;
}

void restore_shell_folder(const SavedShellFolder &saved)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shell_folders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    // A value that did not exist is deleted again, so this also undoes a set_shell_folder on an
    // absent name.
    if (saved.existed)
        RegSetValueExA(key, saved.name.c_str(), 0, REG_SZ, (const BYTE *)saved.value.c_str(),
                       (DWORD)saved.value.size() + 1);
    else
        RegDeleteValueA(key, saved.name.c_str());
    RegCloseKey(key);
}

bool set_shell_folder(const char *name, const char *value)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shell_folders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // The size counts the terminating null, as REG_SZ data should: "C:" is written as 3 bytes.
    bool ok = RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)value,
                             (DWORD)strlen(value) + 1) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

bool delete_shell_folder(const char *name)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, shell_folders, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return false;
    bool ok = RegDeleteValueA(key, name) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// In the prefix's temporary folder: process ids are unique within one Wine prefix only,
// and tests of these programs run in several prefixes at once, from one build folder.
static std::string log_name()
{
    char dir[MAX_PATH];
    GetTempPathA(sizeof dir, dir);
    return std::string(dir) + "install_test." + std::to_string(GetCurrentProcessId()) + ".log";
}

void open_test_log()
{
    // Process ids are reused, so a file of this name may remain from an earlier run.
    remove(log_name().c_str());
    log_open(log_name().c_str(), (log_name() + ".old").c_str(), 1 << 20, 0, 0, 0);
}

// Call it before close_test_log, which deletes the file; afterwards the result is "<missing>".
std::string log_text() { return read_text(log_name()); }

void close_test_log()
{
    // Closed before the removal, because Windows normally refuses to delete a file that is still
    // open.
    log_close();
    remove(log_name().c_str());
}
