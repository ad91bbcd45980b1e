// The debug heap's process-wide tables, shared by its allocation and report units.
// Fixed-size arrays: the heap itself never allocates.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "safe_malloc.h"

struct LiveBlockRecord {
    const char *source_file;  // kept by reference
    int32_t source_line;
    uint32_t thread_id;
    int32_t time_stamp;  // stamp counter at the allocation
    int32_t last_check;  // stamp counter at the last check that found the guards intact
    uint8_t *address;    // what the caller got
    uint32_t size;       // what the caller asked for
    int32_t pad_before;
    int32_t pad_after;
};

struct HistoryRecord {
    int32_t kind;  // 1 allocation, 2 release
    const char *source_file;
    int32_t source_line;
    uint32_t thread_id;
    int32_t time_stamp;
    uint8_t *address;  // null for a refused allocation
    uint32_t size;
    int32_t pad_before;
    int32_t pad_after;
};

struct SafeMallocState {
    LiveBlockRecord live[SAFE_MALLOC_MAX_LIVE];  // dense, in insertion order
    int32_t live_count;
    HistoryRecord history[SAFE_MALLOC_HISTORY];
    int32_t history_position;    // next record to overwrite
    int32_t history_high_water;  // most records ever in use
    int32_t stamp;
    int32_t check_cursor;  // next live record for the incremental check
    uint8_t *reservations[SAFE_MALLOC_MAX_RESERVATIONS];  // most recent last
    int32_t reservation_count;
};

extern SafeMallocState safe_malloc_state;

void safe_malloc_lock(void);
void safe_malloc_unlock(void);
void safe_malloc_abort(void);
bool safe_malloc_guard_intact(const uint8_t *guard, size_t length);
