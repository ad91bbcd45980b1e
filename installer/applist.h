// The installation's entry in Windows' list of installed apps, and the uninstaller that
// the entry starts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "layout.h"

// Writes the uninstaller into directory, replacing an older one: the stub form of the
// running program (length bytes at stub, open_own_program), which carries no client.
// Returns 0, or -1 after logging the failure.
int write_uninstaller(const char *directory, const uint8_t *stub, uint32_t length);

// Registers the installation in directory for the current user: its name, version, icon,
// place, size and the command lines that remove it. An existing entry is replaced.
// Returns 0, or -1 after logging the failure.
int register_app_entry(const char *directory, const char *nickname);

// Whether nickname has an entry.
bool app_entry_exists(const char *nickname);

// Removes nickname's entry. Returns 0 when it is gone (or was never there), else -1.
int remove_app_entry(const char *nickname);

// After a successful installation: the uninstaller (from the stub form), then the entry
// that starts it. A failure (a full disk, a registry that refuses) is logged and does
// not undo the installation.
void register_installation(const char *directory, const char *nickname, const uint8_t *stub,
                           uint32_t stub_length);

// Whether the two paths name the same existing file (links and short names included).
bool same_file(const char *a, const char *b);
