// What keeps an installation to its own user and to one run at a time: the nickname's
// run lock and the access list of a new installation folder.
#include <gtest/gtest.h>

#include <windows.h>

#include "atomic_file.h"
#include "private_folder.h"
#include "run_lock.h"

namespace {

// A thread that takes a nickname's lock and holds it until told to end, as another
// run would (a mutex belongs to a thread, so this process's main thread must wait for
// it like any other run).
struct Holder {
    const char *nickname;
    HANDLE taken = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE end = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    bool took = false;
};

DWORD WINAPI hold(void *user)
{
    Holder *h = (Holder *)user;
    h->took = take_run_lock(h->nickname, 0);
    SetEvent(h->taken);
    WaitForSingleObject(h->end, INFINITE);
    return 0;  // ends without letting go, as a killed run would
}

}  // namespace

TEST(RunLock, OneRunPerNicknameAtATime)
{
    char name[RUN_LOCK_NAME_BUFFER];
    run_lock_name("Ab_9-z", name);
    EXPECT_STREQ(name, "Global\\QuelmoraChat.run.ab_9-z");

    Holder holder;
    holder.nickname = "t-Lock";
    HANDLE thread = CreateThread(nullptr, 0, hold, &holder, 0, nullptr);
    ASSERT_TRUE(thread != nullptr);
    WaitForSingleObject(holder.taken, INFINITE);
    ASSERT_TRUE(holder.took);
    // The same nickname in any case waits, for as long as it is told.
    DWORD start = GetTickCount();
    EXPECT_FALSE(take_run_lock("T-LOCK", 300));
    EXPECT_GE(GetTickCount() - start, 250u);
    // Another nickname does not.
    EXPECT_TRUE(take_run_lock("t-lock2", 0));
    // The holder ends without letting go: the next run takes the lock all the same.
    SetEvent(holder.end);
    WaitForSingleObject(thread, INFINITE);
    EXPECT_TRUE(take_run_lock("t-lock", 5000));
    CloseHandle(thread);
}

// The folder's descriptor, read back with the system's own calls: a protected list
// (nothing from the drive root), three entries allowing full control to SYSTEM,
// Administrators and the current user, each passed on to files and folders below.
TEST(PrivateFolder, TheDescriptorAllowsTheUserSystemAndAdministratorsAlone)
{
    void *descriptor = private_folder_descriptor();
    ASSERT_TRUE(descriptor != nullptr);
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted));
    ASSERT_TRUE(present && acl);
    ASSERT_EQ(acl->AceCount, 3);

    HANDLE token;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE user_buffer[256];
    DWORD n = 0;
    ASSERT_TRUE(GetTokenInformation(token, TokenUser, user_buffer, sizeof user_buffer, &n));
    CloseHandle(token);
    PSID user = ((TOKEN_USER *)user_buffer)->User.Sid;
    bool system = false, administrators = false, the_user = false;
    for (DWORD i = 0; i < acl->AceCount; i++) {
        ACCESS_ALLOWED_ACE *ace = nullptr;
        ASSERT_TRUE(GetAce(acl, i, (void **)&ace));
        EXPECT_EQ(ace->Header.AceType, ACCESS_ALLOWED_ACE_TYPE) << i;
        EXPECT_EQ(ace->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE) << i;
        EXPECT_EQ(ace->Mask, (DWORD)FILE_ALL_ACCESS) << i;
        PSID sid = &ace->SidStart;
        system |= IsWellKnownSid(sid, WinLocalSystemSid) != 0;
        administrators |= IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != 0;
        the_user |= EqualSid(sid, user) != 0;
    }
    EXPECT_TRUE(system && administrators && the_user);
    LocalFree(descriptor);
}

// A folder made now (told apart, so that a failed installation can remove it), and one
// that is there and the user's, are ready; neither is a link, nor is a plain file in it.
TEST(PrivateFolder, ANewFolderAndTheUsersOwnAreReady)
{
    const char *dir = "C:\\t-private";
    RemoveDirectoryA(dir);
    EXPECT_EQ(prepare_private_folder(dir), FOLDER_MADE);
    DWORD attributes = GetFileAttributesA(dir);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(prepare_private_folder(dir), FOLDER_READY);
    EXPECT_TRUE(folder_trusted(dir));
    EXPECT_FALSE(is_link(dir));
    const char *file = "C:\\t-private\\plain";
    HANDLE h = CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_FALSE(is_link(file));
    EXPECT_FALSE(is_link("C:\\t-private\\absent"));
    DeleteFileA(file);
    RemoveDirectoryA(dir);
}
