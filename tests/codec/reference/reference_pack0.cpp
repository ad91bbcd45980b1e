// Reference compressor: stream driver and match finder with ring-relative chains, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include <string.h>
#include "reference_pack.h"

namespace reference {

namespace {

enum {
    HISTORY = 32768,         // the lower half of the buffer: the previous 32 KiB of input
    BUFFER_SIZE = 65536,
    SCAN_LIMIT = 65280,      // a block's records start below this buffer position
    RING_SLOTS = 32512,      // chain entries: no match reaches further back than this
    HASH_SIZE = 32768,
    MAX_CANDIDATES = 20,
    MIN_MATCH = 3,
    MAX_MATCH = 258,
    MAX_RECORDS = 32768,
    NO_LINK = -1,
};

// The chain links live in one array: the hash heads first, then the successor field of
// each ring slot. A slot's back link is the index of the one link that points at it.
enum { SUCCESSOR_BASE = HASH_SIZE };

struct PackState {
    // Two bytes past the buffer: the spare byte that the match comparison uses as its
    // sentinel, and one more, both 0, so that the hashes of the last two positions of a
    // full buffer are defined.
    uint8_t buffer[BUFFER_SIZE + 2];
    int32_t fill;
    int32_t position;
    bool end_of_input;
    int16_t links[HASH_SIZE + RING_SLOTS];
    int32_t back_link[RING_SLOTS];
    int32_t ring_cursor;
    LzRecord records[MAX_RECORDS];
    BitWriter writer;
    read_callback read;
    void *user;
};

int32_t hash_at(const PackState *s, int32_t p)
{
    const uint8_t *b = s->buffer + p;
    return b[0] ^ ((b[1] ^ (b[2] << 3)) << 4);
}

// Buffer position of the entry in ring slot c, seen from coding position p.
int32_t slot_position(const PackState *s, int32_t c, int32_t p)
{
    int32_t back = c < s->ring_cursor ? s->ring_cursor - c : s->ring_cursor - c + RING_SLOTS;
    return p - back;
}

// Enters position p into its hash chain, in the ring slot at the cursor; the slot's
// previous entry, the oldest of its chain, is detached first.
void insert_position(PackState *s, int32_t p)
{
    int32_t h = hash_at(s, p);
    int32_t slot = s->ring_cursor;
    if (s->back_link[slot] != NO_LINK)
        s->links[s->back_link[slot]] = NO_LINK;
    int16_t head = s->links[h];
    s->links[SUCCESSOR_BASE + slot] = head;
    if (head != NO_LINK)
        s->back_link[head] = SUCCESSOR_BASE + slot;
    s->back_link[slot] = h;
    s->links[h] = (int16_t)slot;
    s->ring_cursor = slot + 1 == RING_SLOTS ? 0 : slot + 1;
}

// Common length of the bytes at p and q, at most limit. The byte at p + limit is made to
// differ for the count, so the loop needs no bounds test.
int32_t common_length(PackState *s, int32_t p, int32_t q, int32_t limit)
{
    uint8_t *b = s->buffer;
    uint8_t saved = b[p + limit];
    b[p + limit] = (uint8_t)(b[q + limit] ^ 1);
    int32_t n = 0;
    while (b[p + n] == b[q + n])
        n++;
    b[p + limit] = saved;
    return n;
}

// Makes the record for coding position p and returns the number of positions it covers.
int32_t make_record(PackState *s, int32_t p, LzRecord *record)
{
    int32_t limit = s->fill - p < MAX_MATCH ? s->fill - p : MAX_MATCH;
    int32_t best = 0, source = 0;
    int32_t c = s->links[hash_at(s, p)];
    for (int32_t n = 0; c != NO_LINK && n < MAX_CANDIDATES; n++) {
        int32_t q = slot_position(s, c, p);
        if (s->buffer[p + best] == s->buffer[q + best]) {
            int32_t len = common_length(s, p, q, limit);
            if (len > best) {
                best = len;
                source = q;
                if (best == limit)
                    break;
            }
        }
        c = s->links[SUCCESSOR_BASE + c];
    }
    if (best >= MIN_MATCH) {
        record->value = (int16_t)(source - p);
        record->length = (uint8_t)(best - MIN_MATCH);
        return best;
    }
    record->value = s->buffer[p];
    return 1;
}

// Reads until the buffer is full or the input has ended.
int fill_buffer(PackState *s)
{
    while (!s->end_of_input && s->fill < BUFFER_SIZE) {
        int32_t ask = BUFFER_SIZE - s->fill < CODEC_CHUNK ? BUFFER_SIZE - s->fill : CODEC_CHUNK;
        int32_t got = s->read(s->user, s->buffer + s->fill, ask);
        if (got < 0 || got > ask)
            return CODEC_ERR_READ;
        if (got == 0)
            s->end_of_input = true;
        s->fill += got;
    }
    return 0;
}

// Codes one block: records from the coding position until the scan limit, the last one
// possibly running past it up to the fill mark.
int code_block(PackState *s, bool *final)
{
    int32_t scan_limit = s->fill < SCAN_LIMIT ? s->fill : SCAN_LIMIT;
    int32_t start = s->position;
    int32_t count = 0;
    while (s->position < scan_limit) {
        assert(count < MAX_RECORDS);
        int32_t covered = make_record(s, s->position, &s->records[count++]);
        for (int32_t i = 0; i < covered; i++)
            insert_position(s, s->position + i);
        s->position += covered;
    }
    *final = scan_limit == s->fill;
    if (put_bits(&s->writer, *final ? 1 : 0, 1, BIT_ORDER_LSB_FIRST) < 0)
        return CODEC_ERR_WRITE;
    return pack_block(s->records, count, s->buffer + start, s->position - start, &s->writer);
}

}  // namespace

int pack_stream(void *user, read_callback read, write_callback write)
{
    static_assert(sizeof(PackState) < 600 * 1024, "the compressor's storage is on the stack");
    PackState s;
    memset(s.buffer, 0, sizeof s.buffer);
    for (int32_t i = 0; i < HASH_SIZE + RING_SLOTS; i++)
        s.links[i] = NO_LINK;
    for (int32_t i = 0; i < RING_SLOTS; i++)
        s.back_link[i] = NO_LINK;
    s.ring_cursor = 0;
    init_bit_writer(&s.writer, write, user);
    s.fill = HISTORY;
    s.position = HISTORY;
    s.end_of_input = false;
    s.read = read;
    s.user = user;
    for (;;) {
        int result = fill_buffer(&s);
        bool final = false;
        if (result == 0)
            result = code_block(&s, &final);
        if (result < 0)
            return result;
        if (final)
            return flush_bits(&s.writer);
        // Keep the last 32 KiB as history. Chains hold positions relative to the ring
        // cursor, so they need no change.
        memcpy(s.buffer, s.buffer + HISTORY, BUFFER_SIZE - HISTORY);
        s.position -= HISTORY;
        s.fill -= HISTORY;
    }
}

}  // namespace reference
