// CRC-32 eight bytes at a step, by tables made at the first call.
#include "crc32.h"

namespace {

// Table k (the 256 entries from k * 256 on) holds the remainder of each byte value
// followed by k zero bytes, so that eight bytes are folded in with eight lookups and no
// dependency between them (the remainder of a run of bytes is the exclusive or of each
// byte's remainder shifted past the bytes after it). Made on the first call: kept in the
// program's file they would take 8 KiB of the setup program that the loops making them
// do not.
uint32_t table[8 * 256];

void make_tables()
{
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++)
            c = c & 1 ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    // One zero byte more: the remainder shifted by a byte, its low byte folded in anew.
    // The tables are one run, each entry made from the one 256 places before it.
    for (uint32_t i = 256; i < 8 * 256; i++)
        table[i] = table[table[i - 256] & 0xff] ^ (table[i - 256] >> 8);
}

// Four bytes as a little-endian word, whatever the machine and the alignment (the
// compiler makes it one load where it can).
uint32_t load32(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

}  // namespace

uint32_t crc32_update(uint32_t crc, const uint8_t *data, size_t length)
{
    // Every entry of the first table but the first is nonzero once made, and the first
    // table is made first: the last one made is the one to test.
    if (table[7 * 256 + 1] == 0)
        make_tables();
    crc = ~crc;
    // The register holds the remainder of the bytes so far, the first of them in its
    // low byte: the next four bytes go into it, and their remainders are those of a byte
    // followed by seven to four more; the four after them, by three to none.
    for (; length >= 8; data += 8, length -= 8) {
        uint32_t a = crc ^ load32(data), b = load32(data + 4);
        crc = table[7 * 256 + (a & 0xff)] ^ table[6 * 256 + ((a >> 8) & 0xff)] ^
              table[5 * 256 + ((a >> 16) & 0xff)] ^ table[4 * 256 + (a >> 24)] ^
              table[3 * 256 + (b & 0xff)] ^ table[2 * 256 + ((b >> 8) & 0xff)] ^
              table[1 * 256 + ((b >> 16) & 0xff)] ^ table[b >> 24];
    }
    for (; length > 0; data++, length--)
        crc = table[(crc ^ *data) & 0xff] ^ (crc >> 8);
    return ~crc;
}
