// Code tables of the decoder: lookup tables straight from the code lengths for complete
// codes, and for any other code the decode tree, which alone decides what its bits
// mean, with the table derived from it.
#include <assert.h>
#include <string.h>

#include "unpack.h"

// Builds the tree of a code whose canonical codes are in place. An over-subscribed set
// of lengths is refused only when the walks below run out of interior nodes (-6) or end
// two codes on one slot (-7); an incomplete one leaves empty slots, which decoding
// refuses (-8) only when the stream leads into them.
int build_decode_tree(DecodeNode *tree, int32_t symbols)
{
    const int32_t root = 2 * symbols - 1;
    for (int32_t i = 0; i < 2 * symbols; i++) {
        tree[i].child0 = -1;
        tree[i].child1 = -1;
    }
    int32_t next_interior = symbols;
    for (int32_t j = 0; j < symbols; j++) {
        int32_t len = tree[j].len;
        if (len == 0)
            continue;
        int32_t node = root;
        for (int32_t bit = len - 1; bit >= 0; bit--) {
            DecodeNode *n = &tree[node];
            int16_t *field = ((tree[j].code >> bit) & 1) ? &n->child1 : &n->child0;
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
            // is a prefix of this one; decoding stops at that leaf and never looks further,
            // so a code below it (lengths 1, 1, 2 give the third code "00") is never met.
            node = *field;
        }
    }
    return 0;
}

// Code lengths fill the code space exactly when the 2^-len of the codes add up to 1.
static bool fills_code_space(const int16_t *count)
{
    int32_t space = 0;
    for (int32_t len = 1; len <= MAX_CODE_BITS; len++)
        space += count[len] << (MAX_CODE_BITS - len);
    return space == 1 << MAX_CODE_BITS;
}

int build_code(DecodeCode *code, const uint8_t *lengths, int32_t n)
{
    for (int32_t len = 0; len <= MAX_CODE_BITS; len++)
        code->count[len] = 0;
    for (int32_t i = 0; i < n; i++)
        code->count[lengths[i]]++;
    return build_counted_code(code, lengths, n);
}

int build_counted_code(DecodeCode *code, const uint8_t *lengths, int32_t n)
{
    code->count[0] = 0;
    code->complete = fills_code_space(code->count);
    if (code->complete) {
        table_from_lengths(code, lengths, n);
        return 0;
    }
    // Any other code is the tree it gives: the lengths go into its leaves.
    memset(code->tree, 0, sizeof(DecodeNode) * 2 * (size_t)code->symbols);
    for (int32_t i = 0; i < n; i++)
        code->tree[i].len = lengths[i];
    assign_canonical_codes(code->tree, code->symbols);
    int result = build_decode_tree(code->tree, code->symbols);
    if (result < 0)
        return result;
    table_from_tree(code);
    return 0;
}

// ---- Entries ----

// The entries of the symbols of each alphabet, and each byte with its bits reversed
// (for the table from lengths, below), made by the first unpacking: kept in the
// program's file they would take 1.5 KiB of the setup program, which the loops making
// them do not.
struct SymbolEntries {
    bool made;
    uint32_t literal[MAX_NODES_A];
    uint32_t distance[MAX_NODES_B];
    uint32_t length_code[CODE_LENGTH_SYMBOLS];
    uint8_t byte_reversal[256];
};

static SymbolEntries symbol_entries;

void make_symbol_entries(void)
{
    SymbolEntries &t = symbol_entries;
    if (t.made)
        return;
    for (int32_t s = 0; s < END_OF_BLOCK; s++)
        t.literal[s] = ENTRY_LITERAL | ENTRY_LITERAL_FLAG | (uint32_t)s << 16;
    t.literal[END_OF_BLOCK] = ENTRY_END;
    for (int32_t i = 0; i < LENGTH_SYMBOLS && FIRST_LENGTH_SYMBOL + i < MAX_NODES_A; i++)
        t.literal[FIRST_LENGTH_SYMBOL + i] =
            ENTRY_LENGTH | (uint32_t)LENGTH_BASE[i] << 16 | (uint32_t)LENGTH_EXTRA[i] |
            (LENGTH_EXTRA[i] > 0 ? (uint32_t)ENTRY_LENGTH_EXTRA : 0u);
    for (int32_t s = 0; s < MAX_NODES_B; s++)
        t.distance[s] =
            ENTRY_VALUE | (uint32_t)DISTANCE_BASE[s] << 16 | (uint32_t)DISTANCE_EXTRA[s];
    for (int32_t s = 0; s < CODE_LENGTH_SYMBOLS; s++)
        t.length_code[s] = ENTRY_VALUE | (uint32_t)s << 16;
    for (uint32_t i = 0; i < 256; i++)
        t.byte_reversal[i] = (uint8_t)reversed_bits(i, 8);
    t.made = true;
}

const uint32_t *const LITERAL_ENTRIES = symbol_entries.literal;
const uint32_t *const DISTANCE_ENTRIES = symbol_entries.distance;
const uint32_t *const LENGTH_CODE_ENTRIES = symbol_entries.length_code;

// ---- Table from tree ----

// The entry of a length with the value v of its extra bits taken in: its code bits are
// then all its bits. The length of symbol 284 with extra value 31 is refused.
static inline uint32_t whole_length(uint32_t entry, int32_t v)
{
    uint32_t whole = (entry & ~(uint32_t)(ENTRY_LENGTH_EXTRA | 15 << 8)) + ((uint32_t)v << 16) +
                     ((uint32_t)entry_bits(entry) << 8);
    if (refused_length(entry_value(whole)))
        whole = (whole & ~(uint32_t)ENTRY_KIND) | ENTRY_BAD_LENGTH;
    return whole;
}

// A table of 2^bits entries is indexed by the next bits of the stream, the first bit in
// index bit 0. The slot that a walk of depth bits reaches, with the bits prefix, owns
// every index whose low depth bits are prefix.
static void fill_slot(uint32_t *table, int32_t bits, int32_t prefix, int32_t depth, uint32_t entry)
{
    int32_t extra = entry_extra(entry);
    if ((entry & ENTRY_LENGTH_EXTRA) && depth + extra <= bits) {
        // The index bits above the code hold the length's extra bits too: each of their
        // values has slots of its own with the whole length, and the fast loops need not
        // take the extra bits apart. The bits that the entry stands for stay the same.
        for (int32_t v = 0; v < 1 << extra; v++) {
            uint32_t whole = whole_length(entry, v);
            for (int32_t i = prefix | v << depth; i < (1 << bits); i += 1 << (depth + extra))
                table[i] = whole;
        }
        return;
    }
    for (int32_t i = prefix; i < (1 << bits); i += 1 << depth)
        table[i] = entry;
}

// Depth of the deepest slot below an interior node: how far a walk from it can go.
static int32_t walk_depth(const DecodeNode *tree, int32_t symbols, int32_t node)
{
    int32_t deepest = 0;
    for (int32_t b = 0; b < 2; b++) {
        int32_t child = b ? tree[node].child1 : tree[node].child0;
        if (child >= symbols) {
            int32_t d = walk_depth(tree, symbols, child);
            if (d > deepest)
                deepest = d;
        }
    }
    return deepest + 1;
}

struct TableFill {
    const DecodeCode *code;
    int32_t next_free;  // first entry of the table not yet given to a second level
};

// Fills the slots of one table level for the subtree of node, which lies depth bits
// below the level's start with the index bits prefix. skipped is the depth of the
// level's start in the tree (0 at the first level), so entries count the bits from the
// root. Only interior nodes are followed: what hangs below a leaf is never reached.
static void fill_level(TableFill *f, uint32_t *table, int32_t bits, int32_t node,
                       int32_t depth, int32_t prefix, int32_t skipped)
{
    const DecodeCode *code = f->code;
    for (int32_t b = 0; b < 2; b++) {
        int32_t child = b ? code->tree[node].child1 : code->tree[node].child0;
        int32_t slot_prefix = prefix | b << depth;
        int32_t slot_depth = depth + 1;
        uint32_t total = (uint32_t)(skipped + slot_depth);
        if (child == -1) {
            fill_slot(table, bits, slot_prefix, slot_depth, with_code_bits(ENTRY_EMPTY, (int32_t)total));
        } else if (child < code->symbols) {
            fill_slot(table, bits, slot_prefix, slot_depth,
                      with_code_bits(code->entries[child], (int32_t)total));
        } else if (slot_depth < bits) {
            fill_level(f, table, bits, child, slot_depth, slot_prefix, skipped);
        } else {
            // An interior node at the end of the first level: a second-level table deep
            // enough for every walk from it. Deeper levels never get here.
            assert(skipped == 0);
            int32_t k = walk_depth(code->tree, code->symbols, child);
            int32_t offset = f->next_free;
            f->next_free += 1 << k;
            assert(f->next_free <= code->table_size);
            table[slot_prefix] = ENTRY_SUB | (uint32_t)offset << 16 | (uint32_t)k << 8 | total;
            fill_level(f, code->table + offset, k, child, 0, 0, bits);
        }
    }
}

void table_from_tree(DecodeCode *code)
{
    TableFill f = {code, 1 << code->table_bits};
    fill_level(&f, code->table, code->table_bits, 2 * code->symbols - 1, 0, 0, 0);
}

// ---- Table from lengths ----

// The bits of a code of len bits (1 to 15) in stream order, its table index: each
// byte's bits reversed by a lookup. Each code's index comes on its own, from its code,
// and not from the index before it, so that the codes of a table go in side by side.
static inline uint32_t stream_order(uint32_t code, int32_t len)
{
    const uint8_t *reversal = symbol_entries.byte_reversal;
    return ((uint32_t)reversal[code & 0xff] << 8 | reversal[code >> 8]) >> (16 - len);
}

// The table of a complete code, the same as the one its tree would give; the tree's
// canonical codes are not needed, since code order gives them. In code order (by
// length, then symbol) the codes count up, left-aligned. The first level is filled one
// length at a time: once the codes up to len bits are in the first 2^len slots, a copy
// of those slots doubles them into the next 2^len, where every slot whose low len bits
// are a code's holds that code's entry as it must, and the codes of len + 1 bits then
// take the slots that none of the shorter codes owns. So most slots come from a block
// copy rather than a store of their own. Below the shortest code there is nothing to
// double: the slots that no code of its length takes are prefixes of longer codes,
// which overwrite them. The codes longer than the first level that share its index bits
// come one after another, and the last of them is the longest: it sets the index bits
// of their second-level table.
void table_from_lengths(DecodeCode *code, const uint8_t *lengths, int32_t n)
{
    const int32_t bits = code->table_bits;
    const int32_t first_mask = (1 << bits) - 1;
    uint32_t *const table = code->table;
    int32_t offset[MAX_CODE_BITS + 2] = {0};
    for (int32_t len = 1; len <= MAX_CODE_BITS; len++)
        offset[len + 1] = offset[len] + code->count[len];
    const int32_t used = offset[MAX_CODE_BITS + 1];
    // Symbols without a code go after the others, where nothing reads them: the sort
    // then needs no test. Eight at a time are passed over where none has a code, as in
    // the long runs of unused literals of text.
    offset[0] = used;
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t eight;
        memcpy(&eight, lengths + i, 8);
        if (eight == 0)
            continue;
        for (int32_t j = i; j < i + 8; j++)
            code->sorted[offset[lengths[j]]++] = (int16_t)j;
    }
    for (; i < n; i++)
        code->sorted[offset[lengths[i]]++] = (int16_t)i;
    // A length whose extra bits fit in the first level is spread into whole lengths
    // when the table is filled as far as its code and extra bits reach (len + extra):
    // there the 2^extra slots with its code in their low bits are one for each value,
    // and the copies after that give every slot it owns its whole length. Each length
    // waits in a list of the table size that it waits for.
    struct Spread {
        int32_t index, len, next;
        uint32_t entry;
    } spread[MAX_NODES_A - END_OF_BLOCK];
    int32_t waiting[MAX_CODE_BITS + 1];
    for (int32_t len = 0; len <= bits; len++)
        waiting[len] = -1;
    int32_t spreads = 0;
    int32_t shortest = 1;
    while (shortest < bits && code->count[shortest] == 0)
        shortest++;
    // The next code, most significant bit first: the codes of one length count up, and
    // the first one of len + 1 bits is the one after the last of len bits with a 0 after
    // it.
    uint32_t next_code = 0;
    int32_t k = 0;
    for (int32_t len = shortest; len <= bits; len++) {
        if (len > shortest)
            memcpy(table + (1 << (len - 1)), table, sizeof(uint32_t) << (len - 1));
        for (int32_t w = waiting[len]; w >= 0; w = spread[w].next) {
            int32_t extra = entry_extra(spread[w].entry);
            for (int32_t v = 0; v < 1 << extra; v++)
                table[spread[w].index | v << spread[w].len] = whole_length(spread[w].entry, v);
        }
        for (int32_t end = k + code->count[len]; k < end; k++) {
            uint32_t entry = with_code_bits(code->entries[code->sorted[k]], len);
            uint32_t index = stream_order(next_code++, len);
            table[index] = entry;
            int32_t reach = len + entry_extra(entry);
            if ((entry & ENTRY_LENGTH_EXTRA) && reach <= bits) {
                spread[spreads] = {(int32_t)index, len, waiting[reach], entry};
                waiting[reach] = spreads++;
            }
        }
        next_code <<= 1;
    }
    // The codes past the first level, each group of one prefix in a second-level table.
    int32_t long_index[MAX_NODES_A];
    for (int32_t len = bits + 1, j = k; len <= MAX_CODE_BITS; len++) {
        for (int32_t end = j + code->count[len]; j < end; j++)
            long_index[j] = (int32_t)stream_order(next_code++, len);
        next_code <<= 1;
    }
    int32_t next_free = 1 << bits;
    while (k < used) {
        int32_t prefix = long_index[k] & first_mask;
        int32_t end = k + 1;
        while (end < used && (long_index[end] & first_mask) == prefix)
            end++;
        int32_t sub_bits = lengths[code->sorted[end - 1]] - bits;
        uint32_t *sub = table + next_free;
        table[prefix] = ENTRY_SUB | (uint32_t)next_free << 16 | (uint32_t)sub_bits << 8 |
                        (uint32_t)bits;
        next_free += 1 << sub_bits;
        assert(next_free <= code->table_size);
        for (; k < end; k++) {
            int32_t s = code->sorted[k];
            int32_t l = lengths[s];
            fill_slot(sub, sub_bits, long_index[k] >> bits, l - bits, with_code_bits(code->entries[s], l));
        }
    }
}

// ---- Decoding a bit at a time ----

// Follows the code one bit at a time, reading a new chunk when a bit is needed and none
// is left; used where the buffer may not hold the whole code. A tree is walked from its
// root; a complete code is followed by its counts of lengths, the first bit read being
// the most significant of the code.
int decode_symbol_slow(BitReader *in, const DecodeCode *code, uint32_t *entry)
{
    if (code->complete) {
        int32_t value = 0, first = 0, index = 0;
        for (int32_t len = 1; len <= MAX_CODE_BITS; len++) {
            int32_t bit = next_bit_slow(in);
            if (bit < 0)
                return CODEC_ERR_READ;
            value |= bit;
            int32_t count = code->count[len];
            if (value - first < count) {
                *entry = code->entries[code->sorted[index + value - first]];
                return 0;
            }
            index += count;
            first = (first + count) << 1;
            value <<= 1;
        }
        assert(!"a complete code ends within MAX_CODE_BITS bits");
    }
    int32_t node = 2 * code->symbols - 1;
    for (;;) {
        int32_t bit = next_bit_slow(in);
        if (bit < 0)
            return CODEC_ERR_READ;
        int32_t next = bit ? code->tree[node].child1 : code->tree[node].child0;
        if (next == -1)
            return CODEC_ERR_BAD_CODE;
        if (next < code->symbols) {
            *entry = code->entries[next];
            return 0;
        }
        node = next;
    }
}
