// The installation steps, and closing running clients that hold chat.exe open.
#include "install.h"

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <windows.h>

#include "applist.h"
#include "atomic_file.h"
#include "log.h"
#include "main_window.h"
#include "own_image.h"
#include "private_folder.h"
#include "shell.h"
#include "unpack_client.h"

namespace {

enum {
    FOLDER_BUFFER = 512,
    RETRY_SECONDS = 3,
};

// The client's partial file and chat.exe's path, for one try of client_file_ready.
struct client_file {
    partial_file *file;
    const char *path;
};

// Writes a starter file unless it exists. It takes its name only once complete and
// only where no file has appeared meanwhile, so a failed write leaves no file that
// would keep the next run from writing it. The installation goes on either way, and
// only the log tells what happened. Whether this run wrote the file.
bool write_if_absent(const char *path, const void *data, unsigned length)
{
    if (_access(path, 0) >= 0) {
        log_printf("info: install : kept %s\n", path);
        return false;
    }
    int written = write_whole_file(path, data, length, PLACE_IF_ABSENT);
    log_printf(written == FILE_DONE ? "info: install : wrote %s\n"
                                    : "error: install : cannot write %s\n",
               path);
    return written == FILE_DONE;
}

// Deletes a file that this run wrote (a link there now is left alone).
void take_back(bool written, const char *path)
{
    if (written && !is_link(path))
        DeleteFileA(path);
}

void put_le32(uint8_t *out, int32_t value)
{
    for (int i = 0; i < 4; i++)
        out[i] = (uint8_t)((uint32_t)value >> (8 * i));
}

// Whether chat.exe is free to be replaced, and its partial file could be created.
bool client_file_ready(void *user)
{
    client_file *c = (client_file *)user;
    return file_replaceable(c->path) && partial_create(c->file, c->path) == FILE_DONE;
}

// Starts the client's partial file. When a running client holds chat.exe (or the file
// cannot be created), asks the clients to close, waits and tries once more. False when
// the second try fails too.
bool start_client_file(partial_file *f, const char *path)
{
    client_file c = {f, path};
    return retry_after_closing_clients(client_file_ready, &c, nullptr);
}

// Moves the complete client over chat.exe in one step: until then chat.exe is the
// client that was there. Only a client started since the check can hold it now.
// OUTCOME_SUCCESS when it is in place, else the run's end.
run_end place_client(partial_file *f)
{
    int placed = partial_place(f, PLACE_REPLACING);
    if (placed == FILE_HELD)
        partial_discard(f);
    if (placed == FILE_DONE)
        return OUTCOME_SUCCESS;
    return placed == FILE_HELD ? OUTCOME_CANNOT_CREATE : OUTCOME_CANNOT_WRITE;
}

// Makes the shortcut "CHAT  <nickname>.lnk" in a shell folder. Returns 1 when the
// folder is unknown, else create_shortcut's result.
int make_shortcut(const char *folder_name, const char *nickname, const char *target)
{
    char link[FOLDER_BUFFER];
    if (shortcut_file(folder_name, nickname, link, sizeof link) != 0)
        return 1;
    int result = create_shortcut(link, target);
    log_printf("info: install : %s %s\n", result == 0 ? "made shortcut" : "cannot make shortcut",
               link);
    return result;
}

// The installation itself, from the program's file: the client unpacked from its image
// straight into chat.exe's partial file, and the uninstaller from its stub form.
run_end install_from(const char *windows_dir, const char *nickname, int32_t language,
                     OwnProgram *program)
{
    char directory[DIRECTORY_BUFFER];
    installation_directory(windows_dir, nickname, directory);
    int folder = prepare_private_folder(directory);
    if (folder == FOLDER_REFUSED)
        return OUTCOME_FOLDER_REFUSED;

    char ini[DIRECTORY_BUFFER + 16], first[DIRECTORY_BUFFER + 16], client[DIRECTORY_BUFFER + 16];
    snprintf(ini, sizeof ini, "%s%s", directory, CHAT_INI_FILE);
    snprintf(first, sizeof first, "%s%s", directory, FIRST_RUN_FILE);
    snprintf(client, sizeof client, "%s%s", directory, CHAT_EXE_FILE);
    // What an interrupted run was writing is of no use: its complete files are in place.
    const char *files[] = {ini, first, client};
    for (const char *path : files)
        remove_leftover(path);

    bool wrote_ini = write_if_absent(ini, starter_chat_ini, STARTER_CHAT_INI_LENGTH);
    uint8_t first_run[12];
    put_le32(first_run, 1);
    put_le32(first_run + 4, 4);
    put_le32(first_run + 8, language);
    bool wrote_first = write_if_absent(first, first_run, sizeof first_run);

    bool replacing = _access(client, 0) >= 0;
    partial_file file;
    if (!start_client_file(&file, client)) {
        log_printf("error: install : cannot replace %s\n", client);
        return OUTCOME_CANNOT_CREATE;
    }
    // The image is checked as it is unpacked, so damage may show only after a part of
    // the client is written: then the run takes back what it made before (the starter
    // files it wrote, the folder if it made it and nothing else is in it), and a damaged
    // program leaves the disk as it found it, but for what earlier runs left unfinished.
    // Any failure has discarded the partial file, and chat.exe is what it was.
    int unpacked = unpack_client(program->client, program->file, &file);
    if (unpacked == UNPACK_DAMAGED) {
        take_back(wrote_ini, ini);
        take_back(wrote_first, first);
        if (folder == FOLDER_MADE)
            RemoveDirectoryA(directory);
    }
    run_end placed = unpacked == UNPACK_DONE ? place_client(&file) : OUTCOME_CANNOT_WRITE;
    if (placed != OUTCOME_SUCCESS) {
        log_printf("error: install : cannot write %s (status %u)\n", client, exit_status(placed));
        return placed;
    }
    log_printf("info: install : %s %s\n", replacing ? "replaced" : "wrote", client);

    int desktop = make_shortcut(DESKTOP_FOLDER, nickname, client);
    if (desktop == 1)
        return OUTCOME_NO_DESKTOP;
    if (desktop != 0)
        return OUTCOME_DESKTOP_SHORTCUT;
    make_shortcut(PROGRAMS_FOLDER, nickname, client);
    // The uninstaller and the entry in the list of installed apps are best-effort: the
    // files and shortcuts are what the user asked for.
    register_installation(directory, nickname, program->stub, program->stub_length);
    return OUTCOME_SUCCESS;
}

}  // namespace

// The starter configuration: an empty line, "# chat.ini", an empty line, "[icons]",
// an empty line, "[settings]", an empty line.
const char starter_chat_ini[STARTER_CHAT_INI_LENGTH + 1] =
    "\r\n# chat.ini\r\n\r\n[icons]\r\n\r\n[settings]\r\n\r\n";

void windows_drive(char drive[3])
{
    char buffer[DIRECTORY_BUFFER];
    char *windows = windows_directory(buffer, sizeof buffer);
    // Without an answer from the system, the usual drive.
    snprintf(drive, 3, "%.2s", windows ? windows : "C:");
    if (windows != buffer)
        free(windows);
}

char *windows_directory(char *buffer, UINT capacity)
{
    // The answer is the length without the terminator when the directory fitted, and
    // the room it needs, terminator included, when it did not.
    UINT n = GetWindowsDirectoryA(buffer, capacity);
    if (n == 0)
        return nullptr;
    if (n < capacity)
        return buffer;
    char *fitting = (char *)malloc(n);
    if (!fitting)
        return nullptr;
    UINT m = GetWindowsDirectoryA(fitting, n);
    if (m == 0 || m >= n) {
        free(fitting);
        return nullptr;
    }
    return fitting;
}

run_end install_client(const char *nickname, int32_t language)
{
    char drive[3];
    windows_drive(drive);
    return install_client_for(drive, nickname, language);
}

run_end install_client_for(const char *windows_dir, const char *nickname, int32_t language)
{
    // The program's own file first, its headers, stub and record: the client and the
    // uninstaller come from the same file, and a file that cannot give both is damaged.
    // Nothing is on disk yet.
    OwnProgram program;
    int found = open_own_program(&program);
    if (found != CARRIER_OK) {
        log_printf("error: install : cannot install from this program (result %d)\n", found);
        return OUTCOME_CANNOT_WRITE;
    }
    run_end outcome = install_from(windows_dir, nickname, language, &program);
    close_own_program(&program);
    return outcome;
}

namespace {

// Whether the process that owns window runs the program file image (the same file,
// whatever the spelling of its path). A process that cannot be asked is not it.
bool window_runs(HWND window, const char *image)
{
    DWORD process_id = 0;
    GetWindowThreadProcessId(window, &process_id);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
    if (!process)
        return false;
    char path[MAX_PATH];
    DWORD n = sizeof path;
    bool named = QueryFullProcessImageNameA(process, 0, path, &n) != 0;
    CloseHandle(process);
    return named && same_file(path, image);
}

}  // namespace

BOOL CALLBACK close_client_enum_proc(HWND window, LPARAM only_image)
{
    if (window == main_window)
        return TRUE;
    char text[260];
    if (GetClassNameA(window, text, sizeof text) == 0 || _stricmp(text, "C") != 0)
        return TRUE;
    if (GetWindowTextA(window, text, sizeof text) == 0 || !strstr(text, "CHAT "))
        return TRUE;
    if (only_image && !window_runs(window, (const char *)only_image))
        return TRUE;
    log_printf("found CHAT window : close it\n");
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
}

bool retry_after_closing_clients(bool (*attempt)(void *user), void *user, const char *only_image)
{
    if (attempt(user))
        return true;
    close_clients_of(only_image);
    sleep_seconds(RETRY_SECONDS);
    return attempt(user);
}

void close_running_client(void)
{
    close_clients_of(nullptr);
}

void close_clients_of(const char *image)
{
    EnumWindows(close_client_enum_proc, (LPARAM)image);
}
