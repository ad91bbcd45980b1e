// The virtual memory block store: block results, the seek's starting points and cursor,
// replacement with a new size, append and the release walk.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "vm.h"

namespace {

// A list of n records "r1", "r2", ... built through append.
void fill(vm_list *list, int n)
{
    vm_list_init(list);
    for (int i = 1; i <= n; i++) {
        std::string record = "r" + std::to_string(i);
        ASSERT_EQ(vm_list_append(list, record.data(), (int32_t)record.size()), 0);
    }
}

std::string get(vm_list *list, int32_t index)
{
    char buffer[64];
    int32_t copied = -1;
    if (vm_list_get(list, index, buffer, sizeof buffer, &copied) != 0)
        return "<failed>";
    return std::string(buffer, (size_t)copied);
}

// Walks the links both ways and checks them against count, head and tail.
void expect_linked(const vm_list &list)
{
    vm_handle current = list.head;
    vm_handle previous;
    vm_set_null(&previous);
    int32_t seen = 0;
    while (!vm_is_null(current)) {
        vm_node node;
        int32_t copied = 0;
        ASSERT_EQ(vm_read(current, &node, sizeof node, &copied), 0);
        ASSERT_EQ(copied, (int32_t)sizeof node);
        EXPECT_EQ(node.prev.kind, previous.kind);
        if (!vm_is_null(previous)) {
            EXPECT_EQ(node.prev.block, previous.block);
        }
        previous = current;
        current = node.next;
        seen++;
    }
    EXPECT_EQ(seen, list.count);
    if (list.count > 0) {
        EXPECT_EQ(list.tail.kind, VM_IN_MEMORY);
        EXPECT_EQ(list.tail.block, previous.block);
    } else {
        EXPECT_TRUE(vm_is_null(list.head));
        EXPECT_TRUE(vm_is_null(list.tail));
    }
}

TEST(VmBlock, ResultCodes)
{
    vm_handle h;
    vm_set_null(&h);
    EXPECT_EQ(vm_alloc(&h, "abc", -1), -3);
    EXPECT_TRUE(vm_is_null(h));  // untouched on failure
    char out[4];
    int32_t copied = 99;
    EXPECT_EQ(vm_read(h, out, sizeof out, &copied), -2);
    EXPECT_EQ(copied, 99);
    EXPECT_EQ(vm_write(h, "abc", 3), -3);  // h.size is 0: the size test comes first
    h.size = 3;
    EXPECT_EQ(vm_write(h, "abc", 3), -2);
    EXPECT_EQ(vm_free(&h), -2);
    EXPECT_TRUE(vm_is_null(h));

    vm_handle bad = h;
    bad.kind = 1;  // neither VM_NULL nor VM_IN_MEMORY
    EXPECT_EQ(vm_read(bad, out, sizeof out, &copied), -2);
    EXPECT_EQ(vm_free(&bad), -2);
}

TEST(VmBlock, ReadWriteAndRoom)
{
    vm_handle h;
    ASSERT_EQ(vm_alloc(&h, "hello", 5), 0);
    EXPECT_EQ(h.kind, VM_IN_MEMORY);
    EXPECT_EQ(h.size, 5);
    char out[8] = {};
    int32_t copied = 0;
    EXPECT_EQ(vm_read(h, out, 3, &copied), 0);
    EXPECT_EQ(copied, 3);
    EXPECT_EQ(std::string(out, 3), "hel");
    EXPECT_EQ(vm_read(h, out, -1, &copied), 0);  // a negative room is a huge one
    EXPECT_EQ(copied, 5);
    EXPECT_EQ(vm_write(h, "HELLO!", 6), -3);
    EXPECT_EQ(vm_write(h, "HELLO", 5), 0);
    EXPECT_EQ(vm_read(h, out, sizeof out, &copied), 0);
    EXPECT_EQ(std::string(out, (size_t)copied), "HELLO");

    vm_handle empty;
    ASSERT_EQ(vm_alloc(&empty, nullptr, 0), 0);
    EXPECT_EQ(vm_read(empty, out, sizeof out, &copied), 0);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(vm_free(&empty), 0);
    EXPECT_EQ(vm_free(&h), 0);
    EXPECT_TRUE(vm_is_null(h));
}

TEST(VmList, OutOfRangeIndexes)
{
    vm_list list;
    vm_list_init(&list);
    for (int32_t index : {-1, 0, 1, 2})
        EXPECT_EQ(vm_list_seek(&list, index, nullptr, nullptr), -1) << index;
    fill(&list, 4);
    for (int32_t index : {-5, 0, 5, INT32_MAX}) {
        EXPECT_EQ(vm_list_seek(&list, index, nullptr, nullptr), -1) << index;
        EXPECT_EQ(get(&list, index), "<failed>");
        EXPECT_EQ(vm_list_put(&list, index, "x", 1), -1);
    }
    EXPECT_EQ(vm_list_put(&list, 2, "x", -1), -1);
    EXPECT_EQ(get(&list, 2), "r2");
    EXPECT_EQ(vm_list_free(&list), 0);
}

TEST(VmList, AppendKeepsLinksAndCursor)
{
    vm_list list;
    list.cursor_index = 12345;  // left over from an earlier life; init keeps it
    vm_list_init(&list);
    EXPECT_EQ(list.cursor_index, 12345);
    EXPECT_EQ(vm_list_append(&list, "x", -1), -1);
    EXPECT_EQ(vm_list_count(&list), 0);
    ASSERT_EQ(vm_list_append(&list, "r1", 2), 0);
    EXPECT_EQ(list.cursor_index, 1);
    EXPECT_EQ(list.cursor.block, list.head.block);
    EXPECT_EQ(list.tail.block, list.head.block);
    for (int i = 2; i <= 9; i++) {
        std::string record = "r" + std::to_string(i);
        ASSERT_EQ(vm_list_append(&list, record.data(), (int32_t)record.size()), 0);
        expect_linked(list);
    }
    EXPECT_EQ(vm_list_count(&list), 9);
    for (int i = 9; i >= 1; i--)
        EXPECT_EQ(get(&list, i), "r" + std::to_string(i));
    // Appending after seeks leaves the cursor on its position.
    ASSERT_EQ(vm_list_seek(&list, 5, nullptr, nullptr), 0);
    ASSERT_EQ(vm_list_append(&list, "r10", 3), 0);
    EXPECT_EQ(list.cursor_index, 5);
    EXPECT_EQ(get(&list, 10), "r10");
    EXPECT_EQ(get(&list, 5), "r5");
    EXPECT_EQ(vm_list_free(&list), 0);
}

// Which starting point a seek takes shows when the other two are broken (named as
// VM_NULL): the seek then succeeds only from the expected one.
TEST(VmList, SeekStartingPoints)
{
    struct Case {
        int32_t index;
        char start;  // 'h' head, 'c' cursor, 't' tail
    };
    // Ten positions, cursor at 6: ties go to the start nearer the front.
    const Case cases[] = {{2, 'h'}, {3, 'h'}, {4, 'c'}, {5, 'c'}, {6, 'c'},
                          {7, 'c'}, {8, 'c'}, {9, 't'}, {10, 't'}};
    vm_list list;
    fill(&list, 10);
    for (const Case &c : cases) {
        ASSERT_EQ(vm_list_seek(&list, 6, nullptr, nullptr), 0);
        vm_list probe = list;
        if (c.start != 'h')
            vm_set_null(&probe.head);
        if (c.start != 'c')
            vm_set_null(&probe.cursor);
        if (c.start != 't')
            vm_set_null(&probe.tail);
        vm_handle found;
        vm_node node;
        ASSERT_EQ(vm_list_seek(&probe, c.index, &found, &node), 0)
            << "index " << c.index << " should start at " << c.start;
        EXPECT_EQ(probe.cursor_index, c.index);
        EXPECT_EQ(probe.cursor.block, found.block);
        char text[8];
        int32_t copied = 0;
        ASSERT_EQ(vm_read(node.data, text, sizeof text, &copied), 0);
        EXPECT_EQ(std::string(text, (size_t)copied), "r" + std::to_string(c.index));
    }
    EXPECT_EQ(vm_list_free(&list), 0);
}

TEST(VmList, SeekOneLeavesCursor)
{
    vm_list list;
    fill(&list, 5);
    ASSERT_EQ(vm_list_seek(&list, 4, nullptr, nullptr), 0);
    vm_handle cursor = list.cursor;
    vm_handle found;
    ASSERT_EQ(vm_list_seek(&list, 1, &found, nullptr), 0);
    EXPECT_EQ(found.block, list.head.block);
    EXPECT_EQ(list.cursor_index, 4);
    EXPECT_EQ(list.cursor.block, cursor.block);
    vm_list broken = list;
    vm_set_null(&broken.head);
    EXPECT_EQ(vm_list_seek(&broken, 1, nullptr, nullptr), -2);
    EXPECT_EQ(vm_list_get(&broken, 1, nullptr, 0, nullptr), -1);
    EXPECT_EQ(vm_list_free(&list), 0);
}

TEST(VmList, GetRoomAndPutNewSize)
{
    vm_list list;
    fill(&list, 3);
    char buffer[32];
    int32_t copied = 0;
    ASSERT_EQ(vm_list_get(&list, 2, buffer, 1, &copied), 0);
    EXPECT_EQ(copied, 1);
    EXPECT_EQ(buffer[0], 'r');
    ASSERT_EQ(vm_list_seek(&list, 3, nullptr, nullptr), 0);
    vm_handle cursor = list.cursor;
    const char longer[] = "a much longer record";
    ASSERT_EQ(vm_list_put(&list, 3, longer, (int32_t)strlen(longer)), 0);
    EXPECT_EQ(list.cursor.block, cursor.block);  // the node block stays
    EXPECT_EQ(get(&list, 3), longer);
    ASSERT_EQ(vm_list_put(&list, 2, "", 0), 0);
    EXPECT_EQ(get(&list, 2), "");
    EXPECT_EQ(get(&list, 1), "r1");
    expect_linked(list);
    EXPECT_EQ(vm_list_free(&list), 0);
}

TEST(VmList, FreeWalk)
{
    vm_list list;
    vm_list_init(&list);
    EXPECT_EQ(vm_list_free(&list), 0);
    fill(&list, 6);
    EXPECT_EQ(vm_list_free(&list), 0);
    EXPECT_EQ(vm_list_count(&list), 0);
    expect_linked(list);

    // A link that names no node block ends the walk with -1; the list is empty after.
    fill(&list, 3);
    vm_node second;
    vm_handle second_handle;
    ASSERT_EQ(vm_list_seek(&list, 2, &second_handle, &second), 0);
    vm_handle third = second.next;
    vm_node third_node;
    ASSERT_EQ(vm_list_seek(&list, 3, nullptr, &third_node), 0);
    second.next.kind = 1;
    ASSERT_EQ(vm_write(second_handle, &second, sizeof second), 0);
    EXPECT_EQ(vm_list_free(&list), -1);
    EXPECT_EQ(vm_list_count(&list), 0);
    EXPECT_TRUE(vm_is_null(list.head));
    EXPECT_TRUE(vm_is_null(list.tail));
    EXPECT_EQ(vm_free(&third_node.data), 0);  // what the walk could not reach
    EXPECT_EQ(vm_free(&third), 0);
}

}  // namespace
