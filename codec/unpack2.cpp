// Compressed data of fixed-code and dynamic-code blocks: literals and matches, decoded
// many at a time in a fast loop wherever no read call or buffer hand-over can fall
// inside a symbol, and one at a time with every test near the end of a chunk or of the
// output buffer; and the copies of matches within the window.
#include <assert.h>
#include <string.h>

#include "unpack.h"

// Which way the fast loops' rare tests usually go, so that the compiler lays the common
// path of a match out straight, with no jump taken between its lookups and its copy
// (measured 1% faster on text and shared libraries).
#if defined(__GNUC__)
#define USUALLY(condition) __builtin_expect(!!(condition), 1)
#define RARELY(condition) __builtin_expect(!!(condition), 0)
#else
#define USUALLY(condition) (condition)
#define RARELY(condition) (condition)
#endif

// ---- Matches ----

// n bytes from s to d, read whole before they are written.
static inline void copy_bytes(uint8_t *d, const uint8_t *s, size_t n)
{
    uint64_t w;
    memcpy(&w, s, n);
    memcpy(d, &w, n);
}

// The step of a pattern of 2 to 7 bytes: the most whole periods in 8 bytes.
static const uint8_t PATTERN_STEP[8] = {0, 0, 8, 6, 8, 5, 6, 7};

// Copies length bytes (3 to 258) from distance bytes back, when neither range passes
// the end of the buffer. A run longer than its distance repeats the bytes it has just
// written, so the copy goes forward in steps no longer than the distance. The steps
// are whole words, the first two whatever the length, and may write up to COPY_SLACK
// bytes past the run: those bytes are history (or the slack behind the buffer), so they
// are saved first and put back after.
static inline __attribute__((always_inline)) void copy_within(uint8_t *buffer, int32_t to,
                                                             int32_t from, int32_t length)
{
    uint8_t *d = buffer + to;
    const uint8_t *s = buffer + from;
    // The distance; less than 0 when the source lies ahead in the ring, and 0 for a
    // distance of 32,768, whose bytes are the very bytes being overwritten.
    int32_t gap = to - from;
    uint64_t after[2];
    memcpy(after, d + length, COPY_SLACK);
    if (gap >= 8 || gap <= 0) {
        // Each step reads 8 bytes before it writes any. Behind the output by 8 or more,
        // they are final (written before the match, or by an earlier step); at or ahead
        // of it, they are history that no step has reached yet.
        copy_bytes(d, s, 8);
        copy_bytes(d + 8, s + 8, 8);
        for (int32_t i = 16; i < length; i += 8)
            copy_bytes(d + i, s + i, 8);
    } else if (gap == 1) {
        uint64_t w = 0x0101010101010101ull * *s;
        memcpy(d, &w, 8);
        memcpy(d + 8, &w, 8);
        for (int32_t i = 16; i < length; i += 8)
            memcpy(d + i, &w, 8);
    } else {
        // A pattern of 2 to 7 bytes: once its first 8 bytes are in place, it goes on in
        // 8-byte steps that advance by a whole number of periods, each step reading the
        // 8 bytes that the step before wrote.
        for (int32_t i = 0; i < 8; i++)
            d[i] = s[i];
        int32_t step = PATTERN_STEP[gap];
        for (int32_t i = step; i < length; i += step)
            copy_bytes(d + i, d + i - step, 8);
    }
    memcpy(d + length, after, COPY_SLACK);
}

// Copies a match of length bytes from distance bytes back to the output. In a flat
// destination the source is never behind its start (the distance has been checked) and
// never wraps, but the copy's spill must stay within the capacity.
static int copy_match(UnpackState *s, int32_t length, int32_t distance)
{
    ByteWriter *out = &s->out;
    int32_t source = out->count - distance;
    if (source < 0)
        source += WINDOW_SIZE;
    const int32_t room = out->flat ? out->limit - COPY_SLACK : out->limit;
    if (out->count + length <= room && source + length <= room) {
        copy_within(out->buffer, out->count, source, length);
        out->count += length;
        return 0;
    }
    // Byte by byte where a range wraps or the buffer fills on the way.
    for (int32_t i = 0; i < length; i++) {
        int result = make_room_for_byte(s);
        if (result < 0)
            return result;
        out->buffer[out->count++] = out->buffer[source++];
        if (!out->flat)
            source &= WINDOW_SIZE - 1;
    }
    return 0;
}

// Reads the length and distance that follow a length symbol and copies the match. The
// checks come in stream order: a bad length after its extra bits, then the distance
// code and its extra bits, then a distance before the first byte, and only then output.
static int length_and_distance(UnpackState *s, uint32_t entry)
{
    int32_t length = entry_value(entry);
    int32_t extra = entry_extra(entry);
    if (extra > 0) {
        int32_t bits = get_bits(s, extra);
        if (bits < 0)
            return CODEC_ERR_READ;
        length += bits;
        if (refused_length(length))
            return CODEC_ERR_BAD_LENGTH;
    }
    uint32_t d;
    int result = decode_symbol(&s->in, &s->distance_code, &d);
    if (result < 0)
        return result;
    int32_t distance = entry_value(d);
    extra = entry_extra(d);
    if (extra > 0) {
        int32_t bits = get_bits(s, extra);
        if (bits < 0)
            return CODEC_ERR_READ;
        distance += bits;
    }
    // The window is history only as far as this stream has produced it.
    if (!s->out.wrapped && distance > s->out.count)
        return CODEC_ERR_DISTANCE;
    return copy_match(s, length, distance);
}
// Copies length bytes (3 to 258) from distance bytes back in a flat destination, where
// the bytes past the run are not output yet: the copy may spill up to FLAT_SPILL bytes
// past it, and nothing there needs to be kept. The source lies wholly behind the output.
// Most matches are short: the first 24 bytes go in three word steps whatever the length,
// so the loop after them, and its hard-to-predict end, is met only by longer matches.
// More steps up front measured slower: each step past a short run is a load that, near
// the bytes just written, may overlap part of an earlier step's store and wait for it.
enum { FLAT_SPILL = 24 };

static inline __attribute__((always_inline)) void copy_ahead(uint8_t *d, size_t distance,
                                                            size_t length)
{
    const uint8_t *s = d - distance;
    uint8_t *const end = d + length;
    if (USUALLY(distance >= 8)) {
        // Each 8-byte step reads bytes that are final: written before the match, or by
        // an earlier step, at least 8 bytes behind.
        copy_bytes(d, s, 8);
        copy_bytes(d + 8, s + 8, 8);
        copy_bytes(d + 16, s + 16, 8);
        for (d += 24, s += 24; d < end; d += 16, s += 16) {
            copy_bytes(d, s, 8);
            copy_bytes(d + 8, s + 8, 8);
        }
    } else if (distance == 1) {
        uint64_t w = 0x0101010101010101ull * *s;
        memcpy(d, &w, 8);
        memcpy(d + 8, &w, 8);
        memcpy(d + 16, &w, 8);
        for (d += 24; d < end; d += 8)
            memcpy(d, &w, 8);
    } else {
        // A pattern of 2 to 7 bytes, as in copy_within.
        for (int32_t i = 0; i < 8; i++)
            d[i] = s[i];
        int32_t step = PATTERN_STEP[distance];
        for (d += step; d < end; d += step)
            copy_bytes(d, d - step, 8);
    }
}

// ---- Compressed data ----

// The fast loop runs while the chunk holds FAST_INPUT more bytes and the buffer has room
// for the longest match. Then no symbol can need a read call or a hand-over of the
// buffer, and every field is in the bit buffer after at most three word loads of at
// most 7 bytes each, so the loop needs no test for either.
enum { FAST_INPUT = 24 };

// The reader's state while a fast loop runs, in locals (stores into the output could
// otherwise alias it, and the compiler would keep it in memory): a pointer into the
// chunk, and a
// count of which only the low 8 bits mean anything: an entry is subtracted whole, since
// its low 8 bits are its bit count (bits 5-7 being 0) and what it does above them only
// borrows upward. The true count, at most 63, is count & 63.
struct FlatBits {
    const uint8_t *next;
    bit_word bits;
    uint32_t count;
};

static inline void load_flat(FlatBits *f)
{
    bit_word w;
    memcpy(&w, f->next, sizeof w);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = sizeof w == 8 ? (bit_word)__builtin_bswap64(w) : (bit_word)__builtin_bswap32(w);
#endif
    f->bits |= w << (f->count & (BIT_WORD_BITS - 1));
    f->next += (BIT_WORD_BITS / 8 - 1) - ((f->count >> 3) & (BIT_WORD_BITS / 8 - 1));
    f->count |= BIT_WORD_BITS - 8;
}

static inline void drop_flat(FlatBits *f, uint32_t e)
{
    f->bits >>= e & (BIT_WORD_BITS - 1);
    f->count -= e;
}

static inline int32_t take_flat(FlatBits *f, int32_t n)
{
    int32_t value = (int32_t)(f->bits & (((bit_word)1 << n) - 1));
    f->bits >>= n;
    f->count -= (uint32_t)n;
    return value;
}

static inline bool is_literal(uint32_t e) { return (int32_t)e < 0; }

// The length of entry e from the bits it stood for, saved before they were dropped all
// at once: the base plus the extra bits above the code. Dropping the whole entry with
// one shift lets the next lookup start without waiting for the extra bits. The bits e
// stood for are the saved bits less the bits after them shifted back into place; the
// shift count is the entry's low byte, its bit count (bits 5-7 are 0). With a mask of
// the bit count instead, the compiler computed the mask's count with the drop at the
// top of the loop and held it in a register for this rare path.
static inline int32_t value_of(uint32_t e, bit_word saved, bit_word after)
{
    uint32_t own = (uint32_t)(saved ^ (after << (uint8_t)e));
    return entry_value(e) + (int32_t)(own >> entry_code_bits(e));
}

// value_of for a distance entry d, in fewer steps: its code bits are shifted out by a
// 32-bit shift (all of its bits fit), whose count is taken from bits 8-12 of the entry:
// its code bits and bit 12, which only a length sets. It is checked once, below: an
// assertion here measured 1% slower.
static_assert((ENTRY_VALUE & ENTRY_LENGTH_EXTRA) == 0 && MAX_CODE_BITS < 16,
              "a distance entry's bits 8-12 are its code bits");
static inline int32_t distance_of(uint32_t d, bit_word saved, bit_word after)
{
    uint32_t own = (uint32_t)(saved ^ (after << (d & (BIT_WORD_BITS - 1))));
    return entry_value(d) + (int32_t)(own >> ((d >> 8) & 31));
}

// The distance table lies at a fixed offset from the literal/length table, and the fast
// loops reach it as tables[DISTANCES + i], where tables is the literal/length table: the
// offset goes into the address, and one register serves both tables. As a pointer of
// its own it took a second register, and on the 64-bit host the loop's bounds went to
// memory for want of one.
enum {
    DISTANCES = (offsetof(UnpackState, distance_table) - offsetof(UnpackState, literal_table)) /
                sizeof(uint32_t)
};

// The first-level entry of the literal/length table; a second-level one is looked up
// only when the entry is no literal (literal codes rarely pass the first level).
static inline uint32_t first_level(const uint32_t *table, bit_word bits)
{
    return table[bits & ((1u << LITERAL_TABLE_BITS) - 1)];
}

static inline uint32_t second_level(const uint32_t *table, bit_word bits, uint32_t e)
{
    return table[entry_value(e) + ((bits >> LITERAL_TABLE_BITS) & ((1u << entry_sub_bits(e)) - 1))];
}

// What a fast loop does with an entry e that is no literal, once its bits are dropped
// (saved holds the bits from before): 0 with the length of its match; LOOK_AGAIN when
// e was a pointer to a second level, whose bits are back and whose entry is now e; 1 at
// the end of the block; or a negative result. A whole length is the common case and
// costs one test.
enum { LOOK_AGAIN = 2 };

static inline __attribute__((always_inline)) int length_after_drop(FlatBits *f,
                                                                   const uint32_t *literals,
                                                                   bit_word saved, uint32_t *e,
                                                                   int32_t *length)
{
    if (USUALLY(!(*e & ENTRY_NOT_WHOLE_LENGTH))) {
        *length = entry_value(*e);
        return 0;
    }
    uint32_t kind = *e & ENTRY_KIND;
    if (kind == ENTRY_SUB) {
        f->bits = saved;
        f->count += *e;
        *e = second_level(literals, f->bits, *e);
        return LOOK_AGAIN;
    }
    if (kind != ENTRY_LENGTH)
        return kind == ENTRY_END ? 1 : kind == ENTRY_BAD_LENGTH ? CODEC_ERR_BAD_LENGTH
                                                                : CODEC_ERR_BAD_CODE;
    *length = value_of(*e, saved, f->bits);
    return refused_length(*length) ? CODEC_ERR_BAD_LENGTH : 0;
}

// The most bits a length and a distance take: 15-bit codes with 5 and 13 extra bits.
enum { MAX_LENGTH_BITS = MAX_CODE_BITS + 5, MAX_DISTANCE_BITS = MAX_CODE_BITS + 13 };

// The first-level distance entry of the bits left after the entry at the top of a fast
// loop, looked up there on 64-bit words before that entry is known to be a length: the
// 56 - 20 bits or more left after it hold any distance. The literal test goes wrong
// about as often as not, and the work after a mispredicted branch is thrown away but
// not a load issued before it: a match then finds its distance entry loaded, where it
// would otherwise wait for it after the mispredict (measured 2% faster on text and
// shared libraries). The empty asm keeps the compiler from sinking the load into the
// match path. On 32-bit words the bits may be too few: it is 0, and take_distance looks
// the entry up after a word load.
static inline uint32_t early_distance_entry(const uint32_t *tables, bit_word bits)
{
    if (BIT_WORD_BITS < 64)
        return 0;
    uint32_t d = tables[DISTANCES + (bits & ((1u << DISTANCE_TABLE_BITS) - 1))];
#if defined(__GNUC__)
    __asm__ volatile("" : "+r"(d));
#endif
    return d;
}

// The distance after a length, from its first-level entry d (early_distance_entry):
// false for bits that lead to an empty slot. On 64-bit words it needs no word load: a
// load leaves all 64 bits of the buffer the stream's (the count says 56 to 63, the
// whole bytes taken, but the bits above are the next byte's), a length and a distance
// take 48 of them at most, and the 16 or more left hold the next code whole, which
// next_entry_after_match looks up before its load. On 32-bit words d is not known yet:
// the load comes first, then the lookup.
static_assert(BIT_WORD_BITS < 64 || 64 - MAX_LENGTH_BITS - MAX_DISTANCE_BITS >= MAX_CODE_BITS,
              "a match's bits leave the next code in a 64-bit buffer");
static inline bool take_distance(FlatBits *f, const uint32_t *tables, uint32_t d,
                                 int32_t *distance)
{
    if (BIT_WORD_BITS < 64) {
        load_flat(f);
        d = tables[DISTANCES + (f->bits & ((1u << DISTANCE_TABLE_BITS) - 1))];
    }
    // A distance entry is a value; any other kind is a second level or an empty slot.
    if (RARELY(d & ENTRY_NOT_VALUE)) {
        if ((d & ENTRY_KIND) != ENTRY_SUB)
            return false;
        d = tables[DISTANCES + entry_value(d) +
                   ((f->bits >> DISTANCE_TABLE_BITS) & ((1u << entry_sub_bits(d)) - 1))];
        if ((d & ENTRY_KIND) == ENTRY_EMPTY)
            return false;
    }
    // A 32-bit word holds at least 24 bits here, enough for all but the longest codes
    // with the most extra bits.
    if (BIT_WORD_BITS >= 64 || entry_bits(d) <= (int32_t)(f->count & (BIT_WORD_BITS - 1))) {
        bit_word saved = f->bits;
        drop_flat(f, d);
        *distance = distance_of(d, saved, f->bits);
    } else {
        take_flat(f, entry_code_bits(d));
        load_flat(f);
        *distance = entry_value(d) + take_flat(f, entry_extra(d));
    }
    return true;
}

// The entry after a match, and a word load, so that the loop starts again with a full
// word: on 64-bit words the lookup comes first (the bits are there, see take_distance)
// and the load while the entry is on its way.
static inline void next_entry_after_match(FlatBits *f, const uint32_t *literals, uint32_t *e)
{
    if (BIT_WORD_BITS < 64)
        load_flat(f);
    *e = first_level(literals, f->bits);
    if (BIT_WORD_BITS >= 64)
        load_flat(f);  // the bits under e stay as they are
}

// ---- The fast loop, made for each kind of output ----

// The fast loop is written once (fast_symbols, below) and made for each kind of output,
// through the small functions of its output type. The two kinds differ in what lies at
// and past the output position, and so in what each test of the loop guards:
//   Into memory (FlatOutput), the bytes from the output position on are not output
//   yet. A byte may be stored there before its entry is known to be a literal: a match
//   or the end overwrites it, or leaves it past the output. The loop runs while the
//   longest match and its copy's spill fit, so that no match needs a test of its own;
//   a distance may reach back to the first byte of the destination, which holds all the
//   history there is.
//   Through callbacks (RingOutput), the ring position holds history once the ring has
//   wrapped: the byte 32,768 back, which a match of that distance still reads. A byte
//   is stored only once it is known to be a literal. The loop runs while two literals
//   fit; a match that passes the ring's end goes through copy_match, which hands the
//   full ring over when its next byte arrives, as the one-symbol path does (no read can
//   come between, so the calls come in the same order). A distance may reach before the
//   first byte only once the ring has wrapped, and a source may wrap round its end,
//   which copy_match also copies.

// Into memory: the output position as a pointer that the copies advance.
struct FlatOutput {
    uint8_t *start;
    uint8_t *at;    // the output position
    uint8_t *last;  // the last position where the longest match and its spill fit
};

// Through callbacks: the writer's position in the ring, in locals as the reader's state
// is (FlatBits), and a pointer as into memory, so that a literal is stored without the
// ring's base. Both types name the output position at and its bound last.
struct RingOutput {
    uint8_t *start;  // the ring
    uint8_t *at;     // the output position
    uint8_t *last;   // the last position with room for two literals
    bool wrapped;
};

// Takes the writer's position; false when there is no room for the loop.
static inline bool open_output(FlatOutput *o, const ByteWriter *out)
{
    if (out->limit - out->count < MAX_MATCH + FLAT_SPILL)
        return false;
    o->start = out->buffer;
    o->at = out->buffer + out->count;
    o->last = out->buffer + (out->limit - MAX_MATCH - FLAT_SPILL);
    return true;
}

static inline bool open_output(RingOutput *o, const ByteWriter *out)
{
    if (out->count > out->limit - 2)
        return false;
    o->start = out->buffer;
    o->at = out->buffer + out->count;
    o->last = out->buffer + (out->limit - 2);
    o->wrapped = out->wrapped;
    return true;
}

static inline void close_output(const FlatOutput *o, ByteWriter *out)
{
    out->count = (int32_t)(o->at - o->start);
}

static inline void close_output(const RingOutput *o, ByteWriter *out)
{
    out->count = (int32_t)(o->at - o->start);
}

// The byte of entry e, stored at the output position before e is known to be a
// literal, where that position is not output yet.
static inline void store_ahead(FlatOutput *o, uint32_t e)
{
    *o->at = (uint8_t)(e >> 16);
}
static inline void store_ahead(RingOutput *, uint32_t) {}

// Entry e is a literal: its byte is output (store_ahead has stored it into memory).
static inline void keep_literal(FlatOutput *o, uint32_t) { o->at++; }
static inline void keep_literal(RingOutput *o, uint32_t e)
{
    *o->at++ = (uint8_t)(e >> 16);
}

// On 64-bit words, the entry e after a literal, decoded from the same word load when it
// is a literal too: the 56 - 15 bits left are enough for its code, and after it for the
// code of the one after it, whose entry is then e.
static inline void second_literal(FlatOutput *o, FlatBits *f,
                                                const uint32_t *literals, uint32_t *e)
{
    // Whether e is a literal is about as likely as not, so it is taken without a
    // branch: its byte is stored whatever it is (store_ahead), and its bits and its byte
    // count only when it is a literal (is_second all ones).
    uint32_t is_second = (uint32_t)((int32_t)*e >> 31);
    bit_word dropped = f->bits >> (*e & (BIT_WORD_BITS - 1));
    uint32_t next = first_level(literals, dropped);
    store_ahead(o, *e);
    o->at += is_second & 1;
    bit_word keep = (bit_word)(int64_t)(int32_t)is_second;
    f->bits = (dropped & keep) | (f->bits & ~keep);
    f->count -= *e & is_second;
    // A conditional move: as a branch, or as a mask with two more steps on the way to
    // the next lookup, this measured slower.
    *e = is_second ? next : *e;
}

static inline void second_literal(RingOutput *o, FlatBits *f,
                                                const uint32_t *literals, uint32_t *e)
{
    if (is_literal(*e)) {
        drop_flat(f, *e);
        keep_literal(o, *e);
        *e = first_level(literals, f->bits);
    }
}

// Whether a run of literals on 32-bit words goes in a loop of its own: into memory its
// few values fit the registers of 32-bit x86; through callbacks the run measured 2%
// slower than without it.
static inline bool literal_runs(const FlatOutput *) { return true; }
static inline bool literal_runs(const RingOutput *) { return false; }

// Whether a distance reaches before the first byte of the output's history.
static inline bool before_history(const FlatOutput *o, int32_t distance)
{
    return (size_t)(o->at - o->start) < (uint32_t)distance;
}

static inline bool before_history(const RingOutput *o, int32_t distance)
{
    return !o->wrapped && (size_t)(o->at - o->start) < (uint32_t)distance;
}

// Copies a match whose distance is known to be within the history: 0, or a negative
// result of a ring hand-over. Through callbacks, only a match that lies wholly within
// the ring, source and run, is copied here; the rare others go to copy_match, byte by
// byte, out of the loop. With the byte loop of a wrapping source here, the compiler
// had the loop's values in memory that it now keeps in registers (measured 10% faster
// through callbacks, on 32-bit x86 and on the 64-bit host alike).
static inline int copy_in_loop(FlatOutput *o, UnpackState *, int32_t length,
                                             int32_t distance)
{
    // Both are positive: as machine words they need no sign extension.
    size_t run = (uint32_t)length;
    copy_ahead(o->at, (uint32_t)distance, run);
    o->at += run;
    return 0;
}

static inline int copy_in_loop(RingOutput *o, UnpackState *s, int32_t length,
                                             int32_t distance)
{
    int32_t count = (int32_t)(o->at - o->start);
    int32_t source = count - distance;
    if (source < 0)
        source += WINDOW_SIZE;
    if (USUALLY(count + length <= CODEC_CHUNK && source + length <= CODEC_CHUNK)) {
        copy_within(o->start, count, source, length);
        o->at += length;
        return 0;
    }
    s->out.count = count;
    int result = copy_match(s, length, distance);
    o->at = o->start + s->out.count;
    o->wrapped = s->out.wrapped;
    return result;
}

// Decodes symbols while the fast loop's conditions hold: the chunk holds FAST_INPUT more
// bytes and the output position (at) is at most its last. Returns 1 at the end of
// the block, 0 when the conditions no longer hold, or a negative result, with the faults judged in
// the same order as the one-symbol path below. The entry of the next symbol is looked up as soon as
// its bits are known, before the current one's work is done, and on 64-bit words a literal after a
// literal is decoded from the same word load.
template <typename Output> static int fast_symbols(UnpackState *s)
{
    BitReader *in = &s->in;
    Output o;
    if (in->fill - in->position < FAST_INPUT || !open_output(&o, &s->out))
        return 0;
    FlatBits f = {in->chunk + in->position, in->bits, (uint32_t)in->bit_count};
    const uint8_t *const next_last = in->chunk + (in->fill - FAST_INPUT);
    // The literal/length table, and the distance table behind it (DISTANCES).
    const uint32_t *const literals = s->literal_table;
    int result = 0;
    load_flat(&f);
    uint32_t e = first_level(literals, f.bits);
    do {
        // Here the buffer holds at least 8 x (word size - 1) bits, and e is the entry
        // at its start. Its bits are dropped, its byte stored ahead where the output
        // allows it, and the next entry looked up before it is known to be a literal:
        // any other entry drops the bits it stands for just the same (a second-level
        // pointer is taken back below). The work thus waits for no branch.
        bit_word saved = f.bits;
        drop_flat(&f, e);
        store_ahead(&o, e);
        uint32_t after = first_level(literals, f.bits);
        uint32_t early = early_distance_entry(literals, f.bits);
        if (is_literal(e)) {
            keep_literal(&o, e);
            e = after;
            if (BIT_WORD_BITS >= 64) {
                second_literal(&o, &f, literals, &e);
                load_flat(&f); // the bits under e stay as they are
            } else {
                // One literal per word load. Into memory, a run of them in a loop of
                // its own, which keeps its few values in registers (literal_runs).
                // A word load only when fewer bits are left than the longest code
                // needs: after most literals another one still fits. A length needs 20
                // bits, so one more load when the run ends.
                load_flat(&f);
                e = first_level(literals, f.bits);
                if (literal_runs(&o)) {
                    while (is_literal(e) && f.next <= next_last && o.at <= o.last) {
                        drop_flat(&f, e);
                        store_ahead(&o, e);
                        keep_literal(&o, e);
                        if ((f.count & (BIT_WORD_BITS - 1)) < MAX_CODE_BITS)
                            load_flat(&f);
                        e = first_level(literals, f.bits);
                    }
                    load_flat(&f); // the bits under e stay as they are
                }
            }
            continue;
        }
        int32_t length, distance;
        int step = length_after_drop(&f, literals, saved, &e, &length);
        if (step == LOOK_AGAIN)
            continue;
        if (step == 0 && !take_distance(&f, literals, early, &distance))
            step = CODEC_ERR_BAD_CODE;
        if (step != 0) {
            result = step;
            break;
        }
        if (before_history(&o, distance)) {
            result = CODEC_ERR_DISTANCE;
            break;
        }
        next_entry_after_match(&f, literals, &e);
        int copied = copy_in_loop(&o, s, length, distance);
        if (copied < 0) {
            result = copied;
            break;
        }
    } while (f.next <= next_last && o.at <= o.last);
    in->position = (int32_t)(f.next - in->chunk);
    in->bits = f.bits;
    in->bit_count = (int32_t)(f.count & (BIT_WORD_BITS - 1));
    close_output(&o, &s->out);
    return result;
}

int fast_symbols_ring(UnpackState *s) { return fast_symbols<RingOutput>(s); }
int fast_symbols_flat(UnpackState *s) { return fast_symbols<FlatOutput>(s); }

// Decodes literals and matches until the end-of-block symbol: many at a time in the
// fast loop, and one at a time, with every test, near the end of a chunk or of the
// buffer.
int compressed_data(UnpackState *s)
{
    ByteWriter *out = &s->out;
    for (;;) {
        int result = out->fast_symbols(s);
        if (result != 0)
            return result < 0 ? result : 0;
        uint32_t e;
        result = decode_symbol(&s->in, &s->literal_code, &e);
        if (result < 0)
            return result;
        uint32_t kind = e & ENTRY_KIND;
        if (kind == ENTRY_LITERAL) {
            if ((result = make_room_for_byte(s)) < 0)
                return result;
            out->buffer[out->count++] = (uint8_t)entry_value(e);
            continue;
        }
        if (kind == ENTRY_END)
            return 0;
        if (kind == ENTRY_BAD_LENGTH)
            return CODEC_ERR_BAD_LENGTH;
        assert(kind == ENTRY_LENGTH);
        result = length_and_distance(s, e);
        if (result < 0)
            return result;
    }
}
