// The running program's own client (from its mapped image), and its stub and client
// record from its file.
#include "own_image.h"

#include <stdlib.h>

#include <windows.h>
#include <psapi.h>

namespace {

// The program's image as the loader mapped it: its first byte, and its extent in
// *length, which bounds every read in it. Null when the system does not say.
const uint8_t *mapped_image(uint32_t *length)
{
    MODULEINFO info;
    if (!GetModuleInformation(GetCurrentProcess(), GetModuleHandleA(nullptr), &info,
                              sizeof info))
        return nullptr;
    *length = info.SizeOfImage;
    return (const uint8_t *)info.lpBaseOfDll;
}

// The head of the file that gives its client's record and its stub form, into a heap
// block that *head receives (null after a failure). How long it is the headers say: the
// loader's copy of them, which are the file's first bytes, already in memory (the file
// cannot change while the program runs; and whatever the head read holds, it is checked
// whole after). CARRIER_OK or a negative CARRIER_ result.
int read_head(HANDLE file, uint32_t length, uint8_t **head, uint32_t *head_length)
{
    uint32_t mapped_length = 0;
    const uint8_t *mapped = mapped_image(&mapped_length);
    *head = nullptr;
    if (!mapped)
        return CARRIER_ERR_READ;
    int result = carrier_head_needed(mapped, mapped_length, length, head_length);
    if (result != CARRIER_OK)
        return result;
    *head = (uint8_t *)malloc(*head_length);
    DWORD got = 0;
    return *head && ReadFile(file, *head, *head_length, &got, nullptr) && got == *head_length
               ? CARRIER_OK
               : CARRIER_ERR_READ;
}

// The stub form in *head (stub_length bytes) signed with the signature that the record
// keeps after the image (kept_length bytes there), so that the uninstaller is the
// released stub byte for byte; the block grows to hold it. Nothing to do for an
// unsigned stub. CARRIER_OK or a negative CARRIER_ result.
int sign_with_kept(HANDLE file, const CarriedClient &client, uint8_t **head,
                   uint32_t *stub_length)
{
    if (client.kept_length == 0)
        return CARRIER_OK;
    uint32_t at = client.image_offset + (uint32_t)client.image_length;
    uint8_t *kept = (uint8_t *)malloc(client.kept_length);
    DWORD got = 0;
    int result = kept && SetFilePointer(file, (LONG)at, nullptr, FILE_BEGIN) == at &&
                         ReadFile(file, kept, client.kept_length, &got, nullptr) &&
                         got == client.kept_length
                     ? CARRIER_OK
                     : CARRIER_ERR_READ;
    StubSignature signature;
    if (result == CARRIER_OK)
        result = read_kept_signature(kept, client.kept_length, &signature);
    uint8_t *grown = nullptr;
    if (result == CARRIER_OK) {
        grown = (uint8_t *)realloc(*head, signed_stub_length(*stub_length, &signature));
        result = grown ? sign_stub_form(grown, *stub_length, &signature, grown) : CARRIER_ERR_READ;
    }
    if (grown) {
        *head = grown;
        if (result == CARRIER_OK)
            *stub_length = signed_stub_length(*stub_length, &signature);
    }
    free(kept);
    return result;
}

}  // namespace

int find_own_client(CarriedClient *client)
{
    uint32_t length = 0;
    const uint8_t *image = mapped_image(&length);
    return image ? find_carried_client(image, length, CARRIER_MAPPED, client)
                 : CARRIER_ERR_NOT_PROGRAM;
}

int open_own_program(OwnProgram *program)
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return CARRIER_ERR_READ;
    // Nothing can write to the file while it is open: the head and the image read later
    // are of one file.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return CARRIER_ERR_READ;
    DWORD high = 0, length = GetFileSize(file, &high);
    uint8_t *head = nullptr;
    uint32_t head_length = 0;
    // INVALID_FILE_SIZE is above the largest length too.
    int result = high != 0 || length > 0x7fffffff ? CARRIER_ERR_READ
                     : read_head(file, length, &head, &head_length);
    // The client first: making the stub form clears the client's section header. Both
    // read the same layout, so a file that one refuses the other refuses too.
    if (result == CARRIER_OK)
        result = find_client_in_head(head, head_length, length, &program->client);
    if (result == CARRIER_OK)
        result = make_stub_form_in_head(head, head_length, length, &program->stub_length);
    if (result == CARRIER_OK)
        result = sign_with_kept(file, program->client, &head, &program->stub_length);
    // The image is read from its first byte on.
    if (result == CARRIER_OK &&
        SetFilePointer(file, (LONG)program->client.image_offset, nullptr, FILE_BEGIN) !=
            program->client.image_offset)
        result = CARRIER_ERR_READ;
    if (result != CARRIER_OK) {
        free(head);
        CloseHandle(file);
        return result;
    }
    program->file = file;
    program->stub = head;
    return CARRIER_OK;
}

void close_own_program(OwnProgram *program)
{
    free(program->stub);
    program->stub = nullptr;
    CloseHandle((HANDLE)program->file);
    program->file = nullptr;
}
