/*
 * Advances a CRC one byte at a time through a 256-entry table built at compile time.
 */
#include "crc32.h"

namespace {

struct Crc32Table {
    uint32_t entry[256];
};

constexpr Crc32Table make_table()
{
    Crc32Table t = {};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        t.entry[i] = c;
    }
    return t;
}

constexpr Crc32Table table = make_table();

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t *data, size_t length)
{
    // Undoes the inversion on the previous call's return, so chunks chain; a starting 0 becomes
    // all ones.
    crc = ~crc;
    for (size_t i = 0; i < length; i++)
        crc = table.entry[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}
