// Bit writer of the compressor: gathers bits in a machine word from the least
// significant bit up and hands the bytes over in 32,768-byte buffers.
#include <assert.h>
#include <string.h>

#include "pack.h"

void init_bit_writer(BitWriter *w, write_callback write, void *user)
{
    w->count = 0;
    w->bits = 0;
    w->bit_count = 0;
    w->write = write;
    w->user = user;
}

// Hands over the full buffer, when the next byte arrives for it.
static int hand_over(BitWriter *w)
{
    if (w->write(w->user, w->buffer, CODEC_CHUNK) != CODEC_CHUNK)
        return CODEC_ERR_WRITE;
    w->count = 0;
    return 0;
}

// Moves the whole bytes among the gathered bits into the buffer, in stream order: a
// word at a time while the buffer has room for one, else a byte at a time with the
// hand-over of a full buffer.
int drain_bits(BitWriter *w)
{
    int32_t whole = w->bit_count >> 3;
    if (w->count + (int32_t)sizeof(pack_word) <= CODEC_CHUNK) {
        pack_word b = w->bits;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        b = sizeof b == 8 ? (pack_word)__builtin_bswap64(b) : (pack_word)__builtin_bswap32(b);
#endif
        memcpy(w->buffer + w->count, &b, sizeof b);  // the bytes past the whole ones are
        w->count += whole;                           // written again later
        w->bits >>= 8 * whole;  // at most 8 x 7 bits: bit_count stays below the word size
        w->bit_count &= 7;
        return 0;
    }
    for (; whole > 0; whole--) {
        if (w->count == CODEC_CHUNK && hand_over(w) < 0)
            return CODEC_ERR_WRITE;
        w->buffer[w->count++] = (uint8_t)w->bits;
        w->bits >>= 8;
        w->bit_count -= 8;
    }
    return 0;
}

// Adds n bits of value, least significant first; the caller has made room for them.
static inline void add_bits(BitWriter *w, uint32_t value, int32_t n)
{
    w->bits |= (pack_word)value << w->bit_count;
    w->bit_count += n;
}

int put_bits(BitWriter *w, int32_t code, int32_t nb_bits, int order)
{
    assert(nb_bits >= 1 && nb_bits <= 15);
    assert(code >= 0 && code < (1 << nb_bits));
    assert(order == BIT_ORDER_MSB_FIRST || order == BIT_ORDER_LSB_FIRST);
    uint32_t value = (uint32_t)code;
    if (order == BIT_ORDER_MSB_FIRST)
        value = reversed_bits(value, nb_bits);
    if (w->bit_count + nb_bits >= PACK_WORD_BITS && drain_bits(w) < 0)
        return CODEC_ERR_WRITE;
    add_bits(w, value, nb_bits);
    return 0;
}

// Pads the gathered bits with zero bits up to the next byte boundary and stores them.
static int pad_to_byte(BitWriter *w)
{
    if (drain_bits(w) < 0)
        return CODEC_ERR_WRITE;
    w->bit_count = (w->bit_count + 7) & ~7;
    return drain_bits(w);
}

int put_bytes(BitWriter *w, const uint8_t *source, int32_t length)
{
    assert(length >= 0);
    if (pad_to_byte(w) < 0)
        return CODEC_ERR_WRITE;
    while (length > 0) {
        if (w->count == CODEC_CHUNK && hand_over(w) < 0)
            return CODEC_ERR_WRITE;
        int32_t take = CODEC_CHUNK - w->count;
        if (take > length)
            take = length;
        memcpy(w->buffer + w->count, source, (size_t)take);
        w->count += take;
        source += take;
        length -= take;
    }
    return 0;
}

// Hands over what is left. An empty buffer is not handed over: the compressor never
// makes a write call of 0 bytes.
int flush_bits(BitWriter *w)
{
    if (pad_to_byte(w) < 0)
        return CODEC_ERR_WRITE;
    if (w->count > 0) {
        if (w->write(w->user, w->buffer, w->count) != w->count)
            return CODEC_ERR_WRITE;
        w->count = 0;
    }
    return 0;
}
