// The compressor's stream driver: input buffering, the greedy match finder over 3-byte
// hash chains, block boundaries and the end of the stream.
#include <string.h>

#include "pack.h"

namespace {

enum {
    HISTORY = 32768,         // the lower half of the buffer: the previous 32 KiB of input
    BUFFER_SIZE = PACK_BUFFER,
    SCAN_LIMIT = 65280,      // a block's records start below this buffer position
    REACH = 32512,           // no match source lies further back than this
    HASH_SIZE = 32768,
    CHAIN_SIZE = 32768,      // chain links by buffer position modulo 32,768
    MAX_CANDIDATES = 20,
    MAX_RECORDS = 32768,
    NO_POSITION = -1,
    FAR = 0x7f7f,            // a back distance beyond any reach; twice it fits 16 bits
    HASH_GROUP = 16,         // hashes worked out at a time
    HASH_RUN = 4096,         // records start this far into the hash window at most
    // The window's hashes: a record covers at most MAX_MATCH positions and its next one
    // is hashed too, in whole groups.
    HASH_WINDOW = (HASH_RUN + MAX_MATCH + 1 + HASH_GROUP - 1) / HASH_GROUP * HASH_GROUP,
    // Bytes behind the buffer: two that are always 0, which the hashes of the last two
    // positions of a full buffer read, and room for whole-word reads of the matcher and
    // for the last group of hashes, which may start at the fill mark and reads 2 bytes
    // past its 16 positions.
    BUFFER_TAIL = HASH_GROUP + 2,
};

// The chains: head[h] is the most recent buffer position with hash h, and for each
// position p, link[p % 32,768].one is how far back the position before it with the same
// hash lies, at most FAR, which is out of reach (so a walk needs one test only).
// Every position is entered, in order, so a walk from head lists the earlier positions
// of p's hash from the most recent back; it stops at the first one more than REACH
// back. A position within reach still has its own link entry: a newer position 32,768
// further on would be needed to take that slot. When the buffer moves down by 32,768,
// the heads move with it (those that fall below 0 are out of reach anyway); the back
// distances stay as they are.
//
// link[].two is how far back the position two steps down the chain lies: a walk then
// reads one entry for every two candidates, so the loads that each depend on the one
// before are half as many. It lists the same positions: the step below the one before
// is fixed once that one is entered. Any distance above REACH, however far, is out of
// reach from every later coding position too, where the walk stops at it anyway; so
// two is the sum of p's step and the one before's, at most twice FAR, and needs no
// test of its own.
struct ChainLink {
    uint16_t one;
    uint16_t two;
};

struct PackState {
    uint8_t buffer[BUFFER_SIZE + BUFFER_TAIL];
    int32_t fill;
    int32_t position;
    bool end_of_input;
    int32_t head[HASH_SIZE];
    ChainLink link[CHAIN_SIZE];
    LzRecord records[MAX_RECORDS];
    uint16_t hashes[HASH_WINDOW];  // of the positions from the window's start on
    BlockStats stats;
    BitWriter writer;
    read_callback read;
    void *user;
};

// Enters position p, whose hash is h, into the chains: head and link are the state's,
// and slot is p's link slot.
inline void insert_hashed(int32_t *head, ChainLink *link, ChainLink *slot, int32_t p, uint32_t h)
{
    int32_t before = head[h];
    int32_t one = p - before;
    one = one < FAR ? one : FAR;
    // The slot of a position out of reach (or of NO_POSITION) is read but not used: the
    // sum is out of reach all the same.
    int32_t two = one + link[before & (CHAIN_SIZE - 1)].one;
    slot->one = (uint16_t)one;
    slot->two = (uint16_t)two;
    head[h] = p;
}

// Enters the positions from up to end, whose records are made already (those inside a
// match); hash holds their hashes in order.
//
// The link slots of the positions up to the next multiple of CHAIN_SIZE follow each other,
// so that the slot goes with the position by a fixed offset, with no mask of its own. A run
// (at most 257 positions) crosses at most one such multiple; then the rest is a second slice.
inline void insert_run(PackState *s, const uint16_t *hash, int32_t from, int32_t end)
{
    for (int32_t i = from; i < end;) {
        int32_t wrap = (i | (CHAIN_SIZE - 1)) + 1;
        int32_t slice_end = end < wrap ? end : wrap;
        ChainLink *slot = s->link + (i & (CHAIN_SIZE - 1));
        for (; i < slice_end; i++, slot++, hash++)
            insert_hashed(s->head, s->link, slot, i, *hash);
    }
}

// The hashes of groups of HASH_GROUP positions from b on into out, which the compiler
// works out in vector steps (it takes the pointers' restriction only from parameters).
void hash_groups(const uint8_t *__restrict b, uint16_t *__restrict out, int32_t groups)
{
    for (int32_t g = 0; g < groups; g++, b += HASH_GROUP, out += HASH_GROUP) {
        for (int32_t i = 0; i < HASH_GROUP; i++)
            out[i] = (uint16_t)hash_at(b + i);
    }
}

// Works out the hashes of the positions from window on into the state's window: as far
// as the window reaches, or to the fill mark and the rest of its group. Those past the
// fill mark read the bytes behind it, whatever they are, and are never used. The buffer
// holds the same bytes while the block's records are made, so each hash is the one
// hash_at would give there.
void hash_window(PackState *s, int32_t window)
{
    static_assert(HASH_WINDOW % HASH_GROUP == 0, "the window holds whole groups");
    int32_t groups = (s->fill - window) / HASH_GROUP + 1;
    groups = groups < HASH_WINDOW / HASH_GROUP ? groups : HASH_WINDOW / HASH_GROUP;
    hash_groups(s->buffer + window, s->hashes, groups);
}

// The match so far at p and the test that candidates must pass to beat it.
//
// A candidate can only beat the length to beat, best, if it agrees with p on every byte up
// to best: the 4 bytes that end that length are tested at once (from at, which points
// best - 3 bytes on from the buffer's start), which passes over more of the candidates
// that lose than a test of the last byte alone, and no candidate that would win.
//
// best starts at 2, not 0: only a match of 3 bytes or more is made, and every one of
// those beats any length below 3, so the first candidate met of the greatest length of
// 3 or more wins, as it would from 0. (A shorter limit, within 2 bytes of the input's
// end, then lets no candidate win, and p is a literal as it would be from 0.) While
// best is 2, the test is of p's first 3 bytes; the mask keeps them of the 4 loaded.
struct Probe {
    int32_t best;
    int32_t source;
    const uint8_t *at;
    uint32_t word;  // the 4 bytes at p + best - 3 (p while best is 2)
    uint32_t mask;
};

inline uint32_t first_three_bytes_mask()
{
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    return 0xffffff00u;
#else
    return 0x00ffffffu;
#endif
}

// Weighs candidate q for the match at p: a longer match than the best so far takes its
// place. Returns true when the match reaches the limit, so that none can beat it.
inline bool weigh_candidate(const uint8_t *b, int32_t p, intptr_t q, int32_t limit, Probe *m)
{
    if (((load32(m->at + q) ^ m->word) & m->mask) != 0)
        return false;
    int32_t len = common_length(b, p, (int32_t)q, limit);
    if (len <= m->best)
        return false;
    m->best = len;
    m->source = (int32_t)q;
    m->at = b + len - 3;
    m->word = load32(b + p + len - 3);
    m->mask = ~0u;
    return len == limit;
}

// Makes the record for coding position p, counts its symbols, and returns the number of
// positions it covers.
// The candidates are the most recent positions of p's hash within reach, at most 20,
// most recent first; the longest match wins, the first met among equals, and one as
// long as the limit ends the walk. A match needs 3 bytes; there is no lazy evaluation
// and no lower limit of length for far distances.
inline int32_t make_record(PackState *s, int32_t p, int32_t h, LzRecord *record)
{
    static_assert(MAX_CANDIDATES % 2 == 0, "the walk takes the candidates in pairs");
    static_assert(FAR > REACH && 2 * FAR <= 0xffff, "a step of FAR is out of reach, two fit a link");
    // A match is at most the limit long, and its source within reach: no test of either
    // is needed in the loop.
    static_assert((int32_t)REACH <= (int32_t)MAX_DISTANCE, "every source within reach is a distance");
    BlockStats *stats = &s->stats;
    const uint8_t *b = s->buffer;
    int32_t limit = s->fill - p < MAX_MATCH ? s->fill - p : MAX_MATCH;
    Probe m = {MIN_MATCH - 1, 0, b, load32(b + p), first_three_bytes_mask()};
    // Positions in the walk are of the machine's word size, so that they index the
    // buffer and the links as they are.
    const ChainLink *link = s->link;
    const intptr_t oldest = p - REACH;
    intptr_t q = s->head[h];
    for (int32_t pairs = MAX_CANDIDATES / 2; q >= oldest && pairs > 0; pairs--) {
        ChainLink l = link[q & (CHAIN_SIZE - 1)];
        if (weigh_candidate(b, p, q, limit, &m))
            break;
        intptr_t next = q - l.one;
        if (next < oldest || weigh_candidate(b, p, next, limit, &m))
            break;
        q -= l.two;
    }
    int32_t best = m.best, source = m.source;
    if (best >= MIN_MATCH) {
        int32_t distance = p - source;
        int32_t ds = distance_symbol(distance);
        *record = match_record(best, distance, ds);
        stats->literal_freq[length_symbol(best)]++;
        stats->distance_freq[ds]++;
        return best;
    }
    *record = literal_record(b[p]);
    stats->literal_freq[b[p]]++;
    return 1;
}

// Codes one block: records from the coding position until the scan limit, the last one
// possibly running past it up to the fill mark.
int code_block(PackState *s, bool *final)
{
    int32_t scan_limit = s->fill < SCAN_LIMIT ? s->fill : SCAN_LIMIT;
    int32_t start = s->position;
    int32_t count = 0;
    int32_t p = s->position;
    memset(&s->stats, 0, sizeof s->stats);
    s->stats.literal_freq[END_OF_BLOCK] = 1;
    // Each record's hash is worked out once: for its chain walk, for entering its
    // position, and (as the record before's next) for fetching its chain head early.
    // The hashes come from the window, which starts at a record's position and is
    // worked out again once the records are HASH_RUN into it.
    int32_t window = p;
    hash_window(s, window);
    int32_t h = s->hashes[0];
    // A block starts at the scan limit less the history or later (where the block before
    // ended, moved down) and has at most one record per position below the scan limit.
    static_assert(HISTORY <= MAX_RECORDS, "a block's records fit");
    while (p < scan_limit) {
        if (p - window >= HASH_RUN) {
            window = p;
            hash_window(s, window);
        }
        const uint16_t *hash = &s->hashes[p - window];  // p's
        int32_t covered = make_record(s, p, h, &s->records[count++]);
        // The next record's first candidate, its link and its bytes fetched while this
        // record's positions go in (entering them may change the head; then the fetch
        // is only wasted).
        int32_t next = hash[covered];
        int32_t first = s->head[next];
        __builtin_prefetch(&s->link[first & (CHAIN_SIZE - 1)]);
        __builtin_prefetch(s->buffer + (first & (BUFFER_SIZE - 1)));
        insert_hashed(s->head, s->link, &s->link[p & (CHAIN_SIZE - 1)], p, (uint32_t)h);
        // Most records are literals, which enter no further position.
        if (covered > 1)
            insert_run(s, hash + 1, p + 1, p + covered);
        p += covered;
        h = next;
    }
    s->position = p;
    *final = scan_limit == s->fill;
    if (put_bits(&s->writer, *final ? 1 : 0, 1, BIT_ORDER_LSB_FIRST) < 0)
        return CODEC_ERR_WRITE;
    return pack_block(s->records, count, &s->stats, s->buffer + start, s->position - start,
                      &s->writer);
}

// Moves every chain position down with the buffer.
void move_positions(int32_t *positions, int32_t count)
{
    // Every position that falls below 0 is out of reach, and NO_POSITION is -1: the
    // larger of the two, which the compiler does many at a time. The sign spread over
    // the word (all ones below 0, none from 0 up) and or-ed in gives it by two steps in
    // the plain vector set, which has no maximum of 32-bit values.
    static_assert(NO_POSITION == -1, "a negative position or-ed with its sign is -1");
    static_assert((-1 >> 31) == -1, "a right shift of a signed value spreads its sign");
    for (int32_t i = 0; i < count; i++) {
        int32_t moved = positions[i] - HISTORY;
        positions[i] = moved | moved >> 31;
    }
}

}  // namespace

int fill_input(read_callback read, void *user, uint8_t *buffer, int32_t *fill,
               bool *end_of_input)
{
    while (!*end_of_input && *fill < PACK_BUFFER) {
        int32_t ask = PACK_BUFFER - *fill < CODEC_CHUNK ? PACK_BUFFER - *fill : CODEC_CHUNK;
        int32_t got = read(user, buffer + *fill, ask);
        if (got < 0 || got > ask)
            return CODEC_ERR_READ;
        if (got == 0)
            *end_of_input = true;
        *fill += got;
    }
    return 0;
}

int pack_stream(void *user, read_callback read, write_callback write)
{
    static_assert(sizeof(PackState) < 540 * 1024, "the compressor's storage is on the stack");
    PackState s;
    memset(s.buffer, 0, sizeof s.buffer);
    for (int32_t i = 0; i < HASH_SIZE; i++)
        s.head[i] = NO_POSITION;
    static_assert(FAR == 0x7f7f, "every byte of a link of FAR steps is 0x7f");
    memset(s.link, 0x7f, sizeof s.link);
    init_bit_writer(&s.writer, write, user);
    s.fill = HISTORY;
    s.position = HISTORY;
    s.end_of_input = false;
    s.read = read;
    s.user = user;
    for (;;) {
        int result = fill_input(s.read, s.user, s.buffer, &s.fill, &s.end_of_input);
        bool final = false;
        if (result == 0)
            result = code_block(&s, &final);
        if (result < 0)
            return result;
        if (final)
            return flush_bits(&s.writer);
        // Keep the last 32 KiB as history. The bytes from the fill mark up stay as they
        // were, as the hashes of the last positions may read them.
        memcpy(s.buffer, s.buffer + HISTORY, BUFFER_SIZE - HISTORY);
        move_positions(s.head, HASH_SIZE);
        s.position -= HISTORY;
        s.fill -= HISTORY;
    }
}
