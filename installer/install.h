// The installation: the client's directory and starter files, the client executable
// unpacked from the carried image, and its two shortcuts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <windef.h>

#include "layout.h"
#include "run_end.h"

enum {
    STARTER_CHAT_INI_LENGTH = 41,
};

// The starter configuration that an installation writes where chat.ini is absent (no
// terminating zero is part of it).
extern const char starter_chat_ini[STARTER_CHAT_INI_LENGTH + 1];

// Installs the client for an accepted nickname (1 to 8 letters, digits, "-" or "_")
// and the language index chosen at start-up, at the root of the Windows directory's
// drive. Returns how the run ends: OUTCOME_SUCCESS or another OUTCOME_ end
// (run_end.h). The program's headers, stub and client record are
// read and checked before anything is made; the client is unpacked from the image in the
// program's file straight into its partial file, in pieces, and checked as it goes
// (unpack_client.h). A damaged image found on the way takes back what the run made (the
// partial file, the starter files it wrote, the folder if it made it), so that a damaged
// program changes nothing on disk, and an installed client stays. A new folder gets an
// access list of its own; an existing one that is a link or another user's is not used
// (private_folder.h). Every file is written under its partial name and moved into place
// when complete (atomic_file.h); partial files that an interrupted run left in the
// directory are removed first.
run_end install_client(const char *nickname, int32_t language);

// The same installation for a given Windows directory, of which only the drive (its
// first two characters) is used: "D:\WINDOWS" installs into D:\chat.<nickname>.
run_end install_client_for(const char *windows_dir, const char *nickname, int32_t language);

// The Windows directory's drive, its first two characters and a zero ("C:" when the
// system gives no Windows directory).
void windows_drive(char drive[3]);

// The Windows directory. It is fetched into buffer (capacity bytes); when it is longer,
// it is fetched again into a heap block that fits, which is returned and which the
// caller frees. Returns buffer when it fitted, null when the system gives none.
char *windows_directory(char *buffer, UINT capacity);

// Posts a close request to every top-level window of class "C" (any case) whose title
// holds "CHAT ", except the program's own window.
void close_running_client(void);
// The same, only to those windows whose process runs the program file image; every
// such window when image is null. The uninstallation closes only its own clients.
void close_clients_of(const char *image);
// only_image: null, or the path of the program file whose windows alone are asked.
BOOL CALLBACK close_client_enum_proc(HWND window, LPARAM only_image);

// Runs attempt(user); when it fails (a running client holds chat.exe), asks the clients
// (those running only_image, when it is not null) to close, waits 3 seconds and runs it
// once more. Returns the last attempt's answer. The installation and the uninstallation
// give a running client the same chance.
bool retry_after_closing_clients(bool (*attempt)(void *user), void *user,
                                 const char *only_image);
