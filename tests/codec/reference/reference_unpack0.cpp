// Reference decoder: block decoder, trees walked one bit at a time, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include <string.h>
#include "reference_unpack.h"

namespace reference {

// Order in which the code-length code lengths are sent.
static const uint8_t length_code_order[CODE_LENGTH_SYMBOLS] = {
    16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// Extra bits and base length of length symbols 257 to 285.
static const int16_t length_table[29][2] = {
    {0, 3},   {0, 4},   {0, 5},   {0, 6},   {0, 7},   {0, 8},   {0, 9},   {0, 10},
    {1, 11},  {1, 13},  {1, 15},  {1, 17},  {2, 19},  {2, 23},  {2, 27},  {2, 31},
    {3, 35},  {3, 43},  {3, 51},  {3, 59},  {4, 67},  {4, 83},  {4, 99},  {4, 115},
    {5, 131}, {5, 163}, {5, 195}, {5, 227}, {0, 258}};

// Extra bits and base distance of distance symbols 0 to 29.
static const struct {
    int16_t extra;
    int32_t base;
} distance_table[MAX_NODES_B] = {
    {0, 1},      {0, 2},      {0, 3},      {0, 4},      {1, 5},      {1, 7},
    {2, 9},      {2, 13},     {3, 17},     {3, 25},     {4, 33},     {4, 49},
    {5, 65},     {5, 97},     {6, 129},    {6, 193},    {7, 257},    {7, 385},
    {8, 513},    {8, 769},    {9, 1025},   {9, 1537},   {10, 2049},  {10, 3073},
    {11, 4097},  {11, 6145},  {12, 8193},  {12, 12289}, {13, 16385}, {13, 24577}};

enum { END_OF_BLOCK = 256 };

// ---- Code tables ----

int build_decode_tree(DecodeNode *table, int32_t symbols)
{
    const int32_t root = 2 * symbols - 1;
    for (int32_t i = 0; i < 2 * symbols; i++) {
        table[i].child0 = -1;
        table[i].child1 = -1;
    }
    int32_t next_interior = symbols;
    for (int32_t j = 0; j < symbols; j++) {
        int32_t len = table[j].len;
        if (len == 0)
            continue;
        int32_t node = root;
        for (int32_t bit = len - 1; bit >= 0; bit--) {
            DecodeNode *n = &table[node];
            int16_t *field = ((table[j].code >> bit) & 1) ? &n->child1 : &n->child0;
            if (bit == 0) {
                if (*field != -1)
                    return CODEC_ERR_CODE_CLASH;
                *field = (int16_t)j;
                break;
            }
            if (*field == -1) {
                if (next_interior == root)
                    return CODEC_ERR_TREE_FULL;
                *field = (int16_t)next_interior++;
            }
            // The walk goes on into whatever node the field holds, even a leaf whose code
            // is a prefix of this one; decoding stops at that leaf and never looks further.
            node = *field;
        }
    }
    return 0;
}

int assign_codes(DecodeNode *table, int32_t symbols)
{
    int32_t count[MAX_CODE_BITS + 1] = {0};
    for (int32_t i = 0; i < symbols; i++)
        count[table[i].len]++;
    count[0] = 0;
    int32_t next_code[MAX_CODE_BITS + 1];
    int32_t code = 0;
    next_code[0] = 0;
    for (int32_t bits = 1; bits <= MAX_CODE_BITS; bits++) {
        code = (code + count[bits - 1]) << 1;
        next_code[bits] = code;
    }
    for (int32_t i = 0; i < symbols; i++) {
        if (table[i].len != 0)
            table[i].code = (int16_t)next_code[table[i].len]++;
    }
    return build_decode_tree(table, symbols);
}

static void clear_table(DecodeNode *table, int32_t symbols)
{
    memset(table, 0, sizeof(DecodeNode) * 2 * (size_t)symbols);
}

int decode_symbol(UnpackState *s, const DecodeNode *table, int32_t symbols, int32_t *symbol)
{
    int32_t node = 2 * symbols - 1;
    for (;;) {
        int32_t bit = next_bit(&s->in);
        if (bit < 0)
            return CODEC_ERR_READ;
        int32_t next = bit ? table[node].child1 : table[node].child0;
        if (next == -1)
            return CODEC_ERR_BAD_CODE;
        if (next < symbols) {
            *symbol = next;
            return 0;
        }
        node = next;
    }
}

// ---- Output ----

void init_byte_writer(UnpackState *s, write_callback write, void *user)
{
    s->out.count = 0;
    s->out.write = write;
    s->out.user = user;
}

int flush_out_bytes(UnpackState *s)
{
    ByteWriter *out = &s->out;
    if (out->write(out->user, out->buffer, out->count) != out->count)
        return CODEC_ERR_WRITE;
    out->count = 0;
    return 0;
}

// Appends bytes to the output buffer. The buffer is flushed only when a byte finds it
// full, so the callback sees whole 32,768-byte chunks until the final flush.
int put_out_bytes(UnpackState *s, const uint8_t *source, int32_t count)
{
    ByteWriter *out = &s->out;
    while (count > 0) {
        if (out->count == CODEC_CHUNK) {
            int result = flush_out_bytes(s);
            if (result < 0)
                return result;
        }
        int32_t take = CODEC_CHUNK - out->count;
        if (take > count)
            take = count;
        memcpy(out->buffer + out->count, source, (size_t)take);
        out->count += take;
        source += take;
        count -= take;
    }
    return 0;
}

static void note_produced(UnpackState *s, int32_t count)
{
    s->window_filled += count;
    if (s->window_filled > WINDOW_SIZE)
        s->window_filled = WINDOW_SIZE;
}

// Outputs one byte and keeps it in the window.
static int put_byte(UnpackState *s, uint8_t byte)
{
    s->window[s->window_position] = byte;
    s->window_position = (s->window_position + 1) & (WINDOW_SIZE - 1);
    note_produced(s, 1);
    return put_out_bytes(s, &byte, 1);
}

// ---- Blocks ----

static int stored_block(UnpackState *s)
{
    uint8_t header[4];
    if (get_bytes(s, header, 4) < 0)
        return CODEC_ERR_READ;
    int32_t len = header[0] | (header[1] << 8);
    int32_t nlen = header[2] | (header[3] << 8);
    if (len != (~nlen & 0xffff))
        return CODEC_ERR_STORED_LENGTH;
    while (len > 0) {
        int32_t piece = len < STORED_PIECE ? len : STORED_PIECE;
        if (get_bytes(s, s->stored_piece, piece) < 0)
            return CODEC_ERR_READ;
        int result = put_out_bytes(s, s->stored_piece, piece);
        if (result < 0)
            return result;
        for (int32_t i = 0; i < piece; i++) {
            s->window[s->window_position] = s->stored_piece[i];
            s->window_position = (s->window_position + 1) & (WINDOW_SIZE - 1);
        }
        note_produced(s, piece);
        len -= piece;
    }
    return 0;
}

// Copies a match of length bytes from distance bytes back in the window to the output.
static int copy_match(UnpackState *s, int32_t length, int32_t distance)
{
    int32_t source = s->window_position - distance;
    if (source < 0)
        source += WINDOW_SIZE;
    if (source + length < WINDOW_SIZE && s->window_position + length < WINDOW_SIZE &&
        length <= distance) {
        int result = put_out_bytes(s, s->window + source, length);
        if (result < 0)
            return result;
        memmove(s->window + s->window_position, s->window + source, (size_t)length);
        s->window_position += length;
        note_produced(s, length);
        return 0;
    }
    // Byte by byte: a run longer than its distance repeats the bytes it has just written.
    for (int32_t i = 0; i < length; i++) {
        int result = put_byte(s, s->window[source]);
        if (result < 0)
            return result;
        source = (source + 1) & (WINDOW_SIZE - 1);
    }
    return 0;
}

// Reads the length and distance that follow length symbol 257 to 285 and copies the match.
static int length_and_distance(UnpackState *s, int32_t symbol)
{
    assert(symbol >= 257 && symbol <= MAX_NODES_A - 1);
    int32_t extra = length_table[symbol - 257][0];
    int32_t length = length_table[symbol - 257][1];
    if (extra > 0) {
        int32_t bits = get_bits(s, extra);
        if (bits < 0)
            return CODEC_ERR_READ;
        if (symbol == 284 && bits == 31)
            return CODEC_ERR_BAD_LENGTH;
        length += bits;
    }
    int32_t dsym;
    int result = decode_symbol(s, s->distance_table, MAX_NODES_B, &dsym);
    if (result < 0)
        return result;
    assert(dsym < MAX_NODES_B);
    int32_t distance = distance_table[dsym].base;
    if (distance_table[dsym].extra > 0) {
        int32_t bits = get_bits(s, distance_table[dsym].extra);
        if (bits < 0)
            return CODEC_ERR_READ;
        distance += bits;
    }
    if (distance > s->window_filled)
        return CODEC_ERR_DISTANCE;
    return copy_match(s, length, distance);
}

// Decodes literals and matches until the end-of-block symbol.
static int compressed_data(UnpackState *s)
{
    for (;;) {
        int32_t symbol;
        int result = decode_symbol(s, s->literal_table, MAX_NODES_A, &symbol);
        if (result < 0)
            return result;
        if (symbol < END_OF_BLOCK)
            result = put_byte(s, (uint8_t)symbol);
        else if (symbol == END_OF_BLOCK)
            return 0;
        else
            result = length_and_distance(s, symbol);
        if (result < 0)
            return result;
    }
}

static void set_fixed_range(DecodeNode *table, int32_t first, int32_t last, int16_t len,
                            int16_t code)
{
    for (int32_t i = first; i <= last; i++) {
        table[i].len = len;
        table[i].code = (int16_t)(code + (i - first));
    }
}

static int fixed_block(UnpackState *s)
{
    set_fixed_range(s->literal_table, 0, 143, 8, 48);
    set_fixed_range(s->literal_table, 144, 255, 9, 400);
    set_fixed_range(s->literal_table, 256, 279, 7, 0);
    set_fixed_range(s->literal_table, 280, 285, 8, 192);
    set_fixed_range(s->distance_table, 0, 29, 5, 0);
    int result = build_decode_tree(s->literal_table, MAX_NODES_A);
    if (result == 0)
        result = build_decode_tree(s->distance_table, MAX_NODES_B);
    if (result < 0)
        return result;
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
        s->length_code_lengths[i] = (int16_t)bits;
    }
    clear_table(s->length_code_table, CODE_LENGTH_SYMBOLS);
    for (int32_t i = 0; i < CODE_LENGTH_SYMBOLS; i++)
        s->length_code_table[length_code_order[i]].len = s->length_code_lengths[i];
    return assign_codes(s->length_code_table, CODE_LENGTH_SYMBOLS);
}

// Reads the total code lengths of the literal/length and distance codes, with the runs
// of symbols 16, 17 and 18.
static int read_code_lengths(UnpackState *s, int32_t total)
{
    int32_t previous = -1;
    int32_t stored = 0;
    while (stored < total) {
        int32_t symbol;
        int result = decode_symbol(s, s->length_code_table, CODE_LENGTH_SYMBOLS, &symbol);
        if (result < 0)
            return result;
        assert(symbol >= 0 && symbol <= 18);
        if (symbol <= 15) {
            s->lengths[stored++] = (uint8_t)symbol;
            previous = symbol;
            continue;
        }
        static const int8_t repeat_bits[3] = {2, 3, 7};
        static const int8_t repeat_base[3] = {3, 3, 11};
        int32_t bits = get_bits(s, repeat_bits[symbol - 16]);
        if (bits < 0)
            return CODEC_ERR_READ;
        int32_t run = repeat_base[symbol - 16] + bits;
        int32_t value = 0;
        if (symbol == 16) {
            if (previous < 0)
                return CODEC_ERR_NO_PREVIOUS;
            value = previous;
        }
        if (stored + run > total)
            return CODEC_ERR_LENGTHS_OVERRUN;
        memset(s->lengths + stored, value, (size_t)run);
        stored += run;
        previous = value;
    }
    return 0;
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
    clear_table(s->literal_table, MAX_NODES_A);
    clear_table(s->distance_table, MAX_NODES_B);
    for (int32_t i = 0; i < hlit && i < MAX_NODES_A; i++)
        s->literal_table[i].len = s->lengths[i];
    for (int32_t i = 0; i < hdist && i < MAX_NODES_B; i++)
        s->distance_table[i].len = s->lengths[hlit + i];
    result = assign_codes(s->literal_table, MAX_NODES_A);
    if (result == 0)
        result = assign_codes(s->distance_table, MAX_NODES_B);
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

int unpack_stream(void *user, read_callback read, write_callback write,
                  UnpackRemainder *remainder)
{
    UnpackState s;
    init_bit_reader(&s, read, user);
    init_byte_writer(&s, write, user);
    s.window_position = 0;
    s.window_filled = 0;
    int result = decode_blocks(&s);
    if (result == 0)
        result = flush_out_bytes(&s);
    if (result == 0 && remainder)
        take_remainder(&s, remainder);
    return result;
}

}  // namespace reference
