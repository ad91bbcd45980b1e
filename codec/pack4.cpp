// The compressor's best mode: every match of each position found once by binary trees
// of the window, a region of input parsed by the cheapest path through its positions,
// cut into blocks where that pays, and each block parsed again with the bit costs of
// its own codes until they stop improving, from two starting points; the blocks go out
// through pack_block.
#include <stdlib.h>
#include <string.h>

#include "pack.h"

namespace {

enum {
    HISTORY = 32768,         // the window kept in front of a region
    REACH = 32767,           // a match source lies at most this far back (see WINDOW)
    WINDOW = 32768,          // tree nodes by (position + shift) modulo 32,768
    REGION = 262144,         // positions whose matches are found before they are parsed
    CHUNK = 1024,            // the grain of block boundaries within a region
    MAX_CHUNKS = REGION / CHUNK,
    MAX_BLOCK_CHUNKS = 65535 / CHUNK,  // a block fits a stored block (65,535 bytes)
    MAX_BLOCK = MAX_BLOCK_CHUNKS * CHUNK,
    // The buffer: the window, the region and, behind it, the bytes that its last
    // matches may cover.
    BUFFER_SIZE = HISTORY + REGION + MAX_MATCH,
    BUFFER_TAIL = 8,         // word reads of common_length past the fill mark
    HASH_BITS = 16,
    HASH_SIZE = 1 << HASH_BITS,
    MAX_DEPTH = 64,          // tree nodes compared from one position
    NICE_LENGTH = MAX_MATCH, // a match this long ends the search, and is taken whole
    SKIP_DEPTH = 16,         // tree nodes compared when a position is only entered
    MATCHES_PER_POSITION = MAX_MATCH - MIN_MATCH + 1,  // lengths strictly increase
    CACHE_SIZE = REGION * 6, // matches of a region, which ends early if they run out
    SHIFT_CHUNKS = 3,        // how far a boundary of the cut may move
    MAX_PASSES = 4,          // parses of a block from one starting point, at most
    NO_POSITION = -1,
    UNSEEN_COST = 11,        // bits assumed for a symbol the codes do not have
    INFINITE_COST = 0x7fffffff,
};

// One match found for a position, at the nearest source that the walk met for its
// length. The lengths above the one of the match before it take this source too.
struct Match {
    uint16_t length;
    uint16_t distance;
};

// Bit costs of the symbols under one set of codes; lengths and distances with their
// extra bits.
struct Costs {
    uint32_t literal[256];
    uint32_t length[MAX_MATCH + 1];
    uint32_t distance[PACK_SYMBOLS_B];
};

// The working storage of one call, on the heap (about 11 MiB).
//
// The trees: every 3-byte hash has a binary tree of the positions entered with it, the
// most recent at the root, ordered by the bytes that follow them; child[2 * slot(p)] is
// the subtree of positions whose bytes sort below p's, child[2 * slot(p) + 1] above.
// A walk stops at a position more than REACH back, so a slot is taken over (by the
// position 32,768 further on) only once nothing can reach its old owner. Positions are
// buffer positions; when the buffer moves down, every stored position moves with it and
// shift keeps each position's slot where it was.
struct BestState {
    uint8_t buffer[BUFFER_SIZE + BUFFER_TAIL];
    int32_t fill;
    int32_t shift;
    bool end_of_input;
    int32_t head[HASH_SIZE];
    int32_t child[2 * WINDOW];
    // The matches of the region's positions: those of position start + i are
    // cache[first[i]] to cache[first[i + 1] - 1], shortest first.
    Match cache[CACHE_SIZE + MATCHES_PER_POSITION];
    int32_t first[REGION + 1];
    int32_t carried;  // positions at the start of the region whose matches are there
    // The cheapest path: arrival[i] how the i-th position of what is parsed is best
    // reached, by a literal (length 1) or a match; then the path's steps, each where
    // it starts, in length[] and distance[].
    uint64_t arrival[REGION + 1];
    uint16_t length[REGION + 1];
    uint16_t distance[REGION + 1];
    Costs costs;
    BlockStats chunk_stats[MAX_CHUNKS];
    BlockStats block_stats[MAX_CHUNKS];
    int32_t block_end[MAX_CHUNKS];  // in chunks
    LzRecord records[MAX_BLOCK];
    LzRecord kept[MAX_BLOCK];
    BlockStats stats;
    BitWriter writer;
    read_callback read;
    void *user;
};

inline int32_t slot(const BestState *s, int32_t p) { return (p + s->shift) & (WINDOW - 1); }

inline int32_t hash3(const uint8_t *b)
{
    return (int32_t)(((load32(b) & 0xffffff) * 0x9e3779b1u) >> (32 - HASH_BITS));
}

// Enters position p into its tree and lists its matches in out, shortest first, each
// longer than the one before and from the nearest source the walk met for it; returns
// their number. Walking down from the root, the nodes met are ever older, and each
// shares with p at least the shorter of the prefixes that the nearest nodes met below
// and above p share with it. p becomes the new root: every node met goes into p's lower
// or upper subtree by how its bytes compare with p's, at the first byte after the
// prefix they share. A node as long as the limit is replaced by p, which takes over its
// subtrees. The walk compares at most depth nodes; the subtrees below where it stops
// are dropped, their positions no longer found.
int32_t find_matches(BestState *s, int32_t p, int32_t limit, int32_t depth, Match *out)
{
    const uint8_t *b = s->buffer;
    int32_t h = hash3(b + p);
    int32_t node = s->head[h];
    s->head[h] = p;
    int32_t *lower = &s->child[2 * slot(s, p)];
    int32_t *upper = lower + 1;
    int32_t lower_length = 0, upper_length = 0;  // prefix shared with every node below
    int32_t best = MIN_MATCH - 1;
    int32_t count = 0;
    const int32_t oldest = p - REACH;
    while (node >= oldest && depth-- > 0) {
        int32_t *children = &s->child[2 * slot(s, node)];
        int32_t len = lower_length < upper_length ? lower_length : upper_length;
        len += common_length(b, p + len, node + len, limit - len);
        if (len > best) {
            best = len;
            out[count].length = (uint16_t)len;
            out[count].distance = (uint16_t)(p - node);
            count++;
        }
        if (len >= limit || len >= NICE_LENGTH) {
            *lower = children[0];
            *upper = children[1];
            return count;
        }
        if (b[node + len] < b[p + len]) {
            *lower = node;
            lower = &children[1];
            lower_length = len;
            node = children[1];
        } else {
            *upper = node;
            upper = &children[0];
            upper_length = len;
            node = children[0];
        }
    }
    *lower = NO_POSITION;
    *upper = NO_POSITION;
    return count;
}

// Finds the matches of the positions from start on (after those carried over), up to
// end or until the cache could be too short for the next one; returns where it
// stopped. Inside a match of NICE_LENGTH, positions are only entered: their own
// matches would be the same one shifted, and the path takes the long one anyway.
int32_t find_region_matches(BestState *s, int32_t start, int32_t end)
{
    int32_t p = start + s->carried;
    int32_t used = s->first[s->carried];
    int32_t skip_until = p;
    for (; p < end && used <= CACHE_SIZE; p++) {
        s->first[p - start] = used;
        int32_t limit = s->fill - p < MAX_MATCH ? s->fill - p : MAX_MATCH;
        if (limit < MIN_MATCH)
            continue;
        if (p < skip_until) {
            find_matches(s, p, limit, SKIP_DEPTH, &s->cache[used]);
            continue;
        }
        int32_t n = find_matches(s, p, limit, MAX_DEPTH, &s->cache[used]);
        if (n > 0 && s->cache[used + n - 1].length >= NICE_LENGTH)
            skip_until = p + s->cache[used + n - 1].length;
        used += n;
    }
    s->first[p - start] = used;
    return p;
}

// The code lengths that pack_block makes from counts: those of build_code_lengths.
void code_lengths_of(const BlockStats *counts, int16_t *literal_len, int16_t *distance_len)
{
    CodeNode literals[2 * PACK_SYMBOLS_A], distances[2 * PACK_SYMBOLS_B];
    memset(literals, 0, sizeof literals);
    memset(distances, 0, sizeof distances);
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        literals[i].freq = counts->literal_freq[i];
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        distances[i].freq = counts->distance_freq[i];
    build_code_lengths(literals, PACK_SYMBOLS_A, MAX_CODE_BITS);
    build_code_lengths(distances, PACK_SYMBOLS_B, MAX_CODE_BITS);
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        literal_len[i] = literals[i].len;
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        distance_len[i] = distances[i].len;
}

// Costs from the code lengths that these statistics give; a symbol they lack is
// assumed to cost more than most.
void costs_from_stats(Costs *c, const BlockStats *stats)
{
    int16_t literal_len[PACK_SYMBOLS_A], distance_len[PACK_SYMBOLS_B];
    code_lengths_of(stats, literal_len, distance_len);
    uint32_t bits[PACK_SYMBOLS_A];
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        bits[i] = stats->literal_freq[i] > 0 ? (uint32_t)literal_len[i] : (uint32_t)UNSEEN_COST;
    for (int32_t i = 0; i < 256; i++)
        c->literal[i] = bits[i];
    for (int32_t l = MIN_MATCH; l <= MAX_MATCH; l++) {
        int32_t sym = length_symbol(l);
        c->length[l] = bits[sym] + LENGTH_EXTRA[sym - FIRST_LENGTH_SYMBOL];
    }
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        c->distance[i] = (stats->distance_freq[i] > 0 ? (uint32_t)distance_len[i] : (uint32_t)UNSEEN_COST) +
                         DISTANCE_EXTRA[i];
}

// The first region's costs, before any codes: bytes at 8 bits, short lengths cheaper
// than long ones, distances by their extra bits.
void initial_costs(Costs *c)
{
    for (int32_t i = 0; i < 256; i++)
        c->literal[i] = 8;
    for (int32_t l = MIN_MATCH; l <= MAX_MATCH; l++) {
        int32_t sym = length_symbol(l);
        c->length[l] = (sym < 265 ? 6 : 8) + LENGTH_EXTRA[sym - FIRST_LENGTH_SYMBOL];
    }
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        c->distance[i] = (5 + DISTANCE_EXTRA[i]);
}

// How a position is best reached, as one number: the bits to get there above, then
// the step that arrives (length, inverted, and distance). The smaller of two is the
// cheaper arrival, or of equal cost the longer step, which the path then prefers.
inline uint64_t arrival_key(uint32_t bits, int32_t length, int32_t distance)
{
    return (uint64_t)bits << 32 | (uint32_t)(0xffff ^ length) << 16 | (uint32_t)distance;
}

inline uint16_t arrival_length(uint64_t key) { return (uint16_t)(0xffff ^ (key >> 16 & 0xffff)); }

// The cheapest path through the region's positions from + 0 to from + n (offsets from
// the region's start) under the costs, every length of every match tried, matches cut
// at the end. Leaves the path in length[] and distance[], each step at the offset (from
// from) where it starts.
void cheapest_path(BestState *s, int32_t region_start, int32_t from, int32_t n)
{
    const uint8_t *b = s->buffer + region_start + from;
    const Costs *c = &s->costs;
    uint64_t *arrival = s->arrival;
    arrival[0] = 0;
    for (int32_t i = 1; i <= n; i++)
        arrival[i] = UINT64_MAX;
    for (int32_t i = 0; i < n; i++) {
        const uint32_t here = (uint32_t)(arrival[i] >> 32);
        uint64_t lit = arrival_key(here + c->literal[b[i]], 1, 0);
        arrival[i + 1] = lit < arrival[i + 1] ? lit : arrival[i + 1];
        const Match *m = &s->cache[s->first[from + i]];
        const Match *last = &s->cache[s->first[from + i + 1]];
        const int32_t left = n - i;
        int32_t done = MIN_MATCH - 1;
        for (; m < last && done < left; m++) {
            int32_t len = m->length < left ? m->length : left;
            uint32_t base = here + c->distance[distance_symbol(m->distance)];
            uint64_t *to = arrival + i;
            for (int32_t l = done + 1; l <= len; l++) {
                uint64_t key = arrival_key(base + c->length[l], l, m->distance);
                to[l] = key < to[l] ? key : to[l];
            }
            done = len;
        }
    }
    // Back from the end: each step's edge is turned round to lead forward from where it
    // starts, over the entry there once it has been read.
    int32_t at = n;
    uint16_t len = arrival_length(arrival[at]), dist = (uint16_t)arrival[at];
    while (at > 0) {
        int32_t start = at - len;
        uint16_t next_len = arrival_length(arrival[start]), next_dist = (uint16_t)arrival[start];
        s->length[start] = len;
        s->distance[start] = dist;
        at = start;
        len = next_len;
        dist = next_dist;
    }
}

void count_step(BlockStats *stats, const uint8_t *b, int32_t len, int32_t dist)
{
    if (len == 1) {
        stats->literal_freq[*b]++;
    } else {
        stats->literal_freq[length_symbol(len)]++;
        stats->distance_freq[distance_symbol(dist)]++;
    }
}

void clear_stats(BlockStats *stats)
{
    memset(stats, 0, sizeof *stats);
    stats->literal_freq[END_OF_BLOCK] = 1;
}

// The path's records from offset 0 to n of what was parsed, counted in stats; returns
// their number.
int32_t path_records(BestState *s, const uint8_t *b, int32_t n, LzRecord *records,
                     BlockStats *stats)
{
    clear_stats(stats);
    int32_t count = 0;
    for (int32_t i = 0; i < n; i += s->length[i]) {
        int32_t distance = s->distance[i];
        records[count++] = s->length[i] == 1
                               ? literal_record(b[i])
                               : match_record(s->length[i], distance, distance_symbol(distance));
        count_step(stats, b + i, s->length[i], s->distance[i]);
    }
    return count;
}

void add_stats(BlockStats *into, const BlockStats *from)
{
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++)
        into->literal_freq[i] += from->literal_freq[i];
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        into->distance_freq[i] += from->distance_freq[i];
    into->literal_freq[END_OF_BLOCK] = 1;
}

// Bits of blocks k and k + 1 (of chunks start[k] to start[k + 2] - 1) as one block,
// or INFINITE_COST when that would be too long for one.
int32_t union_bits(const BestState *s, int32_t k, const int32_t *start, int32_t n)
{
    if (start[k + 2] - start[k] > MAX_BLOCK_CHUNKS)
        return INFINITE_COST;
    BlockStats sum = s->block_stats[k];
    add_stats(&sum, &s->block_stats[k + 1]);
    int32_t end = start[k + 2] * CHUNK < n ? start[k + 2] * CHUNK : n;
    return block_bits(&sum, end - start[k] * CHUNK);
}

// Counts the path from offset 0 to n of the region into the statistics of the chunks
// where its steps start.
void count_chunks(BestState *s, int32_t region_start, int32_t n)
{
    const uint8_t *b = s->buffer + region_start;
    for (int32_t c = 0; c * CHUNK < n; c++)
        clear_stats(&s->chunk_stats[c]);
    for (int32_t i = 0; i < n; i += s->length[i])
        count_step(&s->chunk_stats[i / CHUNK], b + i, s->length[i], s->distance[i]);
}

// Cuts the region's n positions into blocks of whole chunks by the chunks' statistics:
// each chunk starts as a block, and the two neighbours whose union saves the most bits
// are merged while any union saves bits. Returns the number of blocks; their ends are
// in block_end[] (in chunks), their statistics in block_stats[].
int32_t cut_blocks(BestState *s, int32_t n)
{
    int32_t chunks = (n + CHUNK - 1) / CHUNK;
    int32_t start[MAX_CHUNKS + 1], bits[MAX_CHUNKS], gain[MAX_CHUNKS];
    int32_t count = chunks;
    for (int32_t c = 0; c < chunks; c++) {
        start[c] = c;
        s->block_stats[c] = s->chunk_stats[c];
        int32_t end = (c + 1) * CHUNK < n ? (c + 1) * CHUNK : n;
        bits[c] = block_bits(&s->block_stats[c], end - c * CHUNK);
    }
    start[chunks] = chunks;
    // gain[k]: what merging blocks k and k + 1 saves.
    for (int32_t k = 0; k + 1 < count; k++)
        gain[k] = bits[k] + bits[k + 1] - union_bits(s, k, start, n);
    for (;;) {
        int32_t at = -1;
        for (int32_t k = 0; k + 1 < count; k++)
            if (gain[k] > 0 && (at < 0 || gain[k] > gain[at]))
                at = k;
        if (at < 0)
            break;
        bits[at] = bits[at] + bits[at + 1] - gain[at];
        add_stats(&s->block_stats[at], &s->block_stats[at + 1]);
        for (int32_t k = at + 1; k + 1 < count; k++) {
            start[k] = start[k + 1];
            bits[k] = bits[k + 1];
            gain[k] = gain[k + 1];
            s->block_stats[k] = s->block_stats[k + 1];
        }
        count--;
        start[count] = chunks;
        if (at > 0)
            gain[at - 1] = bits[at - 1] + bits[at] - union_bits(s, at - 1, start, n);
        if (at + 1 < count)
            gain[at] = bits[at] + bits[at + 1] - union_bits(s, at, start, n);
    }
    for (int32_t k = 0; k < count; k++)
        s->block_end[k] = start[k + 1];
    return count;
}

// The statistics of chunks first to end - 1, and the bits of a block of them (of the
// region's n positions).
int32_t range_bits(const BestState *s, int32_t first, int32_t end, int32_t n, BlockStats *stats)
{
    clear_stats(stats);
    for (int32_t c = first; c < end; c++)
        add_stats(stats, &s->chunk_stats[c]);
    int32_t last = end * CHUNK < n ? end * CHUNK : n;
    return block_bits(stats, last - first * CHUNK);
}

// Moves each boundary of the cut by up to SHIFT_CHUNKS chunks either way where the two
// blocks beside it then take fewer bits: a merge fixed the boundary between two blocks
// by the chunks as they stood, and the blocks that grew from them since may sit better
// a little off it.
void tune_boundaries(BestState *s, int32_t blocks, int32_t n)
{
    BlockStats low, high;
    for (int32_t k = 0; k + 1 < blocks; k++) {
        int32_t first = k > 0 ? s->block_end[k - 1] : 0;
        int32_t end = s->block_end[k + 1];
        int32_t best_at = s->block_end[k];
        int32_t best = INFINITE_COST;
        for (int32_t at = best_at - SHIFT_CHUNKS; at <= s->block_end[k] + SHIFT_CHUNKS; at++) {
            if (at <= first || at >= end || at - first > MAX_BLOCK_CHUNKS || end - at > MAX_BLOCK_CHUNKS)
                continue;
            int32_t a = range_bits(s, first, at, n, &low);
            int32_t b = range_bits(s, at, end, n, &high);
            if (a == INT32_MAX || b == INT32_MAX)
                continue;
            if (a + b < best || (a + b == best && at == s->block_end[k])) {
                best = a + b;
                best_at = at;
            }
        }
        s->block_end[k] = best_at;
        range_bits(s, first, best_at, n, &s->block_stats[k]);
        range_bits(s, best_at, end, n, &s->block_stats[k + 1]);
    }
}

// The costs of the fixed codes.
void fixed_costs(Costs *c)
{
    for (int32_t i = 0; i < 256; i++)
        c->literal[i] = (uint32_t)fixed_literal_length(i);
    for (int32_t l = MIN_MATCH; l <= MAX_MATCH; l++) {
        int32_t sym = length_symbol(l);
        c->length[l] = (uint32_t)(fixed_literal_length(sym) + LENGTH_EXTRA[sym - FIRST_LENGTH_SYMBOL]);
    }
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        c->distance[i] = FIXED_DISTANCE_BITS + DISTANCE_EXTRA[i];
}

// The parse of a block kept so far: its records in kept[], its statistics in stats.
struct KeptParse {
    int32_t count;
    int32_t bits;
};

// Parses the region's positions from to from + n as one block under the costs set,
// then again with the costs of the codes that the last parse gave, while the parses
// get smaller (while they are smaller than the kept one, when after_kept is set).
// Every parse smaller than the kept one replaces it.
void refine_parse(BestState *s, int32_t region_start, int32_t from, int32_t n, bool after_kept,
                  KeptParse *kept)
{
    const uint8_t *b = s->buffer + region_start + from;
    int32_t last_bits = INFINITE_COST;
    BlockStats stats;
    for (int32_t pass = 0; pass < MAX_PASSES; pass++) {
        cheapest_path(s, region_start, from, n);
        int32_t count = path_records(s, b, n, s->records, &stats);
        int32_t bits = block_bits(&stats, n);
        if (bits >= (after_kept ? kept->bits : last_bits))
            break;
        last_bits = bits;
        if (bits < kept->bits) {
            kept->bits = bits;
            kept->count = count;
            memcpy(s->kept, s->records, sizeof s->records[0] * (size_t)count);
            s->stats = stats;
        }
        costs_from_stats(&s->costs, &stats);
    }
}

// Parses a block of the region from the costs set (those that the cut gave it), and
// once more from the costs of the fixed codes: a parse from other costs may settle on
// other codes, smaller ones, on the way. Leaves the smallest parse in kept[] and stats
// (returns the number of its records), and the costs of its codes for what follows.
int32_t parse_block(BestState *s, int32_t region_start, int32_t from, int32_t n)
{
    KeptParse kept = {0, INFINITE_COST};
    refine_parse(s, region_start, from, n, false, &kept);
    fixed_costs(&s->costs);
    refine_parse(s, region_start, from, n, true, &kept);
    costs_from_stats(&s->costs, &s->stats);
    return kept.count;
}

// Bits of the symbols that stats counts, under the given lengths, extra bits included.
int32_t symbol_bits(const BlockStats *stats, const int16_t *literal_len, const int16_t *distance_len)
{
    int32_t bits = 0;
    for (int32_t i = 0; i < PACK_SYMBOLS_A; i++) {
        int32_t extra = i > END_OF_BLOCK ? LENGTH_EXTRA[i - FIRST_LENGTH_SYMBOL] : 0;
        bits += (literal_len[i] + extra) * stats->literal_freq[i];
    }
    for (int32_t i = 0; i < PACK_SYMBOLS_B; i++)
        bits += (distance_len[i] + DISTANCE_EXTRA[i]) * stats->distance_freq[i];
    return bits;
}

// The bits of a block of n positions whose symbols occur as in stats, packed with the
// dynamic codes that pack_block makes from counts; INFINITE_COST where pack_block would
// not take dynamic codes for those counts. The header's bits are what block_bits
// gives for the counts less their own data.
int32_t shaped_bits(const BlockStats *counts, const BlockStats *stats, int32_t n)
{
    int type;
    int32_t whole = block_bits(counts, n, &type);
    if (whole == INT32_MAX || type != BLOCK_DYNAMIC)
        return INFINITE_COST;
    int16_t literal_len[PACK_SYMBOLS_A], distance_len[PACK_SYMBOLS_B];
    code_lengths_of(counts, literal_len, distance_len);
    return whole - symbol_bits(counts, literal_len, distance_len) +
           symbol_bits(stats, literal_len, distance_len);
}

// Counts made even over stretches of neighbouring symbols whose counts are within a
// factor of 1 + tolerance of the stretch's first one (4 or more, none of them 0, or
// with across_zeros the zeros between them too): each takes the stretch's mean. Such
// symbols get codes of one length, which the header sends as one length and a repeat.
void smooth_counts(int32_t *freq, int32_t n, double tolerance, bool across_zeros)
{
    for (int32_t at = 0; at < n;) {
        int32_t end = at + 1;
        if (freq[at] > 0) {
            double sum = freq[at];
            int32_t taken = 1;
            for (int32_t next = end; next < n; next++) {
                if (freq[next] == 0 && across_zeros)
                    continue;
                double mean = sum / taken;
                if (freq[next] == 0 || freq[next] < mean / (1 + tolerance) || freq[next] > mean * (1 + tolerance))
                    break;
                sum += freq[next];
                taken++;
                end = next + 1;
            }
        }
        if (end - at >= 4) {
            int64_t sum = 0;
            for (int32_t i = at; i < end; i++)
                sum += freq[i];
            int32_t mean = (int32_t)((sum + (end - at) / 2) / (end - at));
            for (int32_t i = at; i < end; i++)
                freq[i] = mean > 0 ? mean : 1;
        }
        at = end;
    }
}

// The counts that pack_block is given for a block whose symbols occur as in stats: the
// counts themselves, or smoothed ones whose codes take fewer bits with their header.
// The literals, the lengths and the distances are smoothed in turn, each in the way
// that does best with what was chosen for those before. The codes of smoothed counts
// still cover every symbol the block has.
void shape_counts(const BlockStats *stats, int32_t n, BlockStats *counts)
{
    static const double TOLERANCES[] = {0.1, 0.25, 0.5, 1.0, 2.0, 4.0};
    enum { WAYS = 2 * (int32_t)(sizeof TOLERANCES / sizeof TOLERANCES[0]) };
    *counts = *stats;
    int32_t best = block_bits(stats, n);
    for (int32_t part = 0; part < 3; part++) {
        BlockStats chosen = *counts, tried = *counts;
        for (int32_t way = 0; way < WAYS; way++) {
            BlockStats trial = chosen;
            double tolerance = TOLERANCES[way / 2];
            bool across_zeros = way % 2 == 1;
            if (part == 0)
                smooth_counts(trial.literal_freq, 256, tolerance, across_zeros);
            else if (part == 1)
                smooth_counts(trial.literal_freq + FIRST_LENGTH_SYMBOL,
                              PACK_SYMBOLS_A - FIRST_LENGTH_SYMBOL, tolerance, across_zeros);
            else
                smooth_counts(trial.distance_freq, PACK_SYMBOLS_B, tolerance, across_zeros);
            // Smoothing that changed nothing, or made what the last way made, is not
            // counted again.
            if (memcmp(&trial, &chosen, sizeof trial) == 0 || memcmp(&trial, &tried, sizeof trial) == 0)
                continue;
            tried = trial;
            int32_t bits = shaped_bits(&trial, stats, n);
            if (bits < best) {
                best = bits;
                *counts = trial;
            }
        }
    }
}

// Keeps the matches of the region's positions from offset from to n for the next
// region, which starts with them.
void carry_over(BestState *s, int32_t from, int32_t n)
{
    int32_t base = s->first[from];
    memmove(s->cache, s->cache + base, sizeof s->cache[0] * (size_t)(s->first[n] - base));
    for (int32_t i = from; i <= n; i++)
        s->first[i - from] = s->first[i] - base;
    s->carried = n - from;
}

// Finds, parses and packs the blocks of one region from start on; sets *end where the
// next region starts, and *final when the last block was the stream's. The blocks are
// cut by the path through the whole region, under the costs that the blocks before
// left. The last block of a region that does not end the stream is not packed: it
// starts the next region, so that its end is cut by what follows it.
int pack_region(BestState *s, int32_t start, int32_t *end, bool *final)
{
    // Positions whose matches could run past the bytes read wait for the next region.
    int32_t limit = s->end_of_input ? s->fill : s->fill - MAX_MATCH;
    if (limit > start + REGION)
        limit = start + REGION;
    *end = find_region_matches(s, start, limit);
    *final = s->end_of_input && *end == s->fill;
    int32_t n = *end - start;
    if (n == 0) {
        clear_stats(&s->stats);
        if (put_bits(&s->writer, *final ? 1 : 0, 1, BIT_ORDER_LSB_FIRST) < 0)
            return CODEC_ERR_WRITE;
        return pack_block(s->kept, 0, &s->stats, s->buffer + start, 0, &s->writer);
    }
    cheapest_path(s, start, 0, n);
    count_chunks(s, start, n);
    int32_t blocks = cut_blocks(s, n);
    tune_boundaries(s, blocks, n);
    s->carried = 0;
    int32_t from = 0;
    for (int32_t k = 0; k < blocks; k++) {
        if (!*final && k > 0 && k == blocks - 1) {
            carry_over(s, from, n);
            *end = start + from;
            break;
        }
        int32_t to = s->block_end[k] * CHUNK < n ? s->block_end[k] * CHUNK : n;
        // The first parse of the block with the codes that the cut gave it.
        costs_from_stats(&s->costs, &s->block_stats[k]);
        int32_t count = parse_block(s, start, from, to - from);
        bool last = *final && k == blocks - 1;
        if (put_bits(&s->writer, last ? 1 : 0, 1, BIT_ORDER_LSB_FIRST) < 0)
            return CODEC_ERR_WRITE;
        BlockStats counts;
        shape_counts(&s->stats, to - from, &counts);
        int result = pack_block(s->kept, count, &counts, s->buffer + start + from, to - from,
                                &s->writer);
        if (result < 0)
            return result;
        from = to;
    }
    return 0;
}

// Moves the buffer down by delta, keeping the window in front of the next region.
void move_down(BestState *s, int32_t delta)
{
    memmove(s->buffer, s->buffer + delta, (size_t)(s->fill - delta));
    s->fill -= delta;
    s->shift = (s->shift + delta) & (WINDOW - 1);
    for (int32_t i = 0; i < HASH_SIZE; i++)
        s->head[i] = s->head[i] - delta < 0 ? NO_POSITION : s->head[i] - delta;
    for (int32_t i = 0; i < 2 * WINDOW; i++)
        s->child[i] = s->child[i] - delta < 0 ? NO_POSITION : s->child[i] - delta;
}

// Reads until the buffer is full or the input has ended, through fill_input, which
// fills PACK_BUFFER bytes from where it is given.
int fill_buffer(BestState *s)
{
    while (!s->end_of_input && s->fill < BUFFER_SIZE) {
        int32_t base = s->fill < BUFFER_SIZE - PACK_BUFFER ? s->fill : BUFFER_SIZE - PACK_BUFFER;
        int32_t fill = s->fill - base;
        int result = fill_input(s->read, s->user, s->buffer + base, &fill, &s->end_of_input);
        s->fill = base + fill;
        if (result < 0)
            return result;
    }
    return 0;
}

int pack_with(BestState *s)
{
    int32_t position = HISTORY;
    for (;;) {
        if (position > HISTORY)
            move_down(s, position - HISTORY);
        position = HISTORY;
        int result = fill_buffer(s);
        if (result < 0)
            return result;
        int32_t end;
        bool final;
        result = pack_region(s, position, &end, &final);
        if (result < 0)
            return result;
        if (final)
            return flush_bits(&s->writer);
        position = end;
    }
}

}  // namespace

int pack_stream_best(void *user, read_callback read, write_callback write)
{
    BestState *s = (BestState *)malloc(sizeof(BestState));
    if (!s)
        return CODEC_ERR_MEMORY;
    memset(s->buffer, 0, sizeof s->buffer);
    for (int32_t i = 0; i < HASH_SIZE; i++)
        s->head[i] = NO_POSITION;
    for (int32_t i = 0; i < 2 * WINDOW; i++)
        s->child[i] = NO_POSITION;
    init_bit_writer(&s->writer, write, user);
    s->fill = HISTORY;
    s->shift = 0;
    s->end_of_input = false;
    s->carried = 0;
    s->first[0] = 0;
    s->read = read;
    s->user = user;
    initial_costs(&s->costs);
    int result = pack_with(s);
    free(s);
    return result;
}
