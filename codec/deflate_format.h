// The constants of the DEFLATE format (RFC 1951) and its canonical code assignment,
// shared by the decoder, the compressor and the tests.
#pragma once

#include <stdint.h>

enum {
    END_OF_BLOCK = 256,         // the literal/length symbol that ends a block
    FIRST_LENGTH_SYMBOL = 257,  // length symbols are 257 to 285
    LENGTH_SYMBOLS = 29,
    DISTANCE_SYMBOLS = 30,      // distance symbols 0 to 29 (30 and 31 have no meaning)
    CODE_LENGTH_SYMBOLS = 19,   // the alphabet that codes the code lengths
    MAX_CODE_BITS = 15,         // the longest literal/length or distance code
    MAX_LENGTH_CODE_BITS = 7,   // the longest code-length code (3-bit fields)
    MIN_MATCH = 3,
    MAX_MATCH = 258,
    MAX_DISTANCE = 32768,
};

// Base length and extra bits of length symbols 257 to 285. Length 258 has a symbol of
// its own (285); symbol 284 with extra value 31 would be 258 as well and is not valid.
inline constexpr int16_t LENGTH_BASE[LENGTH_SYMBOLS] = {
    3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23,  27,
    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
inline constexpr uint8_t LENGTH_EXTRA[LENGTH_SYMBOLS] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};

// Base distance and extra bits of distance symbols 0 to 29.
inline constexpr int32_t DISTANCE_BASE[DISTANCE_SYMBOLS] = {
    1,    2,    3,    4,    5,    7,    9,    13,    17,    25,    33,    49,    65,    97,    129,
    193,  257,  385,  513,  769,  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
inline constexpr uint8_t DISTANCE_EXTRA[DISTANCE_SYMBOLS] = {
    0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Extra bits of the code-length symbols 16 (repeat the previous length 3 to 6 times),
// 17 (3 to 10 zeros) and 18 (11 to 138 zeros), and the smallest count of each.
inline constexpr uint8_t REPEAT_EXTRA[3] = {2, 3, 7};
inline constexpr uint8_t REPEAT_BASE[3] = {3, 3, 11};

// Order in which a dynamic block header sends the code-length code lengths.
inline constexpr uint8_t CODE_LENGTH_ORDER[CODE_LENGTH_SYMBOLS] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The fixed codes: symbols first to last get length len and the codes from first_code
// up. The literal/length ranges cover all 288 symbols of the format; an alphabet of 286
// symbols (as both engines use) leaves 286 and 287 without a code. The distance code
// gives every symbol 0 to 31 five bits and its own number as code.
struct FixedRange {
    int16_t first, last, len, first_code;
};
inline constexpr FixedRange FIXED_LITERAL_RANGES[4] = {
    {0, 143, 8, 48}, {144, 255, 9, 400}, {256, 279, 7, 0}, {280, 287, 8, 192}};
enum { FIXED_DISTANCE_BITS = 5 };

// The fixed length of literal/length symbol s (0 to 287).
inline int32_t fixed_literal_length(int32_t s)
{
    return s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
}

// The low len bits (0 to 16) of code in the opposite order: Huffman codes go into the
// stream most significant bit first, everything else least significant first. Swaps of
// halves, quarters, ... of a 16-bit word, then the len bits moved down.
constexpr uint32_t reversed_bits(uint32_t code, int32_t len)
{
    uint32_t x = code & 0xffff;
    x = ((x & 0x5555) << 1) | ((x >> 1) & 0x5555);
    x = ((x & 0x3333) << 2) | ((x >> 2) & 0x3333);
    x = ((x & 0x0f0f) << 4) | ((x >> 4) & 0x0f0f);
    x = ((x & 0x00ff) << 8) | ((x >> 8) & 0x00ff);
    return x >> (16 - len);
}

// Canonical codes (RFC 1951 section 3.2.2): codes of one length are consecutive in
// increasing symbol order, and the first code of each length follows the last code of
// the length below, shifted left by one. Node is any record with int16_t len and code;
// a len of 0 means no code. Lengths must be 0 to MAX_CODE_BITS.
template <typename Node>
void assign_canonical_codes(Node *nodes, int32_t n)
{
    int32_t count[MAX_CODE_BITS + 1] = {0};
    for (int32_t i = 0; i < n; i++)
        count[nodes[i].len]++;
    count[0] = 0;
    int32_t next_code[MAX_CODE_BITS + 1] = {0};
    int32_t code = 0;
    for (int32_t bits = 1; bits <= MAX_CODE_BITS; bits++) {
        code = (code + count[bits - 1]) << 1;
        next_code[bits] = code;
    }
    for (int32_t i = 0; i < n; i++) {
        if (nodes[i].len != 0)
            nodes[i].code = (int16_t)next_code[nodes[i].len]++;
    }
}
