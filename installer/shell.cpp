// Shell folders from the registry, shell links through COM, and path expansion.
#include "shell.h"

#include <ctype.h>
#include <direct.h>
#include <malloc.h>
#include <shlobj.h>
#include <string.h>
#include <windows.h>

#include "log.h"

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

// ---- Path expansion ----

namespace {

// A path split into its drive part (a drive letter and colon, or the server prefix of
// a network path) and the rest.
struct SplitPath {
    const char *drive;
    size_t drive_length;
    const char *rest;
};

SplitPath split_path(const char *s)
{
    if (s[0] != 0 && s[1] == ':')
        return SplitPath{s, 2, s + 2};
    if (s[0] == '\\' && s[1] == '\\') {
        const char *end = strchr(s + 2, '\\');
        size_t n = end ? (size_t)(end - s) : strlen(s);
        return SplitPath{s, n, s + n};
    }
    return SplitPath{s, 0, s};
}

bool starts_with_slash(const char *s) { return s[0] == '/' || s[0] == '\\'; }

bool all_dots(const char *s, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (s[i] != '.')
            return false;
    return true;
}

// Normalises rest in place: slashes, single slashes, dot components resolved. starts
// has room for one entry per component.
void normalise(char *rest, size_t *starts)
{
    size_t n = 0;
    for (size_t i = 0; rest[i]; i++) {
        char c = rest[i] == '\\' ? '/' : rest[i];
        if (c == '/' && n > 0 && rest[n - 1] == '/')
            continue;
        rest[n++] = c;
    }
    rest[n] = 0;

    // Kept components are compacted at the front; starts[] remembers where each
    // begins, so that a run of k dots can drop the k - 1 before it.
    size_t walk = rest[0] == '/' ? 1 : 0;
    size_t kept = 0;
    size_t out = walk;
    size_t in = walk;
    while (rest[in]) {
        size_t end = in;
        while (rest[end] && rest[end] != '/')
            end++;
        size_t len = end - in;
        bool last = rest[end] == 0;
        if (!all_dots(rest + in, len)) {
            starts[kept++] = out;
            memmove(rest + out, rest + in, len);
            out += len;
            if (!last)
                rest[out++] = '/';
        } else {
            size_t drop = len - 1 < kept ? len - 1 : kept;
            kept -= drop;
            out = drop > 0 ? starts[kept] : out;
            if (last) {
                starts[kept++] = out;
                rest[out++] = '.';
            }
        }
        in = last ? end : end + 1;
    }
    rest[out] = 0;
}

}  // namespace

bool is_absolute_path(const char *path)
{
    char c = (char)(path[0] | 0x20);
    if (c >= 'a' && c <= 'z' && path[1] == ':' && starts_with_slash(path + 2))
        return true;
    return starts_with_slash(path) && starts_with_slash(path + 1) && path[2] != 0 &&
           !starts_with_slash(path + 2);
}

int expand_pathname(const char *base, const char *path, char *output, size_t size)
{
    SplitPath b = split_path(base), p = split_path(path);
    const char *drive = p.drive_length > 0 ? p.drive : b.drive;
    size_t drive_length = p.drive_length > 0 ? p.drive_length : b.drive_length;

    // Working copies on the stack, as long as the inputs; no path is longer than this.
    size_t room = strlen(b.rest) + strlen(p.rest) + 2;
    if (room > 65536)
        return -1;
    char *rest = (char *)_alloca(room);
    size_t *starts = (size_t *)_alloca(sizeof(size_t) * (room / 2 + 1));
    if (starts_with_slash(p.rest) || b.rest[0] == 0) {
        strcpy(rest, p.rest);
    } else {
        strcpy(rest, b.rest);
        strcat(rest, "/");
        strcat(rest, p.rest);
    }
    normalise(rest, starts);
    if (drive_length > 0 && drive[0] == '\\' && rest[0] == '/')
        rest[0] = '\\';

    size_t rest_length = strlen(rest);
    if (drive_length + rest_length + 1 > size)
        return -1;
    memcpy(output, drive, drive_length);
    memcpy(output + drive_length, rest, rest_length + 1);
    return 0;
}

// ---- Shortcuts ----

namespace {

void log_failure(const char *step)
{
    log_printf("info: create_shortcut() : %s failed\n", step);
}

// Upper case (a to z only, as the C locale has it) and backslashes.
void to_link_form(char *path)
{
    for (char *c = path; *c; c++)
        *c = *c == '/' ? '\\' : (char)toupper((unsigned char)*c);
}

// The working directory of a link: the target cut at its last backslash (not one in
// the first place), with a backslash added when none is left, so that C: becomes C:\.
void working_directory_of(const char *target, char *out)
{
    strcpy(out, target);
    char *last = strrchr(out, '\\');
    if (last && last != out)
        *last = 0;
    if (!strchr(out, '\\'))
        strcat(out, "\\");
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
