// The compressor's best mode: a near-optimal parse of each block by the cheapest path
// through its positions, with bit costs from the codes of the block before, over deep
// hash chains; the blocks go out through pack_block as in the default mode.
#include <assert.h>
#include <string.h>

#include "pack.h"

namespace {

enum {
    HISTORY = 32768,        // the buffer's lower half: the window behind a block
    BUFFER_SIZE = PACK_BUFFER,
    BUFFER_TAIL = 2 + 8,    // as in pack0: hash bytes past the end, word reads
    SEGMENT = 24576,        // positions parsed, and coded, as one block
    HASH_SIZE = 32768,
    CHAIN_SIZE = 32768,     // back distances by (position + shift) modulo 32,768
    MAX_CANDIDATES = 192,   // chain entries looked at from one position
    NICE_LENGTH = 192,      // a match this long is taken without looking further
    NO_POSITION = -1,
    FAR = 0xffff,
    UNSEEN_COST = 12,       // bits assumed for a symbol the last block did not use
    INFINITE_COST = 0x7fffffff,
};

// Working storage of one call, in its automatic storage (under 500 KiB). The chains are
// pack0's: head[h] the most recent position of hash h, back[] the distance to the
// position before it with the same hash (FAR when out of reach). Positions are buffer
// positions; when the buffer moves down by some distance, the heads move with it and
// shift records how far, so that a position keeps its back entry.
struct BestState {
    uint8_t buffer[BUFFER_SIZE + BUFFER_TAIL];
    int32_t fill;
    int32_t position;
    int32_t shift;
    bool end_of_input;
    int32_t head[HASH_SIZE];
    uint16_t back[CHAIN_SIZE];
    // The cheapest path: cost[i] bits to reach position start + i, arriving by a
    // literal (length 1) or a match of length and distance. The costs are done with
    // once the path is known, and the block's records take their place.
    union {
        uint32_t cost[SEGMENT + 1];
        LzRecord records[SEGMENT + 1];
    };
    uint16_t length[SEGMENT + 1];
    uint16_t distance[SEGMENT + 1];
    // Bit costs of the literal/length and distance symbols.
    uint8_t literal_cost[PACK_SYMBOLS_A];
    uint8_t distance_cost[PACK_SYMBOLS_B];
    BlockStats stats;
    BitWriter writer;
    read_callback read;
    void *user;
};

inline int32_t chain_slot(const BestState *s, int32_t p) { return (p + s->shift) & (CHAIN_SIZE - 1); }

inline void insert_position(BestState *s, int32_t p)
{
    int32_t h = hash_at(s->buffer + p);
    int32_t d = p - s->head[h];
    s->back[chain_slot(s, p)] = (uint16_t)(s->head[h] != NO_POSITION && d <= MAX_DISTANCE ? d : FAR);
    s->head[h] = p;
}

int32_t length_cost(const BestState *s, int32_t len)
{
    int32_t sym = length_symbol(len);
    return s->literal_cost[sym] + LENGTH_EXTRA[sym - FIRST_LENGTH_SYMBOL];
}

int32_t distance_cost(const BestState *s, int32_t dist)
{
    int32_t sym = distance_symbol(dist);
    return s->distance_cost[sym] + DISTANCE_EXTRA[sym];
}

// Costs for the next block from the code lengths of this one's records: a symbol that
// did not occur is assumed to cost a little more than most.
void costs_from_stats(BestState *s, const BlockStats *stats)
{
    CodeNode literals[2 * PACK_SYMBOLS_A], distances[2 * PACK_SYMBOLS_B];
    memset(literals, 0, sizeof literals);
    memset(distances, 0, sizeof distances);
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        literals[i].freq = stats->literal_freq[i];
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        distances[i].freq = stats->distance_freq[i];
    build_code_lengths(literals, PACK_SYMBOLS_A, MAX_CODE_BITS);
    build_code_lengths(distances, PACK_SYMBOLS_B, MAX_CODE_BITS);
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        s->literal_cost[i] = (uint8_t)(literals[i].freq > 0 ? literals[i].len : (int)UNSEEN_COST);
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        s->distance_cost[i] = (uint8_t)(distances[i].freq > 0 ? distances[i].len : (int)UNSEEN_COST);
}

// The first block's costs: bytes at 8 bits (9 for the upper half, as the fixed code
// has it), short lengths cheaper than long ones, distances by their symbol.
void initial_costs(BestState *s)
{
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        s->literal_cost[i] = (uint8_t)(i < 256 ? 8 : i < 265 ? 6 : 8);
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        s->distance_cost[i] = 5;
}

// The cheapest path from start through end (a block's positions) and the records
// along it. Every position is entered in the chains; from each one not inside a long
// match, the chain is walked for matches, and every length up to the longest found
// is tried with the nearest distance that reaches it. Matches end within the block.
int32_t parse_block(BestState *s, int32_t start, int32_t end)
{
    const uint8_t *b = s->buffer;
    const int32_t n = end - start;
    s->cost[0] = 0;
    for (int32_t i = 1; i <= n; i++)
        s->cost[i] = INFINITE_COST;
    int32_t skip_until = start;
    for (int32_t p = start; p < end; p++) {
        const int32_t i = p - start;
        const uint32_t here = s->cost[i];
        uint32_t lit = here + s->literal_cost[b[p]];
        if (lit < s->cost[i + 1]) {
            s->cost[i + 1] = lit;
            s->length[i + 1] = 1;
        }
        const int32_t limit = end - p < MAX_MATCH ? end - p : MAX_MATCH;
        if (p >= skip_until && limit >= MIN_MATCH) {
            int32_t best = MIN_MATCH - 1;
            int32_t q = s->head[hash_at(b + p)];
            for (int32_t k = 0; q != NO_POSITION && p - q <= MAX_DISTANCE && k < MAX_CANDIDATES; k++) {
                if (b[q + best] == b[p + best]) {
                    int32_t len = common_length(b, p, q, limit);
                    if (len > best) {
                        int32_t dist = p - q;
                        uint32_t base = here + (uint32_t)distance_cost(s, dist);
                        for (int32_t l = best + 1; l <= len; l++) {
                            uint32_t c = base + (uint32_t)length_cost(s, l);
                            if (c < s->cost[i + l]) {
                                s->cost[i + l] = c;
                                s->length[i + l] = (uint16_t)l;
                                s->distance[i + l] = (uint16_t)dist;
                            }
                        }
                        best = len;
                        if (len == limit || len >= NICE_LENGTH) {
                            skip_until = p + len;
                            break;
                        }
                    }
                }
                uint16_t step = s->back[chain_slot(s, q)];
                if (step == FAR)
                    break;
                q -= step;
            }
        }
        insert_position(s, p);
    }
    // Back from the end: each step's edge is turned round to lead forward from where it
    // starts, over the entry there once it has been read.
    int32_t at = n;
    uint16_t len = s->length[at], dist = s->distance[at];
    while (at > 0) {
        int32_t from = at - len;
        uint16_t next_len = s->length[from], next_dist = s->distance[from];
        s->length[from] = len;
        s->distance[from] = dist;
        at = from;
        len = next_len;
        dist = next_dist;
    }
    // Forward along the path: the records, counted as they go.
    memset(&s->stats, 0, sizeof s->stats);
    s->stats.literal_freq[END_OF_BLOCK] = 1;
    int32_t count = 0;
    for (int32_t i = 0; i < n; i += s->length[i]) {
        LzRecord *r = &s->records[count++];
        if (s->length[i] == 1) {
            r->value = b[start + i];
            s->stats.literal_freq[b[start + i]]++;
        } else {
            r->value = (int16_t)-(int32_t)s->distance[i];
            r->length = (uint8_t)(s->length[i] - MIN_MATCH);
            s->stats.literal_freq[length_symbol(s->length[i])]++;
            s->stats.distance_freq[distance_symbol(s->distance[i])]++;
        }
    }
    return count;
}

// Moves the buffer down so that the coding position is at HISTORY again, keeping the
// window behind it.
void move_down(BestState *s)
{
    int32_t delta = s->position - HISTORY;
    memmove(s->buffer, s->buffer + delta, (size_t)(s->fill - delta));
    s->fill -= delta;
    s->position = HISTORY;
    s->shift = (s->shift + delta) & (CHAIN_SIZE - 1);
    for (int32_t i = 0; i < HASH_SIZE; i++)
        s->head[i] = s->head[i] - delta < 0 ? NO_POSITION : s->head[i] - delta;
}

}  // namespace

int pack_stream_best(void *user, read_callback read, write_callback write)
{
    static_assert(sizeof(BestState) < 540 * 1024, "the compressor's storage is on the stack");
    BestState s;
    memset(s.buffer, 0, sizeof s.buffer);
    for (int32_t i = 0; i < HASH_SIZE; i++)
        s.head[i] = NO_POSITION;
    memset(s.back, 0xff, sizeof s.back);
    init_bit_writer(&s.writer, write, user);
    s.fill = HISTORY;
    s.position = HISTORY;
    s.shift = 0;
    s.end_of_input = false;
    s.read = read;
    s.user = user;
    initial_costs(&s);
    for (;;) {
        if (s.position + SEGMENT > BUFFER_SIZE)
            move_down(&s);
        int result = fill_input(s.read, s.user, s.buffer, &s.fill, &s.end_of_input);
        if (result < 0)
            return result;
        int32_t start = s.position;
        int32_t end = s.fill - start < SEGMENT ? s.fill : start + SEGMENT;
        bool final = s.end_of_input && end == s.fill;
        int32_t count = parse_block(&s, start, end);
        if (put_bits(&s.writer, final ? 1 : 0, 1, BIT_ORDER_LSB_FIRST) < 0)
            return CODEC_ERR_WRITE;
        result = pack_block(s.records, count, &s.stats, s.buffer + start, end - start, &s.writer);
        if (result < 0)
            return result;
        s.position = end;
        if (final)
            return flush_bits(&s.writer);
        costs_from_stats(&s, &s.stats);
    }
}
