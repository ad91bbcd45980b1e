// CRC-32 (the polynomial of zlib, PNG and Ethernet), to check that unpacked data is
// the data that was packed: packed images carry no checksum of their own.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Continues a CRC over more bytes; start with crc = 0.
uint32_t crc32_update(uint32_t crc, const uint8_t *data, size_t length);
