// The installation folder as only its user can change it. The root of the Windows
// drive lets every signed-in user create folders and change what is made below them:
// a folder made there with the rights it would inherit lets another user replace
// chat.exe, and a folder (or a junction) that another user made first would lead the
// installation into their hands. So a new folder gets an access list of its own, and
// an existing one is used only when it is no link and belongs to the user or to the
// system's own accounts.
#pragma once

enum {
    FOLDER_READY = 0,     // there and fit to use
    FOLDER_MADE = 1,      // made now with its own access list (an installation that
                          // fails may remove it again)
    FOLDER_REFUSED = -1,  // there, but a link (a junction or a symbolic link), or owned
                          // by another user: nothing may be written in it or removed
};

// Makes directory with the protected access list of private_folder_descriptor, or
// checks the one that is there (folder_trusted). A folder that cannot be made at all
// (no rights at the root, say) counts as ready: writing its files fails next, as any
// other unwritable place does. FOLDER_MADE, FOLDER_READY or FOLDER_REFUSED, logged.
int prepare_private_folder(const char *directory);

// Whether the existing directory may be used: not a link, and owned by the current
// user, SYSTEM or the Administrators group (a volume that keeps no owners passes).
// Logs why not.
bool folder_trusted(const char *directory);

// The descriptor a new folder gets: a protected access list (nothing inherited from
// above) giving full control to the current user, SYSTEM and Administrators, passed on
// to every file and folder inside. Free it with LocalFree; null when it cannot be
// made (the folder is then not made either).
void *private_folder_descriptor(void);
