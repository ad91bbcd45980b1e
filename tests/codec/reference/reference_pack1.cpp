// Reference compressor: pack_block with linear group scans, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include <string.h>
#include "reference_pack.h"

namespace reference {

namespace {

// Length and distance groups: the first row whose maximum is not below a value holds
// its symbol, first symbol + ((value - minimum) >> extra), and its extra-bit value,
// (value - minimum) & mask.
struct Group {
    int32_t minimum, maximum;
    int16_t first_symbol, extra, mask;
};

// Length 258 has a row of its own. Left in the row before, it would give offset 127, symbol 284
// and extra value 31, a pair the reference decoder refuses with CODEC_ERR_BAD_LENGTH.
const Group length_groups[] = {
    {3, 10, 257, 0, 0},     {11, 18, 265, 1, 1},    {19, 34, 269, 2, 3},  {35, 66, 273, 3, 7},
    {67, 130, 277, 4, 15},  {131, 257, 281, 5, 31}, {258, 258, 285, 0, 0},
};

const Group distance_groups[] = {
    {1, 4, 0, 0, 0},          {5, 8, 4, 1, 1},          {9, 16, 6, 2, 3},
    {17, 32, 8, 3, 7},        {33, 64, 10, 4, 15},      {65, 128, 12, 5, 31},
    {129, 256, 14, 6, 63},    {257, 512, 16, 7, 127},   {513, 1024, 18, 8, 255},
    {1025, 2048, 20, 9, 511}, {2049, 4096, 22, 10, 1023}, {4097, 8192, 24, 11, 2047},
    {8193, 16384, 26, 12, 4095}, {16385, 32768, 28, 13, 8191},
};

const uint8_t length_code_order[PACK_SYMBOLS_C] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                   11, 4,  12, 3, 13, 2, 14, 1, 15};

enum { END_OF_BLOCK = 256, MAX_LENGTHS = PACK_SYMBOLS_A + PACK_SYMBOLS_B };

struct Coded {
    int32_t symbol;
    int32_t extra_bits;
    int32_t extra_value;
};

// The scan has no end check, so the value must lie between the first row's minimum and the last
// row's maximum. Distance 100 stops at the row 65 to 128: offset 35 gives symbol 12 + (35 >> 5) =
// 13 and extra value 35 & 31 = 3, sent in 5 bits.
Coded group_code(const Group *groups, int32_t value)
{
    const Group *g = groups;
    while (g->maximum < value)
        g++;
    int32_t offset = value - g->minimum;
    return Coded{g->first_symbol + (offset >> g->extra), g->extra, offset & g->mask};
}

// A record with a value of 0 or more is a literal byte. A negative value marks a match: it is the
// distance negated, and the length is stored less 3.
int32_t match_length(const LzRecord &r) { return r.length + 3; }
int32_t match_distance(const LzRecord &r) { return -r.value; }

// One item of the run-length coded list of code lengths.
struct LengthItem {
    uint8_t symbol;  // 0 to 18
    int16_t count;   // run length for 16, 17 and 18
};

// The node arrays hold twice the alphabet because build_code_lengths places the parent nodes it
// makes from index n on, after the n symbols.
struct BlockCodes {
    CodeNode literals[2 * PACK_SYMBOLS_A];
    CodeNode distances[2 * PACK_SYMBOLS_B];
    CodeNode length_code[2 * PACK_SYMBOLS_C];
    // The distance lengths follow directly after the hlit literal/length ones, so one run may
    // cross from the first set into the second.
    uint8_t lengths[MAX_LENGTHS];
    // Each item stands for at least one length, so there can be no more items than lengths.
    LengthItem items[MAX_LENGTHS];
    int32_t item_count;
    int16_t order_lengths[PACK_SYMBOLS_C];  // code-length code lengths, transmission order
    int32_t hlit, hdist, hclen;
};

void count_records(BlockCodes *b, const LzRecord *records, int32_t count)
{
    // put_data ends the block with this symbol once, so it needs a code even when there are no
    // records.
    b->literals[END_OF_BLOCK].freq = 1;
    for (int32_t i = 0; i < count; i++) {
        const LzRecord &r = records[i];
        if (r.value >= 0) {
            b->literals[r.value].freq++;
            continue;
        }
        assert(match_length(r) <= 258 && match_distance(r) <= 32768);
        b->literals[group_code(length_groups, match_length(r)).symbol].freq++;
        b->distances[group_code(distance_groups, match_distance(r)).symbol].freq++;
    }
}

void add_item(BlockCodes *b, int32_t symbol, int32_t count)
{
    b->items[b->item_count].symbol = (uint8_t)symbol;
    b->items[b->item_count].count = (int16_t)count;
    b->item_count++;
}

// Run-length codes the lengths to send. Zeros are never coded with symbol 16.
void code_length_runs(BlockCodes *b)
{
    const int32_t total = b->hlit + b->hdist;
    b->item_count = 0;
    for (int32_t at = 0; at < total;) {
        int32_t x = b->lengths[at];
        int32_t r = 1;
        while (at + r < total && b->lengths[at + r] == x)
            r++;
        at += r;
        if (x == 0) {
            // Leaves at most 10 zeros, which fits symbol 17. A run of 150 becomes 138 and 12; a
            // run of 140 becomes 138 and two single zeros.
            for (; r >= 11; r -= r < 138 ? r : 138)
                add_item(b, 18, r < 138 ? r : 138);
            if (r >= 3) {
                add_item(b, 17, r);
                r = 0;
            }
        }
        // A zero run arrives here with 2 at most, too short for the symbol 16 loop. For other
        // lengths the first is sent plainly, since 16 repeats the one before: nine equal lengths
        // give x, a repeat of 6, then x, x.
        if (r > 0) {
            add_item(b, x, 0);
            r--;
            for (; r >= 3; r -= r < 6 ? r : 6)
                add_item(b, 16, r < 6 ? r : 6);
            for (; r > 0; r--)
                add_item(b, x, 0);
        }
    }
}

int make_codes(BlockCodes *b, const LzRecord *records, int32_t count)
{
    // Besides the counts, the zeros matter to build_code_lengths: it reads the root's length
    // without setting it, and symbols left out of the tree keep the length they had.
    memset(b->literals, 0, sizeof b->literals);
    memset(b->distances, 0, sizeof b->distances);
    memset(b->length_code, 0, sizeof b->length_code);
    count_records(b, records, count);
    int result = build_code_lengths(b->literals, PACK_SYMBOLS_A, PACK_MAX_CODE_BITS);
    if (result == 0)
        result = build_code_lengths(b->distances, PACK_SYMBOLS_B, PACK_MAX_CODE_BITS);
    if (result < 0)
        return result;

    // Trailing unused symbols are not sent. The floors of 257 here and 1 below are the values the
    // header subtracts before writing its 5-bit fields.
    for (b->hlit = PACK_SYMBOLS_A; b->hlit > 257 && b->literals[b->hlit - 1].len == 0;)
        b->hlit--;
    for (b->hdist = PACK_SYMBOLS_B; b->hdist > 1 && b->distances[b->hdist - 1].len == 0;)
        b->hdist--;
    for (int32_t i = 0; i < b->hlit; i++)
        b->lengths[i] = (uint8_t)b->literals[i].len;
    for (int32_t i = 0; i < b->hdist; i++)
        b->lengths[b->hlit + i] = (uint8_t)b->distances[i].len;
    code_length_runs(b);

    for (int32_t i = 0; i < b->item_count; i++)
        b->length_code[b->items[i].symbol].freq++;
    // The limit is 7 because put_dynamic_header sends each of these lengths in 3 bits.
    result = build_code_lengths(b->length_code, PACK_SYMBOLS_C, 7);
    if (result < 0)
        return result;
    for (int32_t i = 0; i < PACK_SYMBOLS_C; i++)
        b->order_lengths[i] = b->length_code[length_code_order[i]].len;
    for (b->hclen = PACK_SYMBOLS_C; b->hclen > 4 && b->order_lengths[b->hclen - 1] == 0;)
        b->hclen--;
    return 0;
}

// Four symbols share each extra-bit count: 265 to 268 have 1, 281 to 284 have 5. Symbol 285 is
// excepted, as the formula would give it 6.
int32_t length_extra_bits(int32_t s) { return s <= 264 || s == 285 ? 0 : (s - 261) / 4; }
int32_t distance_extra_bits(int32_t s) { return s <= 3 ? 0 : (s - 2) / 2; }

int32_t fixed_literal_length(int32_t s) { return s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8; }

// Bits of the block's data with the given literal/length and distance lengths.
int32_t data_bits(const BlockCodes *b, bool fixed)
{
    int32_t bits = 0;
    for (int32_t s = 0; s < PACK_SYMBOLS_A; s++) {
        // The fixed lengths are computed, not read from the nodes, which still hold the dynamic
        // lengths at this point.
        int32_t len = fixed ? fixed_literal_length(s) : b->literals[s].len;
        bits += (len + (s > END_OF_BLOCK ? length_extra_bits(s) : 0)) * b->literals[s].freq;
    }
    for (int32_t s = 0; s < PACK_SYMBOLS_B; s++) {
        int32_t len = fixed ? 5 : b->distances[s].len;
        bits += (len + distance_extra_bits(s)) * b->distances[s].freq;
    }
    return bits;
}

int32_t dynamic_header_bits(const BlockCodes *b)
{
    static const int32_t repeat_bits[3] = {2, 3, 7};
    // 17 is the final-block bit and two type bits, plus 5, 5 and 4 bits for the three counts.
    int32_t bits = 17 + 3 * b->hclen;
    for (int32_t s = 0; s < PACK_SYMBOLS_C; s++)
        bits += (b->length_code[s].len + (s >= 16 ? repeat_bits[s - 16] : 0)) *
                b->length_code[s].freq;
    return bits;
}

enum { BLOCK_STORED = 0, BLOCK_FIXED = 1, BLOCK_DYNAMIC = 2 };

// Ties matter to the output: stored wins against an equal cost, and fixed wins against an equal
// dynamic one. The 35 for stored is 3 header bits and 32 for the length and its complement;
// padding to the byte boundary is not counted.
int choose_block_type(const BlockCodes *b, int32_t block_length)
{
    int32_t dynamic = dynamic_header_bits(b) + data_bits(b, false);
    int32_t fixed = 3 + data_bits(b, true);
    int32_t stored = 8 * block_length + 35;
    int type = dynamic < fixed ? BLOCK_DYNAMIC : BLOCK_FIXED;
    int32_t candidate = dynamic < fixed ? dynamic : fixed;
    return stored <= candidate ? BLOCK_STORED : type;
}

// Overwrites the dynamic lengths and codes, so it may run only after the block type is chosen.
void set_fixed_codes(BlockCodes *b)
{
    for (int32_t s = 0; s < PACK_SYMBOLS_A; s++) {
        b->literals[s].len = (int16_t)fixed_literal_length(s);
        b->literals[s].code = (int16_t)(s < 144 ? 48 + s : s < 256 ? 400 + (s - 144)
                                       : s < 280 ? s - 256 : 192 + (s - 280));
    }
    for (int32_t s = 0; s < PACK_SYMBOLS_B; s++) {
        b->distances[s].len = 5;
        b->distances[s].code = (int16_t)s;
    }
}

int put_code(BitWriter *w, const CodeNode &node)
{
    // Codes go out highest bit first because the decoder walks its tree from the root. The node
    // must have a length, as put_bits asserts at least one bit.
    return put_bits(w, node.code, node.len, BIT_ORDER_MSB_FIRST);
}

int put_extra(BitWriter *w, int32_t value, int32_t bits)
{
    return bits > 0 ? put_bits(w, value, bits, BIT_ORDER_LSB_FIRST) : 0;
}

int put_stored(BitWriter *w, const uint8_t *data, int32_t length)
{
    // The length must fit 16 bits. Length 5 is sent as 5, 0, 250, 255, and the decoder checks one
    // half against the other.
    const uint8_t header[4] = {(uint8_t)length, (uint8_t)(length >> 8), (uint8_t)~length,
                               (uint8_t)(~length >> 8)};
    // put_bytes pads to a byte boundary before the header; the data then follows without a gap.
    if (put_bytes(w, header, 4) < 0)
        return CODEC_ERR_WRITE;
    return put_bytes(w, data, length);
}

int put_dynamic_header(BitWriter *w, const BlockCodes *b)
{
    static const int32_t repeat_bits[3] = {2, 3, 7};
    static const int32_t repeat_base[3] = {3, 3, 11};
    if (put_bits(w, b->hlit - 257, 5, BIT_ORDER_LSB_FIRST) < 0 ||
        put_bits(w, b->hdist - 1, 5, BIT_ORDER_LSB_FIRST) < 0 ||
        put_bits(w, b->hclen - 4, 4, BIT_ORDER_LSB_FIRST) < 0)
        return CODEC_ERR_WRITE;
    for (int32_t i = 0; i < b->hclen; i++) {
        if (put_bits(w, b->order_lengths[i], 3, BIT_ORDER_LSB_FIRST) < 0)
            return CODEC_ERR_WRITE;
    }
    for (int32_t i = 0; i < b->item_count; i++) {
        const LengthItem &item = b->items[i];
        if (put_code(w, b->length_code[item.symbol]) < 0)
            return CODEC_ERR_WRITE;
        // Symbol 18 with a count of 138 sends 138 - 11 = 127 in 7 bits.
        if (item.symbol >= 16 &&
            put_extra(w, item.count - repeat_base[item.symbol - 16],
                      repeat_bits[item.symbol - 16]) < 0)
            return CODEC_ERR_WRITE;
    }
    return 0;
}

int put_data(BitWriter *w, const BlockCodes *b, const LzRecord *records, int32_t count)
{
    for (int32_t i = 0; i < count; i++) {
        const LzRecord &r = records[i];
        if (r.value >= 0) {
            if (put_code(w, b->literals[r.value]) < 0)
                return CODEC_ERR_WRITE;
            continue;
        }
        // The lookups must match those in count_records, so that every symbol written here was
        // counted and has a code.
        assert(match_length(r) <= 258 && match_distance(r) <= 32768);
        Coded len = group_code(length_groups, match_length(r));
        Coded dist = group_code(distance_groups, match_distance(r));
        if (put_code(w, b->literals[len.symbol]) < 0 ||
            put_extra(w, len.extra_value, len.extra_bits) < 0 ||
            put_code(w, b->distances[dist.symbol]) < 0 ||
            put_extra(w, dist.extra_value, dist.extra_bits) < 0)
            return CODEC_ERR_WRITE;
    }
    return put_code(w, b->literals[END_OF_BLOCK]);
}

}  // namespace

int pack_block(const LzRecord *records, int32_t record_count, const uint8_t *block_data,
               int32_t block_length, BitWriter *w)
{
    BlockCodes b;
    // A failure here returns before any bit is written; a later write error can leave part of the
    // block in the writer.
    int result = make_codes(&b, records, record_count);
    if (result < 0)
        return result;
    int type = choose_block_type(&b, block_length);
    if (put_bits(w, type, 2, BIT_ORDER_LSB_FIRST) < 0)
        return CODEC_ERR_WRITE;
    if (type == BLOCK_STORED)
        return put_stored(w, block_data, block_length);
    if (type == BLOCK_DYNAMIC) {
        if (put_dynamic_header(w, &b) < 0)
            return CODEC_ERR_WRITE;
    } else {
        set_fixed_codes(&b);
    }
    return put_data(w, &b, records, record_count);
}

}  // namespace reference
