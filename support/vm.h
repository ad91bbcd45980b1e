// The virtual memory block store: variable-size records in heap blocks named by small
// by-value handles, and numbered, doubly linked lists of such records with 1-based access
// and a cached cursor. No lock and no global state: callers serialise their own use.
//
// Used by: the win layer's list objects (winlayer/list.cpp and the code that draws and
// reads them), tests/support/vm_test.cpp and fuzz/vm_fuzz.cpp. The setup dialog makes no
// list, but the setup program still carries the few calls (a line's get, put and free)
// that the win layer's shared event and screen code can reach.
#pragma once

#include <stdint.h>

enum {
    VM_NULL = 0,       // the handle refers to nothing
    VM_IN_MEMORY = 2,  // the handle's block is in the heap
};

// Copying a handle makes a second reference to the same block.
struct vm_handle {
    uint8_t kind;
    void *block;
    int32_t size;
};

// The links of one list position, kept whole in a block of its own.
struct vm_node {
    vm_handle prev;  // VM_NULL at position 1
    vm_handle next;  // VM_NULL at the last position
    vm_handle data;  // the record
};

// Positions 1..count are linked both ways; whenever count >= 1, cursor_index lies in
// 1..count and cursor names that position's node block.
struct vm_list {
    int32_t count;
    vm_handle head;
    vm_handle tail;
    int32_t cursor_index;
    vm_handle cursor;
};

// Block operations: 0 on success, -1 heap exhausted, -2 a handle that is not in memory,
// -3 a negative size (vm_alloc) or a size mismatch (vm_write).
int vm_alloc(vm_handle *handle, const void *source, int32_t size);
int vm_read(vm_handle handle, void *destination, int32_t room, int32_t *copied);
int vm_write(vm_handle handle, const void *source, int32_t size);
int vm_free(vm_handle *handle);
void vm_set_null(vm_handle *handle);
bool vm_is_null(vm_handle handle);

// List operations: 0 on success, -1 on failure (vm_list_seek: -1 index out of range,
// -2 a node block that cannot be read).
void vm_list_init(vm_list *list);
int32_t vm_list_count(const vm_list *list);
int vm_list_seek(vm_list *list, int32_t index, vm_handle *handle, vm_node *node);
int vm_list_get(vm_list *list, int32_t index, void *destination, int32_t room,
                int32_t *copied);
int vm_list_put(vm_list *list, int32_t index, const void *source, int32_t size);
// Adds a copy of size bytes as position count + 1.
int vm_list_append(vm_list *list, const void *source, int32_t size);
int vm_list_free(vm_list *list);
