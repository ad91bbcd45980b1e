// Reference decoder: the bit reader, one bit at a time, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include <string.h>
#include "reference_unpack.h"

namespace reference {

void init_bit_reader(UnpackState *s, read_callback read, void *user)
{
    s->in.position = 0;
    s->in.fill = 0;
    s->in.bit_mask = 0;
    s->in.read = read;
    s->in.user = user;
}

// Asks for a new chunk once the old one is used up. A callback that returns more than
// it was asked for is treated as a failed read.
int refill_chunk(BitReader *in)
{
    int32_t got = in->read(in->user, in->chunk, CODEC_CHUNK);
    if (got <= 0 || got > CODEC_CHUNK)
        return CODEC_ERR_READ;
    in->position = 0;
    in->fill = got;
    in->bit_mask = 1;
    return 0;
}

int32_t get_bits(UnpackState *s, int32_t nb_bits)
{
    assert(nb_bits >= 1 && nb_bits <= MAX_CODE_BITS);
    int32_t value = 0;
    for (int32_t i = 0; i < nb_bits; i++) {
        int32_t bit = next_bit(&s->in);
        if (bit < 0)
            return CODEC_ERR_READ;
        value |= bit << i;
    }
    return value;
}

// Drops the unread bits of a partly used byte, so that reading resumes at a byte
// boundary.
static void skip_to_byte_boundary(BitReader *in)
{
    if (in->bit_mask > 1) {
        in->position++;
        in->bit_mask = 1;
    }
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

}  // namespace reference
