// The installation folder's access list and the checks of an existing folder.
#include "private_folder.h"

#include <stdio.h>
#include <stdlib.h>

#include <windows.h>
#include <sddl.h>

#include "atomic_file.h"
#include "log.h"

namespace {

// Room for the token's user: a SID is at most 68 bytes, with the record around it.
enum { TOKEN_USER_BUFFER = 128, SDDL_BUFFER = 256 };

// The current user's SID, inside buffer; null when the token cannot be read.
PSID current_user(uint8_t (&buffer)[TOKEN_USER_BUFFER])
{
    HANDLE token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD n = 0;
    bool got = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &n) != 0;
    CloseHandle(token);
    return got ? ((TOKEN_USER *)buffer)->User.Sid : nullptr;
}

// Whether owner is one that may own the installation: the user or the system's own.
bool trusted_owner(PSID owner)
{
    uint8_t buffer[TOKEN_USER_BUFFER];
    PSID user = current_user(buffer);
    return (user && EqualSid(owner, user)) || IsWellKnownSid(owner, WinLocalSystemSid) ||
           IsWellKnownSid(owner, WinBuiltinAdministratorsSid);
}

// Whether the owner of path is trusted. A volume without owners (FAT) has nothing to
// check; any other failure to read it refuses.
bool owner_trusted(const char *path)
{
    DWORD need = 0;
    GetFileSecurityA(path, OWNER_SECURITY_INFORMATION, nullptr, 0, &need);
    void *descriptor = need ? malloc(need) : nullptr;
    bool read = descriptor && GetFileSecurityA(path, OWNER_SECURITY_INFORMATION, descriptor,
                                               need, &need);
    DWORD error = read ? ERROR_SUCCESS : GetLastError();
    PSID owner = nullptr;
    BOOL defaulted;
    if (read)
        GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    bool trusted = read ? !owner || trusted_owner(owner)
                        : error == ERROR_NOT_SUPPORTED || error == ERROR_INVALID_FUNCTION;
    free(descriptor);
    return trusted;
}

}  // namespace

void *private_folder_descriptor(void)
{
    uint8_t buffer[TOKEN_USER_BUFFER];
    PSID user = current_user(buffer);
    char *user_text = nullptr;
    if (!user || !ConvertSidToStringSidA(user, &user_text))
        return nullptr;
    // P: protected, nothing inherited; OICI: passed to files and folders below; FA:
    // full control; SY, BA: SYSTEM and Administrators.
    char text[SDDL_BUFFER];
    snprintf(text, sizeof text, "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;%s)",
             user_text);
    LocalFree(user_text);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1,
                                                              &descriptor, nullptr))
        return nullptr;
    return descriptor;
}

bool folder_trusted(const char *directory)
{
    if (is_link(directory)) {
        log_printf("error: install : %s is a link: not used\n", directory);
        return false;
    }
    if (!owner_trusted(directory)) {
        log_printf("error: install : %s belongs to another user: not used\n", directory);
        return false;
    }
    return true;
}

int prepare_private_folder(const char *directory)
{
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, private_folder_descriptor(), FALSE};
    if (!attributes.lpSecurityDescriptor) {
        log_printf("error: install : no access list for %s (error %lu)\n", directory,
                   GetLastError());
        return FOLDER_REFUSED;
    }
    bool made = CreateDirectoryA(directory, &attributes) != 0;
    DWORD error = made ? ERROR_SUCCESS : GetLastError();
    LocalFree(attributes.lpSecurityDescriptor);
    if (made) {
        log_printf("info: install : made %s\n", directory);
        return FOLDER_MADE;
    }
    // Only a name that is taken needs a look: what is there may be someone else's.
    if (error == ERROR_ALREADY_EXISTS || GetFileAttributesA(directory) != INVALID_FILE_ATTRIBUTES)
        return folder_trusted(directory) ? FOLDER_READY : FOLDER_REFUSED;
    return FOLDER_READY;
}
