// The nickname's lock: a named mutex in the machine-wide namespace.
#include "run_lock.h"

#include <ctype.h>
#include <stdio.h>

#include <windows.h>
#include <sddl.h>

#include "log.h"

void run_lock_name(const char *nickname, char name[RUN_LOCK_NAME_BUFFER])
{
    static const char prefix[] = "Global\\QuelmoraChat.run.";
    snprintf(name, RUN_LOCK_NAME_BUFFER, "%s%s", prefix, nickname);
    for (char *p = name + sizeof prefix - 1; *p; p++)
        *p = (char)tolower((unsigned char)*p);
}

bool take_run_lock(const char *nickname, uint32_t wait_ms)
{
    char name[RUN_LOCK_NAME_BUFFER];
    run_lock_name(nickname, name);
    // Every signed-in user may wait for the lock and let go of it, whoever made it
    // first; SYSTEM and Administrators have it all. Without this, a lock that another
    // user's run made could not even be opened.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorA(
        "D:(A;;0x00100001;;;AU)(A;;GA;;;SY)(A;;GA;;;BA)", SDDL_REVISION_1, &descriptor, nullptr);
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    HANDLE lock = CreateMutexA(descriptor ? &attributes : nullptr, FALSE, name);
    if (descriptor)
        LocalFree(descriptor);
    if (!lock)
        lock = OpenMutexA(SYNCHRONIZE | MUTEX_MODIFY_STATE, FALSE, name);
    if (!lock) {
        log_printf("error: setup : cannot make the lock %s (error %lu)\n", name, GetLastError());
        return false;
    }
    DWORD waited = WaitForSingleObject(lock, 0);
    if (waited == WAIT_TIMEOUT) {
        log_printf("info: setup : waiting for another run for %s\n", nickname);
        waited = WaitForSingleObject(lock, wait_ms);
    }
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED)
        return true;  // the handle stays open: the lock is let go when the process ends
    log_printf("error: setup : another run for %s did not end\n", nickname);
    CloseHandle(lock);
    return false;
}
