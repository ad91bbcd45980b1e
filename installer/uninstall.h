// Removing an installation: the client's files, its shortcuts, its entry in the list of
// installed apps and the uninstaller, keeping what holds the user's own data.
#pragma once

#include "run_end.h"

// The name that an uninstaller which ran from its installation directory has in the
// temporary folder once it has moved itself there: this prefix, a number and ".exe".
#define MOVED_UNINSTALLER_PREFIX "chat-uninstall-"

// Deletes the uninstallers that earlier runs moved into the temporary folder and that
// no longer run: files of that name that are setup programs (by their content).
void remove_moved_uninstallers(void);

// Removes the installation for an accepted nickname at the root of the Windows
// directory's drive. Returns how the run ends: UNINSTALL_REMOVED or another UNINSTALL_ end
// (run_end.h).
run_end uninstall_client(const char *nickname);

// The same for a given Windows directory, of which only the drive is used.
run_end uninstall_client_for(const char *windows_dir, const char *nickname);
