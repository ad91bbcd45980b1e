// Huffman code lengths for the compressor: a tree built on a list kept sorted by
// insertion, brought within the length limit by folding and splitting the counts of
// lengths, then canonical codes. The tie rules here decide which of several equally
// frequent symbols get the longer codes, and so decide the bytes of the output.
#include <assert.h>
#include <string.h>

#include "pack.h"

// ---- Heap sort ----

// A binary max-heap sort of frequency keys (pack.h), positions numbered from 1 as in
// the textbook heap. It is not stable, and its order of equal frequencies decides
// which of equally frequent symbols get the longer codes: n equal keys e0 ... e(n-1)
// come out as e1, e2, ..., e(n-1), e0. Only the frequencies are compared; the key
// holds its frequency itself, so that a comparison waits for one load only.
//
// Each sift goes down the path of larger children to a leaf, moving them up, and then
// climbs back to where the element it holds belongs: above the first entry of the path
// whose frequency is not above the element's, where a sift that stops at that entry
// leaves it. The path's frequencies only fall on the way down (the subtrees are heaps),
// so the entries not above the element's are those from that one on, the ones the climb
// passes back. The way down then needs no test of the held element, and the choice of
// child no branch.
static void sift_down(uint64_t *keys, uint32_t i, uint32_t m)
{
    uint64_t *at = keys - 1;  // at[1] is the first element
    uint64_t held = at[i];
    const uint32_t top = i;
    // While both children are there; then the one left child of the last parent, if
    // the path ends there (m even), which a larger-child test would take anyway.
    while (2 * i < m) {
        uint32_t c = 2 * i;
        // The larger child; the left one on a tie.
        c += key_freq(at[c]) < key_freq(at[c + 1]) ? 1 : 0;
        at[i] = at[c];
        i = c;
    }
    if (2 * i == m) {
        at[i] = at[m];
        i = m;
    }
    while (i > top && key_freq(held) >= key_freq(at[i / 2])) {
        at[i] = at[i / 2];
        i /= 2;
    }
    at[i] = held;
}

void sort_by_freq(uint64_t *keys, int32_t count)
{
    for (int32_t i = count / 2; i >= 1; i--)
        sift_down(keys, (uint32_t)i, (uint32_t)count);
    for (int32_t m = count; m > 1; m--) {
        uint64_t top = keys[0];
        keys[0] = keys[m - 1];
        keys[m - 1] = top;
        sift_down(keys, 1, (uint32_t)(m - 1));
    }
}

// ---- Code lengths ----

// Merges the two least frequent entries again and again until one remains, keeping
// the list sorted by moving each new node forward past entries of lower frequency; the
// new node goes in front of entries of equal frequency, which are merged after it. This
// decides the depths, and so the bytes, wherever frequencies tie. Records the pairs
// made, for the depth pass. Returns the number of pairs.
//
// The list is kept as two: the leaves left, in their sorted order, and the nodes made,
// which are made in order of frequency (each is the sum of the two least entries, and
// the least entries only grow). Of a leaf and a made node of equal frequency the made
// node comes first, as it went in front of the leaf; a new node goes behind the made
// nodes of lower frequency and in front of those of its own.
static CodeNode *take_least(CodeNode **list, int32_t n, int32_t *leaf, CodeNode **made,
                            int32_t *made_first, int32_t made_end)
{
    if (*made_first < made_end && (*leaf == n || made[*made_first]->freq <= list[*leaf]->freq))
        return made[(*made_first)++];
    return list[(*leaf)++];
}

static int32_t build_tree(CodeNode *nodes, int32_t n, CodeNode **list, int32_t start,
                          int16_t (*pairs)[2])
{
    CodeNode *made[PACK_SYMBOLS_A];
    int32_t made_first = 0, made_end = 0;
    int32_t leaf = start;
    int32_t pair_count = 0;
    int32_t next_node = n;
    while ((n - leaf) + (made_end - made_first) >= 2) {
        CodeNode *a = take_least(list, n, &leaf, made, &made_first, made_end);
        CodeNode *b = take_least(list, n, &leaf, made, &made_first, made_end);
        pairs[pair_count][0] = (int16_t)(a - nodes);
        pairs[pair_count][1] = (int16_t)(b - nodes);
        pair_count++;
        CodeNode *parent = &nodes[next_node];
        parent->freq = a->freq + b->freq;
        a->parent = b->parent = (int16_t)next_node;
        next_node++;
        int32_t at = made_end++;
        for (; at > made_first && made[at - 1]->freq >= parent->freq; at--)
            made[at] = made[at - 1];
        made[at] = parent;
    }
    return pair_count;
}

// Brings the counts of lengths within max_code_bits: pairs of leaves below the limit
// are folded into their parents, and for each fold a leaf at the deepest length below
// the limit is split in two.
static void limit_lengths(int16_t *count, int32_t greatest, int32_t max_code_bits)
{
    int32_t overflow = 0;
    // Fold: each pair of leaves deeper than the limit becomes one leaf at the level
    // above (their parent), and each fold is owed one split. count[high_code_len] is
    // left as it is and not looked at again.
    for (int32_t high_code_len = greatest; high_code_len > max_code_bits; high_code_len--) {
        if (count[high_code_len] > 0) {
            assert((count[high_code_len] & 1) == 0);
            count[high_code_len - 1] = (int16_t)(count[high_code_len - 1] + count[high_code_len] / 2);
            overflow += count[high_code_len] / 2;
        }
    }
    // Split: one leaf at the deepest non-empty level below the limit becomes two leaves
    // one level deeper, once per fold. Which level is split decides the lengths.
    int32_t lev = max_code_bits - 1;
    for (int32_t k = 0; k < overflow; k++) {
        while (count[lev] == 0)
            lev--;
        assert(lev >= 1);
        count[lev]--;
        count[lev + 1] = (int16_t)(count[lev + 1] + 2);
        if (lev < max_code_bits - 1)
            lev++;
    }
}

int build_code_lengths(CodeNode *nodes, int32_t n, int32_t max_code_bits)
{
    assert(n >= 2 && n <= PACK_SYMBOLS_A);
    assert(max_code_bits >= 1 && max_code_bits <= MAX_CODE_BITS);
    uint64_t keys[PACK_SYMBOLS_A];
    CodeNode *list[PACK_SYMBOLS_A];
    CodeNode *sorted[PACK_SYMBOLS_A];
    int16_t pairs[PACK_SYMBOLS_A - 1][2];

    for (int32_t i = 0; i < n; i++)
        keys[i] = freq_key(nodes[i].freq, i);
    sort_by_freq(keys, n);
    for (int32_t i = 0; i < n; i++)
        list[i] = &nodes[key_index(keys[i])];
    memcpy(sorted, list, sizeof list[0] * (size_t)n);

    // Unused symbols are left out, but a tree always has two leaves at least.
    int32_t start = 0;
    while (n - start >= 3 && list[start]->freq == 0)
        start++;

    int32_t pair_count = build_tree(nodes, n, list, start, pairs);

    int32_t greatest = 1;
    for (int32_t k = pair_count - 1; k >= 0; k--) {
        for (int m = 0; m < 2; m++) {
            CodeNode *member = &nodes[pairs[k][m]];
            member->len = (int16_t)(nodes[member->parent].len + 1);
            if (member->len > greatest)
                greatest = member->len;
        }
    }

    if (greatest > max_code_bits) {
        // Depths can reach n - 1; the counts take every depth up to the greatest.
        int16_t count[PACK_SYMBOLS_A];
        memset(count, 0, sizeof count[0] * (size_t)(greatest + 1));
        for (int32_t i = 0; i < n; i++)
            count[nodes[i].len]++;
        limit_lengths(count, greatest, max_code_bits);

        // Deal the lengths again, the longest to the least frequent symbols, in the
        // sorted order (ties as the heap sort left them); the tree's shape is dropped.
        int32_t i = 0;
        while (i < n && sorted[i]->freq == 0)
            sorted[i++]->len = 0;
        int32_t lev = max_code_bits;
        for (; i < n; i++) {
            while (count[lev] == 0)
                lev--;
            assert(lev >= 1);
            sorted[i]->len = (int16_t)lev;
            count[lev]--;
        }
    }
    assign_canonical_codes(nodes, n);
    return 0;
}
