// pack_block: symbol statistics, the code-length header, the choice between a stored,
// a fixed-code and a dynamic-code block by counting the bits of each, and emission.
#include <string.h>

#include "pack.h"

namespace {

enum { MAX_LENGTHS = PACK_SYMBOLS_A + PACK_SYMBOLS_B };

// One item of the run-length coded list of code lengths.
struct LengthItem {
    uint8_t symbol;  // 0 to 18
    int16_t count;   // run length for 16, 17 and 18
};

// The bits of a record's first part, ready to send, and how many.
struct LeadPart {
    uint32_t code;
    int32_t bits;
};

// A record's second part: the distance code, ready to send, its length (where the extra
// value goes), and the bits of code and extra value together.
struct TailPart {
    uint16_t code;
    uint8_t extra_shift;
    uint8_t bits;
};

struct BlockCodes {
    CodeNode literals[2 * PACK_SYMBOLS_A];
    CodeNode distances[2 * PACK_SYMBOLS_B];
    CodeNode length_code[2 * PACK_SYMBOLS_C];
    uint8_t lengths[MAX_LENGTHS];
    LengthItem items[MAX_LENGTHS];
    int32_t item_count;
    int16_t order_lengths[PACK_SYMBOLS_C];  // code-length code lengths, transmission order
    int32_t hlit, hdist, hclen;
    // The codes as the writer sends them: bit-reversed, so that they go out least
    // significant bit first like every other field.
    uint16_t literal_bits[PACK_SYMBOLS_A];
    uint8_t literal_len[PACK_SYMBOLS_A];
    // The first part of each record: literal v at v, and a match of length n at
    // 256 + n - 3 (its length code and extra bits).
    LeadPart lead[256 + 256];
    // The second part by distance symbol; NO_DISTANCE (a literal's) and the slot after
    // it have no bits.
    TailPart tail[32];
};

void add_item(BlockCodes *b, int32_t symbol, int32_t count)
{
    b->items[b->item_count].symbol = (uint8_t)symbol;
    b->items[b->item_count].count = (int16_t)count;
    b->item_count++;
}

// Run-length codes the lengths to send. Each run of equal values is coded on its own,
// longest pieces first: zeros by 18 (11 to 138) while 11 or more remain, then by 17 (3
// to 10); any other value (and 1 or 2 zeros) is sent once and then repeated by 16 (3 to
// 6) while 3 or more remain, the rest one by one. Zeros are never coded with 16. These
// choices decide the header's bytes.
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
            for (; r >= 11; r -= r < 138 ? r : 138)
                add_item(b, 18, r < 138 ? r : 138);
            if (r >= 3) {
                add_item(b, 17, r);
                r = 0;
            }
        }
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

int make_codes(BlockCodes *b, const BlockStats *stats)
{
    memset(b->literals, 0, sizeof b->literals);
    memset(b->distances, 0, sizeof b->distances);
    memset(b->length_code, 0, sizeof b->length_code);
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        b->literals[i].freq = stats->literal_freq[i];
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        b->distances[i].freq = stats->distance_freq[i];
    int result = build_code_lengths(b->literals, PACK_SYMBOLS_A, MAX_CODE_BITS);
    if (result == 0)
        result = build_code_lengths(b->distances, PACK_SYMBOLS_B, MAX_CODE_BITS);
    if (result < 0)
        return result;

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
    result = build_code_lengths(b->length_code, PACK_SYMBOLS_C, MAX_LENGTH_CODE_BITS);
    if (result < 0)
        return result;
    for (int32_t i = 0; i < PACK_SYMBOLS_C; i++)
        b->order_lengths[i] = b->length_code[CODE_LENGTH_ORDER[i]].len;
    for (b->hclen = PACK_SYMBOLS_C; b->hclen > 4 && b->order_lengths[b->hclen - 1] == 0;)
        b->hclen--;
    return 0;
}

int32_t length_extra_bits(int32_t s) { return LENGTH_EXTRA[s - FIRST_LENGTH_SYMBOL]; }

// Bits of the block's data with the given literal/length and distance lengths.
int32_t data_bits(const BlockCodes *b, bool fixed)
{
    int32_t bits = 0;
    for (int32_t s = 0; s < PACK_SYMBOLS_A; s++) {
        int32_t len = fixed ? fixed_literal_length(s) : b->literals[s].len;
        bits += (len + (s > END_OF_BLOCK ? length_extra_bits(s) : 0)) * b->literals[s].freq;
    }
    for (int32_t s = 0; s < PACK_SYMBOLS_B; s++) {
        int32_t len = fixed ? (int32_t)FIXED_DISTANCE_BITS : b->distances[s].len;
        bits += (len + DISTANCE_EXTRA[s]) * b->distances[s].freq;
    }
    return bits;
}

int32_t dynamic_header_bits(const BlockCodes *b)
{
    int32_t bits = 17 + 3 * b->hclen;
    for (int32_t s = 0; s < PACK_SYMBOLS_C; s++)
        bits += (b->length_code[s].len + (s >= 16 ? REPEAT_EXTRA[s - 16] : 0)) *
                b->length_code[s].freq;
    return bits;
}

// The type of the block and, in bits, its size in that type.
int choose_block_type(const BlockCodes *b, int32_t block_length, int32_t *bits)
{
    int32_t dynamic = dynamic_header_bits(b) + data_bits(b, false);
    int32_t fixed = 3 + data_bits(b, true);
    int32_t stored = 8 * block_length + 35;  // the padding to a byte is not counted
    // Ties decide the output: fixed codes win a tie with dynamic ones, and a stored
    // block wins a tie with either.
    int type = dynamic < fixed ? BLOCK_DYNAMIC : BLOCK_FIXED;
    int32_t candidate = dynamic < fixed ? dynamic : fixed;
    *bits = stored <= candidate ? stored : candidate;
    return stored <= candidate ? BLOCK_STORED : type;
}

void set_fixed_codes(BlockCodes *b)
{
    for (const FixedRange &r : FIXED_LITERAL_RANGES) {
        for (int32_t s = r.first; s <= r.last && s < PACK_SYMBOLS_A; s++) {
            b->literals[s].len = r.len;
            b->literals[s].code = (int16_t)(r.first_code + (s - r.first));
        }
    }
    for (int32_t s = 0; s < PACK_SYMBOLS_B; s++) {
        b->distances[s].len = FIXED_DISTANCE_BITS;
        b->distances[s].code = (int16_t)s;
    }
}

uint16_t reversed_code(const CodeNode &node)
{
    return (uint16_t)reversed_bits((uint32_t)node.code, node.len);
}

void prepare_emission(BlockCodes *b)
{
    for (int32_t s = 0; s < PACK_SYMBOLS_A; s++) {
        b->literal_bits[s] = reversed_code(b->literals[s]);
        b->literal_len[s] = (uint8_t)b->literals[s].len;
    }
    for (int32_t v = 0; v < 256; v++)
        b->lead[v] = LeadPart{b->literal_bits[v], b->literal_len[v]};
    static_assert(NO_DISTANCE < 32, "a record's distance symbol indexes the tails");
    for (int32_t s = 0; s < 32; s++) {
        b->tail[s] = TailPart{0, 0, 0};
        if (s < PACK_SYMBOLS_B)
            b->tail[s] = TailPart{reversed_code(b->distances[s]), (uint8_t)b->distances[s].len,
                                  (uint8_t)(b->distances[s].len + DISTANCE_EXTRA[s])};
    }
    for (int32_t length = MIN_MATCH; length <= MAX_MATCH; length++) {
        int32_t ls = length_symbol(length);
        int32_t li = ls - FIRST_LENGTH_SYMBOL;
        uint32_t code = b->literal_bits[ls] | (uint32_t)(length - LENGTH_BASE[li]) << b->literal_len[ls];
        b->lead[256 + length - MIN_MATCH] = LeadPart{code, b->literal_len[ls] + LENGTH_EXTRA[li]};
    }
}

int put_code(BitWriter *w, const CodeNode &node)
{
    return put_bits(w, node.code, node.len, BIT_ORDER_MSB_FIRST);
}

int put_extra(BitWriter *w, int32_t value, int32_t bits)
{
    return bits > 0 ? put_bits(w, value, bits, BIT_ORDER_LSB_FIRST) : 0;
}

int put_stored(BitWriter *w, const uint8_t *data, int32_t length)
{
    const uint8_t header[4] = {(uint8_t)length, (uint8_t)(length >> 8), (uint8_t)~length,
                               (uint8_t)(~length >> 8)};
    if (put_bytes(w, header, 4) < 0)
        return CODEC_ERR_WRITE;
    return put_bytes(w, data, length);
}

int put_dynamic_header(BitWriter *w, const BlockCodes *b)
{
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
        if (item.symbol >= 16 &&
            put_extra(w, item.count - REPEAT_BASE[item.symbol - 16],
                      REPEAT_EXTRA[item.symbol - 16]) < 0)
            return CODEC_ERR_WRITE;
    }
    return 0;
}

// The writer's state while the records go out, in locals: stores into the buffer
// could otherwise alias it, and the compiler would keep it in memory.
struct Emitter {
    BitWriter *w;
    pack_word bits;
    int32_t bit_count;
    int32_t count;
};

// Moves the whole bytes among the gathered bits into the buffer by one word store, for
// which the buffer has room.
inline void store_word(Emitter *e)
{
    pack_word b = e->bits;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    b = sizeof b == 8 ? (pack_word)__builtin_bswap64(b) : (pack_word)__builtin_bswap32(b);
#endif
    memcpy(e->w->buffer + e->count, &b, sizeof b);
    e->count += e->bit_count >> 3;
    e->bits >>= e->bit_count & ~7;
    e->bit_count &= 7;
}

// Makes room for n more bits (at most the word size - 8): once the word could not take
// them, the whole bytes go into the buffer, by one word store while the buffer has room
// for it, otherwise by the writer's own drain, which hands a full buffer over when a
// byte arrives for it.
inline int make_room(Emitter *e, int32_t n)
{
    if (e->bit_count + n < PACK_WORD_BITS)
        return 0;
    if (e->count + (int32_t)sizeof(pack_word) <= CODEC_CHUNK) {
        store_word(e);
        return 0;
    }
    BitWriter *w = e->w;
    w->bits = e->bits;
    w->bit_count = e->bit_count;
    w->count = e->count;
    int result = drain_bits(w);
    e->bits = w->bits;
    e->bit_count = w->bit_count;
    e->count = w->count;
    return result;
}

inline void emit(Emitter *e, uint32_t value, int32_t n)
{
    e->bits |= (pack_word)value << e->bit_count;
    e->bit_count += n;
}

// Adds n bits of value after making room for them.
inline int put_group(Emitter *e, uint32_t value, int32_t n)
{
    if (make_room(e, n) < 0)
        return CODEC_ERR_WRITE;
    emit(e, value, n);
    return 0;
}

// One record by the groups of put_data, with room made before each.
int put_record(Emitter *e, const BlockCodes *b, LzRecord r)
{
    const LeadPart &lead = b->lead[record_lead(r)];
    int result = put_group(e, lead.code, lead.bits);
    int32_t ds = record_distance_symbol(r);
    if (result < 0 || ds == NO_DISTANCE)
        return result;
    uint32_t extra = record_extra(r);
    const TailPart &tail = b->tail[ds];
    if (PACK_WORD_BITS >= 64)
        return put_group(e, tail.code | extra << tail.extra_shift, tail.bits);
    result = put_group(e, tail.code, tail.extra_shift);
    if (result == 0 && DISTANCE_EXTRA[ds] > 0)
        result = put_group(e, extra, DISTANCE_EXTRA[ds]);
    return result;
}

// One record as one group of at most 48 bits, with no branch on its kind, which is as
// likely one as the other: a literal's second part is the tail of no bits, and its
// extra value 0. The whole bytes go into the buffer first, so that at most 7 bits wait.
// Only for a 64-bit word, and while the buffer has room for the word store.
inline void put_record_wide(Emitter *e, const BlockCodes *b, LzRecord r)
{
    store_word(e);
    const LeadPart &lead = b->lead[record_lead(r)];
    const TailPart &tail = b->tail[record_distance_symbol(r)];
    uint64_t second = tail.code | (uint64_t)record_extra(r) << tail.extra_shift;
    uint64_t group = lead.code | second << lead.bits;
    e->bits |= (pack_word)group << e->bit_count;
    e->bit_count += lead.bits + tail.bits;
}

// The records in order: a literal is its code; a match is its length code and extra
// bits (20 bits at most, one group), then its distance code and extra bits (28 at
// most: one group in a 64-bit word, two in a 32-bit one, where 7 bits may wait).
// Both ways of putting a record add the same bits in the same order. The wide one is
// taken only while the buffer has room for a word store, so it never needs the hand-over
// of a full buffer, which stays with the drain.
//
// The test of room is made for a stretch of records at once: a record's word store moves
// at most 7 bytes into the buffer (fewer than 64 bits wait), so from a count that leaves
// room for the word store, the next (room left - word) / 7 records find room too, and
// are put the wide way with no test of their own, as they would be one by one.
int put_data(BitWriter *w, const BlockCodes *b, const LzRecord *records, int32_t count)
{
    Emitter e = {w, w->bits, w->bit_count, w->count};
    int result = 0;
    for (int32_t i = 0; i < count && result == 0;) {
        if (PACK_WORD_BITS >= 64 && e.count + (int32_t)sizeof(pack_word) <= CODEC_CHUNK) {
            int32_t stretch = (CODEC_CHUNK - (int32_t)sizeof(pack_word) - e.count) / 7 + 1;
            int32_t stretch_end = count - i < stretch ? count : i + stretch;
            for (; i < stretch_end; i++)
                put_record_wide(&e, b, records[i]);
        } else {
            result = put_record(&e, b, records[i++]);
        }
    }
    if (result == 0)
        result = put_group(&e, b->literal_bits[END_OF_BLOCK], b->literal_len[END_OF_BLOCK]);
    w->bits = e.bits;
    w->bit_count = e.bit_count;
    w->count = e.count;
    return result < 0 ? CODEC_ERR_WRITE : 0;
}

}  // namespace

int pack_block(const LzRecord *records, int32_t record_count, const BlockStats *stats,
               const uint8_t *block_data, int32_t block_length, BitWriter *w)
{
    BlockCodes b;
    int result = make_codes(&b, stats);
    if (result < 0)
        return result;
    int32_t bits;
    int type = choose_block_type(&b, block_length, &bits);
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
    prepare_emission(&b);
    if (put_data(w, &b, records, record_count) < 0)
        return CODEC_ERR_WRITE;
    // Whole bytes go into the buffer before the block ends: the caller may read next,
    // and a full buffer must be handed over before that read, as it would have been
    // had each byte gone in when it was complete.
    return drain_bits(w);
}

int32_t block_bits(const BlockStats *stats, int32_t block_length, int *type)
{
    BlockCodes b;
    if (make_codes(&b, stats) < 0)
        return INT32_MAX;
    int32_t bits;
    int chosen = choose_block_type(&b, block_length, &bits);
    if (type)
        *type = chosen;
    return bits;
}
