// Reference decoder: its working storage and inner operations, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#pragma once
#include "codec.h"

namespace reference {

enum {
    MAX_NODES_A = 286,   // literal/length symbols 0 to 285
    MAX_NODES_B = 30,    // distance symbols 0 to 29
    CODE_LENGTH_SYMBOLS = 19,
    MAX_CODE_BITS = 15,
    WINDOW_SIZE = 32768,
    STORED_PIECE = 256,
    MAX_DECLARED_LENGTHS = 288 + 32,
};

// One node of a decode tree. For an alphabet of n symbols node i < n is the leaf of
// symbol i, nodes n to 2n-2 are interior nodes handed out while building, and node
// 2n-1 is the root. Child fields hold a node index or -1.
struct DecodeNode {
    int16_t len;
    int16_t code;
    int16_t child0;
    int16_t child1;
};

struct BitReader {
    uint8_t chunk[CODEC_CHUNK];
    int32_t position;  // index of the current byte in chunk
    int32_t fill;      // valid bytes in chunk
    int32_t bit_mask;  // bit of the current byte read next; 0 before the first chunk
    read_callback read;
    void *user;
};

struct ByteWriter {
    uint8_t buffer[CODEC_CHUNK];
    int32_t count;
    write_callback write;
    void *user;
};

struct UnpackState {
    BitReader in;
    uint8_t window[WINDOW_SIZE];
    int32_t window_position;
    int32_t window_filled;  // bytes produced so far, counted up to WINDOW_SIZE
    ByteWriter out;
    DecodeNode literal_table[2 * MAX_NODES_A];
    DecodeNode distance_table[2 * MAX_NODES_B];
    DecodeNode length_code_table[2 * CODE_LENGTH_SYMBOLS];
    uint8_t lengths[MAX_DECLARED_LENGTHS];
    int16_t length_code_lengths[CODE_LENGTH_SYMBOLS];
    uint8_t stored_piece[STORED_PIECE];
    int32_t final_block;
};

// The decoder's entry, as codec.h declares it for the codec.
int unpack_stream(void *user, read_callback read, write_callback write,
                  UnpackRemainder *remainder);

// Bit reader (unpack3).
void init_bit_reader(UnpackState *s, read_callback read, void *user);
int refill_chunk(BitReader *in);

// The next bit of the stream, or CODEC_ERR_READ. Inline: codes are walked one bit at a
// time, so this is the decoder's innermost step.
static inline int32_t next_bit(BitReader *in)
{
    if (in->position == in->fill && refill_chunk(in) < 0)
        return CODEC_ERR_READ;
    int32_t bit = (in->chunk[in->position] & in->bit_mask) != 0;
    in->bit_mask <<= 1;
    if (in->bit_mask > 128) {
        in->position++;
        in->bit_mask = 1;
    }
    return bit;
}

int32_t get_bits(UnpackState *s, int32_t nb_bits);
int get_bytes(UnpackState *s, uint8_t *destination, int32_t count);
void take_remainder(UnpackState *s, UnpackRemainder *remainder);

// Code tables and output (unpack0).
int decode_symbol(UnpackState *s, const DecodeNode *table, int32_t symbols, int32_t *symbol);
int assign_codes(DecodeNode *table, int32_t symbols);
int build_decode_tree(DecodeNode *table, int32_t symbols);
void init_byte_writer(UnpackState *s, write_callback write, void *user);
int put_out_bytes(UnpackState *s, const uint8_t *source, int32_t count);
int flush_out_bytes(UnpackState *s);

}  // namespace reference
