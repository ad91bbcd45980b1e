// The table-driven CRC-32 against the polynomial worked one bit at a time: every length
// up to a few words past the eight-byte steps, at every alignment, and in pieces cut
// anywhere, as the installation takes it piece by piece.
#include <gtest/gtest.h>

#include <string.h>

#include "codec_helpers.h"
#include "crc32.h"

namespace {

// The definition itself: each bit, least significant first, shifted through the
// reflected polynomial.
uint32_t bitwise_crc(const uint8_t *p, size_t n)
{
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

// Bytes in which every bit position takes both values.
Bytes varied(size_t n)
{
    Bytes b(n);
    uint32_t x = 0x9e3779b9u;
    for (size_t i = 0; i < n; i++) {
        x = x * 1103515245u + 12345u;
        b[i] = (uint8_t)(x >> 24);
    }
    return b;
}

}  // namespace

TEST(Crc32, KnownValues)
{
    EXPECT_EQ(crc32_update(0, (const uint8_t *)"123456789", 9), 0xcbf43926u);
    EXPECT_EQ(crc32_update(0, nullptr, 0), 0u);
    const uint8_t ones[8] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    EXPECT_EQ(crc32_update(0, ones, 8), bitwise_crc(ones, 8));
}

// Every length from 0 to 80 at every offset from an aligned start: the eight-byte steps
// and the bytes before and after them.
TEST(Crc32, EveryLengthAtEveryAlignment)
{
    const Bytes data = varied(96);
    for (size_t offset = 0; offset < 8; offset++)
        for (size_t n = 0; n + offset <= 88; n++)
            ASSERT_EQ(crc32_update(0, data.data() + offset, n), bitwise_crc(data.data() + offset, n))
                << "offset " << offset << " length " << n;
    const Bytes zeros(1000, 0);
    EXPECT_EQ(crc32_update(0, zeros.data(), zeros.size()), bitwise_crc(zeros.data(), zeros.size()));
}

// The CRC of the pieces, each continuing the last, is the CRC of the whole, wherever
// the cuts fall: odd pieces, one byte, empty ones, and the decoder's 32 KiB.
TEST(Crc32, PiecesGiveTheCrcOfTheWhole)
{
    const Bytes data = varied(100000);
    const uint32_t whole = bitwise_crc(data.data(), data.size());
    const size_t pieces[] = {1, 3, 7, 8, 9, 13, 4096, 32768, 65537};
    for (size_t piece : pieces) {
        uint32_t crc = 0;
        for (size_t at = 0; at < data.size(); at += piece) {
            size_t n = data.size() - at < piece ? data.size() - at : piece;
            crc = crc32_update(crc, data.data() + at, n);
            crc = crc32_update(crc, data.data() + at + n, 0);
        }
        EXPECT_EQ(crc, whole) << "pieces of " << piece;
    }
}
