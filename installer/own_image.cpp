// The running program's own client (from its mapped image), and its client and stub
// together from its file.
#include "own_image.h"

#include <stdlib.h>

#include <windows.h>
#include <psapi.h>

int find_own_client(CarriedClient *client)
{
    // The loader's own account of the image's extent bounds every read in it.
    HMODULE self = GetModuleHandleA(nullptr);
    MODULEINFO info;
    if (!GetModuleInformation(GetCurrentProcess(), self, &info, sizeof info))
        return CARRIER_ERR_NOT_PROGRAM;
    return find_carried_client((const uint8_t *)info.lpBaseOfDll, info.SizeOfImage,
                               CARRIER_MAPPED, client);
}

// The whole of the program's file in a heap block; null when it cannot be read.
static uint8_t *read_own_file(uint32_t *length)
{
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return nullptr;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    DWORD high = 0, size = GetFileSize(file, &high);
    uint8_t *data = nullptr;
    DWORD got = 0;
    if (size != INVALID_FILE_SIZE && high == 0 && size <= 0x7fffffff)
        data = (uint8_t *)malloc(size ? size : 1);
    if (data && (!ReadFile(file, data, size, &got, nullptr) || got != size)) {
        free(data);
        data = nullptr;
    }
    CloseHandle(file);
    *length = size;
    return data;
}

int read_own_program(OwnProgram *program)
{
    uint32_t file_length = 0;
    uint8_t *data = read_own_file(&file_length);
    if (!data)
        return CARRIER_ERR_READ;
    // The client first: making the stub form clears the client's section header. Both
    // read the same layout, so a file that one refuses the other refuses too.
    int result = find_carried_client(data, file_length, CARRIER_FILE, &program->client);
    if (result == CARRIER_OK)
        result = make_stub_form(data, file_length, &program->stub_length);
    if (result != CARRIER_OK) {
        free(data);
        return result;
    }
    program->file = data;
    return CARRIER_OK;
}

void free_own_program(OwnProgram *program)
{
    free(program->file);
    program->file = nullptr;
}
