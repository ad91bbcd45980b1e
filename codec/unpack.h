// Working storage and inner operations of the decoder (unpack0 to unpack3).
// Everything here lives in the automatic storage of one unpack_stream call.
#pragma once

#include <stddef.h>

#include "codec.h"
#include "deflate_format.h"

enum {
    MAX_NODES_A = 286,   // literal/length symbols 0 to 285
    MAX_NODES_B = 30,    // distance symbols 0 to 29
    WINDOW_SIZE = 32768,
    STORED_PIECE = 256,
    MAX_DECLARED_LENGTHS = 288 + 32,
};

// ---- Bit reader ----

// The bit buffer is the machine word: 64 bits on the host, 32 on 32-bit Windows, where
// 64-bit shifts and masks cost two instructions each.
typedef size_t bit_word;
enum { BIT_WORD_BITS = (int)(8 * sizeof(bit_word)) };

// Input comes in chunks of 32,768 bytes through the read callback, and a new chunk is
// asked for only when a bit is needed and the current one is used up. Bytes of the
// current chunk are taken into bits ahead of need (never past fill), least significant
// bit first; bit_count bits are unread. bits may hold more of the following bytes above
// bit_count: they are the stream's own, so OR-ing them in again changes nothing.
// A stream that is in memory as a whole is one chunk of any length, and its read
// callback reports the end of the input.
struct BitReader {
    const uint8_t *chunk;  // storage, or the whole stream
    uint8_t *storage;      // where the read callback puts a chunk (none for a whole stream)
    int32_t position;   // next byte of chunk not yet taken into bits
    int32_t fill;       // valid bytes in chunk
    bit_word bits;      // unread bits, the next one in bit 0
    int32_t bit_count;
    read_callback read;
    void *user;
};

// ---- Decode tables ----

// One node of a decode tree. For an alphabet of n symbols node i < n is the leaf of
// symbol i, nodes n to 2n-2 are interior nodes handed out while building, and node
// 2n-1 is the root. Child fields hold a node index or -1.
struct DecodeNode {
    int16_t len;
    int16_t code;
    int16_t child0;
    int16_t child1;
};

// A decode table entry, one 32-bit word:
//   bits 0-4   the number of stream bits the entry stands for: the code and the extra
//              bits that follow it (lengths, distances). Bits 5-7 are 0, so that the
//              entry itself can be a shift count (the machine takes its low bits).
//   bits 8-11  the code's own bits; or, for ENTRY_SUB, the index bits of the
//              second-level table
//   bit 12     set for a length whose extra bits are still to be read
//   bits 13-15 its kind
//   bits 16-31 the value: literal byte, base length or distance, symbol, or the offset
//              of a second-level table
//   bit 31     also set for a literal, so that a sign test finds literals
// The entry of a symbol by itself (entries) has no code bits yet: its bits 0-4 hold
// just the extra bits, and with_code_bits adds the code's length to both fields.
// Where a table level holds a length's extra bits as well as its code, each slot holds
// the whole length (fill_slot): its code bits are then all its bits, and the length of
// symbol 284 with extra value 31, which is refused, is ENTRY_BAD_LENGTH.
enum {
    ENTRY_LITERAL_FLAG = 1u << 31,
    ENTRY_LITERAL = 0 << 13,
    ENTRY_LENGTH = 1 << 13,
    ENTRY_END = 2 << 13,
    ENTRY_VALUE = 3 << 13,  // a distance, or a code-length symbol
    ENTRY_EMPTY = 4 << 13,  // the bits lead to an empty tree slot
    ENTRY_SUB = 5 << 13,    // look further in a second-level table
    ENTRY_BAD_LENGTH = 6 << 13,
    ENTRY_KIND = 7 << 13,
    ENTRY_BITS = 31,
    ENTRY_LENGTH_EXTRA = 1 << 12,
    // In a literal/length table every entry but a literal and a whole length has one of
    // these bits; in a distance table every entry but a distance has the last one.
    ENTRY_NOT_WHOLE_LENGTH = ENTRY_LENGTH_EXTRA | 3 << 14,
    ENTRY_NOT_VALUE = 1 << 15,
};
// Whether a length made of a base and its extra bits is the one refused: only symbol
// 284 reaches the longest match with extra bits, by its value 31 (227 + 31), and the
// longest match has a symbol of its own.
static inline bool refused_length(int32_t length_with_extra) { return length_with_extra == MAX_MATCH; }
static inline int32_t entry_bits(uint32_t e) { return (int32_t)(e & ENTRY_BITS); }
static inline int32_t entry_code_bits(uint32_t e) { return (int32_t)((e >> 8) & 15); }
static inline int32_t entry_extra(uint32_t e) { return entry_bits(e) - entry_code_bits(e); }
static inline int32_t entry_sub_bits(uint32_t e) { return (int32_t)((e >> 8) & 15); }
static inline uint32_t with_code_bits(uint32_t e, int32_t len)
{
    return e + (uint32_t)len + ((uint32_t)len << 8);
}
static inline int32_t entry_value(uint32_t e) { return (int32_t)(e >> 16); }

// Index bits of the first-level tables. Longer codes go on into second-level tables.
enum {
    LITERAL_TABLE_BITS = 11,
    DISTANCE_TABLE_BITS = 8,
    LENGTH_CODE_TABLE_BITS = MAX_LENGTH_CODE_BITS,
};

// Room for the second-level tables of an alphabet of n symbols. A second-level table
// of k index bits hangs below an interior node at the first level's depth, and the
// deepest slot under it lies k levels down, so its subtree holds k of the n - 1
// interior nodes that a tree can hand out. 2^k / k grows with k, so the most room goes
// to as many tables of the largest k (MAX_CODE_BITS - first-level bits) as the nodes
// allow, and one table of the rest.
constexpr int32_t second_level_room(int32_t n, int32_t first_bits)
{
    int32_t k = MAX_CODE_BITS - first_bits;
    int32_t rest = (n - 1) % k;
    return (n - 1) / k * (1 << k) + (rest > 0 ? 1 << rest : 0);
}

enum {
    LITERAL_TABLE_SIZE =
        (1 << LITERAL_TABLE_BITS) + second_level_room(MAX_NODES_A, LITERAL_TABLE_BITS),
    DISTANCE_TABLE_SIZE =
        (1 << DISTANCE_TABLE_BITS) + second_level_room(MAX_NODES_B, DISTANCE_TABLE_BITS),
    // Code-length codes are at most 7 bits long: one level is enough.
    LENGTH_CODE_TABLE_SIZE = 1 << LENGTH_CODE_TABLE_BITS,
};

// One alphabet's code and a table that decodes a symbol in one or two lookups where
// the input holds enough bits. A code whose lengths fill the code space exactly
// (complete) is tabled straight from its lengths: its tree would hold no surprises, and
// is not built. Any other code is built as the tree it is, which alone decides what the
// stream means (including the faults -6, -7 and -8), and the table is derived from the
// tree.
struct DecodeCode {
    DecodeNode *tree;   // 2n nodes, built for a code that is not complete; the lengths
                        // and codes are in the first n
    int32_t symbols;    // n
    uint32_t *table;
    int32_t table_bits;
    int32_t table_size;
    const uint32_t *entries;  // the entry of each symbol by itself, by symbol
    bool complete;      // tabled from the lengths; no tree was built
    int16_t count[MAX_CODE_BITS + 1];  // complete codes: symbols of each length
    int16_t *sorted;    // complete codes: the n symbols in code order (room for n)
};
// ---- Output ----

// Through callbacks, the output buffer is also the history window. The write callback
// receives the buffer whenever it is full and one more byte arrives, so its position is
// the window position, and once handed over the bytes stay in place as the history of
// the next chunk. Into memory (flat), the buffer is the caller's destination: the whole
// output is its own history, and a byte that finds it full does not fit.
enum { COPY_SLACK = 16 };  // bytes behind the ring buffer that a match copy may spill into

struct UnpackState;

struct ByteWriter {
    uint8_t *buffer;  // the ring storage, or the destination
    int32_t limit;    // 32,768, or the destination's capacity
    int32_t count;    // bytes in buffer; the limit while a full ring waits for one more
    bool wrapped;     // a full ring has been handed over: the whole window is history
    bool flat;
    write_callback write;
    void *user;
    // The fast loop of this kind of output (unpack2). Chosen where the output is set up,
    // so that a program that decodes only into memory carries only the loop it runs.
    int (*fast_symbols)(UnpackState *s);
};

// The chunk and the ring of a decoder that works through callbacks.
struct StreamBuffers {
    uint8_t chunk[CODEC_CHUNK];
    uint8_t ring[CODEC_CHUNK + COPY_SLACK];
};

struct UnpackState {
    BitReader in;
    ByteWriter out;
    DecodeNode literal_tree[2 * MAX_NODES_A];
    DecodeNode distance_tree[2 * MAX_NODES_B];
    DecodeNode length_code_tree[2 * CODE_LENGTH_SYMBOLS];
    uint32_t literal_table[LITERAL_TABLE_SIZE];
    uint32_t distance_table[DISTANCE_TABLE_SIZE];
    uint32_t length_code_table[LENGTH_CODE_TABLE_SIZE];
    int16_t literal_sorted[MAX_NODES_A];
    int16_t distance_sorted[MAX_NODES_B];
    int16_t length_code_sorted[CODE_LENGTH_SYMBOLS];
    DecodeCode literal_code, distance_code, length_code;
    bool fixed_codes_ready;  // the tables hold the fixed codes from the last fixed block
    uint8_t lengths[MAX_DECLARED_LENGTHS];
    uint8_t length_code_lengths[CODE_LENGTH_SYMBOLS];  // by symbol
    uint8_t stored_piece[STORED_PIECE];
    int32_t final_block;
};

// Bit reader (unpack3).
void init_bit_reader(UnpackState *s, uint8_t *storage, read_callback read, void *user);
void init_whole_input(UnpackState *s, const uint8_t *stream, int32_t length);
int refill_chunk(BitReader *in);
int32_t next_bit_slow(BitReader *in);
int32_t get_bits_slow(BitReader *in, int32_t nb_bits);
int get_bytes(UnpackState *s, uint8_t *destination, int32_t count);
void take_remainder(UnpackState *s, UnpackRemainder *remainder);

// Takes bytes of the current chunk into the bit buffer while it has room for a whole
// byte. Never calls the read callback. A whole word at a time while the chunk holds one.
static inline void load_bits(BitReader *in)
{
    if (in->fill - in->position >= (int32_t)sizeof(bit_word)) {
        bit_word w;
        __builtin_memcpy(&w, in->chunk + in->position, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
        w = sizeof w == 8 ? (bit_word)__builtin_bswap64(w) : (bit_word)__builtin_bswap32(w);
#endif
        in->bits |= w << in->bit_count;
        in->position += (BIT_WORD_BITS - 1 - in->bit_count) >> 3;
        in->bit_count |= BIT_WORD_BITS - 8;
        return;
    }
    while (in->bit_count <= BIT_WORD_BITS - 8 && in->position < in->fill) {
        in->bits |= (bit_word)in->chunk[in->position++] << in->bit_count;
        in->bit_count += 8;
    }
}

static inline void drop_bits(BitReader *in, int32_t n)
{
    in->bits >>= n;
    in->bit_count -= n;
}

// The next nb_bits bits (1 to 15), least significant first, or CODEC_ERR_READ. A new
// chunk is asked for at the moment the current one has no bit left, never before.
static inline int32_t get_bits(UnpackState *s, int32_t nb_bits)
{
    BitReader *in = &s->in;
    if (in->bit_count < nb_bits) {
        load_bits(in);
        if (in->bit_count < nb_bits)
            return get_bits_slow(in, nb_bits);
    }
    int32_t value = (int32_t)(in->bits & (((bit_word)1 << nb_bits) - 1));
    drop_bits(in, nb_bits);
    return value;
}

// Code tables (unpack1).
int build_decode_tree(DecodeNode *tree, int32_t symbols);
// The code of symbols 0 to n - 1 of the given lengths, the rest of the alphabet without
// a code: 0, or the fault of a tree that cannot be built (-6, -7).
int build_code(DecodeCode *code, const uint8_t *lengths, int32_t n);
// build_code for a code whose count already holds the number of each length (any
// number of length 0).
int build_counted_code(DecodeCode *code, const uint8_t *lengths, int32_t n);
void table_from_tree(DecodeCode *code);
void table_from_lengths(DecodeCode *code, const uint8_t *lengths, int32_t n);
// The entries of each alphabet's symbols by themselves: arrays rather than functions,
// so that building a table costs a load per symbol and no call.
// Made by make_symbol_entries, which every unpacking calls first (it does the work once).
void make_symbol_entries(void);
extern const uint32_t *const LITERAL_ENTRIES;      // MAX_NODES_A of them
extern const uint32_t *const DISTANCE_ENTRIES;     // MAX_NODES_B
extern const uint32_t *const LENGTH_CODE_ENTRIES;  // CODE_LENGTH_SYMBOLS
int decode_symbol_slow(BitReader *in, const DecodeCode *code, uint32_t *entry);

// The entry of the next symbol of code, read from the input: 0, CODEC_ERR_READ or
// CODEC_ERR_BAD_CODE. Only the code's bits are taken; extra bits are the caller's. A table entry counts only when the buffer holds all the bits it
// stands for, since the bits above bit_count may be missing; otherwise the code is
// followed a bit at a time, exactly as far as the stream leads it.
static inline int decode_symbol(BitReader *in, const DecodeCode *code, uint32_t *entry)
{
    if (in->bit_count < MAX_CODE_BITS)
        load_bits(in);
    uint32_t e = code->table[in->bits & ((1u << code->table_bits) - 1)];
    if ((e & ENTRY_KIND) == ENTRY_SUB)
        e = code->table[entry_value(e) +
                        ((in->bits >> code->table_bits) & ((1u << entry_sub_bits(e)) - 1))];
    if (entry_code_bits(e) > in->bit_count)
        return decode_symbol_slow(in, code, entry);
    if ((e & ENTRY_KIND) == ENTRY_EMPTY)
        return CODEC_ERR_BAD_CODE;
    drop_bits(in, entry_code_bits(e));
    *entry = e;
    return 0;
}

// Output (unpack0).
void init_byte_writer(UnpackState *s, uint8_t *ring, write_callback write, void *user);
void init_destination(UnpackState *s, uint8_t *destination, int32_t capacity);
int put_out_bytes(UnpackState *s, const uint8_t *source, int32_t count);
int flush_out_bytes(UnpackState *s);

// Makes room for one more byte: a full ring is handed over only now, when a byte
// arrives for it, so the callback sees whole 32,768-byte chunks until the final flush. A
// full destination has no room.
static inline int make_room_for_byte(UnpackState *s)
{
    if (s->out.count < s->out.limit)
        return 0;
    return s->out.flat ? CODEC_ERR_WRITE : flush_out_bytes(s);
}

// Literals and matches up to the end-of-block symbol (unpack2): 0 or a negative result.
int compressed_data(UnpackState *s);

// The fast loops of compressed_data, through callbacks and into memory: 1 at the end of
// the block, 0 where the loop's conditions no longer hold, or a negative result.
int fast_symbols_ring(UnpackState *s);
int fast_symbols_flat(UnpackState *s);
