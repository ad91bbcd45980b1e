// The uninstaller's question and its report, in the system's own boxes.
#include "uninstall_box.h"

#include <stdio.h>
#include <string.h>

#include <windows.h>

#include "install.h"
#include "log.h"
#include "nickname.h"
#include "run_lock.h"
#include "uninstall.h"

namespace {

enum { BOX_TEXT = 512 };

const wchar_t box_title[] = L"Quelmora Chat";

// Shows own sentence n (code page 850, one "%s" for the nickname) in a system box of
// the given kind; returns the button chosen.
int own_box(int32_t n, const char *nickname, UINT kind)
{
    char text[BOX_TEXT];
    snprintf(text, sizeof text, own_sentence_text(n), nickname);
    wchar_t wide[BOX_TEXT];
    if (MultiByteToWideChar(850, 0, text, -1, wide, BOX_TEXT) == 0)
        wide[0] = 0;
    return MessageBoxW(nullptr, wide, box_title, kind | MB_SETFOREGROUND);
}

}  // namespace

bool runs_from_installation(char nickname[OWN_NICKNAME_BUFFER])
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return false;
    char *file = strrchr(path, '\\');
    if (!file)
        return false;
    *file = 0;
    const char *folder = strrchr(path, '\\');
    const size_t prefix = sizeof FOLDER_PREFIX - 1;
    if (!folder || _strnicmp(folder + 1, FOLDER_PREFIX, prefix) != 0)
        return false;
    const char *name = folder + 1 + prefix;
    if (nickname_refusal(name) != NICKNAME_ACCEPTED)
        return false;
    char drive[3], directory[DIRECTORY_BUFFER];
    windows_drive(drive);
    installation_directory(drive, name, directory);
    if (_stricmp(directory, path) != 0)
        return false;
    snprintf(nickname, OWN_NICKNAME_BUFFER, "%s", name);
    return true;
}

run_end uninstall_one_run(const char *nickname)
{
    if (!take_run_lock(nickname, RUN_LOCK_WAIT_MS))
        return UNINSTALL_BUSY;
    return uninstall_client(nickname);
}

run_end uninstall_asking(const char *nickname)
{
    if (own_box(OWN_ASK_REMOVE, nickname, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1) != IDOK) {
        log_printf("info: uninstall : kept the installation for %s\n", nickname);
        return UNINSTALL_KEPT;
    }
    run_end end = uninstall_one_run(nickname);
    own_box(run_ends[end].own, nickname,
            end == UNINSTALL_REMOVED ? MB_OK | MB_ICONINFORMATION : MB_OK | MB_ICONWARNING);
    return end;
}
