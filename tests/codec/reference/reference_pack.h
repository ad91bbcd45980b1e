// Reference compressor: its working storage and inner operations, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#pragma once
#include <stddef.h>
#include "codec.h"

namespace reference {

enum {
    PACK_SYMBOLS_A = 286,  // literal/length alphabet
    PACK_SYMBOLS_B = 30,   // distance alphabet
    PACK_SYMBOLS_C = 19,   // code-length alphabet
    PACK_MAX_CODE_BITS = 15,
    BIT_ORDER_MSB_FIRST = 1,  // Huffman codes
    BIT_ORDER_LSB_FIRST = 2,  // header fields, counts, extra bits
};

// One symbol or interior node of a Huffman tree. An alphabet of n symbols uses 2n
// records: the symbols, then the interior nodes in the order they are made.
struct CodeNode {
    int32_t freq;
    int16_t parent;
    int16_t len;   // code length, 0 for none; the depth of interior nodes while building
    int16_t code;  // canonical code in the low len bits
};

struct BitWriter {
    uint8_t buffer[CODEC_CHUNK];
    int32_t count;     // complete bytes waiting in buffer
    uint8_t current;   // bits gathered for the next byte
    int32_t bit_mask;  // bit of current that the next bit goes to; 1 at a byte boundary
    write_callback write;
    void *user;
};

// One literal or match of a block, in coding order.
struct LzRecord {
    int16_t value;   // 0 to 255: a literal; negative: a match at distance -value
    uint8_t length;  // match length - 3
};

// The compressor's entry, as codec.h declares it for the codec.
int pack_stream(void *user, read_callback read, write_callback write);

// Code lengths (pack2).
int build_code_lengths(CodeNode *nodes, int32_t n, int32_t max_code_bits);
int heap_sort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
int compare_freq(const void *a, const void *b);

// Bit writer (pack3).
void init_bit_writer(BitWriter *w, write_callback write, void *user);
int put_bits(BitWriter *w, int32_t code, int32_t nb_bits, int order);
int put_bytes(BitWriter *w, const uint8_t *source, int32_t length);
int flush_bits(BitWriter *w);

// One block from its type field on (pack1).
int pack_block(const LzRecord *records, int32_t record_count, const uint8_t *block_data,
               int32_t block_length, BitWriter *w);

}  // namespace reference
