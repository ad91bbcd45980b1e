// Block decoder of the decompressor: the output buffer that doubles as the history
// window, stored, fixed-code and dynamic-code blocks and their code tables, and the
// block loop. The compressed data of the blocks is decoded in unpack2.
#include <assert.h>
#include <string.h>

#include "unpack.h"

// ---- Output ----

void init_byte_writer(UnpackState *s, uint8_t *ring, write_callback write, void *user)
{
    s->out.buffer = ring;
    s->out.limit = CODEC_CHUNK;
    s->out.count = 0;
    s->out.wrapped = false;
    s->out.flat = false;
    s->out.write = write;
    s->out.user = user;
    s->out.fast_symbols = fast_symbols_ring;
}

void init_destination(UnpackState *s, uint8_t *destination, int32_t capacity)
{
    init_byte_writer(s, destination, nullptr, nullptr);
    s->out.limit = capacity;
    s->out.flat = true;
    s->out.fast_symbols = fast_symbols_flat;
}

int flush_out_bytes(UnpackState *s)
{
    ByteWriter *out = &s->out;
    if (out->write(out->user, out->buffer, out->count) != out->count)
        return CODEC_ERR_WRITE;
    if (out->count == out->limit)
        out->wrapped = true;
    out->count = 0;
    return 0;
}

int put_out_bytes(UnpackState *s, const uint8_t *source, int32_t count)
{
    ByteWriter *out = &s->out;
    while (count > 0) {
        int result = make_room_for_byte(s);
        if (result < 0)
            return result;
        int32_t take = out->limit - out->count;
        if (take > count)
            take = count;
        memcpy(out->buffer + out->count, source, (size_t)take);
        out->count += take;
        source += take;
        count -= take;
    }
    return 0;
}

// ---- Blocks ----

// Stored data moves in pieces of at most 256 bytes, each read whole before it is put
// out, so that read and write calls interleave the same way whatever the chunk sizes.
static int stored_block(UnpackState *s)
{
    uint8_t header[4];
    if (get_bytes(s, header, 4) < 0)
        return CODEC_ERR_READ;
    int32_t len = header[0] | (header[1] << 8);
    int32_t nlen = header[2] | (header[3] << 8);
    if (len != (~nlen & 0xffff))
        return CODEC_ERR_STORED_LENGTH;
    BitReader *in = &s->in;
    while (len > 0) {
        int32_t piece = len < STORED_PIECE ? len : STORED_PIECE;
        const uint8_t *data = in->chunk + in->position;
        if (in->fill - in->position >= piece) {
            in->position += piece;  // the piece is in the chunk: no read can come between
        } else {
            if (get_bytes(s, s->stored_piece, piece) < 0)
                return CODEC_ERR_READ;
            data = s->stored_piece;
        }
        int result = put_out_bytes(s, data, piece);
        if (result < 0)
            return result;
        len -= piece;
    }
    return 0;
}

// Sets up one alphabet's code record over its tree and table.
static void init_code(DecodeCode *code, DecodeNode *tree, int32_t symbols, uint32_t *table,
                      int32_t table_bits, int32_t table_size, const uint32_t *entries,
                      int16_t *sorted)
{
    code->sorted = sorted;
    code->complete = false;
    code->tree = tree;
    code->symbols = symbols;
    code->table = table;
    code->table_bits = table_bits;
    code->table_size = table_size;
    code->entries = entries;
}

static int fixed_block(UnpackState *s)
{
    // The fixed tables stay valid until a dynamic block builds its own.
    if (!s->fixed_codes_ready) {
        for (const FixedRange &r : FIXED_LITERAL_RANGES) {
            // Symbols 286 and 287 are not part of the alphabet: their bit patterns lead
            // to empty slots.
            for (int32_t i = r.first; i <= r.last && i < MAX_NODES_A; i++) {
                s->literal_tree[i].len = r.len;
                s->literal_tree[i].code = (int16_t)(r.first_code + (i - r.first));
            }
        }
        for (int32_t i = 0; i < MAX_NODES_B; i++) {
            s->distance_tree[i].len = FIXED_DISTANCE_BITS;
            s->distance_tree[i].code = (int16_t)i;
        }
        // The explicit fixed codes, not the canonical codes of these lengths (which
        // would move symbols 144 to 255 down by the two missing 8-bit codes).
        int result = build_decode_tree(s->literal_tree, MAX_NODES_A);
        if (result == 0)
            result = build_decode_tree(s->distance_tree, MAX_NODES_B);
        if (result < 0)
            return result;
        s->literal_code.complete = false;
        s->distance_code.complete = false;
        table_from_tree(&s->literal_code);
        table_from_tree(&s->distance_code);
        s->fixed_codes_ready = true;
    }
    return compressed_data(s);
}

// Reads the code-length code of a dynamic block and builds its table.
static int read_length_code(UnpackState *s, int32_t hclen)
{
    for (int32_t i = 0; i < CODE_LENGTH_SYMBOLS; i++)
        s->length_code_lengths[i] = 0;
    for (int32_t i = 0; i < hclen; i++) {
        int32_t bits = get_bits(s, 3);
        if (bits < 0)
            return CODEC_ERR_READ;
        s->length_code_lengths[CODE_LENGTH_ORDER[i]] = (uint8_t)bits;
    }
    return build_code(&s->length_code, s->length_code_lengths, CODE_LENGTH_SYMBOLS);
}

// Where the code lengths have got to: how many are stored, and the last one (-1 for
// none yet). Each length is also counted, in the literal/length code's counts, while
// the reading waits for its next bits.
struct LengthsRead {
    int32_t stored;
    int32_t previous;
    int16_t *count;
};

// Stores a length of 0 to 15, sent as its own symbol.
static inline void put_length(UnpackState *s, LengthsRead *r, int32_t symbol)
{
    s->lengths[r->stored++] = (uint8_t)symbol;
    r->count[symbol]++;
    r->previous = symbol;
}

// Stores the run of a repeat symbol (16 to 18) whose repeat bits are read. The run's
// faults are judged in this order: a missing previous length before a run past the end.
static inline int put_run(UnpackState *s, LengthsRead *r, int32_t symbol, int32_t bits,
                          int32_t total)
{
    int32_t run = REPEAT_BASE[symbol - 16] + bits;
    int32_t value = 0;
    if (symbol == 16) {
        if (r->previous < 0)
            return CODEC_ERR_NO_PREVIOUS;
        value = r->previous;
    }
    if (r->stored + run > total)
        return CODEC_ERR_LENGTHS_OVERRUN;
    memset(s->lengths + r->stored, value, (size_t)run);
    r->count[value] = (int16_t)(r->count[value] + run);
    r->stored += run;
    r->previous = value;
    return 0;
}

// The code lengths while the chunk holds a word more: one word load serves several
// symbols, each with its repeat bits at most 7 + 7 bits, and no read call can come. The
// bit reader is in locals meanwhile, since stores of lengths (bytes) could otherwise be
// taken to change it. Returns 0 when done or when the chunk runs short, or a fault.
static int code_lengths_in_chunk(UnpackState *s, LengthsRead *r, int32_t total)
{
    enum { MOST_BITS = MAX_LENGTH_CODE_BITS + 7 };
    BitReader in = s->in;
    const uint32_t *table = s->length_code.table;
    int result = 0;
    while (r->stored < total) {
        if (in.bit_count < MOST_BITS) {
            if (in.fill - in.position < (int32_t)sizeof(bit_word))
                break;
            load_bits(&in);
        }
        // The table has one level, and its entries' bits are all there.
        uint32_t e = table[in.bits & ((1u << LENGTH_CODE_TABLE_BITS) - 1)];
        if ((e & ENTRY_KIND) == ENTRY_EMPTY) {
            result = CODEC_ERR_BAD_CODE;
            break;
        }
        // The entry stands for its code alone (the repeat bits are not its), so its low
        // bits are the shift, which the machine takes from them without a mask.
        in.bits >>= e & (BIT_WORD_BITS - 1);
        in.bit_count -= entry_bits(e);
        int32_t symbol = entry_value(e);
        if (symbol <= 15) {
            put_length(s, r, symbol);
            continue;
        }
        int32_t n = REPEAT_EXTRA[symbol - 16];
        int32_t bits = (int32_t)(in.bits & ((1u << n) - 1));
        drop_bits(&in, n);
        result = put_run(s, r, symbol, bits, total);
        if (result < 0)
            break;
    }
    s->in = in;
    return result;
}

// Reads the total code lengths of the literal/length and distance codes, with the runs
// of symbols 16, 17 and 18; near the end of a chunk one symbol at a time, each bit read
// only when needed.
static int read_code_lengths(UnpackState *s, int32_t total)
{
    LengthsRead r = {0, -1, s->literal_code.count};
    for (int32_t len = 0; len <= MAX_CODE_BITS; len++)
        r.count[len] = 0;
    for (;;) {
        int result = code_lengths_in_chunk(s, &r, total);
        if (result < 0 || r.stored >= total)
            return result;
        uint32_t e;
        result = decode_symbol(&s->in, &s->length_code, &e);
        if (result < 0)
            return result;
        int32_t symbol = entry_value(e);
        assert(symbol >= 0 && symbol <= 18);
        if (symbol <= 15) {
            put_length(s, &r, symbol);
            continue;
        }
        // The repeat bits are read before the run's faults are judged.
        int32_t bits = get_bits(s, REPEAT_EXTRA[symbol - 16]);
        if (bits < 0)
            return CODEC_ERR_READ;
        result = put_run(s, &r, symbol, bits, total);
        if (result < 0)
            return result;
    }
}

static int dynamic_block(UnpackState *s)
{
    int32_t hlit = get_bits(s, 5);
    int32_t hdist = hlit < 0 ? -1 : get_bits(s, 5);
    int32_t hclen = hdist < 0 ? -1 : get_bits(s, 4);
    if (hclen < 0)
        return CODEC_ERR_READ;
    hlit += 257;
    hdist += 1;
    hclen += 4;
    int result = read_length_code(s, hclen);
    if (result == 0)
        result = read_code_lengths(s, hlit + hdist);
    if (result < 0)
        return result;
    // Lengths of literal/length symbols 286 and 287 and of distance symbols 30 and 31
    // were read to keep the bit stream in step; they take no part in the tables.
    s->fixed_codes_ready = false;
    // The literal/length code's counts are those of all the lengths read but the ones
    // past its symbols.
    const int32_t literals = hlit < MAX_NODES_A ? hlit : MAX_NODES_A;
    for (int32_t i = literals; i < hlit + hdist; i++)
        s->literal_code.count[s->lengths[i]]--;
    result = build_counted_code(&s->literal_code, s->lengths, literals);
    if (result == 0)
        result = build_code(&s->distance_code, s->lengths + hlit,
                            hdist < MAX_NODES_B ? hdist : MAX_NODES_B);
    if (result < 0)
        return result;
    return compressed_data(s);
}

static int decode_blocks(UnpackState *s)
{
    for (;;) {
        s->final_block = get_bits(s, 1);
        int32_t type = s->final_block < 0 ? -1 : get_bits(s, 2);
        int result;
        switch (type) {
        case 0: result = stored_block(s); break;
        case 1: result = fixed_block(s); break;
        case 2: result = dynamic_block(s); break;
        case 3: result = CODEC_ERR_BLOCK_TYPE; break;
        default: result = CODEC_ERR_READ; break;
        }
        if (result < 0)
            return result;
        if (s->final_block == 1)
            return 0;
    }
}

static void init_codes(UnpackState *s)
{
    make_symbol_entries();
    init_code(&s->literal_code, s->literal_tree, MAX_NODES_A, s->literal_table,
              LITERAL_TABLE_BITS, LITERAL_TABLE_SIZE, LITERAL_ENTRIES, s->literal_sorted);
    init_code(&s->distance_code, s->distance_tree, MAX_NODES_B, s->distance_table,
              DISTANCE_TABLE_BITS, DISTANCE_TABLE_SIZE, DISTANCE_ENTRIES, s->distance_sorted);
    init_code(&s->length_code, s->length_code_tree, CODE_LENGTH_SYMBOLS, s->length_code_table,
              LENGTH_CODE_TABLE_BITS, LENGTH_CODE_TABLE_SIZE, LENGTH_CODE_ENTRIES,
              s->length_code_sorted);
    s->fixed_codes_ready = false;
}

int unpack_stream(void *user, read_callback read, write_callback write,
                  UnpackRemainder *remainder)
{
    UnpackState s;
    StreamBuffers buffers;
    init_bit_reader(&s, buffers.chunk, read, user);
    init_byte_writer(&s, buffers.ring, write, user);
    init_codes(&s);
    int result = decode_blocks(&s);
    if (result == 0)
        result = flush_out_bytes(&s);
    if (result == 0 && remainder)
        take_remainder(&s, remainder);
    return result;
}

// The same blocks with the stream and the output in memory: no chunk to read and no
// ring to hand over, so the state is only the tables. The stream's meaning does not
// depend on how it arrives, so every result is unpack_stream's, but for output that
// does not fit: it fails at the first byte past the capacity, where unpack_stream goes on
// to the end of the chunk and may meet another fault first.
int unpack_buffer(const uint8_t *stream, int32_t length, uint8_t *destination, int32_t capacity,
                  int32_t *out_size)
{
    UnpackState s;
    init_whole_input(&s, stream, length);
    init_destination(&s, destination, capacity);
    init_codes(&s);
    int result = decode_blocks(&s);
    *out_size = result == 0 ? s.out.count : 0;
    return result;
}
