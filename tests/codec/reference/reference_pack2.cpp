// Reference compressor: code lengths with the generic heap sort, as first written.
//
// The tests hold the codec's engines to this one: for every input the same result, the
// same output and the same sequence of callback calls. It is built for the tests only,
// in namespace reference, and is not to be changed.
#include <assert.h>
#include <stdlib.h>
#include <string.h>
#include "reference_pack.h"

namespace reference {

// ---- Heap sort ----

// Positions are numbered from 1, as in the textbook heap.
static inline uint8_t *element(uint8_t *base, size_t size, size_t position)
{
    return base + (position - 1) * size;
}

static void sift_down(uint8_t *base, size_t size, size_t i, size_t m, uint8_t *held,
                      int (*compare)(const void *, const void *))
{
    memcpy(held, element(base, size, i), size);
    while (i <= m / 2) {
        size_t c = 2 * i;
        if (c < m && compare(element(base, size, c), element(base, size, c + 1)) < 0)
            c++;
        if (compare(held, element(base, size, c)) >= 0)
            break;
        memcpy(element(base, size, i), element(base, size, c), size);
        i = c;
    }
    memcpy(element(base, size, i), held, size);
}

// Sorts ascending in place. Not stable: n equal elements e0 ... e(n-1) come out as
// e1, e2, ..., e(n-1), e0.
int heap_sort(void *base_, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    uint8_t *base = (uint8_t *)base_;
    uint8_t local[32];
    uint8_t *held = size <= sizeof local ? local : (uint8_t *)malloc(size);
    if (!held)
        return -1;
    for (size_t i = count / 2; i >= 1; i--)
        sift_down(base, size, i, count, held, compare);
    for (size_t m = count; m > 1; m--) {
        memcpy(held, element(base, size, 1), size);
        memcpy(element(base, size, 1), element(base, size, m), size);
        memcpy(element(base, size, m), held, size);
        sift_down(base, size, 1, m - 1, held, compare);
    }
    if (held != local)
        free(held);
    return 0;
}

int compare_freq(const void *a, const void *b)
{
    const CodeNode *x = *(const CodeNode *const *)a;
    const CodeNode *y = *(const CodeNode *const *)b;
    return x->freq < y->freq ? -1 : x->freq > y->freq ? 1 : 0;
}

// ---- Code lengths ----

// Merges the two least frequent entries again and again until one remains, keeping
// the list sorted by moving each new node forward past entries of lower frequency.
// Records the pairs made, for the depth pass. Returns the number of pairs.
static int32_t build_tree(CodeNode *nodes, int32_t n, CodeNode **list, int32_t start,
                          int16_t (*pairs)[2])
{
    int32_t pair_count = 0;
    int32_t next_node = n;
    while (n - start >= 2) {
        CodeNode *a = list[start], *b = list[start + 1];
        pairs[pair_count][0] = (int16_t)(a - nodes);
        pairs[pair_count][1] = (int16_t)(b - nodes);
        pair_count++;
        CodeNode *parent = &nodes[next_node];
        parent->freq = a->freq + b->freq;
        a->parent = b->parent = (int16_t)next_node;
        next_node++;
        start++;
        list[start] = parent;
        for (int32_t i = start; i + 1 < n && list[i]->freq > list[i + 1]->freq; i++) {
            list[i] = list[i + 1];
            list[i + 1] = parent;
        }
    }
    return pair_count;
}

// Brings the counts of lengths within max_code_bits: pairs of leaves below the limit
// are folded into their parents, and for each fold a leaf at the deepest length below
// the limit is split in two.
static void limit_lengths(int16_t *count, int32_t greatest, int32_t max_code_bits)
{
    int32_t overflow = 0;
    for (int32_t high_code_len = greatest; high_code_len > max_code_bits; high_code_len--) {
        if (count[high_code_len] > 0) {
            assert((count[high_code_len] & 1) == 0);
            count[high_code_len - 1] = (int16_t)(count[high_code_len - 1] + count[high_code_len] / 2);
            overflow += count[high_code_len] / 2;
        }
    }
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

static void assign_canonical_codes(CodeNode *nodes, int32_t n)
{
    int32_t count[PACK_MAX_CODE_BITS + 1] = {0};
    int32_t longest = 0;
    for (int32_t i = 0; i < n; i++) {
        count[nodes[i].len]++;
        if (nodes[i].len > longest)
            longest = nodes[i].len;
    }
    count[0] = 0;
    int32_t next_code[PACK_MAX_CODE_BITS + 1] = {0};
    int32_t code = 0;
    for (int32_t bits = 1; bits <= longest; bits++) {
        code = (code + count[bits - 1]) << 1;
        next_code[bits] = code;
    }
    for (int32_t i = 0; i < n; i++) {
        if (nodes[i].len != 0)
            nodes[i].code = (int16_t)next_code[nodes[i].len]++;
    }
}

int build_code_lengths(CodeNode *nodes, int32_t n, int32_t max_code_bits)
{
    assert(n >= 2 && n <= PACK_SYMBOLS_A);
    assert(max_code_bits >= 1 && max_code_bits <= PACK_MAX_CODE_BITS);
    CodeNode *list[PACK_SYMBOLS_A];
    CodeNode *sorted[PACK_SYMBOLS_A];
    int16_t pairs[PACK_SYMBOLS_A - 1][2];

    for (int32_t i = 0; i < n; i++)
        list[i] = &nodes[i];
    if (heap_sort(list, (size_t)n, sizeof list[0], compare_freq) < 0)
        return CODEC_ERR_MEMORY;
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

        // Deal the lengths again, the longest to the least frequent symbols.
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

}  // namespace reference
