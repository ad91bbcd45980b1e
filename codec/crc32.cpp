#include "crc32.h"

namespace {

// The remainder of each byte value, made on the first call: kept in the program's
// file it would take 1 KiB of the setup program that the loop making it does not.
uint32_t table[256];

void make_table()
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t *data, size_t length)
{
    // Every entry but the first is nonzero once made.
    if (table[1] == 0)
        make_table();
    crc = ~crc;
    for (size_t i = 0; i < length; i++)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return ~crc;
}
