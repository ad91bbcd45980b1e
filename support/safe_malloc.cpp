// Allocation, release and checking of the guarded allocation debug heap.
#include "safe_malloc.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

#include "safe_malloc_state.h"

alloc_hook_fn heap_alloc_hook;
release_hook_fn heap_release_hook;

SafeMallocState safe_malloc_state;

namespace {

CRITICAL_SECTION heap_section;
volatile LONG heap_lock_counter = -1;
volatile LONG heap_lock_ready;

const uint64_t ADDRESS_SPACE_FLOOR = 0x40000000;  // 1 GiB
const int CHECKS_PER_CALL = 10;

uint64_t available_address_space(void)
{
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return status.ullAvailVirtual;
}

// Same size in front and behind: half the request, within 2 .. 32 bytes.
size_t pad_for(size_t size)
{
    size_t pad = size >> 1;
    if (pad < SAFE_MALLOC_MIN_PAD)
        pad = SAFE_MALLOC_MIN_PAD;
    if (pad > SAFE_MALLOC_MAX_PAD)
        pad = SAFE_MALLOC_MAX_PAD;
    return pad;
}

void add_history(int32_t kind, const char *file, int32_t line, int32_t stamp, uint8_t *address,
                 size_t size, int32_t pad_before, int32_t pad_after)
{
    SafeMallocState &s = safe_malloc_state;
    HistoryRecord &h = s.history[s.history_position];
    h.kind = kind;
    h.source_file = file;
    h.source_line = line;
    h.thread_id = GetCurrentThreadId();
    h.time_stamp = stamp;
    h.address = address;
    h.size = (uint32_t)size;
    h.pad_before = pad_before;
    h.pad_after = pad_after;
    s.history_position++;
    if (s.history_position > s.history_high_water)
        s.history_high_water = s.history_position;
    if (s.history_position == SAFE_MALLOC_HISTORY)
        s.history_position = 0;
}

bool check_record(LiveBlockRecord *r)
{
    if (!safe_malloc_guard_intact(r->address - r->pad_before, (size_t)r->pad_before) ||
        !safe_malloc_guard_intact(r->address + r->size, (size_t)r->pad_after))
        return false;
    r->last_check = safe_malloc_state.stamp;
    return true;
}

// At most a few live records per call, so that checking costs little per allocation.
// The cursor goes back to the first record as soon as it reaches the end of the table,
// within the same call, so that the next call starts a new round instead of finding
// the cursor at the end and checking nothing.
void incremental_check(void)
{
    SafeMallocState &s = safe_malloc_state;
    // Releases since the last call may have left the cursor past the end.
    if (s.check_cursor >= s.live_count)
        s.check_cursor = 0;
    for (int k = 0; k < CHECKS_PER_CALL && s.check_cursor < s.live_count; k++) {
        if (!check_record(&s.live[s.check_cursor]))
            safe_malloc_abort();
        s.check_cursor++;
        if (s.check_cursor == s.live_count) {
            s.check_cursor = 0;
            return;
        }
    }
}

void release_newest_reservation(void)
{
    SafeMallocState &s = safe_malloc_state;
    s.reservation_count--;
    VirtualFree(s.reservations[s.reservation_count], 0, MEM_RELEASE);
}

// Keeps a no-access range reserved past the blocks handed out so far.
void maybe_reserve(const uint8_t *block_end)
{
    SafeMallocState &s = safe_malloc_state;
    bool above = s.reservation_count == 0 ||
                 (uintptr_t)block_end > (uintptr_t)s.reservations[s.reservation_count - 1];
    if (!above || s.reservation_count >= SAFE_MALLOC_MAX_RESERVATIONS ||
        available_address_space() < ADDRESS_SPACE_FLOOR)
        return;
    void *base = VirtualAlloc(NULL, SAFE_MALLOC_RESERVATION_SIZE, MEM_RESERVE, PAGE_NOACCESS);
    if (base)
        s.reservations[s.reservation_count++] = (uint8_t *)base;
}

}  // namespace

bool safe_malloc_guard_intact(const uint8_t *guard, size_t length)
{
    if (IsBadReadPtr(guard, length))
        return false;
    for (size_t i = 0; i < length; i++) {
        if (guard[i] != SAFE_MALLOC_GUARD_BYTE)
            return false;
    }
    return true;
}

// Created on first use: the caller that brings the counter from -1 to 0 initialises the
// critical section, every other first caller waits for it.
void safe_malloc_lock(void)
{
    if (!heap_lock_ready) {
        if (InterlockedIncrement(&heap_lock_counter) == 0) {
            InitializeCriticalSection(&heap_section);
            InterlockedExchange(&heap_lock_ready, 1);
        } else {
            while (!heap_lock_ready)
                Sleep(0);
        }
    }
    EnterCriticalSection(&heap_section);
}

void safe_malloc_unlock(void)
{
    if (heap_lock_ready)
        LeaveCriticalSection(&heap_section);
}

// Leaves the lock and ends the process on the spot, stopping in a debugger if one is
// attached, so that the damage can be inspected where it was found.
void safe_malloc_abort(void)
{
    safe_malloc_unlock();
    if (IsDebuggerPresent())
        DebugBreak();
    abort();
}

void safe_malloc_install(void)
{
    heap_alloc_hook = safe_malloc;
    heap_release_hook = safe_free;
}

void *safe_malloc(size_t size, const char *source_file, int32_t source_line)
{
    SafeMallocState &s = safe_malloc_state;
    safe_malloc_lock();
    if (s.reservation_count > 0 && available_address_space() < ADDRESS_SPACE_FLOOR)
        release_newest_reservation();
    if (s.live_count >= SAFE_MALLOC_MAX_LIVE) {
        safe_malloc_unlock();
        return NULL;
    }
    const size_t pad = pad_for(size);
    // A request so large that the guards would wrap the total is refused like one
    // that the heap cannot meet.
    uint8_t *block = size <= SIZE_MAX - 2 * pad ? (uint8_t *)malloc(size + 2 * pad) : NULL;
    add_history(1, source_file, source_line, s.stamp, block ? block + pad : NULL, size,
                (int32_t)pad, (int32_t)pad);
    incremental_check();
    if (!block) {
        safe_malloc_unlock();
        return NULL;
    }
    if (IsBadReadPtr(block, size + 2 * pad))
        safe_malloc_abort();
    LiveBlockRecord &r = s.live[s.live_count++];
    memset(&r, 0, sizeof r);
    r.source_file = source_file;
    r.source_line = source_line;
    r.thread_id = GetCurrentThreadId();
    r.time_stamp = s.stamp++;
    r.address = block + pad;
    r.size = (uint32_t)size;
    r.pad_before = (int32_t)pad;
    r.pad_after = (int32_t)pad;
    memset(block, SAFE_MALLOC_GUARD_BYTE, pad);
    memset(block + pad + size, SAFE_MALLOC_GUARD_BYTE, pad);
    maybe_reserve(block + size + 2 * pad);
    safe_malloc_unlock();
    return block + pad;
}

void safe_free(void *pointer, const char *source_file, int32_t source_line)
{
    SafeMallocState &s = safe_malloc_state;
    if (!pointer)
        return;
    safe_malloc_lock();
    int32_t i = s.live_count - 1;
    while (i >= 0 && s.live[i].address != pointer)
        i--;
    if (i < 0)
        safe_malloc_abort();
    LiveBlockRecord &r = s.live[i];
    add_history(2, source_file, source_line, s.stamp++, r.address, r.size, r.pad_before,
                r.pad_after);
    if (!check_record(&r))
        safe_malloc_abort();
    incremental_check();
    free(r.address - r.pad_before);
    r = s.live[s.live_count - 1];
    s.live_count--;
    safe_malloc_unlock();
}

int safe_malloc_check_all(void)
{
    SafeMallocState &s = safe_malloc_state;
    int result = 0;
    safe_malloc_lock();
    for (int32_t i = 0; i < s.live_count; i++) {
        if (!check_record(&s.live[i])) {
            result = 1;
            break;
        }
    }
    safe_malloc_unlock();
    return result;
}

bool safe_malloc_in_reserved(const void *pointer)
{
    SafeMallocState &s = safe_malloc_state;
    bool found = false;
    safe_malloc_lock();
    for (int32_t i = 0; i < s.reservation_count && !found; i++) {
        uintptr_t offset = (uintptr_t)pointer - (uintptr_t)s.reservations[i];
        found = (uintptr_t)pointer >= (uintptr_t)s.reservations[i] &&
                offset < SAFE_MALLOC_RESERVATION_SIZE;
    }
    safe_malloc_unlock();
    return found;
}
