// Bit reader of the decoder: pulls 32,768-byte chunks through the read callback and
// hands out bits least significant first, or whole bytes. The inline fast paths are in
// unpack.h; here are the paths that meet the end of a chunk, one bit at a time, so that
// each read call happens exactly when the stream first needs a bit of the next chunk.
#include <assert.h>
#include <string.h>

#include "unpack.h"

void init_bit_reader(UnpackState *s, uint8_t *storage, read_callback read, void *user)
{
    s->in.chunk = storage;
    s->in.storage = storage;
    s->in.position = 0;
    s->in.fill = 0;
    s->in.bits = 0;
    s->in.bit_count = 0;
    s->in.read = read;
    s->in.user = user;
}

static int32_t no_more_input(void *, uint8_t *, int32_t) { return 0; }

// The whole stream as the one chunk: when it is used up, the input has ended, exactly
// as when a read callback reports the end after it.
void init_whole_input(UnpackState *s, const uint8_t *stream, int32_t length)
{
    init_bit_reader(s, nullptr, no_more_input, nullptr);
    s->in.chunk = stream;
    s->in.fill = length;
}

// Asks for a new chunk once the old one is used up. A callback that returns more than
// it was asked for is treated as a failed read.
int refill_chunk(BitReader *in)
{
    int32_t got = in->read(in->user, in->storage, CODEC_CHUNK);
    if (got <= 0 || got > CODEC_CHUNK)
        return CODEC_ERR_READ;
    in->chunk = in->storage;
    in->position = 0;
    in->fill = got;
    return 0;
}

// The next bit, or CODEC_ERR_READ; a new chunk is read only when no bit is left.
int32_t next_bit_slow(BitReader *in)
{
    if (in->bit_count == 0) {
        if (in->position == in->fill) {
            if (refill_chunk(in) < 0)
                return CODEC_ERR_READ;
            in->bits = 0;  // nothing of the old chunk is left above bit_count
        }
        load_bits(in);
    }
    int32_t bit = (int32_t)(in->bits & 1);
    drop_bits(in, 1);
    return bit;
}

// get_bits when the chunk holds fewer bits than asked: the rest of the chunk, then the
// next one.
int32_t get_bits_slow(BitReader *in, int32_t nb_bits)
{
    assert(nb_bits >= 1 && nb_bits <= MAX_CODE_BITS);
    int32_t value = 0;
    for (int32_t i = 0; i < nb_bits; i++) {
        int32_t bit = next_bit_slow(in);
        if (bit < 0)
            return CODEC_ERR_READ;
        value |= bit << i;
    }
    return value;
}

// Gives the whole unread bytes in the bit buffer back to the chunk and drops the unread
// bits of a partly used byte, so that reading resumes at a byte boundary.
static void skip_to_byte_boundary(BitReader *in)
{
    in->position -= in->bit_count >> 3;
    in->bits = 0;
    in->bit_count = 0;
}

int get_bytes(UnpackState *s, uint8_t *destination, int32_t count)
{
    BitReader *in = &s->in;
    skip_to_byte_boundary(in);
    while (count > 0) {
        if (in->position == in->fill && refill_chunk(in) < 0)
            return CODEC_ERR_READ;
        int32_t take = in->fill - in->position;
        if (take > count)
            take = count;
        memcpy(destination, in->chunk + in->position, (size_t)take);
        in->position += take;
        destination += take;
        count -= take;
    }
    return 0;
}

void take_remainder(UnpackState *s, UnpackRemainder *remainder)
{
    BitReader *in = &s->in;
    skip_to_byte_boundary(in);
    remainder->count = in->fill - in->position;
    if (remainder->count > 0)
        memcpy(remainder->data, in->chunk + in->position, (size_t)remainder->count);
}
