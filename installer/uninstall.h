// Removing an installation: the client's files, its shortcuts, its entry in the list of
// installed apps and the uninstaller, keeping what holds the user's own data.
#pragma once

// What an uninstallation ends with, which is also the program's exit status.
enum {
    UNINSTALL_REMOVED = 0,
    UNINSTALL_NOTHING_INSTALLED = 20,  // no directory, shortcut or entry for the nickname
    UNINSTALL_IN_USE = 21,             // chat.exe cannot be removed, even after asking
                                       // running clients to close; nothing was removed
    UNINSTALL_CANNOT_REMOVE = 22,      // another file, a shortcut or the entry stays
                                       // (a link among them is never removed)
    UNINSTALL_BUSY = 23,               // another run for the nickname did not end within
                                       // a minute; nothing was removed
    UNINSTALL_FOLDER_REFUSED = 24,     // chat.<nickname> is a link or another user's;
                                       // nothing was removed
};

// The name that an uninstaller which ran from its installation directory has in the
// temporary folder once it has moved itself there: this prefix, a number and ".exe".
#define MOVED_UNINSTALLER_PREFIX "chat-uninstall-"

// Deletes the uninstallers that earlier runs moved into the temporary folder and that
// no longer run: files of that name that are setup programs (by their content).
void remove_moved_uninstallers(void);

// Removes the installation for an accepted nickname at the root of the Windows
// directory's drive. Returns an UNINSTALL_ value.
int uninstall_client(const char *nickname);

// The same for a given Windows directory, of which only the drive is used.
int uninstall_client_for(const char *windows_dir, const char *nickname);
