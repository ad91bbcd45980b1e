// Fuzz target: any sequence of the record store's operations, on one list and a few
// loose handles, against a model (a vector of strings). Checked after every operation:
// the list's invariants (vm.h), walked link by link from head, and every record equal
// to the model's; each result is the one the model predicts. Whatever the sequence
// leaves is released at the end, so the leak check sees any block the store loses.
#include <assert.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "exact_block.h"
#include "vm.h"

namespace {

enum { APPEND, PUT, GET, SEEK, FREE_LIST, ALLOC, READ, WRITE, FREE, OPERATIONS };
enum { HANDLES = 4 };

struct input {
    const uint8_t *data;
    size_t size, at;
};

uint8_t next_byte(input *in)
{
    return in->at < in->size ? in->data[in->at++] : 0;
}

// A byte as an index: the edges and both extremes as well as ordinary positions.
int32_t next_index(input *in)
{
    uint8_t b = next_byte(in);
    if (b == 255)
        return INT32_MAX;
    if (b == 254)
        return INT32_MIN;
    return (int32_t)b - 2;
}

// A byte as a size or a room: a negative one now and then.
int32_t next_size(input *in)
{
    uint8_t b = next_byte(in);
    return b >= 250 ? -(int32_t)(b - 249) : (int32_t)b;
}

std::string next_bytes(input *in, int32_t n)
{
    std::string s;
    for (int32_t i = 0; i < n; i++)
        s += (char)next_byte(in);
    return s;
}

std::string block_bytes(vm_handle h)
{
    return std::string((const char *)h.block, (size_t)h.size);
}

// The invariants, and every record against the model.
void check_list(const vm_list *list, const std::vector<std::string> &model)
{
    assert(list->count == (int32_t)model.size());
    assert(vm_list_count(list) == list->count);
    if (model.empty()) {
        assert(vm_is_null(list->head) && vm_is_null(list->tail));
        return;
    }
    assert(list->cursor_index >= 1 && list->cursor_index <= list->count);
    vm_handle current = list->head, previous = {};
    bool cursor_seen = false;
    for (int32_t position = 1; position <= list->count; position++) {
        assert(current.kind == VM_IN_MEMORY && current.size == (int32_t)sizeof(vm_node));
        vm_node node;
        memcpy(&node, current.block, sizeof node);
        if (position == 1)
            assert(vm_is_null(node.prev));
        else
            assert(node.prev.kind == VM_IN_MEMORY && node.prev.block == previous.block);
        assert(node.data.kind == VM_IN_MEMORY);
        assert(block_bytes(node.data) == model[(size_t)position - 1]);
        if (position == list->cursor_index) {
            assert(list->cursor.block == current.block);
            cursor_seen = true;
        }
        if (position == list->count) {
            assert(vm_is_null(node.next));
            assert(list->tail.block == current.block);
        }
        previous = current;
        current = node.next;
    }
    assert(cursor_seen);
}

void list_step(uint8_t op, input *in, vm_list *list, std::vector<std::string> &model)
{
    const int32_t n = (int32_t)model.size();
    switch (op) {
    case APPEND: {
        int32_t size = next_size(in);
        std::string bytes = next_bytes(in, size > 0 ? size : 0);
        int result = vm_list_append(list, bytes.data(), size);
        assert(result == (size < 0 ? -1 : 0));
        if (result == 0)
            model.push_back(bytes);
        break;
    }
    case PUT: {
        int32_t index = next_index(in), size = next_size(in);
        std::string bytes = next_bytes(in, size > 0 ? size : 0);
        int result = vm_list_put(list, index, bytes.data(), size);
        bool valid = size >= 0 && index >= 1 && index <= n;
        assert(result == (valid ? 0 : -1));
        if (valid)
            model[(size_t)index - 1] = bytes;
        break;
    }
    case GET: {
        int32_t index = next_index(in), room = next_size(in);
        // A negative room counts as a very large one: the block is then exactly the
        // record that the model expects to be copied, and empty when there is none.
        bool listed = index >= 1 && index <= n;
        size_t block = room >= 0 ? (size_t)room : listed ? model[(size_t)index - 1].size() : 0;
        char *destination = (char *)exact_block(block);
        int32_t copied = -1;
        int result = vm_list_get(list, index, destination, room, &copied);
        if (index < 1 || index > n) {
            assert(result == -1);
        } else {
            const std::string &record = model[(size_t)index - 1];
            assert(result == 0);
            int32_t expected = room >= 0 && room < (int32_t)record.size()
                                   ? room : (int32_t)record.size();
            assert(copied == expected);
            assert(memcmp(destination, record.data(), (size_t)expected) == 0);
        }
        free_exact_block(destination, block);
        break;
    }
    case SEEK: {
        int32_t index = next_index(in);
        const int32_t cursor_before = list->cursor_index;
        const void *cursor_block = list->cursor.block;
        vm_handle handle = {};
        vm_node node;
        int result = vm_list_seek(list, index, &handle, &node);
        if (index < 1 || index > n) {
            assert(result == -1);
            break;
        }
        assert(result == 0);
        assert(block_bytes(node.data) == model[(size_t)index - 1]);
        assert(memcmp(handle.block, &node, sizeof node) == 0);
        if (index == 1) {
            // Position 1 comes straight from head and leaves the cursor alone.
            assert(handle.block == list->head.block);
            assert(list->cursor_index == cursor_before && list->cursor.block == cursor_block);
        } else {
            assert(list->cursor_index == index && list->cursor.block == handle.block);
        }
        break;
    }
    case FREE_LIST:
        assert(vm_list_free(list) == 0);
        model.clear();
        break;
    }
}

// The loose handles: each is VM_NULL or holds its model's bytes.
void handle_step(uint8_t op, input *in, vm_handle *handles, std::string *bytes)
{
    uint8_t which = next_byte(in) % HANDLES;
    vm_handle *h = &handles[which];
    const bool held = !vm_is_null(*h);
    switch (op) {
    case ALLOC: {
        if (held)
            assert(vm_free(h) == 0);  // a fresh block only over a released one
        int32_t size = next_size(in);
        std::string source = next_bytes(in, size > 0 ? size : 0);
        vm_handle before = *h;
        int result = vm_alloc(h, size > 0 ? source.data() : nullptr, size);
        if (size < 0) {
            assert(result == -3 && h->kind == before.kind);
        } else {
            assert(result == 0 && h->kind == VM_IN_MEMORY && h->size == size);
            bytes[which] = source;
        }
        break;
    }
    case READ: {
        int32_t room = next_size(in);
        // As for GET: a negative room gets a block of exactly the bytes the handle holds.
        size_t block = room >= 0 ? (size_t)room : held ? bytes[which].size() : 0;
        char *destination = (char *)exact_block(block);
        int32_t copied = -1;
        int result = vm_read(*h, destination, room, &copied);
        if (!held) {
            assert(result == -2);
        } else {
            int32_t size = (int32_t)bytes[which].size();
            int32_t expected = room >= 0 && room < size ? room : size;
            assert(result == 0 && copied == expected);
            assert(memcmp(destination, bytes[which].data(), (size_t)expected) == 0);
        }
        free_exact_block(destination, block);
        break;
    }
    case WRITE: {
        // The right size or another one; the size is tested before the kind.
        bool right = next_byte(in) & 1;
        int32_t size = right && held ? h->size : next_size(in);
        std::string source = next_bytes(in, size > 0 ? size : 0);
        int result = vm_write(*h, source.data(), size);
        if (size != h->size) {
            assert(result == -3);
        } else if (!held) {
            assert(result == -2);
        } else {
            assert(result == 0);
            bytes[which] = source;
        }
        if (held)
            assert(block_bytes(*h) == bytes[which]);
        break;
    }
    case FREE:
        assert(vm_free(h) == (held ? 0 : -2));
        assert(vm_is_null(*h));
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    input in = {data, size, 0};
    vm_list list = {};
    vm_list_init(&list);
    std::vector<std::string> model;
    vm_handle handles[HANDLES] = {};
    std::string bytes[HANDLES];

    while (in.at < in.size) {
        uint8_t op = next_byte(&in) % OPERATIONS;
        if (op <= FREE_LIST) {
            list_step(op, &in, &list, model);
            check_list(&list, model);
        } else {
            handle_step(op, &in, handles, bytes);
        }
    }
    assert(vm_list_free(&list) == 0);
    assert(list.count == 0 && vm_is_null(list.head) && vm_is_null(list.tail));
    for (vm_handle &h : handles)
        if (!vm_is_null(h))
            assert(vm_free(&h) == 0);
    return 0;
}
