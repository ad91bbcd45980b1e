// Shell folders from the registry and shell links through COM.
#include "shell.h"

#include <direct.h>
#include <shlobj.h>
#include <string.h>
#include <windows.h>

#include "log.h"
#include "pathname.h"

static const char shell_folders_key[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The identifiers of the shell link object and the two interfaces used on it.
static const CLSID clsid_shell_link = {
    0x00021401, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID iid_shell_link_a = {
    0x000214ee, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
static const IID iid_persist_file = {
    0x0000010b, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

int read_shell_folder(const char *name, char *buffer)
{
    HKEY root = _strnicmp(name, "common ", 7) == 0 ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key;
    if (RegOpenKeyExA(root, shell_folders_key, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return -1;
    DWORD length = SHELL_PATH_MAX;
    if (RegQueryValueExA(key, name, nullptr, nullptr, (BYTE *)buffer, &length) != ERROR_SUCCESS) {
        RegCloseKey(key);
        return -1;
    }
    buffer[length] = 0;
    RegCloseKey(key);
    return 0;
}

// ---- Shortcuts ----

namespace {

void log_failure(const char *step)
{
    log_printf("info: create_shortcut() : %s failed\n", step);
}

// Steps from the link object on; the caller has COM initialised.
int save_link(const char *link_path, const char *full_path, const char *working_directory)
{
    IShellLinkA *link = nullptr;
    if (FAILED(CoCreateInstance(clsid_shell_link, nullptr, CLSCTX_INPROC_SERVER,
                                iid_shell_link_a, (void **)&link))) {
        log_failure("CoCreateInstance()");
        return -1;
    }
    IPersistFile *file = nullptr;
    if (FAILED(link->QueryInterface(iid_persist_file, (void **)&file))) {
        log_failure("QueryInterface()");
        link->Release();
        return -1;
    }
    // S_FALSE is a success: SetPath answers it for a target that does not exist yet.
    int result = -1;
    WCHAR wide_link[SHELL_PATH_MAX];
    HRESULT saved;
    if (FAILED(link->SetPath(full_path))) {
        log_failure("SetPath()");
    } else if (FAILED(link->SetDescription(""))) {
        log_failure("SetDescription()");
    } else if (MultiByteToWideChar(CP_ACP, 0, link_path, -1, wide_link, SHELL_PATH_MAX) == 0) {
        // A link path of more than 259 characters does not fit.
        log_failure("MultiByteToWideChar()");
    } else if (FAILED(link->SetWorkingDirectory(working_directory))) {
        log_failure("SetWorkingDirectory()");
    } else if (FAILED(saved = file->Save(wide_link, TRUE))) {
        log_printf("info: create_shortcut() : Save() returned error %04lX\n",
                   (unsigned long)saved);
    } else {
        result = 0;
    }
    file->Release();
    link->Release();
    return result;
}

}  // namespace

int create_shortcut(const char *link_path, const char *target_path)
{
    char current[SHELL_PATH_MAX];
    if (!_getcwd(current, SHELL_PATH_MAX)) {
        log_failure("getcwd()");
        return -1;
    }
    char full_path[SHELL_PATH_MAX];
    if (expand_pathname(current, target_path, full_path, SHELL_PATH_MAX) != 0) {
        log_failure("expand_pathname()");
        return -1;
    }
    to_link_form(full_path);
    char working_directory[SHELL_PATH_MAX + 1];
    working_directory_of(full_path, working_directory);

    HRESULT init = CoInitialize(nullptr);
    if (init != S_OK && init != S_FALSE) {
        log_failure("CoInitialize()");
        return -1;
    }
    int result = save_link(link_path, full_path, working_directory);
    CoUninitialize();
    return result;
}
