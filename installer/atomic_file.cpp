// Writing a file under a partial name beside its final one and moving it into place.
#include "atomic_file.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

namespace {

// Each WriteFile call is bounded, so a large file grows step by step and a short
// write is followed by another call that reports the error.
const DWORD WRITE_CHUNK = 1 << 20;

bool partial_name(const char *final_path, char *out)
{
    int n = snprintf(out, PARTIAL_PATH_MAX, "%s%s", final_path, PARTIAL_SUFFIX);
    return n > 0 && n < PARTIAL_PATH_MAX;
}

bool close_handle(partial_file *f)
{
    if (!f->handle)
        return true;
    bool closed = CloseHandle((HANDLE)f->handle) != 0;
    f->handle = nullptr;
    return closed;
}

}  // namespace

int partial_create(partial_file *f, const char *final_path)
{
    f->handle = nullptr;
    f->path[0] = 0;
    if (snprintf(f->final_path, sizeof f->final_path, "%s", final_path) >= PARTIAL_PATH_MAX ||
        !partial_name(final_path, f->path))
        return FILE_CANNOT_CREATE;
    // A link there would be followed, and its target overwritten.
    if (is_link(f->path))
        return FILE_CANNOT_CREATE;
    // Not shared for writing or deleting: nothing else changes it while it is written.
    HANDLE h = CreateFileA(f->path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FILE_CANNOT_CREATE;
    f->handle = h;
    return FILE_DONE;
}

int partial_write(partial_file *f, const void *data, size_t length)
{
    const char *p = (const char *)data;
    while (length > 0) {
        DWORD want = length < WRITE_CHUNK ? (DWORD)length : WRITE_CHUNK;
        DWORD written = 0;
        if (!f->handle || !WriteFile((HANDLE)f->handle, p, want, &written, nullptr) ||
            written == 0) {
            partial_discard(f);
            return FILE_CANNOT_WRITE;
        }
        p += written;
        length -= written;
    }
    return FILE_DONE;
}

int partial_place(partial_file *f, place_mode mode)
{
    // The data reaches the disk before the name does: a new name must never lead to
    // a file whose blocks were not yet written.
    if (f->handle) {
        bool flushed = FlushFileBuffers((HANDLE)f->handle) != 0;
        if (!close_handle(f) || !flushed) {
            partial_discard(f);
            return FILE_CANNOT_WRITE;
        }
    }
    DWORD flags = MOVEFILE_WRITE_THROUGH | (mode == PLACE_REPLACING ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExA(f->path, f->final_path, flags))
        return FILE_DONE;
    DWORD error = GetLastError();
    if (mode == PLACE_REPLACING)
        return FILE_HELD;
    partial_discard(f);
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? FILE_EXISTS
                                                                        : FILE_CANNOT_WRITE;
}

void partial_discard(partial_file *f)
{
    close_handle(f);
    if (f->path[0])
        DeleteFileA(f->path);
}

int write_whole_file(const char *final_path, const void *data, size_t length, place_mode mode)
{
    partial_file f;
    int result = partial_create(&f, final_path);
    if (result == FILE_DONE)
        result = partial_write(&f, data, length);
    if (result == FILE_DONE)
        result = partial_place(&f, mode);
    if (result == FILE_HELD)
        partial_discard(&f);
    return result;
}

bool file_replaceable(const char *final_path)
{
    // Write and delete access, sharing everything: the open fails exactly when the
    // file's image is running, another process holds it without sharing deletion, or
    // it is read-only. Opening changes nothing; the handle is closed at once.
    HANDLE h = CreateFileA(final_path, GENERIC_WRITE | DELETE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND;
    }
    CloseHandle(h);
    return true;
}

void remove_leftover(const char *final_path)
{
    char path[PARTIAL_PATH_MAX];
    if (partial_name(final_path, path) && !is_link(path))
        DeleteFileA(path);
}

namespace {

enum { FINAL_PATH_BUFFER = 2 * MAX_PATH };

// Where the system arrives when it opens path, links followed, without the "\\?\"
// prefix; false when it cannot be opened.
bool final_path(const char *path, char (&out)[FINAL_PATH_BUFFER])
{
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = GetFinalPathNameByHandleA(h, out, sizeof out, FILE_NAME_NORMALIZED);
    CloseHandle(h);
    if (n == 0 || n >= sizeof out)
        return false;
    if (strncmp(out, "\\\\?\\", 4) == 0)
        memmove(out, out + 4, n - 3);
    return true;
}

}  // namespace

bool is_link(const char *path)
{
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return true;
    // Some systems show a link to a file only by where it leads: opened, a file that is
    // no link is its folder's final path followed by its own name. Only the last
    // component counts, so that folders reached through links above are no concern.
    const char *name = strrchr(path, '\\');
    if (!name || name == path)
        return false;
    char folder[FINAL_PATH_BUFFER], reached[FINAL_PATH_BUFFER], expected[FINAL_PATH_BUFFER];
    // The folder "C:" is the current directory of drive C: its root is meant.
    snprintf(folder, sizeof folder, "%.*s%s", (int)(name - path), path,
             name - path == 2 && path[1] == ':' ? "\\" : "");
    if (!final_path(path, reached) || !final_path(folder, expected))
        return false;
    size_t n = strlen(expected);
    snprintf(expected + n, sizeof expected - n, "%s", expected[n - 1] == '\\' ? name + 1 : name);
    return _stricmp(reached, expected) != 0;
}
