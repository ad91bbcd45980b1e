// Blocks and handles of the virtual memory block store.
#include "vm.h"

#include <stdlib.h>
#include <string.h>

int vm_alloc(vm_handle *handle, const void *source, int32_t size)
{
    if (size < 0)
        return -3;
    // One byte at least: a heap may refuse a request of zero bytes.
    void *block = malloc(size > 0 ? (size_t)size : 1);
    if (!block)
        return -1;
    if (source)
        memcpy(block, source, (size_t)size);
    else
        memset(block, 0, (size_t)size);
    handle->kind = VM_IN_MEMORY;
    handle->block = block;
    handle->size = size;
    return 0;
}

int vm_read(vm_handle handle, void *destination, int32_t room, int32_t *copied)
{
    if (handle.kind != VM_IN_MEMORY)
        return -2;
    // A negative room counts as a very large one.
    uint32_t n = (uint32_t)room < (uint32_t)handle.size ? (uint32_t)room : (uint32_t)handle.size;
    memcpy(destination, handle.block, n);
    if (copied)
        *copied = (int32_t)n;
    return 0;
}

int vm_write(vm_handle handle, const void *source, int32_t size)
{
    if (size != handle.size)
        return -3;
    if (handle.kind != VM_IN_MEMORY)
        return -2;
    memcpy(handle.block, source, (size_t)size);
    return 0;
}

int vm_free(vm_handle *handle)
{
    if (handle->kind != VM_IN_MEMORY)
        return -2;
    // Cleared first, so that a stale copy of the handle reads zeros, not old data.
    memset(handle->block, 0, (size_t)handle->size);
    free(handle->block);
    handle->kind = VM_NULL;
    return 0;
}

void vm_set_null(vm_handle *handle)
{
    handle->kind = VM_NULL;
}

bool vm_is_null(vm_handle handle)
{
    return handle.kind == VM_NULL;
}
