// Heap blocks of exactly the size that the call under test is given, for the fuzz
// targets: the sanitizer then reports any byte written or read past that size.
#pragma once

#include <stdint.h>
#include <stdlib.h>

// A block of exactly n bytes. A block of no bytes is a pointer just past the end of a
// 1-byte block: malloc(0) under AddressSanitizer gives a 1-byte region, into which a
// write by a call that was given no room would go unseen, whereas every byte at or
// after this pointer lies outside the block and is reported. The pointer is not null,
// so that a call given no room still gets a place (a copy of no bytes to a null
// pointer is undefined, and the sanitizer says so). Release it with free_exact_block
// and the same n.
inline uint8_t *exact_block(size_t n)
{
    uint8_t *block = (uint8_t *)malloc(n > 0 ? n : 1);
    if (!block)
        abort();
    return n > 0 ? block : block + 1;
}

inline void free_exact_block(void *p, size_t n)
{
    free(n > 0 ? (uint8_t *)p : (uint8_t *)p - 1);
}
