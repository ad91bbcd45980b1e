// The decoder's two ways to a lookup table: a complete code is tabled straight from its
// lengths, and that table must be the one its tree would give, entry for entry.
#include <gtest/gtest.h>

#include <string.h>

#include "codec_helpers.h"
#include "pack.h"
#include "unpack.h"

namespace {

struct Alphabet {
    int32_t symbols, table_bits, table_size, limit;
    const uint32_t *entries;
};

// The pointers in code lead into the three vectors beside it, so a copied TestCode would still
// point into the original's.
struct TestCode {
    std::vector<DecodeNode> tree;
    std::vector<uint32_t> table;
    std::vector<int16_t> sorted;
    DecodeCode code;
};

void init(TestCode *t, const Alphabet &a, const std::vector<int> &lengths)
{
    t->tree.assign(2 * (size_t)a.symbols, DecodeNode{0, 0, 0, 0});
    for (int32_t i = 0; i < a.symbols; i++)
        t->tree[(size_t)i].len = (int16_t)lengths[(size_t)i];
    t->table.assign((size_t)a.table_size, 0xdeadbeef);
    t->sorted.assign((size_t)a.symbols, 0);
    DecodeCode &c = t->code;
    memset(&c, 0, sizeof c);
    c.tree = t->tree.data();
    c.symbols = a.symbols;
    c.table = t->table.data();
    c.table_bits = a.table_bits;
    c.table_size = a.table_size;
    c.entries = a.entries;
    c.sorted = t->sorted.data();
}

}  // namespace

TEST(DecodeTables, CompleteCodesTabledFromLengthsAsFromTheirTrees)
{
    make_symbol_entries();  // as every unpacking does first
    const Alphabet alphabets[] = {
        {MAX_NODES_A, LITERAL_TABLE_BITS, LITERAL_TABLE_SIZE, MAX_CODE_BITS, LITERAL_ENTRIES},
        {MAX_NODES_B, DISTANCE_TABLE_BITS, DISTANCE_TABLE_SIZE, MAX_CODE_BITS, DISTANCE_ENTRIES},
        {CODE_LENGTH_SYMBOLS, LENGTH_CODE_TABLE_BITS, LENGTH_CODE_TABLE_SIZE,
         MAX_LENGTH_CODE_BITS, LENGTH_CODE_ENTRIES},
    };
    uint32_t x = 5;
    int second_levels = 0;
    for (const Alphabet &a : alphabets) {
        for (int k = 0; k < 300; k++) {
            // Huffman codes of random frequencies: complete, with steep frequencies
            // long enough to need second-level tables, and with long runs of unused
            // symbols as in text.
            std::vector<CodeNode> nodes(2 * (size_t)a.symbols);
            for (size_t i = 0; i < nodes.size(); i++) {
                x = x * 1103515245u + 12345u;
                int32_t freq = k % 2 ? (int32_t)(1u << ((x >> 16) % 24)) : (int32_t)((x >> 16) % 50);
                nodes[i].freq = k % 3 == 2 && (i / 9) % 3 != 0 ? 0 : freq;
            }
            for (size_t i = (size_t)a.symbols; i < nodes.size(); i++)
                nodes[i].freq = 0;
            ASSERT_EQ(build_code_lengths(nodes.data(), a.symbols, a.limit), 0);
            std::vector<int> lengths;
            for (int32_t i = 0; i < a.symbols; i++)
                lengths.push_back(nodes[(size_t)i].len);

            TestCode direct, derived;
            init(&direct, a, lengths);
            init(&derived, a, lengths);
            std::vector<uint8_t> bytes(lengths.begin(), lengths.end());
            ASSERT_EQ(build_code(&direct.code, bytes.data(), a.symbols), 0);
            ASSERT_TRUE(direct.code.complete) << "alphabet of " << a.symbols << ", case " << k;
            assign_canonical_codes(derived.tree.data(), a.symbols);
            ASSERT_EQ(build_decode_tree(derived.tree.data(), a.symbols), 0);
            table_from_tree(&derived.code);
            ASSERT_EQ(direct.table, derived.table) << "alphabet of " << a.symbols << ", case " << k;
            for (uint32_t e : direct.table)
                second_levels += (e & ENTRY_KIND) == ENTRY_SUB;
        }
    }
    EXPECT_GT(second_levels, 0);
}
