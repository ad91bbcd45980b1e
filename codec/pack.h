// Working storage and inner operations of the compressor (pack0 to pack3).
#pragma once

#include <stddef.h>

#include "codec.h"
#include "deflate_format.h"

enum {
    PACK_SYMBOLS_A = 286,  // literal/length alphabet
    PACK_SYMBOLS_B = 30,   // distance alphabet
    PACK_SYMBOLS_C = 19,   // code-length alphabet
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

// The writer gathers bits in a machine word, least significant bit first, and moves
// the whole bytes among them into the buffer before each block ends, so that a full
// buffer is handed over at the same point of the stream, between the same read calls,
// as if every byte were stored the moment it is complete. The buffer is handed over
// only when it is full and one more byte arrives.
typedef size_t pack_word;
enum { PACK_WORD_BITS = (int)(8 * sizeof(pack_word)), WRITER_SLACK = 8 };

struct BitWriter {
    uint8_t buffer[CODEC_CHUNK + WRITER_SLACK];  // the slack takes whole-word stores
    int32_t count;       // complete bytes waiting in buffer
    pack_word bits;      // bits not yet in the buffer, the next one to go in bit 0
    int32_t bit_count;   // how many: fewer than 8 between blocks
    write_callback write;
    void *user;
};

// One literal or match of a block, in coding order.
struct LzRecord {
    int16_t value;   // 0 to 255: a literal; negative: a match at distance -value
    uint8_t length;  // match length - 3
};

// Code lengths (pack2).
int build_code_lengths(CodeNode *nodes, int32_t n, int32_t max_code_bits);
void sort_by_freq(CodeNode **list, int32_t count);

// Bit writer (pack3).
void init_bit_writer(BitWriter *w, write_callback write, void *user);
int put_bits(BitWriter *w, int32_t code, int32_t nb_bits, int order);
int put_bytes(BitWriter *w, const uint8_t *source, int32_t length);
int flush_bits(BitWriter *w);
int drain_bits(BitWriter *w);

// One block from its type field on (pack1).
int pack_block(const LzRecord *records, int32_t record_count, const uint8_t *block_data,
               int32_t block_length, BitWriter *w);
