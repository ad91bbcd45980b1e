// Numbered lists of the virtual memory block store.
#include "vm.h"

#include <stddef.h>

namespace {

// Node blocks are read whole; a block of any other size is not a node.
int read_node(vm_handle handle, vm_node *node)
{
    int32_t copied = 0;
    if (handle.kind != VM_IN_MEMORY || handle.size != (int32_t)sizeof(vm_node))
        return -2;
    if (vm_read(handle, node, (int32_t)sizeof(vm_node), &copied) != 0 ||
        copied != (int32_t)sizeof(vm_node))
        return -2;
    return 0;
}

}  // namespace

void vm_list_init(vm_list *list)
{
    list->count = 0;
    vm_set_null(&list->head);
    vm_set_null(&list->tail);
}

int32_t vm_list_count(const vm_list *list)
{
    return list->count;
}

// Walks from head, tail or the cursor, whichever the rule below picks, and leaves the
// cursor at the position reached. Position 1 is read straight from head and leaves the
// cursor alone.
int vm_list_seek(vm_list *list, int32_t index, vm_handle *handle, vm_node *node)
{
    const int32_t n = list->count;
    const int32_t c = list->cursor_index;
    vm_node scratch;
    if (!node)
        node = &scratch;
    if (index < 1 || index > n)
        return -1;
    if (index == 1) {
        if (handle)
            *handle = list->head;
        return read_node(list->head, node);
    }
    vm_handle current = list->cursor;
    int32_t position = c;
    if (index < c) {
        if (index <= c / 2) {
            current = list->head;
            position = 1;
        }
    } else if (index > c + (n - c) / 2) {
        current = list->tail;
        position = n;
    }
    for (;;) {
        if (read_node(current, node) != 0)
            return -2;
        if (position == index)
            break;
        if (index > position) {
            current = node->next;
            position++;
        } else {
            current = node->prev;
            position--;
        }
    }
    list->cursor_index = index;
    list->cursor = current;
    if (handle)
        *handle = current;
    return 0;
}

int vm_list_get(vm_list *list, int32_t index, void *destination, int32_t room,
                int32_t *copied)
{
    vm_node node;
    if (vm_list_seek(list, index, NULL, &node) != 0)
        return -1;
    return vm_read(node.data, destination, room, copied) == 0 ? 0 : -1;
}

// The node block stays where it is, so a cursor cached by the seek remains valid.
int vm_list_put(vm_list *list, int32_t index, const void *source, int32_t size)
{
    vm_handle node_handle;
    vm_node node;
    if (size < 0)
        return -1;
    if (vm_list_seek(list, index, &node_handle, &node) != 0)
        return -1;
    vm_handle old_data = node.data;
    if (vm_alloc(&node.data, source, size) != 0)
        return -1;
    if (vm_write(node_handle, &node, (int32_t)sizeof node) != 0) {
        // The stored node still names the old record; drop the new one.
        vm_free(&node.data);
        return -1;
    }
    return vm_free(&old_data) == 0 ? 0 : -1;
}

int vm_list_append(vm_list *list, const void *source, int32_t size)
{
    vm_node node = {};  // prev and next VM_NULL
    vm_handle node_handle;
    if (size < 0 || list->count == INT32_MAX)
        return -1;
    if (list->count > 0)
        node.prev = list->tail;
    if (vm_alloc(&node.data, source, size) != 0)
        return -1;
    if (vm_alloc(&node_handle, &node, (int32_t)sizeof node) != 0) {
        vm_free(&node.data);
        return -1;
    }
    if (list->count > 0) {
        // Link the old last position forward to the new one; until that write lands
        // the list is unchanged.
        vm_node last;
        int linked = read_node(list->tail, &last);
        if (linked == 0) {
            last.next = node_handle;
            linked = vm_write(list->tail, &last, (int32_t)sizeof last);
        }
        if (linked != 0) {
            vm_free(&node_handle);
            vm_free(&node.data);
            return -1;
        }
    } else {
        list->head = node_handle;
        list->cursor_index = 1;
        list->cursor = node_handle;
    }
    list->tail = node_handle;
    list->count++;
    return 0;
}

// Follows the links from head until a VM_NULL next, not the count.
int vm_list_free(vm_list *list)
{
    int result = 0;
    vm_handle current = list->head;
    while (!vm_is_null(current)) {
        vm_node node;
        if (read_node(current, &node) != 0 || vm_free(&current) != 0 ||
            vm_free(&node.data) != 0) {
            result = -1;
            break;
        }
        current = node.next;
    }
    vm_list_init(list);
    return result;
}
