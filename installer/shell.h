// Shell folders and shortcuts: where the desktop and the start menu's programs live,
// shell link files pointing to a program, and clean absolute paths for their targets.
#pragma once

#include <stddef.h>

enum {
    SHELL_PATH_MAX = 260,          // bytes of a path, terminator included
    SHELL_FOLDER_BUFFER = 261,     // room read_shell_folder needs
};

// Copies the path stored under the Shell Folders value `name` into buffer (at least
// SHELL_FOLDER_BUFFER bytes). Names beginning with "common " (any case) are the
// all-users folders. Returns 0, or -1 when the key or the value cannot be read.
int read_shell_folder(const char *name, char *buffer);

// Whether path names a place by itself: a drive letter, a colon and a slash or
// backslash ("C:\Users"), or a network path ("\\server\share"). Empty, relative and
// drive-relative paths ("Desktop", "C:", "C:Desktop", "\Desktop") depend on the current
// folder or drive.
bool is_absolute_path(const char *path);

// Writes the shell link file link_path pointing to target_path (made absolute against
// the current directory, upper case, backslashes), with the target's folder as its
// working directory. An existing file is overwritten. Returns 0, or -1 after logging
// the step that failed.
int create_shortcut(const char *link_path, const char *target_path);

// Makes path absolute against the base directory and normalises it: slashes for
// backslashes, single slashes, "." and ".." (and "...", two levels) components
// resolved. Returns 0 with the result in output, or -1 when it does not fit in size
// bytes.
int expand_pathname(const char *base, const char *path, char *output, size_t size);
