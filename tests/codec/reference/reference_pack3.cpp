// Reference compressor: the bit writer, one bit at a time, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include "reference_pack.h"

namespace reference {

void init_bit_writer(BitWriter *w, write_callback write, void *user)
{
    w->count = 0;
    w->current = 0;
    w->bit_mask = 1;
    w->write = write;
    w->user = user;
}

// Stores one complete byte, handing over a full buffer first.
static int store_byte(BitWriter *w, uint8_t byte)
{
    if (w->count == CODEC_CHUNK) {
        if (w->write(w->user, w->buffer, CODEC_CHUNK) != CODEC_CHUNK)
            return CODEC_ERR_WRITE;
        w->count = 0;
    }
    w->buffer[w->count++] = byte;
    return 0;
}

int put_bits(BitWriter *w, int32_t code, int32_t nb_bits, int order)
{
    assert(nb_bits >= 1 && nb_bits <= 15);
    assert(code >= 0 && code < (1 << nb_bits));
    assert(order == BIT_ORDER_MSB_FIRST || order == BIT_ORDER_LSB_FIRST);
    for (int32_t i = 0; i < nb_bits; i++) {
        int32_t bit = order == BIT_ORDER_MSB_FIRST ? nb_bits - 1 - i : i;
        if ((code >> bit) & 1)
            w->current |= (uint8_t)w->bit_mask;
        w->bit_mask <<= 1;
        if (w->bit_mask > 128) {
            if (store_byte(w, w->current) < 0)
                return CODEC_ERR_WRITE;
            w->current = 0;
            w->bit_mask = 1;
        }
    }
    return 0;
}

// Pads the current byte with zero bits up to the next byte boundary.
static int pad_to_byte(BitWriter *w)
{
    while (w->bit_mask != 1) {
        if (put_bits(w, 0, 1, BIT_ORDER_LSB_FIRST) < 0)
            return CODEC_ERR_WRITE;
    }
    return 0;
}

int put_bytes(BitWriter *w, const uint8_t *source, int32_t length)
{
    assert(length >= 0);
    if (pad_to_byte(w) < 0)
        return CODEC_ERR_WRITE;
    for (int32_t i = 0; i < length; i++) {
        if (store_byte(w, source[i]) < 0)
            return CODEC_ERR_WRITE;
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

}  // namespace reference
