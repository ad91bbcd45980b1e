// Working storage and inner operations of the compressor (pack0 to pack3).
#pragma once

#include <stddef.h>
#include <string.h>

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
enum { PACK_WORD_BITS = (int)(8 * sizeof(pack_word)) };

struct BitWriter {
    uint8_t buffer[CODEC_CHUNK];
    int32_t count;       // complete bytes waiting in buffer
    pack_word bits;      // bits not yet in the buffer, the next one to go in bit 0
    int32_t bit_count;   // how many: fewer than 8 between blocks
    write_callback write;
    void *user;
};

// One literal or match of a block, in coding order, in the terms the block writer
// takes it in, so that it needs no test of the kind and no symbol look-up: the index of
// its first part in the writer's table (a literal's byte, or 256 + length - 3 for a
// match) in bits 0 to 8, its distance symbol in bits 9 to 13, and the extra value of its
// distance from bit 14 up. A literal has the distance symbol NO_DISTANCE, which the
// writer gives no bits, and extra value 0.
struct LzRecord {
    uint32_t packed;
};

enum {
    RECORD_SYMBOL_SHIFT = 9,
    RECORD_EXTRA_SHIFT = 14,
    NO_DISTANCE = PACK_SYMBOLS_B,  // past the distance symbols
};

inline LzRecord literal_record(int32_t byte)
{
    return LzRecord{(uint32_t)byte | (uint32_t)NO_DISTANCE << RECORD_SYMBOL_SHIFT};
}

// A match of length at the given distance, whose distance symbol the caller has.
inline LzRecord match_record(int32_t length, int32_t distance, int32_t distance_symbol)
{
    return LzRecord{(uint32_t)(256 + length - MIN_MATCH) |
                    (uint32_t)distance_symbol << RECORD_SYMBOL_SHIFT |
                    (uint32_t)(distance - DISTANCE_BASE[distance_symbol]) << RECORD_EXTRA_SHIFT};
}

inline int32_t record_lead(LzRecord r) { return (int32_t)(r.packed & 511); }
inline int32_t record_distance_symbol(LzRecord r)
{
    return (int32_t)(r.packed >> RECORD_SYMBOL_SHIFT) & 31;
}
inline uint32_t record_extra(LzRecord r) { return r.packed >> RECORD_EXTRA_SHIFT; }

// How often each literal/length and distance symbol occurs in a block, counted while
// its records are made. The end-of-block symbol counts once.
struct BlockStats {
    int32_t literal_freq[PACK_SYMBOLS_A];
    int32_t distance_freq[PACK_SYMBOLS_B];
};

// The symbol of each match length and distance, from the bases of the format: the
// last symbol whose base is not above the value. So length 258 is symbol 285, never
// 284 with extra value 31. Distances above 256 share a symbol in groups of 128, so
// they are looked up by (distance - 1) / 128 in the upper half of the table.
struct SymbolTables {
    uint8_t length[MAX_MATCH + 1];  // length symbol - 257
    uint8_t distance[512];
};

constexpr int32_t distance_symbol_of(int32_t distance)
{
    int32_t s = DISTANCE_SYMBOLS - 1;
    while (DISTANCE_BASE[s] > distance)
        s--;
    return s;
}

constexpr SymbolTables make_symbol_tables()
{
    SymbolTables t = {};
    for (int32_t length = MIN_MATCH; length <= MAX_MATCH; length++) {
        int32_t s = LENGTH_SYMBOLS - 1;
        while (LENGTH_BASE[s] > length)
            s--;
        t.length[length] = (uint8_t)s;
    }
    for (int32_t i = 0; i < 256; i++)
        t.distance[i] = (uint8_t)distance_symbol_of(i + 1);
    for (int32_t i = 2; i < 256; i++)
        t.distance[256 + i] = (uint8_t)distance_symbol_of((i << 7) + 1);
    return t;
}

inline constexpr SymbolTables SYMBOLS = make_symbol_tables();

inline int32_t length_symbol(int32_t length)
{
    return FIRST_LENGTH_SYMBOL + SYMBOLS.length[length];
}

// The index is chosen before the one load, so that the choice needs no branch: near
// and far distances come as they may.
inline int32_t distance_symbol(int32_t distance)
{
    int32_t near = distance - 1, far = 256 + ((distance - 1) >> 7);
    return SYMBOLS.distance[distance <= 256 ? near : far];
}

// The hash of the 3 bytes at b, 15 bits. For the last two positions of the input it
// takes in the bytes past the fill mark, whatever the buffer holds there: only their own
// chain entries depend on them, and no record made after them looks at those.
inline int32_t hash_at(const uint8_t *b)
{
    return b[0] ^ ((b[1] ^ (b[2] << 3)) << 4);
}

inline uint32_t load32(const uint8_t *p)
{
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

inline uint64_t load64(const uint8_t *p)
{
    uint64_t v;
    memcpy(&v, p, 8);
    return v;
}

// Common length of the bytes at p and q (q before p), at most limit; compared a word at
// a time, so up to 7 bytes past p + limit are read (the buffers' tails hold them).
inline int32_t common_length(const uint8_t *b, int32_t p, int32_t q, int32_t limit)
{
    int32_t n = 0;
    while (n < limit) {
        uint64_t x = load64(b + p + n) ^ load64(b + q + n);
        if (x != 0) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            n += __builtin_clzll(x) >> 3;
#else
            n += __builtin_ctzll(x) >> 3;
#endif
            return n < limit ? n : limit;
        }
        n += 8;
    }
    return limit;
}

// Both modes of the compressor read into a buffer of this many bytes, the lower half of
// which holds the history.
enum { PACK_BUFFER = 65536 };

// Reads until the buffer holds PACK_BUFFER bytes or the input has ended: the read
// callback is asked for at most 32,768 bytes at a time, short reads are asked again,
// and after a 0 it is not asked any more. CODEC_ERR_READ for a negative result or
// more than was asked for (pack0).
int fill_input(read_callback read, void *user, uint8_t *buffer, int32_t *fill,
               bool *end_of_input);

// A sort key of a symbol or node: its frequency (at least 0) in the upper half, its
// index in the lower one.
inline uint64_t freq_key(int32_t freq, int32_t index)
{
    return (uint64_t)(uint32_t)freq << 32 | (uint32_t)index;
}
inline uint32_t key_freq(uint64_t key) { return (uint32_t)(key >> 32); }
inline int32_t key_index(uint64_t key) { return (int32_t)(uint32_t)key; }

// Code lengths (pack2).
int build_code_lengths(CodeNode *nodes, int32_t n, int32_t max_code_bits);
void sort_by_freq(uint64_t *keys, int32_t count);

// Bit writer (pack3).
void init_bit_writer(BitWriter *w, write_callback write, void *user);
int put_bits(BitWriter *w, int32_t code, int32_t nb_bits, int order);
int put_bytes(BitWriter *w, const uint8_t *source, int32_t length);
int flush_bits(BitWriter *w);
int drain_bits(BitWriter *w);

// One block from its type field on (pack1).
int pack_block(const LzRecord *records, int32_t record_count, const BlockStats *stats,
               const uint8_t *block_data, int32_t block_length, BitWriter *w);
// The bits that pack_block would spend on such a block after its final-block bit, the
// padding of a stored block not counted; INT32_MAX when no codes can be made. With type,
// also the type pack_block would give it (one of the block types below).
enum { BLOCK_STORED = 0, BLOCK_FIXED = 1, BLOCK_DYNAMIC = 2 };
int32_t block_bits(const BlockStats *stats, int32_t block_length, int *type = nullptr);
