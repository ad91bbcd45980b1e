// Files written beside their final name and moved into place only when complete, so
// that whatever stops the program, the final name holds what it held before or the
// whole new file, never a part of it.
//
// The file being written is the "partial file": the final name with PARTIAL_SUFFIX
// appended, in the same folder, so that the move is a rename within one volume and a
// run can find, by name alone, what an interrupted earlier run left behind (and
// nothing else).
#pragma once

#include <stddef.h>

#define PARTIAL_SUFFIX ".part"

// Results. The partial file is gone after every failure except FILE_HELD, which leaves
// it in place for another try of partial_place.
enum {
    FILE_DONE = 0,
    FILE_CANNOT_CREATE = -1,  // the partial file cannot be created (no folder, a bad name)
    FILE_CANNOT_WRITE = -2,   // writing, flushing or closing it failed (a full disk)
    FILE_EXISTS = -3,         // PLACE_IF_ABSENT, and the final name exists
    FILE_HELD = -4,           // PLACE_REPLACING, and the file in place cannot be replaced
};

// How a complete partial file takes the final name.
enum place_mode {
    PLACE_REPLACING,  // in one step over what is there (a running program refuses it)
    PLACE_IF_ABSENT,  // only where no file of that name exists; what exists is kept
};

enum { PARTIAL_PATH_MAX = 260 };  // bytes of either path, terminator included

// A file being written. handle is the Windows file handle while it is open (null
// otherwise); the caller owns the record and calls partial_place or partial_discard.
struct partial_file {
    void *handle;
    char final_path[PARTIAL_PATH_MAX];
    char path[PARTIAL_PATH_MAX];
};

// Creates the partial file of final_path, empty (a leftover of that name is
// overwritten). FILE_DONE or FILE_CANNOT_CREATE.
int partial_create(partial_file *f, const char *final_path);
// Appends length bytes. FILE_DONE, or FILE_CANNOT_WRITE after discarding the file.
int partial_write(partial_file *f, const void *data, size_t length);
// Flushes the file to the disk, closes it and moves it to its final name. FILE_DONE,
// or a failure: FILE_CANNOT_WRITE, FILE_EXISTS (the partial file is discarded) or
// FILE_HELD (it is closed and kept; calling partial_place again retries the move).
int partial_place(partial_file *f, place_mode mode);
// Closes the partial file if it is open and deletes it.
void partial_discard(partial_file *f);

// The whole file in one call: created, written, placed. On any failure no partial file
// stays behind.
int write_whole_file(const char *final_path, const void *data, size_t length, place_mode mode);

// Whether PLACE_REPLACING could replace final_path now: true when no file has that
// name, or when it can be opened for writing and deleting. A running program, a file
// that another process holds without sharing it, and a read-only file answer false.
// Nothing is changed.
bool file_replaceable(const char *final_path);

// Deletes the partial file that an interrupted run may have left for final_path; a
// missing one is the normal case, and a link is left alone.
void remove_leftover(const char *final_path);

// Whether path is a link: a reparse point (a symbolic link or a junction). Nothing is
// ever written through a link or deleted as one, since on some systems deleting a link
// deletes what it leads to: partial_create refuses a partial name that is a link.
bool is_link(const char *path);
