// Shell folders and shortcuts: where the desktop and the start menu's programs live,
// and shell link files pointing to a program (their paths in pathname.h).
#pragma once

#include "pathname.h"

enum {
    SHELL_PATH_MAX = 260,          // bytes of a path, terminator included
    SHELL_FOLDER_BUFFER = 261,     // room read_shell_folder needs
};

// Copies the path stored under the Shell Folders value `name` into buffer (at least
// SHELL_FOLDER_BUFFER bytes). Names beginning with "common " (any case) are the
// all-users folders. Returns 0, or -1 when the key or the value cannot be read.
int read_shell_folder(const char *name, char *buffer);

// Writes the shell link file link_path pointing to target_path (made absolute against
// the current directory, upper case, backslashes), with the target's folder as its
// working directory. An existing file is overwritten. Returns 0, or -1 after logging
// the step that failed.
int create_shortcut(const char *link_path, const char *target_path);
