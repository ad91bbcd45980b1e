// The guarded allocation debug heap. Every block is wrapped in guard bytes, every
// allocation and release is recorded with its caller's source position and thread, a
// damaged guard ends the process at once, and a report file can be written on request.
// Win32 only: it relies on the system's readability checks and address reservations.
//
// Used by: its tests (tests/support/safe_malloc_test.cpp), for programs built to hunt
// heap faults. The setup program and the win layer allocate with the C runtime's
// malloc and call none of it.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum {
    SAFE_MALLOC_GUARD_BYTE = 0xAA,
    SAFE_MALLOC_MIN_PAD = 2,
    SAFE_MALLOC_MAX_PAD = 32,
    SAFE_MALLOC_MAX_LIVE = 200000,
    SAFE_MALLOC_HISTORY = 100000,
    SAFE_MALLOC_REPORTED_HISTORY = 1000,
    SAFE_MALLOC_MAX_RESERVATIONS = 1024,
    SAFE_MALLOC_RESERVATION_SIZE = 65536,
};

typedef void *(*alloc_hook_fn)(size_t size, const char *source_file, int32_t source_line);
typedef void (*release_hook_fn)(void *pointer, const char *source_file, int32_t source_line);

// The program routes its allocations through these when they are set; both start empty.
extern alloc_hook_fn heap_alloc_hook;
extern release_hook_fn heap_release_hook;

// Stores safe_malloc and safe_free into the two hooks.
void safe_malloc_install(void);

// The caller's address, or null when the heap or the live table is exhausted.
void *safe_malloc(size_t size, const char *source_file, int32_t source_line);
// A null pointer does nothing; a pointer that is not live ends the process.
void safe_free(void *pointer, const char *source_file, int32_t source_line);
// 0 when every live block's guards are intact, 1 at the first damaged one.
int safe_malloc_check_all(void);
// True when the address lies inside one of the held 64 KiB no-access reservations.
bool safe_malloc_in_reserved(const void *pointer);
// Writes "heap1.out" beside the program's own file.
void safe_malloc_report(void);
